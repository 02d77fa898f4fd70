#pragma once

#include <QCoroTask>
#include <QImage>
#include <QList>
#include <QPoint>
#include <QRect>
#include <QString>

#include <optional>

// Finding the screen the user works on and taking a still image of a whole screen.
namespace Capture {

// One screen as the capture flows see it.
struct Screen {
    QRect frame;                       // global points; origin at the desktop's top-left, y downwards
    qreal scale = 1.0;                 // pixels per point
    std::optional<quint32> displayId;  // the window system's display (RandR output); absent if unknown
    QString name;                      // QScreen::name(), to find the matching QScreen

    // The still image's size: the frame's size times the scale, truncated.
    QSize pixelSize() const;
    bool operator==(const Screen &) const = default;
};

// The screens in the platform's order (the primary one first).
QList<Screen> screens();

// The first of `screens` whose frame holds `point` (left and top edges belong to a frame,
// right and bottom edges do not); else `main`; else the first screen; none for an empty list.
std::optional<Screen> screenAt(const QList<Screen> &screens, QPoint point, const std::optional<Screen> &main);

// The screen under the mouse pointer; none only when there is no screen at all. GUI thread.
std::optional<Screen> screenUnderMouse();

// A still image of the whole screen at pixelSize(), without the pointer. Called and resumed
// on the GUI thread; the grab itself runs on a worker thread. Absent on every failure: no
// display identifier, the display no longer connected, the grab refused.
//   std::optional<QImage> image = co_await Capture::screenImage(*Capture::screenUnderMouse());
// Under Wayland the image comes from the desktop portal (which may ask the user the first
// time) as one picture of every output, and the screen's part is cut from it.
QCoro::Task<std::optional<QImage>> screenImage(Screen screen);

// The part of `desktop`, a picture of the whole desktop whose frame in points is
// `desktopFrame`, that shows `screen`, at the screen's pixel size; null when they do not meet.
QImage cutFromDesktop(const QImage &desktop, const QRect &desktopFrame, const Screen &screen);

} // namespace Capture
