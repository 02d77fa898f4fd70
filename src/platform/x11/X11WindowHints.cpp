#include "platform/WindowHints.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QThread>

#include <xcb/xcb.h>

#include <cstdlib>

namespace platform {
namespace {

// The program's own connection to the X server; null outside X11.
xcb_connection_t *programConnection()
{
    auto *x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}

// The atom called `name`; XCB_ATOM_NONE when it cannot be had (or, with `onlyIfExists`, when
// no client has made it yet).
xcb_atom_t internAtom(xcb_connection_t *c, const QByteArray &name, bool onlyIfExists)
{
    xcb_intern_atom_reply_t *reply =
        xcb_intern_atom_reply(c, xcb_intern_atom(c, onlyIfExists, quint16(name.size()), name.constData()), nullptr);
    const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(reply);
    return atom;
}

} // namespace

void showOnAllDesktops(QWindow *window)
{
    xcb_connection_t *c = programConnection();
    if (!window || !c)
        return;
    const xcb_atom_t desktop = internAtom(c, "_NET_WM_DESKTOP", false);
    if (desktop == XCB_ATOM_NONE)
        return;
    const quint32 allDesktops = 0xffffffff; // the EWMH value for "every desktop"
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, xcb_window_t(window->winId()), desktop, XCB_ATOM_CARDINAL, 32, 1,
                        &allDesktops);
    xcb_flush(c);
}

namespace {

// The pixels of `area` on the root window, as a grab sees them; empty when unreadable.
QByteArray rootPixels(xcb_connection_t *c, xcb_window_t root, const QRect &area)
{
    xcb_get_image_reply_t *reply = xcb_get_image_reply(
        c,
        xcb_get_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, root, qint16(area.x()), qint16(area.y()), quint16(area.width()),
                      quint16(area.height()), ~0u),
        nullptr);
    if (!reply)
        return {};
    const QByteArray pixels(reinterpret_cast<const char *>(xcb_get_image_data(reply)), xcb_get_image_data_length(reply));
    std::free(reply);
    return pixels;
}

bool compositorRunning(xcb_connection_t *c, int screenNumber)
{
    const xcb_atom_t selection = internAtom(c, "_NET_WM_CM_S" + QByteArray::number(screenNumber), true);
    if (selection == XCB_ATOM_NONE)
        return false;
    xcb_get_selection_owner_reply_t *owner =
        xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, selection), nullptr);
    const bool running = owner && owner->owner != XCB_WINDOW_NONE;
    std::free(owner);
    return running;
}

} // namespace

void hideFromGrabs(const QRect &area, const std::function<void()> &hide)
{
    xcb_connection_t *c = programConnection();
    if (!c) {
        hide();
        return;
    }
    const xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    const QRect onScreen = area.intersected(QRect(0, 0, screen->width_in_pixels, screen->height_in_pixels));
    // A compositing manager paints the screen itself, a moment after the window goes: what it
    // showed before tells when it has painted again.
    const bool composited = !onScreen.isEmpty() && compositorRunning(c, 0);
    const QByteArray shown = composited ? rootPixels(c, screen->root, onScreen) : QByteArray();

    hide();
    // Any request with a reply: the server answers it after everything sent before it.
    std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
    if (shown.isEmpty())
        return;
    QElapsedTimer waited;
    waited.start();
    while (rootPixels(c, screen->root, onScreen) == shown && waited.elapsed() < compositorWaitMs)
        QThread::msleep(5);
}

} // namespace platform
