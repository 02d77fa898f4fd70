/*
 * Paints the capture overlay: a frozen screenshot that is dimmed outside the selection and clear
 * inside it, with the selection's frame, round handles, size label and clipped annotations, or a
 * centred hint box when nothing is selected. FrozenBackdrop prepares the image once at display
 * pixel size, so that paintOverlay can copy rectangles straight from it for each exposed rectangle
 * of the paint region. Drawing and the dirty-region helpers (selectionChromeRect,
 * selectionChangeRegion, hintRect) share the same text-box geometry through textBoxRect, so a
 * caller can repaint only what a change touches and still cover every pixel the chrome paints.
 */
#include "overlay/OverlayChrome.h"

#include "overlay/Selection.h"

#include <QFontMetricsF>
#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>
#include <QRegion>

#include <cmath>

FrozenBackdrop::FrozenBackdrop(const QImage &image, QSizeF viewSize, qreal devicePixelRatio)
    : m_ratio(devicePixelRatio)
{
    // The target is the view size in device pixels, rounded. For example, a 1440×900 point view at
    // ratio 2 gives 2880×1800, so a capture of exactly that size is only converted and never
    // resampled.
    const QSize displayPixels(int(std::lround(viewSize.width() * devicePixelRatio)),
                              int(std::lround(viewSize.height() * devicePixelRatio)));
    // An opaque capture takes RGB32 and one with alpha takes premultiplied ARGB, so the
    // Source-mode drawImage in paint can copy pixels without converting them.
    const QImage::Format native = image.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied
                                                          : QImage::Format_RGB32;
    // Shared with the capture when it already has the screen's pixels and format; scaled
    // only when they differ (once, never per frame).
    m_plain = image.size() == displayPixels
                  ? image.convertToFormat(native)
                  : image.scaled(displayPixels, Qt::IgnoreAspectRatio, Qt::SmoothTransformation).convertToFormat(native);
}

void FrozenBackdrop::paint(QPainter &painter, const QRectF &area, bool dimmed) const
{
    // The source rectangle is the same area in image pixels. At ratio 2, the area (10,20 100×50)
    // reads (20,40 200×100) from m_plain.
    const QRectF source(area.topLeft() * m_ratio, area.size() * m_ratio);
    // The previous mode is put back after the copy, so that the dim fill and any later chrome
    // blend over the pixels instead of replacing them.
    const QPainter::CompositionMode mode = painter.compositionMode();
    painter.setCompositionMode(QPainter::CompositionMode_Source); // a plain copy of pixels
    painter.drawImage(area, m_plain, source);
    painter.setCompositionMode(mode);
    if (dimmed)
        painter.fillRect(area, QColor::fromRgbF(0, 0, 0, SelectionMetrics::dimAlpha));
}

// With a countdown of 5, the text is the hint, then the countdown prefix, then "5s". With no
// countdown, it is the hint alone.
QString hintText(std::optional<int> idleCountdown)
{
    QString text = OverlayTexts::hint;
    if (idleCountdown)
        text += OverlayTexts::countdownPrefix + QString::number(*idleCountdown) + u's';
    return text;
}

namespace {

// The font size is fixed in pixels, so textBoxRect's measurement and drawTextBox's painting use
// identical metrics.
QFont labelFont()
{
    QFont font = QGuiApplication::font();
    font.setPixelSize(ChromeMetrics::labelPixelSize);
    font.setWeight(QFont::Medium);
    return font;
}

// The label sits labelLift above the selection but no higher than labelMinTop. A selection with
// top 10 puts it at 4 instead of -14, which can place it over the selection itself.
QPointF sizeLabelPoint(const QRectF &selection)
{
    return {selection.left(), std::max(ChromeMetrics::labelMinTop, selection.top() - ChromeMetrics::labelLift)};
}

// The annotations are clipped to the selection inside save/restore, so the clip does not also cut
// the frame, handles and label drawn after them. A null or empty list skips this step entirely.
void paintSelectionChrome(QPainter &painter, const QRectF &selection, const QList<Annotation> *annotations)
{
    if (annotations && !annotations->isEmpty()) {
        painter.save();
        painter.setClipRect(selection, Qt::IntersectClip);
        for (const Annotation &annotation : *annotations)
            drawAnnotation(painter, annotation);
        painter.restore();
    }

    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(SystemColors::blue, 1));
    painter.drawRect(selection);
    const double radius = SelectionMetrics::handleDiameter / 2;
    painter.setBrush(Qt::white);
    // Each handle is a white disc outlined by the blue pen set above, centred on its handle point.
    for (Handle handle : allHandles)
        painter.drawEllipse(handlePoint(selection, handle), radius, radius);

    drawTextBox(painter, sizeText(selection, QStringLiteral(" × ")), sizeLabelPoint(selection), false);
}

} // namespace

// The box is the text's advance and line height plus padding on each side. When centred, it shifts
// left by half the text width and one padding. Example: a 100-wide text centred at x=500 gives
// x=442 and width 116, whose centre is 500.
QRectF textBoxRect(const QString &text, QPointF at, bool centered)
{
    const QFontMetricsF metrics(labelFont());
    const double w = metrics.horizontalAdvance(text), h = metrics.height();
    const double x = centered ? at.x() - w / 2 - ChromeMetrics::boxPaddingX : at.x();
    return QRectF(x, at.y(), w + 2 * ChromeMetrics::boxPaddingX, h + 2 * ChromeMetrics::boxPaddingY);
}

