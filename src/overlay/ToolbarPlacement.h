#pragma once

#include <QPointF>
#include <QRectF>
#include <QSizeF>

namespace ToolbarPlacement {
inline constexpr double gap = 10;   // between the selection and the toolbar
inline constexpr double margin = 8; // to the view's edges
} // namespace ToolbarPlacement

// Where the toolbar's top-left corner goes: right-aligned with the selection and below it;
// above it when there is no room below; inside its bottom edge when there is none above.
QPointF toolbarOrigin(QSizeF toolbar, QSizeF bounds, const QRectF &selection);
