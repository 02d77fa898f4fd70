// Turning a library image into text: on-device recognition with the result window, and a
// description by the active AI provider or, without one, the offline description.
#include "app/AppDelegate.h"

#include "ai/AIClient.h"
#include "ai/OCR.h"
#include "ai/Provider.h"
#include "ai/ui/OCRResultWindow.h"
#include "library/Store.h"
#include "services/Graphemes.h"
#include "services/Pasteboard.h"
#include "services/Sounds.h"
#include "services/Toast.h"
#include "services/Trace.h"

#include <QElapsedTimer>

namespace {

const QString warningSymbol = QStringLiteral("exclamationmark.triangle.fill");
const QString describeSymbol = QStringLiteral("sparkles");
// How much of a description its confirmation shows, in user-perceived characters.
constexpr qsizetype describeToastLength = 80;

} // namespace

QCoro::Task<> AppDelegate::runOCR(Item item)
{
    const std::optional<QString> path = m_store.url(item);
    if (!path)
        co_return;
    QPointer<AppDelegate> self(this);
    Toast::show(QStringLiteral("Reconhecendo texto…"), QStringLiteral("text.viewfinder"));
    QElapsedTimer clock;
    clock.start();

    const QString text = co_await OCR::recognize(*path);
    if (!self)
        co_return;
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty()) {
        Toast::show(QStringLiteral("Nenhum texto encontrado"), warningSymbol);
        co_return;
    }

    lastChangeCount = Pasteboard::writeText(trimmed);
    m_store.addText(trimmed, ItemKind::ocr);
    Sounds::play(QStringLiteral("Pop"));
    Toast::hide();
    OCRResultWindow::show(trimmed, [self](const QString &copied) {
        if (self)
            self->lastChangeCount = Pasteboard::writeText(copied);
        Toast::show(QStringLiteral("Texto copiado"), QStringLiteral("checkmark.circle.fill"));
    });
    TRACE(QStringLiteral("runOCR: %1 caractere(s) em %2ms, janela aberta").arg(trimmed.size()).arg(clock.elapsed()));
}

QCoro::Task<> AppDelegate::runDescribe(Item item)
{
    const std::optional<QString> path = m_store.url(item);
    if (!path)
        co_return;
    QPointer<AppDelegate> self(this);
    // Read afresh each time, so a change in the settings applies to the next description.
    const std::optional<Provider> provider = Provider::active();
    Toast::show(QStringLiteral("Analisando com %1…").arg(provider ? provider->shortName() : QStringLiteral("Apple Vision")),
                describeSymbol);

    QString description;
    QString source;
    if (provider) {
        Outcome<QString> answer = co_await AIClient::describe(*path, *provider);
        if (!self)
            co_return;
        if (const auto *error = std::get_if<AIError>(&answer)) {
            Toast::show(error->message, warningSymbol);
            co_return;
        }
        description = std::get<QString>(std::move(answer));
        source = provider->shortName();
    } else {
        description = co_await OCR::nativeDescription(*path);
        if (!self)
            co_return;
        source = QStringLiteral("Nativo");
    }

    lastChangeCount = Pasteboard::writeText(description);
    m_store.addText(description, ItemKind::ai, source);
    Sounds::play(QStringLiteral("Pop"));
    Toast::show(QStringLiteral("Descrição copiada: ") + firstCharacters(description, describeToastLength), describeSymbol);
}
