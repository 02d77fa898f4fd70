/*
 * Recolours an icon by filling its rendered pixmap in SourceIn mode, which keeps the icon's alpha
 * and swaps its colours.
 */
#include "overlay/IconTint.h"

#include <QPainter>
#include <QPixmap>

QIcon tintedIcon(const QIcon &icon, const QColor &color, int size, qreal devicePixelRatio)
{
    // A null icon is returned unchanged, with no pixmap rendered.
    if (icon.isNull())
        return icon;
    QPixmap pixmap = icon.pixmap(QSize(size, size), devicePixelRatio);
    QPainter painter(&pixmap);
    painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
    painter.fillRect(pixmap.rect(), color);
    painter.end();
    return QIcon(pixmap);
}