QRectF drawTextBox(QPainter &painter, const QString &text, QPointF at, bool centered)
{
    const QRectF box = textBoxRect(text, at, centered);
    // The painter state is saved so that the font, pen and antialiasing set here do not leak into
    // the caller's later drawing.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath rounded;
    rounded.addRoundedRect(box, ChromeMetrics::boxRadius, ChromeMetrics::boxRadius);
    painter.fillPath(rounded, QColor::fromRgbF(0, 0, 0, ChromeMetrics::boxAlpha));
    painter.setFont(labelFont());
    painter.setPen(Qt::white);
    // The text is offset by the padding and aligned top-left, so it lands exactly where
    // textBoxRect measured it.
    const QPointF textTopLeft(box.x() + ChromeMetrics::boxPaddingX, box.y() + ChromeMetrics::boxPaddingY);
    painter.drawText(QRectF(textTopLeft, box.size()), Qt::AlignLeft | Qt::AlignTop, text);
    painter.restore();
    return box;
}

// The result covers the frame grown by the handles' reach, plus the size label grown by one pixel
// for antialiasing. Update rectangles built from it must hold everything paintSelectionChrome
// draws.
QRectF selectionChromeRect(const QRectF &selection)
{
    // Handles reach half their diameter (plus the stroke) beyond the frame.
    const double reach = SelectionMetrics::handleDiameter / 2 + 2;
    const QRectF frame = selection.adjusted(-reach, -reach, reach, reach);
    const QRectF label = textBoxRect(sizeText(selection, QStringLiteral(" × ")), sizeLabelPoint(selection), false);
    return frame.united(label.adjusted(-1, -1, 1, 1));
}

QRegion selectionChangeRegion(const QRectF &before, const QRectF &after)
{
    // Both selections' full chrome is dirtied first. Then the interior common to both, shrunk by
    // the handles' reach so that no handle pixel falls in it, is taken out.
    QRegion dirty(selectionChromeRect(before).toAlignedRect());
    dirty += selectionChromeRect(after).toAlignedRect();
    // Handles reach inwards as far as outwards.
    const double reach = SelectionMetrics::handleDiameter / 2 + 2;
    const QRectF inside = before.adjusted(reach, reach, -reach, -reach)
                              .intersected(after.adjusted(reach, reach, -reach, -reach));
    // Only an interior wider and taller than 2 points is cut out. It is rounded inwards, using
    // floor minus one for QRect's inclusive corner, so it never claims a partly covered pixel.
    // Example: an interior from 10.5 to 100.2 keeps columns 11 to 99.
    if (inside.width() > 2 && inside.height() > 2) {
        const QRect kept(QPoint(int(std::ceil(inside.left())), int(std::ceil(inside.top()))),
                         QPoint(int(std::floor(inside.right())) - 1, int(std::floor(inside.bottom())) - 1));
        dirty -= kept;
    }
    // The labels are added back after the subtraction, because a label clamped to labelMinTop can
    // lie inside the kept interior.
    for (const QRectF &selection : {before, after})
        dirty += textBoxRect(sizeText(selection, QStringLiteral(" × ")), sizeLabelPoint(selection), false)
                     .adjusted(-1, -1, 1, 1)
                     .toAlignedRect();
    return dirty;
}

QRectF hintRect(const QRectF &bounds, std::optional<int> idleCountdown)
{
    // This is the same box paintOverlay draws for the hint, grown by a pixel on each side, for use
    // as an update rectangle.
    return textBoxRect(hintText(idleCountdown), QPointF(bounds.center().x(), ChromeMetrics::hintTop), true)
        .adjusted(-1, -1, 1, 1);
}

void paintOverlay(QPainter &painter, const FrozenBackdrop &backdrop, const ChromeState &state, const QRegion &region)
{
    // The backdrop: dimmed outside the selection, clear inside it; only the exposed parts.
    for (const QRect &exposed : region) {
        // Each exposed rectangle is clipped to the view bounds and handled on its own. This means
        // only the exposed backdrop is copied.
        const QRectF area = QRectF(exposed).intersected(state.bounds);
        if (area.isEmpty())
            continue;
        if (!state.selection) {
            backdrop.paint(painter, area, true);
            continue;
        }
        const QRectF clear = area.intersected(*state.selection);
        if (clear.isEmpty()) {
            backdrop.paint(painter, area, true);
            continue;
        }
        // The exposed rectangle minus the selection, as up to four bands around it.
        const QRectF bands[] = {
            QRectF(area.left(), area.top(), area.width(), clear.top() - area.top()),
            QRectF(area.left(), clear.bottom(), area.width(), area.bottom() - clear.bottom()),
            QRectF(area.left(), clear.top(), clear.left() - area.left(), clear.height()),
            QRectF(clear.right(), clear.top(), area.right() - clear.right(), clear.height()),
        };
        for (const QRectF &band : bands)
            if (band.width() > 0 && band.height() > 0)
                backdrop.paint(painter, band, true);
        backdrop.paint(painter, clear, false);
    }

    // The chrome is drawn once, after every backdrop piece, so it lies on top of them. It is
    // either the selection chrome or the hint, never both.
    if (state.selection)
        paintSelectionChrome(painter, *state.selection, state.annotations);
    else
        drawTextBox(painter, hintText(state.idleCountdown), QPointF(state.bounds.center().x(), ChromeMetrics::hintTop), true);
}
