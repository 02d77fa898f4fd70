#pragma once

#include <QRect>
#include <QWindow>

#include <functional>

namespace platform {

// Asks the window manager to show `window` on every virtual desktop. Call before the window
// is first shown; does nothing outside X11.
void showOnAllDesktops(QWindow *window);

// Runs `hide`, which takes a window covering `area` (root window pixels) off the screen, and
// returns once a screen grab can no longer see it: the window system has carried out every
// request made so far, and where a compositing manager draws the screen, it has painted the
// area again (waited for at most `compositorWaitMs`). Outside X11 it only runs `hide`.
inline constexpr int compositorWaitMs = 250;
void hideFromGrabs(const QRect &area, const std::function<void()> &hide);

} // namespace platform
