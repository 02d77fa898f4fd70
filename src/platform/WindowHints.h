#pragma once

#include <QWindow>

namespace platform {

// Asks the window manager to show `window` on every virtual desktop. Call before the window
// is first shown; does nothing outside X11.
void showOnAllDesktops(QWindow *window);

} // namespace platform
