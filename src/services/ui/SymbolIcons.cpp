#include "services/ui/SymbolIcons.h"

#include "services/Symbols.h"

#include <QStandardPaths>

namespace Symbols {
namespace {

// Outside a Plasma session Qt's icon theme is "hicolor" (or none at all without a desktop
// platform theme), which has almost none of the icons the table names: Breeze stands in.
void useBreezeWhereNeeded()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    QStringList paths = QIcon::themeSearchPaths();
    for (const QString &folder :
         QStandardPaths::locateAll(QStandardPaths::GenericDataLocation, QStringLiteral("icons"), QStandardPaths::LocateDirectory))
        if (!paths.contains(folder))
            paths << folder;
    QIcon::setThemeSearchPaths(paths);
    if (QIcon::themeName().isEmpty())
        QIcon::setThemeName(QStringLiteral("breeze"));
    else if (QIcon::fallbackThemeName().isEmpty() || QIcon::fallbackThemeName() == QLatin1String("hicolor"))
        QIcon::setFallbackThemeName(QStringLiteral("breeze"));
}

} // namespace

QIcon icon(const QString &symbol)
{
    const QString name = iconName(symbol);
    if (name.isEmpty())
        return QIcon();
    useBreezeWhereNeeded();
    return QIcon::fromTheme(name);
}

} // namespace Symbols
