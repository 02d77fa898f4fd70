/*
 * Turns item timestamps and kinds into the captions the cards show, formatting each time in local
 * time with the default QLocale. The date-and-time form builds an abbreviated pattern from the
 * locale's long date format, which the video and text captions reuse. Two helpers prepare share
 * links, one for display and one to decide whether a link may be opened.
 */
#include "library/ui/CardTexts.h"

#include <QLocale>
#include <QRegularExpression>
#include <QUrl>

#include <cmath>

namespace CardTexts {

namespace {
// The locale's long date pattern without the weekday and with abbreviated month names,
// e.g. "d 'de' MMM 'de' yyyy" in Brazilian Portuguese.
QString abbreviatedDatePattern(const QLocale &locale)
{
    QString pattern = locale.dateFormat(QLocale::LongFormat);
    // Drops a four-letter day-name token and any commas or spaces after it, shortens each "MMMM"
    // to "MMM", and the trim removes spaces left at the ends.
    pattern.remove(QRegularExpression(QStringLiteral("d{4}[,\\s]*")));
    pattern.replace(QStringLiteral("MMMM"), QStringLiteral("MMM"));
    return pattern.trimmed();
}
} // namespace

QString timeOfDay(Timestamp date)
{
    return QLocale().toString(dateTimeFromTimestamp(date).toLocalTime().time(), QLocale::ShortFormat);
}

QString dateAndTime(Timestamp date)
{
    const QLocale locale;
    const QDateTime local = dateTimeFromTimestamp(date).toLocalTime();
    return locale.toString(local.date(), abbreviatedDatePattern(locale)) + QLatin1Char(' ')
        + locale.toString(local.time(), QLocale::ShortFormat);
}

QString imageCaption(const Item &item)
{
    return (item.kind == ItemKind::clipboardImage ? QStringLiteral("Clipboard · ") : QStringLiteral("Screenshot · "))
        + timeOfDay(item.date);
}

QString videoCaption(const Item &item)
{
    return QStringLiteral("Gravação · ") + dateAndTime(item.date);
}

QString textLabel(const Item &item)
{
    switch (item.kind) {
    case ItemKind::ocr:
        return QStringLiteral("OCR");
    case ItemKind::ai:
        return QStringLiteral("IA · ") + item.source.value_or(QString());
    default:
        return QStringLiteral("Clipboard");
    }
}

QString textCaption(const Item &item)
{
    return textLabel(item) + QStringLiteral(" · ") + dateAndTime(item.date);
}

QString shownLink(const QString &url)
{
    return QString(url).remove(QStringLiteral("https://"));
}

bool isOpenableLink(const QString &url)
{
    const QUrl parsed(url, QUrl::StrictMode);
    const QString scheme = parsed.scheme().toLower();
    return parsed.isValid() && !parsed.host().isEmpty()
        && (scheme == QLatin1String("http") || scheme == QLatin1String("https"));
}

} // namespace CardTexts
