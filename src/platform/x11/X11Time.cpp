/*
 * Brings Qt's copy of the X server time up to date by changing an empty marker property on the
 * first root window and pumping events until the server's PropertyNotify for it comes back, or 500
 * ms pass. PropertyWatch is installed as a native event filter only for that wait; it flags the
 * matching event and never consumes it. The marker atom is interned once per process.
 */
#include "platform/X11Time.h"

#include <QAbstractEventDispatcher>
#include <QAbstractNativeEventFilter>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QGuiApplication>

#include <xcb/xcb.h>

#include <cstdlib>

namespace platform {

namespace {

// Watches for the property change we make on the root window; Qt takes the event's time as
// its own right after the filter returns.
class PropertyWatch : public QAbstractNativeEventFilter
{
public:
    PropertyWatch(xcb_window_t root, xcb_atom_t atom) : m_root(root), m_atom(atom) {}

    bool nativeEventFilter(const QByteArray &type, void *message, qintptr *) override
    {
        if (type != "xcb_generic_event_t")
            return false;
        const auto *event = static_cast<const xcb_generic_event_t *>(message);
        // Masking clears the high bit that marks events sent by another client, so those match as
        // well.
        if ((event->response_type & 0x7f) == XCB_PROPERTY_NOTIFY) {
            const auto *notify = static_cast<const xcb_property_notify_event_t *>(message);
            if (notify->window == m_root && notify->atom == m_atom)
                seen = true;
        }
        return false; // Qt must still handle it
    }

    bool seen = false;

private:
    xcb_window_t m_root;
    xcb_atom_t m_atom;
};

xcb_atom_t markerAtom(xcb_connection_t *connection)
{
    static const char name[] = "_ZIVOZODU_TIME";
    xcb_intern_atom_reply_t *reply =
        xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 0, sizeof name - 1, name), nullptr);
    const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(reply);
    return atom;
}

} // namespace

void refreshX11ServerTime()
{
    auto *x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    if (!x11 || !x11->connection())
        return;
    xcb_connection_t *connection = x11->connection();
    // Cached after the first call, so a failed intern leaves XCB_ATOM_NONE and every later call
    // returns here.
    static const xcb_atom_t atom = markerAtom(connection);
    if (atom == XCB_ATOM_NONE)
        return;
    // Qt listens for property changes on every root window.
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;

    PropertyWatch watch(root, atom);
    QCoreApplication::instance()->installNativeEventFilter(&watch);
    // A zero-length replace still makes the server send PropertyNotify stamped with its current
    // time.
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, root, atom, XCB_ATOM_INTEGER, 32, 0, nullptr);
    xcb_flush(connection);
    const QDeadlineTimer deadline(500);
    // Polls in 10 ms slices without user input, so a lost event costs about half a second at most.
    while (!watch.seen && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents, 10);
    // The filter points at a stack object, so it must be removed before this function returns.
    QCoreApplication::instance()->removeNativeEventFilter(&watch);
}

} // namespace platform
