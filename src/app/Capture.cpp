/*
 * Describes the screens in logical coordinates with their scale, name and optional native display
 * id. It finds the screen under the cursor and captures a screen's image. Under Wayland, one
 * portal shot of the whole desktop is cut down to the screen's frame. Elsewhere, the display is
 * grabbed by its id on a worker thread, and a screen without an id yields no image.
 */
#include "app/Capture.h"

#include "platform/ScreenGrab.h"
#include "platform/WindowSystem.h"

#include <QCoroFuture>
#include <QCursor>
#include <QGuiApplication>
#include <QScreen>
#include <QtConcurrent/QtConcurrentRun>

namespace Capture {
namespace {

// Right and bottom edges are excluded: a frame at x 0 and width 1920 holds x 1919 but not 1920,
// which belongs to the neighbouring screen.
bool holds(const QRect &frame, QPoint point)
{
    return point.x() >= frame.x() && point.x() < frame.x() + frame.width() && point.y() >= frame.y()
           && point.y() < frame.y() + frame.height();
}

Screen describe(const QScreen *screen, const QList<platform::DisplayInfo> &displays)
{
    // displayId starts empty and is set by a name match or, failing that, by position and pixel
    // size.
    Screen result{screen->geometry(), screen->devicePixelRatio(), std::nullopt, screen->name()};
    // Qt names each screen after its RandR monitor; the native origin equals the logical one.
    for (const platform::DisplayInfo &display : displays) {
        if (!display.name.isEmpty() && display.name == result.name) {
            result.displayId = display.id;
            return result;
        }
    }
    for (const platform::DisplayInfo &display : displays) {
        // The native size is compared with pixelSize(), e.g. a 1280×720 logical screen at scale
        // 1.5 matches a 1920×1080 display.
        if (display.geometry.topLeft() == result.frame.topLeft() && display.geometry.size() == result.pixelSize()) {
            result.displayId = display.id;
            break;
        }
    }
    return result;
}

} // namespace

QSize Screen::pixelSize() const
{
    // Truncates toward zero: 1366 × 1.25 = 1707.5 gives 1707.
    return QSize(int(frame.width() * scale), int(frame.height() * scale));
}

QList<Screen> screens()
{
    const QList<QScreen *> qtScreens = QGuiApplication::screens();
    QList<Screen> result;
    if (platform::runningWindowSystem() == platform::WindowSystem::Wayland) {
        // The compositor names its outputs but gives clients no handle to read them by: the
        // still image comes whole from the portal and is cut by the frame. The id is the
        // output's place in Qt's list.
        for (qsizetype i = 0; i < qtScreens.size(); ++i)
            result << Screen{qtScreens[i]->geometry(), qtScreens[i]->devicePixelRatio(), quint32(i + 1),
                             qtScreens[i]->name()};
        return result;
    }
    const QList<platform::DisplayInfo> displays =
        QGuiApplication::platformName() == QLatin1String("xcb") ? platform::listDisplays() : QList<platform::DisplayInfo>();
    for (const QScreen *screen : qtScreens)
        result << describe(screen, displays);
    return result;
}

// Order of choice: the first screen holding the point, then main, then the first screen, then
// nothing for an empty list.
std::optional<Screen> screenAt(const QList<Screen> &screens, QPoint point, const std::optional<Screen> &main)
{
    for (const Screen &screen : screens)
        if (holds(screen.frame, point))
            return screen;
    if (main)
        return main;
    if (!screens.isEmpty())
        return screens.first();
    return std::nullopt;
}

std::optional<Screen> screenUnderMouse()
{
    const QList<Screen> all = screens();
    std::optional<Screen> main;
    // main is the described screen whose name and geometry both match Qt's primary screen.
    if (const QScreen *primary = QGuiApplication::primaryScreen())
        for (const Screen &screen : all)
            if (screen.name == primary->name() && screen.frame == primary->geometry())
                main = screen;
    return screenAt(all, QCursor::pos(), main);
}

QImage cutFromDesktop(const QImage &desktop, const QRect &desktopFrame, const Screen &screen)
{
    const QSize size = screen.pixelSize();
    // Fast path: the portal image is exactly this screen at its own scale.
    if (desktop.size() == size && screen.frame == desktopFrame)
        return desktop;
    // The portal's picture spans every output at one scale of its own.
    const qreal scale = desktopFrame.width() > 0 ? qreal(desktop.width()) / desktopFrame.width() : 1.0;
    // The screen's frame is shifted to desktop-relative coordinates and clipped to the desktop.
    const QRectF part = QRectF(screen.frame.translated(-desktopFrame.topLeft())).intersected(
        QRectF(QPointF(), QSizeF(desktopFrame.size())));
    // toAlignedRect rounds outward to whole pixels, then the result is clipped to the image.
    const QRect pixels = QRectF(part.topLeft() * scale, part.size() * scale).toAlignedRect().intersected(desktop.rect());
    if (pixels.isEmpty())
        return {};
    QImage cut = desktop.copy(pixels);
    // Rescaled when the portal's scale differs from this screen's own, so the result always has
    // pixelSize().
    if (cut.size() != size)
        cut = cut.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    return cut;
}

QCoro::Task<std::optional<QImage>> screenImage(Screen screen)
{
    if (platform::runningWindowSystem() == platform::WindowSystem::Wayland) {
        QRect desktopFrame;
        // The desktop frame is the union of every screen's logical geometry.
        for (const QScreen *qtScreen : QGuiApplication::screens())
            desktopFrame |= qtScreen->geometry();
        QFuture<std::optional<QImage>> shot = platform::portalScreenshot();
        const std::optional<QImage> desktop = co_await shot;
        if (!desktop)
            co_return std::nullopt;
        QImage image = cutFromDesktop(*desktop, desktopFrame, screen);
        if (image.isNull())
            co_return std::nullopt;
        co_return image;
    }
    if (!screen.displayId)
        co_return std::nullopt;
    const quint32 id = *screen.displayId;
    const QSize size = screen.pixelSize();
    // The grab runs on a worker thread, with the id and size copied into the task.
    co_return co_await QtConcurrent::run([id, size] { return platform::grabDisplay(id, size); });
}

} // namespace Capture
