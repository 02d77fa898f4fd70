#include "overlay/ResultRenderer.h"

#include "library/PngEncoder.h"

#include <QPainter>

#include <cmath>

std::optional<QSize> renderedPixelSize(const QImage &frozen, QSizeF viewSize, const QRectF &selection)
{
    if (frozen.isNull() || viewSize.width() <= 0)
        return std::nullopt;
    const double scale = double(frozen.width()) / viewSize.width(); // the same for both axes
    // std::lround rounds halves away from zero.
    const long pw = std::lround(selection.width() * scale);
    const long ph = std::lround(selection.height() * scale);
    if (pw <= 0 || ph <= 0)
        return std::nullopt;
    return QSize(int(pw), int(ph));
}

std::optional<QImage> renderSelectionImage(const SelectionRender &input, bool annotated)
{
    if (!input.selection)
        return std::nullopt;
    const QRectF &selection = *input.selection;
    const auto size = renderedPixelSize(input.frozen, input.viewSize, selection);
    if (!size)
        return std::nullopt;

    // Premultiplied: the format Qt paints into natively (straight alpha is converted back and
    // forth for every annotation). The PNG encoder reads it as it is.
    QImage bitmap(*size, QImage::Format_ARGB32_Premultiplied);
    if (bitmap.isNull())
        return std::nullopt;
    bitmap.fill(Qt::transparent);

    QPainter painter(&bitmap);
    // The selection in view points covers the bitmap exactly, top-left to top-left.
    QTransform toBitmap;
    toBitmap.scale(size->width() / selection.width(), size->height() / selection.height());
    toBitmap.translate(-selection.x(), -selection.y());

    // The frozen image stretched over the view's bounds, as on screen: the part under the
    // selection is mapped straight into the bitmap (a plain copy at whole pixel offsets).
    const double imageScale = double(input.frozen.width()) / input.viewSize.width();
    const double imageScaleY = double(input.frozen.height()) / input.viewSize.height();
    const QRectF source(selection.x() * imageScale, selection.y() * imageScaleY,
                        selection.width() * imageScale, selection.height() * imageScaleY);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.drawImage(QRectF(QPointF(0, 0), QSizeF(*size)), input.frozen, source);
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);

    if (annotated) {
        painter.setTransform(toBitmap);
        for (const Annotation &annotation : input.annotations)
            drawAnnotation(painter, annotation);
    }
    painter.end();
    return bitmap;
}

std::optional<QByteArray> renderSelection(const SelectionRender &input, bool annotated)
{
    const auto image = renderSelectionImage(input, annotated);
    if (!image)
        return std::nullopt;
    return pngData(*image);
}
