#include "ai/LocalTranslator.h"

#include "ai/LanguageDetector.h"
#include "ai/TargetLanguage.h"

#include <QDir>
#include <QHash>
#include <QLocale>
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

// The languages the installed pairs start from (ISO 639-1), Portuguese first: "eng-spa"
// starts from "en", "pt_BR-es" from "pt".
QStringList sourceLanguages(const QStringList &modes)
{
    QStringList languages {QStringLiteral("pt")};
    for (const QString &mode : modes) {
        const QString name = mode.section(u'-', 0, 0).section(u'_', 0, 0);
        const QLocale::Language language = QLocale::codeToLanguage(name, QLocale::ISO639Part1 | QLocale::ISO639Part2);
        const QString code = language == QLocale::AnyLanguage ? QString()
                                                              : QLocale::languageToCode(language, QLocale::ISO639Part1);
        if (!code.isEmpty() && !languages.contains(code))
            languages << code;
    }
    return languages;
}

Outcome<QString> translateNow(const QString &text, const QString &target)
{
    const QStringList modes = installedModes();
    const Outcome<QString> source = sourceLanguage(text, target, modes);
    if (std::holds_alternative<AIError>(source))
        return source;
    const QStringList steps = route(std::get<QString>(source), target, modes).value_or(QStringList());
    QString result = text;
    for (const QString &step : steps) {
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

Outcome<QString> sourceLanguage(const QString &text, const QString &target, const QStringList &modes)
{
    const auto translatable = [&](const QString &language) { return route(language, target, modes).has_value(); };
    const std::optional<LanguageDetector::Language> verdict = LanguageDetector::detect(text);
    if (verdict && verdict->reliable && translatable(verdict->code))
        return verdict->code;
    // Close languages (Galician and Portuguese) and short texts are where the detector errs;
    // leaning toward a language it can be translated from settles them.
    for (const QString &language : sourceLanguages(modes)) {
        if (!translatable(language))
            continue;
        const std::optional<LanguageDetector::Language> leaning = LanguageDetector::detect(text, language);
        if (leaning && leaning->code == language)
            return language;
    }
    if (verdict && translatable(verdict->code))
        return verdict->code;
    if (!verdict)
        return AIError {QStringLiteral("não foi possível identificar o idioma do texto")};
    return AIError {QStringLiteral("não há par de idiomas instalado de %1 para %2")
                        .arg(TargetLanguage::portugueseName(verdict->code, verdict->englishName),
                             TargetLanguage::portugueseName(target))};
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
