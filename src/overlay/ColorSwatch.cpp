/*
 * Draws one colour button as a transparent square image sized for the device pixel ratio. It
 * paints a filled dot with a thin gray outline, drawn larger and circled by an accent ring when
 * the colour is selected.
 */
#include "overlay/ColorSwatch.h"

#include <QPainter>

#include <cmath>

QImage swatchImage(const QColor &color, bool selected, const QColor &accent, qreal devicePixelRatio)
{
    using namespace ColorSwatch;
    // Rounding up keeps fractional ratios from cutting off the edge. Example: 18 points at ratio
    // 1.25 is 22.5, so 23 pixels. Painting then works in points.
    const int pixels = int(std::ceil(size * devicePixelRatio));
    QImage image(pixels, pixels, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(devicePixelRatio);
    image.fill(Qt::transparent);

    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF bounds(0, 0, size, size);
    // The selected dot is 14 points across and the plain one 12.
    const double inset = selected ? selectedInset : plainInset;
    const QRectF dot = bounds.adjusted(inset, inset, -inset, -inset);
    painter.setPen(Qt::NoPen);
    painter.setBrush(color);
    painter.drawEllipse(dot);
    QColor gray(Qt::gray);
    gray.setAlphaF(outlineAlpha);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(gray, outlineWidth));
    painter.drawEllipse(dot);
    if (selected) {
        painter.setPen(QPen(accent, ringWidth));
        // The ring's 1.5-point stroke, centred 0.75 in, reaches exactly to the image's edge.
        painter.drawEllipse(bounds.adjusted(ringInset, ringInset, -ringInset, -ringInset));
    }
    return image;
}
