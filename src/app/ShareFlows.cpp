/*
 * Runs the sharing flows on library items. share uploads an item's file and records the returned
 * link on the item. revoke deletes the link on the server and clears those fields. openURLs takes
 * authentication links, stores their key and server, and starts testConnection, which pings the
 * server and emits connectionTested. Each coroutine checks a QPointer to itself after every await
 * and reports through toasts.
 */
#include "app/ShareFlows.h"

#include "ai/Keychain.h"
#include "ai/KeychainWriter.h"
#include "app/ClipboardHistory.h"
#include "library/Store.h"
#include "services/Preferences.h"
#include "services/Sounds.h"
#include "services/Trace.h"
#include "services/ui/Toast.h"
#include "share/AuthLink.h"
#include "share/ShareClient.h"
#include "share/ShareConfig.h"

#include <QFile>
#include <QPointer>
#include <QUrl>
#include <QtConcurrent/QtConcurrentRun>

#include <QCoroFuture>

namespace {

const QString kWarning = QStringLiteral("exclamationmark.triangle.fill");
const QString keyAccount = QString::fromLatin1(ShareConfig::keyAccount);

} // namespace

ShareFlows::ShareFlows(Store &store, ClipboardHistory &clipboard, Toast &toast, Sounds &sounds,
                       ShareConfigChanges &changes, std::function<void()> showSettings, QObject *parent)
    : QObject(parent)
    , m_store(store)
    , m_clipboard(clipboard)
    , m_toast(toast)
    , m_sounds(sounds)
    , m_changes(changes)
    , m_showSettings(std::move(showSettings))
{
}

QCoro::Task<> ShareFlows::share(Item item)
{
    QPointer<ShareFlows> self(this);
    // The keychain may take a moment to answer: asked off the GUI thread.
    QFuture<std::optional<QString>> reading = QtConcurrent::run([] { return Keychain::get(keyAccount); });
    // co_await on the QFuture resumes this coroutine once the keychain read on the worker thread
    // has finished.
    const std::optional<QString> key = co_await reading;
    if (!self)
        co_return;
    // A missing or empty key uploads nothing: the toast points to the settings, which open only if
    // a showSettings callback was given.
    if (!key || key->isEmpty()) {
        m_toast.show(QStringLiteral("Crie sua conta e cole a chave de API em Ajustes → Compartilhar"),
                     QStringLiteral("link.badge.plus"));
        if (m_showSettings)
            m_showSettings();
        co_return;
    }
    // From here on, a missing path or a failed read ends the flow without a toast.
    const std::optional<QString> path = m_store.url(item);
    if (!path)
        co_return;
    QFile file(*path);
    if (!file.open(QIODevice::ReadOnly))
        co_return;
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        co_return;

    m_toast.show(QStringLiteral("Enviando para ") + QString(ShareConfig::server()).remove(QStringLiteral("https://"))
                     + QStringLiteral("…"),
                 QStringLiteral("link"));
    QCoro::Task<Outcome<ShareResult>> uploading = ShareClient::upload(bytes, ShareConfig::expiry());
    const Outcome<ShareResult> answer = co_await uploading;
    if (!self)
        co_return;
    // The answer holds either an AIError or the result. An error is logged and shown, and the item
    // is left unchanged.
    if (const auto *error = std::get_if<AIError>(&answer)) {
        TRACE(QStringLiteral("share ERRO: ") + error->message);
        m_toast.show(error->message, kWarning);
        co_return;
    }
    const ShareResult &result = std::get<ShareResult>(answer);
    // A copy of the item gets the four share fields and is stored; only after that is the link put
    // on the clipboard.
    Item shared = item;
    shared.shareID = result.id;
    shared.shareURL = result.url;
    shared.shareExpires = result.expiryTimestamp();
    shared.shareToken = result.deleteToken;
    m_store.update(shared);
    m_clipboard.copyText(result.url);
    m_sounds.play(QStringLiteral("Pop"));
    m_toast.show(QStringLiteral("Link copiado · ") + expiryText(shared.shareExpires), QStringLiteral("link"));
}

QCoro::Task<> ShareFlows::revoke(Item item)
{
    // An item that lacks either the ID or the token returns silently, with no request and no
    // toast.
    if (!item.shareID || !item.shareToken)
        co_return;
    QPointer<ShareFlows> self(this);
    QCoro::Task<Outcome<bool>> revoking = ShareClient::revoke(*item.shareID, *item.shareToken);
    const Outcome<bool> answer = co_await revoking;
    if (!self)
        co_return;
    if (const auto *error = std::get_if<AIError>(&answer)) {
        m_toast.show(error->message, kWarning);
        co_return;
    }
    Item revoked = item;
    revoked.shareID.reset();
    revoked.shareURL.reset();
    revoked.shareExpires.reset();
    revoked.shareToken.reset();
    // All four share fields are cleared together, so the stored item no longer has a link.
    m_store.update(revoked);
    m_toast.show(QStringLiteral("Link revogado"), QStringLiteral("link.badge.plus"));
}

void ShareFlows::openURLs(const QStringList &urls)
{
    for (const QString &text : urls) {
        const QUrl url(text, QUrl::StrictMode);
        // The query holds the key: only the scheme and the host are written down.
        TRACE(QStringLiteral("open url: %1://%2").arg(url.scheme(), url.host()));
        // Each URL is handled on its own: an invalid link or a failed key write shows a toast and
        // skips to the next URL without touching the server preference.
        const std::optional<AuthLink> link = parseAuthLink(text);
        if (!link) {
            m_toast.show(QStringLiteral("Link de autenticação inválido"), kWarning);
            continue;
        }
        if (!Keychain::set(link->key, keyAccount)) {
            m_toast.show(KeychainWriter::failureMessage(), kWarning);
            continue;
        }
        if (link->server)
            Preferences::set(Preferences::Keys::shareServer, *link->server);
        // Announced only after the key and the server are saved, so listeners read the new
        // configuration.
        m_changes.announce();
        m_toast.show(QStringLiteral("Chave recebida, testando conexão…"), QStringLiteral("link"));
        // Not awaited: each accepted link starts its own ping and the loop goes on.
        testConnection();
    }
}

QCoro::Task<> ShareFlows::testConnection()
{
    QPointer<ShareFlows> self(this);
    const Outcome<QString> answer = co_await ShareClient::ping();
    if (!self)
        co_return;
    if (const auto *error = std::get_if<AIError>(&answer)) {
        m_toast.show(error->message, kWarning);
    } else {
        m_sounds.play(QStringLiteral("Pop"));
        m_toast.show(QStringLiteral("Zivozodu conectado · ") + std::get<QString>(answer),
                     QStringLiteral("checkmark.circle.fill"));
    }
    // Emitted after either outcome, but not when the object was destroyed during the ping.
    emit connectionTested();
}
