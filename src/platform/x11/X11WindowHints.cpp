#include "platform/WindowHints.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QThread>

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>

namespace platform {

void showOnAllDesktops(QWindow *window)
{
    auto *x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    if (!window || !x11 || !x11->connection())
        return;
    xcb_connection_t *c = x11->connection();
    static constexpr char name[] = "_NET_WM_DESKTOP";
    xcb_intern_atom_reply_t *atom = xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, std::strlen(name), name), nullptr);
    if (!atom)
        return;
    const quint32 allDesktops = 0xffffffff; // the EWMH value for "every desktop"
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, xcb_window_t(window->winId()), atom->atom, XCB_ATOM_CARDINAL, 32, 1,
                        &allDesktops);
    xcb_flush(c);
    std::free(atom);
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
    const QByteArray name = "_NET_WM_CM_S" + QByteArray::number(screenNumber);
    xcb_intern_atom_reply_t *atom = xcb_intern_atom_reply(c, xcb_intern_atom(c, 1, quint16(name.size()), name.constData()), nullptr);
    if (!atom)
        return false;
    xcb_get_selection_owner_reply_t *owner =
        atom->atom ? xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, atom->atom), nullptr) : nullptr;
    const bool running = owner && owner->owner != XCB_WINDOW_NONE;
    std::free(owner);
    std::free(atom);
    return running;
}

} // namespace

void hideFromGrabs(const QRect &area, const std::function<void()> &hide)
{
    auto *x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    if (!x11 || !x11->connection()) {
        hide();
        return;
    }
    xcb_connection_t *c = x11->connection();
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
