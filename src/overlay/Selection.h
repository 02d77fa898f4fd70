#pragma once

#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>

#include <array>
#include <optional>

// Geometry of the selection editor, in view points with y downwards.

// The eight resize handles, in hit-test order.
enum class Handle { tl, t, tr, r, br, b, bl, l };

inline constexpr std::array<Handle, 8> allHandles = {Handle::tl, Handle::t,  Handle::tr, Handle::r,
                                                     Handle::br, Handle::b,  Handle::bl, Handle::l};

namespace SelectionMetrics {
inline constexpr double handleHitRadius = 9;
inline constexpr double minimumSize = 4;
inline constexpr double handleDiameter = 8;
inline constexpr double dimAlpha = 0.45;
inline constexpr double nudgeStep = 1;
inline constexpr double nudgeShiftStep = 10;
} // namespace SelectionMetrics

QString handleName(Handle handle);
QPointF handlePoint(const QRectF &selection, Handle handle);

// The first handle, in hit-test order, within the hit radius of `p` (distance ≤ 9).
std::optional<Handle> handleAt(const std::optional<QRectF> &selection, QPointF p);

// Moves the edges that `handle` drags to `p`; a handle dragged past the opposite edge
// flips the rectangle instead of giving it a negative size.
QRectF resize(const QRectF &rect, Handle handle, QPointF p);

// The rectangle spanned by two corners, always of positive size.
QRectF spanned(QPointF a, QPointF b);

// Half-open containment: minX ≤ x < maxX and minY ≤ y < maxY.
bool containsPoint(const QRectF &rect, QPointF p);

// The point clamped into [0, width] × [0, height].
QPointF clampedToBounds(QPointF p, QSizeF bounds);

// The rectangle moved to `origin`, then kept inside the bounds without changing its size.
QRectF movedInside(const QRectF &rect, QPointF origin, QSizeF bounds);

// The nudge directions of the arrow keys.
enum class Nudge { left, right, down, up };
QRectF nudged(const QRectF &rect, Nudge direction, bool shift, QSizeF bounds);

// Whole points, fractions cut off: "300x200".
QString sizeText(const std::optional<QRectF> &selection, const QString &separator = QStringLiteral("x"));

// What the current mouse drag does.
struct Mode {
    enum Kind { creating, moving, resizing, idle, drawing };
    Kind kind = idle;
    QPointF point;             // creating: the start point; moving: the grab offset
    Handle handle = Handle::tl; // resizing

    static Mode creatingFrom(QPointF start) { return {creating, start, Handle::tl}; }
    static Mode movingWith(QPointF offset) { return {moving, offset, Handle::tl}; }
    static Mode resizingBy(Handle h) { return {resizing, {}, h}; }

    // "creating((10.0, 20.0))", "resizing(tl)", "idle".
    QString description() const;
    bool operator==(const Mode &) const = default;
};

// A number as the log writes real values: "1920.0", "10.5".
QString decimalText(double value);
// "(x, y)" and "(x, y, width, height)" with decimal numbers.
QString pointText(QPointF p);
QString rectText(const QRectF &r);
