/*
 * Maps a few named symbols to desktop theme icon names; names outside the table give a null icon.
 */
#include "ai/ui/SymbolIcon.h"

#include <QHash>

QIcon symbolIcon(const QString &name)
{
    static const QHash<QString, QString> themeNames = {
        {QStringLiteral("text.viewfinder"), QStringLiteral("edit-select-text")},
        {QStringLiteral("doc.on.doc"), QStringLiteral("edit-copy")},
        {QStringLiteral("character.bubble"), QStringLiteral("languages")},
    };
    const QString themeName = themeNames.value(name);
    return themeName.isEmpty() ? QIcon() : QIcon::fromTheme(themeName);
}
