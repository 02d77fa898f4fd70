/*
 * Tests whether a Wayland compositor accepts a connection on the default display by connecting and
 * disconnecting at once. On failure, reason, when given, names WAYLAND_DISPLAY.
 */
#include "platform/DisplayCheck.h"

#include <wayland-client.h>

namespace platform {

bool waylandDisplayReachable(QString *reason)
{
    wl_display *display = wl_display_connect(nullptr);
    if (display) {
        wl_display_disconnect(display);
        return true;
    }
    if (reason)
        *reason = QStringLiteral("Zivozodu: não foi possível falar com o compositor Wayland \"%1\"; "
                                 "abra o programa numa sessão gráfica.")
                      .arg(QString::fromLocal8Bit(qgetenv("WAYLAND_DISPLAY")));
    return false;
}

} // namespace platform
