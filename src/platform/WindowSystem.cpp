/*
 * Decides the window system from the environment before Qt starts and names the matching Qt
 * platform plugin. Afterwards it reads the choice back from the platform Qt actually loaded.
 */
#include "platform/WindowSystem.h"

#include <QGuiApplication>

namespace platform {

WindowSystem sessionWindowSystem()
{
    // Case-insensitive, so "Wayland" counts. Any other value, empty included, falls through to the
    // session checks.
    const QByteArray chosen = qgetenv("ZIVOZODU_WINDOW_SYSTEM").toLower();
    if (chosen == "wayland")
        return WindowSystem::Wayland;
    if (chosen == "x11")
        return WindowSystem::X11;
    if (qgetenv("XDG_SESSION_TYPE").toLower() == "wayland")
        return WindowSystem::Wayland;
    if (!qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") && qEnvironmentVariableIsEmpty("DISPLAY"))
        return WindowSystem::Wayland;
    return WindowSystem::X11;
}

QByteArray qtPlatformFor(WindowSystem system)
{
    return system == WindowSystem::Wayland ? QByteArrayLiteral("wayland") : QByteArrayLiteral("xcb");
}

WindowSystem runningWindowSystem()
{
    return QGuiApplication::platformName().startsWith(QLatin1String("wayland")) ? WindowSystem::Wayland
                                                                                 : WindowSystem::X11;
}

} // namespace platform
