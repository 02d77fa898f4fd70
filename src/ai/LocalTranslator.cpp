#include "ai/LocalTranslator.h"

#include "ai/LanguageDetector.h"
#include "ai/TargetLanguage.h"

#include <QDir>
#include <QHash>
#include <QFuture>
#include <QProcess>
#include <QtConcurrent/QtConcurrentRun>

#include <QCoroFuture>

namespace LocalTranslator {

namespace {

constexpr const char *modesFolder = "/usr/share/apertium/modes";

// Apertium names a language by its two- or three-letter code, a variant after "_".
QStringList apertiumNames(const QString &code)
{
    static const QHash<QString, QStringList> names = {
        {"pt", {"pt", "por"}}, {"pt-BR", {"pt_BR", "por_BR", "pt", "por"}},
        {"en", {"en", "eng", "eng_US", "en_US"}}, {"es", {"es", "spa"}},
        {"fr", {"fr", "fra"}}, {"de", {"de", "deu"}}, {"it", {"it", "ita"}},
        {"ja", {"ja", "jpn"}}, {"ko", {"ko", "kor"}}, {"zh-Hans", {"zh", "zho", "zh_Hans"}}, {"zh", {"zh", "zho"}},
    };
    return names.value(code, {code});
}

// The base language of an identifier: "pt-BR" -> "pt", "zh-Hans" -> "zh".
QString baseLanguage(const QString &code)
{
    return code.section(u'-', 0, 0);
}

// The first installed mode from any name of `from` to any name of `to`, in preference order.
std::optional<QString> mode(const QString &from, const QString &to, const QStringList &modes)
{
    for (const QString &target : apertiumNames(to))
        for (const QString &source : apertiumNames(from))
            if (modes.contains(source + u'-' + target))
                return source + u'-' + target;
    return std::nullopt;
}

Outcome<QString> runMode(const QString &modeName, const QString &text)
{
    QProcess process;
    process.start(QStringLiteral("apertium"), {QStringLiteral("-u"), modeName});
    if (!process.waitForStarted())
        return AIError{QStringLiteral("o tradutor local (apertium) não está instalado")};
    process.write(text.toUtf8());
    process.closeWriteChannel();
    if (!process.waitForFinished(stepTimeoutMs)) {
        process.kill();
        process.waitForFinished();
        return AIError{QStringLiteral("o tradutor local não respondeu a tempo")};
    }
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return AIError{QStringLiteral("o tradutor local falhou no par %1").arg(modeName)};
    return QString::fromUtf8(process.readAllStandardOutput());
}

Outcome<QString> translateNow(const QString &text, const QString &target)
{
    const std::optional<LanguageDetector::Language> source = LanguageDetector::detect(text);
    if (!source)
        return AIError{QStringLiteral("não foi possível identificar o idioma do texto")};
    const std::optional<QStringList> steps = route(source->code, target, installedModes());
    if (!steps)
        return AIError{QStringLiteral("não há par de idiomas instalado de %1 para %2")
                           .arg(TargetLanguage::portugueseName(source->code), TargetLanguage::portugueseName(target))};
    QString result = text;
    for (const QString &step : *steps) {
        Outcome<QString> translated = runMode(step, result);
        if (std::holds_alternative<AIError>(translated))
            return translated;
        result = std::get<QString>(translated);
    }
    // Apertium keeps the input's trailing line break; the text is given back as it came.
    if (!text.endsWith(u'\n') && result.endsWith(u'\n'))
        result.chop(1);
    return result;
}

} // namespace

QStringList installedModes()
{
    QStringList modes;
    for (const QString &file : QDir(QString::fromLatin1(modesFolder)).entryList({QStringLiteral("*.mode")}, QDir::Files))
        modes << file.chopped(5);
    return modes;
}

std::optional<QStringList> route(const QString &source, const QString &target, const QStringList &modes)
{
    if (baseLanguage(source) == baseLanguage(target))
        return QStringList();
    if (const auto direct = mode(source, target, modes))
        return QStringList{*direct};
    const auto toSpanish = baseLanguage(source) == QLatin1String("es") ? std::optional<QString>() : mode(source, "es", modes);
    const auto fromSpanish = mode("es", target, modes);
    if (toSpanish && fromSpanish)
        return QStringList{*toSpanish, *fromSpanish};
    return std::nullopt;
}

QCoro::Task<Outcome<QString>> translate(QString text, QString target)
{
    // The future is kept in a variable: GCC 12 destroys the captures of a lambda temporary
    // inside a co_await expression twice.
    QFuture<Outcome<QString>> work = QtConcurrent::run([text, target] { return translateNow(text, target); });
    Outcome<QString> result = co_await work;
    co_return result;
}

} // namespace LocalTranslator
