#include "library/ui/Symbols.h"

#include <QHash>

QString symbolIconName(const QString &symbol)
{
    static const QHash<QString, QString> table = {
        {QStringLiteral("square.and.arrow.up.on.square"), QStringLiteral("document-export")},
        {QStringLiteral("square.and.arrow.up"), QStringLiteral("document-share")},
        {QStringLiteral("trash"), QStringLiteral("edit-delete")},
        {QStringLiteral("link"), QStringLiteral("edit-link")},
        {QStringLiteral("link.badge.plus"), QStringLiteral("remove-link")},
        {QStringLiteral("doc.on.doc"), QStringLiteral("edit-copy")},
        {QStringLiteral("doc.on.clipboard"), QStringLiteral("edit-paste")},
        {QStringLiteral("safari"), QStringLiteral("internet-web-browser")},
        {QStringLiteral("sparkles"), QStringLiteral("tools-wizard")},
        {QStringLiteral("text.viewfinder"), QStringLiteral("document-scan")},
        {QStringLiteral("folder"), QStringLiteral("folder-open")},
        {QStringLiteral("play.fill"), QStringLiteral("media-playback-start")},
        {QStringLiteral("play.circle.fill"), QStringLiteral("media-playback-start")},
    };
    return table.value(symbol);
}

QIcon symbolIcon(const QString &symbol)
{
    // Without a desktop session Qt picks no theme; the program ships against Breeze.
    if (QIcon::themeName().isEmpty() || QIcon::themeName() == QLatin1String("hicolor"))
        QIcon::setThemeName(QStringLiteral("breeze"));
    const QString name = symbolIconName(symbol);
    return name.isEmpty() ? QIcon() : QIcon::fromTheme(name);
}
