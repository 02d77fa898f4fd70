#pragma once

#include <QIcon>
#include <QString>

namespace Symbols {

// The themed icon for a symbol name (see Symbols::iconName); a null icon for an unknown name
// or one the installed themes lack. Looks in the desktop's theme first, then in Breeze.
QIcon icon(const QString &symbol);

} // namespace Symbols
