#pragma once

#include <QString>

// The program names its icons by system symbol names ("doc.on.doc", "exclamationmark.triangle.fill").
// This table gives the freedesktop icon name that stands for each of them in an installed theme.
namespace Symbols {

// The icon-theme name for `symbol`, or an empty string for a name the program does not know.
QString iconName(const QString &symbol);

} // namespace Symbols
