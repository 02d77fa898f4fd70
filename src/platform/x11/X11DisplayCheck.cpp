/*
 * Tests whether the X server named by DISPLAY accepts a connection by connecting and disconnecting
 * at once. On failure, reason, when given, explains why.
 */
#include "platform/DisplayCheck.h"

#include <xcb/xcb.h>

namespace platform {

bool x11DisplayReachable(QString *reason)
{
    const QByteArray display = qgetenv("DISPLAY");
    // An unset or empty DISPLAY fails before any connection is attempted.
    if (display.isEmpty()) {
        if (reason)
            *reason = QStringLiteral("Zivozodu: nenhuma tela X11 disponível (DISPLAY não definido); "
                                     "abra o programa numa sessão gráfica X11.");
        return false;
    }
    xcb_connection_t *connection = xcb_connect(display.constData(), nullptr);
    // xcb_connect can return a connection that is in an error state, so success also requires that
    // no error is recorded.
    const bool ok = connection && xcb_connection_has_error(connection) == 0;
    // The connection is released whether or not it worked.
    if (connection)
        xcb_disconnect(connection);
    if (!ok && reason)
        *reason = QStringLiteral("Zivozodu: não foi possível abrir a tela X11 \"%1\"; "
                                 "abra o programa numa sessão gráfica X11.")
                      .arg(QString::fromLocal8Bit(display));
    return ok;
}

} // namespace platform
