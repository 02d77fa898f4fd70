/*
 * Builds the settings group for link sharing and keeps its fields in step with storage. The server
 * and lifetime go to the preferences at each edit, and the key goes to the keychain through
 * m_keychain at each keystroke. The key is read back asynchronously whenever the section is shown,
 * and again when ShareConfigChanges announces a key from the dashboard link. The connection test
 * waits for pending keychain writes, then pings the server and shows the result in the status
 * label. m_keyEdits keeps a late read from overwriting typing, and m_testing keeps a second test
 * from starting.
 */
#include "share/ui/ShareSection.h"

#include "services/Preferences.h"
#include "services/ui/Caption.h"
#include "share/ShareClient.h"
#include "share/ShareConfig.h"

#include <QComboBox>
#include <QDesktopServices>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QUrl>

#include <QCoroFuture>
#include <QCoroTask>

namespace {

const QString keyAccount = QString::fromLatin1(ShareConfig::keyAccount);

QString trimmedKey(const QString &typed)
{
    return typed.trimmed(); // white space and line breaks alike
}

} // namespace

ShareSection::ShareSection(ShareConfigChanges &changes, QWidget *parent)
    : QGroupBox(QStringLiteral("Compartilhar por link público"), parent)
    , m_server(new QLineEdit)
    , m_key(new QLineEdit)
    , m_expiry(new QComboBox)
    , m_test(new QPushButton(QStringLiteral("Testar conexão")))
    , m_account(new QPushButton(QStringLiteral("Criar conta / Painel")))
    , m_statusLabel(Caption::label()) // server messages and network errors, as plain text
    , m_keychain(keyAccount)
{
    // The field keeps what was typed either way; a later edit tries again.
    connect(&m_keychain, &KeychainWriter::written, this, [this](bool stored) {
        // The status is cleared only while it shows this exact failure text. A successful write
        // after a failed one thus removes the error but leaves a test result or a received-key
        // notice alone.
        const QString failure = QStringLiteral("✗ ") + KeychainWriter::failureMessage();
        if (!stored) {
            setStatus(failure);
        } else if (m_status == failure) {
            m_status.reset();
            m_statusLabel->clear();
        }
    });

    m_server->setPlaceholderText(ShareConfig::defaultServer());
    // Shows the stored value, not server(): an empty field means the default, which appears as the
    // placeholder.
    m_server->setText(Preferences::string(Preferences::Keys::shareServer).value_or(QString()));
    // textEdited fires only for user edits, not for setText, so the programmatic updates here and
    // in keyReceived store nothing.
    connect(m_server, &QLineEdit::textEdited, this, [](const QString &text) {
        Preferences::set(Preferences::Keys::shareServer, text);
    });

    m_key->setEchoMode(QLineEdit::Password);
    m_key->setAccessibleName(QStringLiteral("Chave de API (do seu painel)"));
    // Every keystroke writes the key and bumps the edit counter that loadKey compares against.
    connect(m_key, &QLineEdit::textEdited, this, [this](const QString &text) {
        ++m_keyEdits;
        storeKey(text);
        updateButtons();
    });

    for (ShareExpiry expiry : allShareExpiries)
        m_expiry->addItem(label(expiry), QVariant::fromValue(rawValue(expiry)));
    // ShareConfig::expiry() only returns one of the listed values, so findData always finds an
    // item.
    m_expiry->setCurrentIndex(m_expiry->findData(QVariant::fromValue(rawValue(ShareConfig::expiry()))));
    // activated fires only on the user's choice, so setting the initial index above stores
    // nothing.
    connect(m_expiry, &QComboBox::activated, this, [this](int index) {
        Preferences::set(Preferences::Keys::shareExpiry, m_expiry->itemData(index).toLongLong());
    });

    connect(m_test, &QPushButton::clicked, this, &ShareSection::test);
    connect(m_account, &QPushButton::clicked, this, [this] {
        if (const std::optional<QUrl> page = accountPage())
            QDesktopServices::openUrl(*page);
    });


    auto *actions = new QHBoxLayout;
    actions->addWidget(m_test, 0, Qt::AlignVCenter);
    actions->addWidget(m_account, 0, Qt::AlignVCenter);
    actions->addWidget(m_statusLabel, 1, Qt::AlignVCenter);

    auto *help = Caption::label(QStringLiteral(
        "Crie uma conta gratuita no servidor e cole aqui a chave de API mostrada no painel. O botão “link” no "
        "overlay e na Biblioteca envia a imagem e copia a URL. Links expiram sozinhos e podem ser revogados na "
        "Biblioteca ou no painel. A chave fica no chaveiro do sistema."));

    auto *form = new QFormLayout(this);
    form->addRow(QStringLiteral("Servidor"), m_server);
    form->addRow(QStringLiteral("Chave de API (do seu painel)"), m_key);
    form->addRow(QStringLiteral("Validade padrão do link"), m_expiry);
    form->addRow(actions);
    form->addRow(help);

    connect(&changes, &ShareConfigChanges::changed, this, &ShareSection::keyReceived);
    updateButtons();
}

