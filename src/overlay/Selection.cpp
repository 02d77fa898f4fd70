/*
 * Geometry helpers for the selection editor: hit-testing the eight handles, resizing or spanning
 * rectangles so their size stays non-negative, clamping and moving within the view's bounds, and
 * arrow-key nudging. It also formats sizes, points, rectangles and drag modes as log text. All
 * functions are free and keep no state between calls.
 */
#include "overlay/Selection.h"

#include <QLocale>

#include <algorithm>
#include <cmath>

QString handleName(Handle handle)
{
    static const char *const names[] = {"tl", "t", "tr", "r", "br", "b", "bl", "l"};
    // The array follows the enum's order, so each handle's integer value indexes its own name.
    return QString::fromLatin1(names[int(handle)]);
}

QPointF handlePoint(const QRectF &s, Handle handle)
{
    const double midX = s.left() + s.width() / 2, midY = s.top() + s.height() / 2;
    switch (handle) {
    case Handle::tl: return {s.left(), s.top()};
    case Handle::t: return {midX, s.top()};
    case Handle::tr: return {s.right(), s.top()};
    case Handle::r: return {s.right(), midY};
    case Handle::br: return {s.right(), s.bottom()};
    case Handle::b: return {midX, s.bottom()};
    case Handle::bl: return {s.left(), s.bottom()};
    case Handle::l: return {s.left(), midY};
    }
    return {};
}

// Handles are tested in allHandles order and the first one in range wins. On a 4 × 4 selection, a
// click at its centre is about 2.83 from tl, so tl is picked even though every handle is in range.
std::optional<Handle> handleAt(const std::optional<QRectF> &selection, QPointF p)
{
    if (!selection)
        return std::nullopt;
    for (Handle handle : allHandles) {
        const QPointF d = handlePoint(*selection, handle) - p;
        if (std::hypot(d.x(), d.y()) <= SelectionMetrics::handleHitRadius)
            return handle;
    }
    return std::nullopt;
}

QRectF resize(const QRectF &rect, Handle handle, QPointF p)
{
    double left = rect.left(), right = rect.right(), top = rect.top(), bottom = rect.bottom();
    switch (handle) {
    case Handle::tl: left = p.x(); top = p.y(); break;
    case Handle::t: top = p.y(); break;
    case Handle::tr: right = p.x(); top = p.y(); break;
    case Handle::r: right = p.x(); break;
    case Handle::br: right = p.x(); bottom = p.y(); break;
    case Handle::b: bottom = p.y(); break;
    case Handle::bl: left = p.x(); bottom = p.y(); break;
    case Handle::l: left = p.x(); break;
    }
    // min and abs make a drag past the opposite edge flip the rectangle. For (100, 100, 200, 100)
    // with the l handle dragged to x = 350, left becomes 350 and right stays 300, so the result is
    // (300, 100, 50, 100).
    return QRectF(std::min(left, right), std::min(top, bottom), std::abs(right - left), std::abs(bottom - top));
}

QRectF spanned(QPointF a, QPointF b)
{
    return QRectF(std::min(a.x(), b.x()), std::min(a.y(), b.y()), std::abs(a.x() - b.x()), std::abs(a.y() - b.y()));
}

bool containsPoint(const QRectF &rect, QPointF p)
{
    // A point exactly on the right or bottom edge is outside.
    return rect.left() <= p.x() && p.x() < rect.right() && rect.top() <= p.y() && p.y() < rect.bottom();
}

QPointF clampedToBounds(QPointF p, QSizeF bounds)
{
    return {std::clamp(p.x(), 0.0, bounds.width()), std::clamp(p.y(), 0.0, bounds.height())};
}

QRectF movedInside(const QRectF &rect, QPointF origin, QSizeF bounds)
{
    // The max keeps the left edge at or after 0, and the min keeps the right edge inside. For a
    // 100-wide rectangle in a 1920-wide view, an origin x of 1900 becomes 1820 and an origin x of
    // -5 becomes 0.
    const double x = std::min(bounds.width() - rect.width(), std::max(0.0, origin.x()));
    const double y = std::min(bounds.height() - rect.height(), std::max(0.0, origin.y()));
    return QRectF(QPointF(x, y), rect.size());
}

QRectF nudged(const QRectF &rect, Nudge direction, bool shift, QSizeF bounds)
{
    // Shift moves ten points per press instead of one, and movedInside then keeps the rectangle on
    // screen.
    const double step = shift ? SelectionMetrics::nudgeShiftStep : SelectionMetrics::nudgeStep;
    QPointF origin = rect.topLeft();
    switch (direction) {
    case Nudge::left: origin.rx() -= step; break;
    case Nudge::right: origin.rx() += step; break;
    case Nudge::down: origin.ry() += step; break;
    case Nudge::up: origin.ry() -= step; break;
    }
    return movedInside(rect, origin, bounds);
}

QString sizeText(const std::optional<QRectF> &selection, const QString &separator)
{
    if (!selection)
        return QStringLiteral("nil");
    // The qint64 conversion cuts toward zero, so a width of 300.9 shows as 300.
    return QString::number(qint64(selection->width())) + separator + QString::number(qint64(selection->height()));
}

QString decimalText(double value)
{
    QString text = QString::number(value, 'g', QLocale::FloatingPointShortest);
    // Only whole finite numbers gain ".0": 1920 becomes "1920.0", while "10.5" and exponent forms
    // stay as they are. Infinities and NaN are left unchanged.
    if (std::isfinite(value) && !text.contains(u'.') && !text.contains(u'e'))
        text += QStringLiteral(".0");
    return text;
}

QString pointText(QPointF p)
{
    return u'(' + decimalText(p.x()) + QStringLiteral(", ") + decimalText(p.y()) + u')';
}

QString rectText(const QRectF &r)
{
    return u'(' + decimalText(r.x()) + QStringLiteral(", ") + decimalText(r.y()) + QStringLiteral(", ")
           + decimalText(r.width()) + QStringLiteral(", ") + decimalText(r.height()) + u')';
}

QString Mode::description() const
{
    switch (kind) {
    case creating: return QStringLiteral("creating(") + pointText(point) + u')';
    case moving: return QStringLiteral("moving(") + pointText(point) + u')';
    case resizing: return QStringLiteral("resizing(") + handleName(handle) + u')';
    case idle: return QStringLiteral("idle");
    case drawing: return QStringLiteral("drawing");
    }
    return {};
}
