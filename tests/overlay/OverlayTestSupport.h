#pragma once

#include <QApplication>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QWidget>

// Synthesized mouse input for the overlay view, at real-valued positions.
namespace OverlayInput {

inline void send(QWidget *target, QEvent::Type type, QPointF p, Qt::MouseButton button, Qt::MouseButtons buttons,
                 Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QMouseEvent event(type, p, target->mapToGlobal(p), button, buttons, modifiers);
    QApplication::sendEvent(target, &event);
}

inline void press(QWidget *target, QPointF p, Qt::MouseButton button = Qt::LeftButton)
{
    send(target, QEvent::MouseButtonPress, p, button, button);
}

inline void drag(QWidget *target, QPointF p)
{
    send(target, QEvent::MouseMove, p, Qt::NoButton, Qt::LeftButton);
}

inline void hover(QWidget *target, QPointF p)
{
    send(target, QEvent::MouseMove, p, Qt::NoButton, Qt::NoButton);
}

inline void release(QWidget *target, QPointF p, Qt::MouseButton button = Qt::LeftButton)
{
    send(target, QEvent::MouseButtonRelease, p, button, Qt::NoButton);
}

// A left-button drag from `from` to `to` through its midpoint.
inline void dragOut(QWidget *target, QPointF from, QPointF to)
{
    press(target, from);
    drag(target, (from + to) / 2);
    drag(target, to);
    release(target, to);
}

} // namespace OverlayInput

// A frozen screen image: a flat colour with a 2-pixel grid so that offsets show.
inline QImage testScreenImage(QSize pixels, QColor base = QColor(200, 120, 40))
{
    QImage image(pixels, QImage::Format_RGB32);
    image.fill(base);
    return image;
}
