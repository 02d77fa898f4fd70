#pragma once

#include <QIcon>
#include <QString>

// The desktop icon standing for a named system symbol used in this window; an empty icon for
// a name without one.
QIcon symbolIcon(const QString &name);
