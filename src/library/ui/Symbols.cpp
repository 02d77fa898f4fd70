/*
 * Maps the symbol names used across the library window to freedesktop icon names and loads them
 * from the icon theme. Before the first lookup it makes sure Qt searches the system icon folders
 * and has a theme to look in.
 */
#include "library/ui/Symbols.h"

#include <QHash>
#include <QStandardPaths>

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
    // An absent name gives an empty string, which symbolIcon turns into a null icon.
    return table.value(symbol);
}

namespace {
// Without a desktop session's platform theme Qt neither looks in the XDG icon folders nor
// picks a theme; the program is packaged with Breeze.
void ensureIconTheme()
{
    // A function-local static, so the setup runs once however many icons are requested.
    static const bool done = [] {
        QStringList paths = QIcon::themeSearchPaths();
        for (const QString &folder :
             QStandardPaths::locateAll(QStandardPaths::GenericDataLocation, QStringLiteral("icons"), QStandardPaths::LocateDirectory))
            if (!paths.contains(folder))
                paths.append(folder);
        QIcon::setThemeSearchPaths(paths);
        // A theme that is explicitly set, other than hicolor, is kept; only an unset or hicolor
        // theme is replaced.
        if (QIcon::themeName().isEmpty() || QIcon::themeName() == QLatin1String("hicolor"))
            QIcon::setThemeName(QStringLiteral("breeze"));
        return true;
    }();
    Q_UNUSED(done);
}
} // namespace

QIcon symbolIcon(const QString &symbol)
{
    ensureIconTheme();
    const QString name = symbolIconName(symbol);
    // An unknown symbol never reaches the theme lookup.
    return name.isEmpty() ? QIcon() : QIcon::fromTheme(name);
}