void ShareSection::showEvent(QShowEvent *event)
{
    QGroupBox::showEvent(event);
    loadKey();
}

void ShareSection::loadKey()
{
    // The section is held as a QPointer and checked after resuming, since it may be destroyed
    // while the keychain is read. The edit count is captured when the read starts, so that typing
    // done in the meantime can be detected.
    [](QPointer<ShareSection> self, QFuture<std::optional<QString>> reading, quint64 edits) -> QCoro::Task<> {
        const std::optional<QString> key = co_await reading;
        if (!self)
            co_return;
        if (self->m_keyEdits == edits) // what the user typed meanwhile stays
            self->m_key->setText(key.value_or(QString()));
        self->updateButtons();
        emit self->keyLoaded();
    }(this, m_keychain.read(), m_keyEdits);
}

void ShareSection::storeKey(const QString &typed)
{
    m_keychain.write(trimmedKey(typed)); // empty deletes it
}

std::optional<QUrl> ShareSection::accountPage() const
{
    const QString page = m_key->text().isEmpty() ? QStringLiteral("/cadastro") : QStringLiteral("/painel");
    const QUrl url(ShareConfig::server() + page, QUrl::StrictMode);
    if (!url.isValid() || url.isRelative() || url.host().isEmpty())
        return std::nullopt;
    return url;
}

void ShareSection::test()
{
    if (m_testing)
        return;
    m_testing = true;
    updateButtons();
    // After the keys typed so far are stored, so the test uses what the field shows.
    [](QPointer<ShareSection> self, QFuture<void> stored) -> QCoro::Task<> {
        co_await stored;
        if (!self)
            co_return;
        // self is checked again after this second await, since the section may be destroyed while
        // the server answers.
        const Outcome<QString> answer = co_await ShareClient::ping();
        if (!self)
            co_return;
        if (const auto *error = std::get_if<AIError>(&answer))
            self->setStatus(QStringLiteral("✗ ") + error->message);
        else
            self->setStatus(QStringLiteral("✓ ") + std::get<QString>(answer));
        // m_testing is reset only here, once an answer or an error has arrived.
        self->m_testing = false;
        self->updateButtons();
        emit self->tested();
    }(this, m_keychain.settled());
}

void ShareSection::keyReceived()
{
    // The server field is refreshed because the received link may have stored a new server, and
    // the key is then read again from the keychain.
    m_server->setText(Preferences::string(Preferences::Keys::shareServer).value_or(QString()));
    loadKey();
    setStatus(QStringLiteral("✓ chave recebida do painel"));
}

void ShareSection::setStatus(const QString &status)
{
    // The colour follows the text. A leading check mark is success; anything else, the keychain
    // failure included, is shown as failure.
    m_status = status;
    Caption::setColored(m_statusLabel, status,
                        status.startsWith(QStringLiteral("✓")) ? Caption::successColor : Caption::failureColor);
}

void ShareSection::updateButtons()
{
    m_test->setText(m_testing ? QStringLiteral("Testando…") : QStringLiteral("Testar conexão"));
    // Testing needs a key in the field. The server field may be empty, since server() then falls
    // back to the default.
    m_test->setEnabled(!m_testing && !m_key->text().isEmpty());
}
