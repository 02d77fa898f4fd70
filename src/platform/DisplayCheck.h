#pragma once

#include <QString>

namespace platform {

// Whether the X11 display named by $DISPLAY accepts a connection. On failure `reason`
// receives a one-line explanation in Portuguese, for the terminal.
bool x11DisplayReachable(QString *reason);

// The same for the Wayland compositor named by $WAYLAND_DISPLAY.
bool waylandDisplayReachable(QString *reason);

} // namespace platform
