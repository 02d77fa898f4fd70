#pragma once

#include <QIcon>
#include <QString>

// The icon for one of the system symbol names the library window uses ("trash", "link", …),
// looked up in the installed icon theme; an unknown name gives an empty icon.
QIcon symbolIcon(const QString &symbol);
// The freedesktop icon name for a symbol name, or an empty string.
QString symbolIconName(const QString &symbol);
