/*
 * Places the toolbar beside a selection: below it when there is room, otherwise above it,
 * otherwise inside its bottom edge.
 */
#include "overlay/ToolbarPlacement.h"

#include <algorithm>

QPointF toolbarOrigin(QSizeF toolbar, QSizeF bounds, const QRectF &selection)
{
    using namespace ToolbarPlacement;
    const double w = toolbar.width(), h = toolbar.height();
    // With a 300-wide toolbar, a selection whose right edge is at 500 and a 1920-wide view, x =
    // 200.
    const double x = std::min(bounds.width() - w - margin, std::max(margin, selection.right() - w));
    double y = selection.bottom() + gap;
    if (y + h > bounds.height() - margin)
        y = selection.top() - h - gap;
    if (y < margin)
        y = selection.bottom() - h - gap;
    return {x, y};
}
