#pragma once

#include <QColor>
#include <QIcon>

// The icon drawn in one flat colour (the toolbar's tint), `size` points at `devicePixelRatio`.
QIcon tintedIcon(const QIcon &icon, const QColor &color, int size, qreal devicePixelRatio);
