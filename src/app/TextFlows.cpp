/*
 * Turns a library image into text in two coroutines. Each reads the image path from the store and
 * stops silently without one, then shows a progress toast and awaits the recognizer or the AI
 * client. The result is copied, stored as a text item, and confirmed with a sound. After each
 * await, a guarded pointer is checked so that a destroyed object is never touched.
 */
#include "app/TextFlows.h"

#include "ai/AIClient.h"
#include "ai/OCR.h"
#include "ai/Provider.h"
#include "app/ClipboardHistory.h"
#include "library/Store.h"
#include "services/Graphemes.h"
#include "services/Sounds.h"
#include "services/Trace.h"
#include "services/ui/Toast.h"

#include <QElapsedTimer>

namespace {

const QString warningSymbol = QStringLiteral("exclamationmark.triangle.fill");
const QString describeSymbol = QStringLiteral("sparkles");
// How much of a description its confirmation shows, in user-perceived characters.
constexpr qsizetype describeToastLength = 80;

} // namespace

TextFlows::TextFlows(Store &store, ClipboardHistory &clipboard, Toast &toast, Sounds &sounds, OCR &ocr, QObject *parent)
    : QObject(parent)
    , m_store(store)
    , m_clipboard(clipboard)
    , m_toast(toast)
    , m_sounds(sounds)
    , m_ocr(ocr)
{
}

QCoro::Task<> TextFlows::runOCR(Item item)
{
    const std::optional<QString> path = m_store.url(item);
    if (!path)
        co_return;
    QPointer<TextFlows> self(this);
    m_toast.show(QStringLiteral("Reconhecendo texto…"), QStringLiteral("text.viewfinder"));
    QElapsedTimer clock;
    clock.start();

    const QString text = co_await m_ocr.recognize(*path);
    if (!self)
        co_return;
    // Output made only of whitespace counts as no text, so the warning shows instead of an empty
    // result window.
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty()) {
        m_toast.show(QStringLiteral("Nenhum texto encontrado"), warningSymbol);
        co_return;
    }

    m_clipboard.copyText(trimmed);
    m_store.addText(trimmed, ItemKind::ocr);
    m_sounds.play(QStringLiteral("Pop"));
    // The progress toast is hidden rather than replaced, because the result window takes over from
    // here.
    m_toast.hide();
    // The window may call back after this object is gone, so the callback checks the guarded
    // pointer before copying.
    m_resultWindow.show(trimmed, [self](const QString &copied) {
        if (!self)
            return;
        self->m_clipboard.copyText(copied);
        self->m_toast.show(QStringLiteral("Texto copiado"), QStringLiteral("checkmark.circle.fill"));
    });
    TRACE(QStringLiteral("runOCR: %1 caractere(s) em %2ms, janela aberta").arg(trimmed.size()).arg(clock.elapsed()));
}

QCoro::Task<> TextFlows::runDescribe(Item item)
{
    const std::optional<QString> path = m_store.url(item);
    if (!path)
        co_return;
    QPointer<TextFlows> self(this);
    // Read afresh each time, so a change in the settings applies to the next description.
    const std::optional<Provider> provider = Provider::active();
    m_toast.show(provider ? QStringLiteral("Analisando com %1…").arg(provider->shortName())
                          : QStringLiteral("Analisando localmente…"),
                 describeSymbol);

    QString description;
    QString source;
    if (provider) {
        Outcome<QString> answer = co_await AIClient::describe(*path, *provider);
        if (!self)
            co_return;
        // An AIError ends the flow with its own message as a warning, and nothing is copied or
        // stored.
        if (const auto *error = std::get_if<AIError>(&answer)) {
            m_toast.show(error->message, warningSymbol);
            co_return;
        }
        description = std::get<QString>(std::move(answer));
        source = provider->shortName();
    } else {
        // Without an active provider, the offline description is used and recorded with "Nativo"
        // as its source.
        description = co_await m_ocr.nativeDescription(*path);
        if (!self)
            co_return;
        source = QStringLiteral("Nativo");
    }

    m_clipboard.copyText(description);
    m_store.addText(description, ItemKind::ai, source);
    m_sounds.play(QStringLiteral("Pop"));
    // The toast shows at most 80 user-perceived characters, while the clipboard and the store get
    // the full description.
    m_toast.show(QStringLiteral("Descrição copiada: ") + firstCharacters(description, describeToastLength), describeSymbol);
}
