#pragma once

#include <QColor>
#include <QIcon>
#include <QString>

// Icons for the named symbols of the overlay toolbar, from the installed freedesktop icon
// theme; an unknown symbol gives an empty icon.
QIcon symbolIcon(const QString &symbol);

// The icon drawn in one flat colour (the toolbar's tint), `size` points at `devicePixelRatio`.
QIcon tintedIcon(const QIcon &icon, const QColor &color, int size, qreal devicePixelRatio);
