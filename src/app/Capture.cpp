#include "app/Capture.h"

#include "platform/ScreenGrab.h"

#include <QCoroFuture>
#include <QCursor>
#include <QGuiApplication>
#include <QScreen>
#include <QtConcurrent/QtConcurrentRun>

namespace Capture {
namespace {

bool holds(const QRect &frame, QPoint point)
{
    return point.x() >= frame.x() && point.x() < frame.x() + frame.width() && point.y() >= frame.y()
           && point.y() < frame.y() + frame.height();
}

Screen describe(const QScreen *screen, const QList<platform::DisplayInfo> &displays)
{
    Screen result{screen->geometry(), screen->devicePixelRatio(), std::nullopt, screen->name()};
    // Qt names each screen after its RandR monitor; the native origin equals the logical one.
    for (const platform::DisplayInfo &display : displays) {
        if (!display.name.isEmpty() && display.name == result.name) {
            result.displayId = display.id;
            return result;
        }
    }
    for (const platform::DisplayInfo &display : displays) {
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
    return QSize(int(frame.width() * scale), int(frame.height() * scale));
}

QList<Screen> screens()
{
    const QList<platform::DisplayInfo> displays =
        QGuiApplication::platformName() == QLatin1String("xcb") ? platform::listDisplays() : QList<platform::DisplayInfo>();
    QList<Screen> result;
    for (const QScreen *screen : QGuiApplication::screens())
        result << describe(screen, displays);
    return result;
}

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
    if (const QScreen *primary = QGuiApplication::primaryScreen())
        for (const Screen &screen : all)
            if (screen.name == primary->name() && screen.frame == primary->geometry())
                main = screen;
    return screenAt(all, QCursor::pos(), main);
}

QCoro::Task<std::optional<QImage>> screenImage(Screen screen)
{
    if (!screen.displayId)
        co_return std::nullopt;
    const quint32 id = *screen.displayId;
    const QSize size = screen.pixelSize();
    co_return co_await QtConcurrent::run([id, size] { return platform::grabDisplay(id, size); });
}

} // namespace Capture
