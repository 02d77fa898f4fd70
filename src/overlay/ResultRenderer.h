#pragma once

#include "overlay/Annotation.h"

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QRectF>
#include <QSizeF>

#include <optional>

// The finished capture: the selected part of the frozen image at the image's own pixel
// scale, with the annotations when asked, and nothing of the overlay's chrome.
struct SelectionRender {
    QImage frozen;          // the screen image; its width / the view's width is the scale
    QSizeF viewSize;        // the view's bounds in points
    std::optional<QRectF> selection;
    QList<Annotation> annotations;
};

// The output's pixel size: the selection × scale, halves rounded away from zero; none when
// either side is not positive.
std::optional<QSize> renderedPixelSize(const QImage &frozen, QSizeF viewSize, const QRectF &selection);

std::optional<QImage> renderSelectionImage(const SelectionRender &input, bool annotated);

// PNG bytes of renderSelectionImage, or none (no selection, empty size, encoding failed).
std::optional<QByteArray> renderSelection(const SelectionRender &input, bool annotated);
