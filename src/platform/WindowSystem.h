#pragma once

#include <QByteArray>

// Which window system the program speaks to. Chosen once at start-up from the session, and
// from then on read from the Qt platform the application object runs on, so the backends the
// composition root picks always match the connection Qt made.
namespace platform {

enum class WindowSystem { X11, Wayland };

// The session's window system before the application object exists:
// ZIVOZODU_WINDOW_SYSTEM ("x11" or "wayland") when set, else Wayland when the session says so
// (XDG_SESSION_TYPE=wayland, or WAYLAND_DISPLAY set without a DISPLAY), else X11.
WindowSystem sessionWindowSystem();

// The Qt platform plugin to ask for under `system`: "wayland" or "xcb".
QByteArray qtPlatformFor(WindowSystem system);

// The window system of the running application object: Wayland when Qt runs on its Wayland
// platform, else X11 (also for the offscreen platform of tests, whose backends then find no
// display and fail as they would without one).
WindowSystem runningWindowSystem();

} // namespace platform
