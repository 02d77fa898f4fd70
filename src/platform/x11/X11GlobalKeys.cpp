#include "platform/GlobalKeys.h"
#include "platform/KeyCodes.h"

#include <QAbstractNativeEventFilter>
#include <QGuiApplication>

#include <xcb/xcb.h>
#include <xcb/xcb_keysyms.h>
#include <xcb/xcbext.h>

#include <cstdlib>
#include <map>
#include <vector>

// Global keys as passive key grabs on the root window. Each combination is grabbed for every
// key code that produces its keysym and once per lock state (none, Caps Lock, Num Lock, both),
// so that the locks do not disable a shortcut.
namespace platform {
namespace {

constexpr quint32 keysymNumLock = 0xff7f;
// Only its name is needed to find its event code; no XKB library is linked.
xcb_extension_t xkbExtension = {"XKEYBOARD", 0};
constexpr quint16 keyModifiers = XCB_MOD_MASK_SHIFT | XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_1 | XCB_MOD_MASK_2
                                 | XCB_MOD_MASK_3 | XCB_MOD_MASK_4 | XCB_MOD_MASK_5;

struct Grab {
    std::vector<xcb_keycode_t> keycodes;
    quint16 modifiers = 0;
};

quint16 xModifiers(quint32 carbon)
{
    quint16 mask = 0;
    if (carbon & KeyCodes::cmdKey)
        mask |= XCB_MOD_MASK_4;
    if (carbon & KeyCodes::shiftKey)
        mask |= XCB_MOD_MASK_SHIFT;
    if (carbon & KeyCodes::optionKey)
        mask |= XCB_MOD_MASK_1;
    if (carbon & KeyCodes::controlKey)
        mask |= XCB_MOD_MASK_CONTROL;
    return mask;
}

xcb_window_t defaultRoot(xcb_connection_t *connection)
{
    int screenNumber = 0;
    char *host = nullptr;
    int display = 0;
    if (xcb_parse_display(nullptr, &host, &display, &screenNumber) == 0)
        screenNumber = 0;
    std::free(host);
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(connection));
    for (int i = 0; i < screenNumber && it.rem > 1; ++i)
        xcb_screen_next(&it);
    return it.data ? it.data->root : xcb_window_t(XCB_WINDOW_NONE);
}

class X11GlobalKeys final : public GlobalKeys, public QAbstractNativeEventFilter
{
public:
    explicit X11GlobalKeys(xcb_connection_t *connection)
        : m_connection(connection), m_root(defaultRoot(connection)), m_symbols(xcb_key_symbols_alloc(connection))
    {
        m_numLock = numLockMask();
        // Qt's connection speaks XKB, so layout changes may come as XKB events rather than
        // the core MappingNotify.
        const xcb_query_extension_reply_t *xkb = xcb_get_extension_data(connection, &xkbExtension);
        if (xkb && xkb->present)
            m_xkbEvent = xkb->first_event;
        QCoreApplication::instance()->installNativeEventFilter(this);
    }

    ~X11GlobalKeys() override
    {
        // At exit the application (and its connection) may be gone already; grabs end with it.
        if (QCoreApplication::instance()) {
            QCoreApplication::instance()->removeNativeEventFilter(this);
            for (const auto &[id, grab] : m_grabs)
                ungrab(grab);
            xcb_flush(m_connection);
        }
        xcb_key_symbols_free(m_symbols);
    }

    int grab(quint32 id, quint32 keyCode, quint32 carbonModifiers) override
    {
        const std::optional<KeyCodes::KeyEntry> key = KeyCodes::forKeyCode(int(keyCode));
        if (!key)
            return unknownKey;
        Grab grab;
        grab.modifiers = xModifiers(carbonModifiers);
        grab.keycodes = keycodesOf(key->keysym);
        if (grab.keycodes.empty()) {
            // The table may have been read before the server's keymap was complete: read it
            // again once before calling the key absent.
            refreshSymbols();
            grab.keycodes = keycodesOf(key->keysym);
        }
        if (grab.keycodes.empty())
            return unknownKey;

        std::vector<xcb_void_cookie_t> cookies;
        for (xcb_keycode_t code : grab.keycodes)
            for (quint16 locks : lockVariants())
                cookies.push_back(xcb_grab_key_checked(m_connection, 0, m_root, grab.modifiers | locks, code,
                                                       XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC));
        int status = 0;
        for (xcb_void_cookie_t cookie : cookies) {
            if (xcb_generic_error_t *error = xcb_request_check(m_connection, cookie)) {
                if (status == 0)
                    status = error->error_code;
                std::free(error);
            }
        }
        if (status != 0) {
            // A partly taken combination would fire on some keys only: give all of it back.
            ungrab(grab);
            xcb_flush(m_connection);
            return status;
        }
        m_grabs[id] = std::move(grab);
        return 0;
    }

    void release(quint32 id) override
    {
        const auto it = m_grabs.find(id);
        if (it == m_grabs.end())
            return;
        ungrab(it->second);
        m_grabs.erase(it);
        xcb_flush(m_connection);
    }

    void setPressHandler(PressHandler handler) override { m_handler = std::move(handler); }
    void setKeymapHandler(std::function<void()> handler) override { m_keymapHandler = std::move(handler); }

    bool nativeEventFilter(const QByteArray &eventType, void *message, qintptr *) override
    {
        if (eventType != "xcb_generic_event_t")
            return false;
        const auto *event = static_cast<const xcb_generic_event_t *>(message);
        const uint8_t type = event->response_type & 0x7f;
        if (type == XCB_MAPPING_NOTIFY) {
            const auto *mapping = reinterpret_cast<const xcb_mapping_notify_event_t *>(event);
            if (mapping->request != XCB_MAPPING_POINTER)
                keymapChanged();
            return false;
        }
        // XKB's new-keyboard (0) and map (1) notifications; the event's second byte names it.
        if (m_xkbEvent && type == m_xkbEvent && (event->pad0 == 0 || event->pad0 == 1)) {
            keymapChanged();
            return false;
        }
        if (type != XCB_KEY_PRESS)
            return false;
        const auto *press = reinterpret_cast<const xcb_key_press_event_t *>(event);
        if (press->event != m_root)
            return false;
        const quint16 state = press->state & keyModifiers & ~(XCB_MOD_MASK_LOCK | m_numLock);
        for (const auto &[id, grab] : m_grabs) {
            if (grab.modifiers != state)
                continue;
            for (xcb_keycode_t code : grab.keycodes) {
                if (code == press->detail) {
                    if (m_handler)
                        m_handler(id);
                    return true;
                }
            }
        }
        return false;
    }

private:
    std::vector<xcb_keycode_t> keycodesOf(quint32 keysym)
    {
        std::vector<xcb_keycode_t> keycodes;
        if (xcb_keycode_t *codes = xcb_key_symbols_get_keycode(m_symbols, keysym)) {
            for (xcb_keycode_t *code = codes; *code != XCB_NO_SYMBOL; ++code)
                keycodes.push_back(*code);
            std::free(codes);
        }
        return keycodes;
    }

    void refreshSymbols()
    {
        xcb_key_symbols_free(m_symbols);
        m_symbols = xcb_key_symbols_alloc(m_connection);
        m_numLock = numLockMask();
    }

    // A layout switch moves keys to other key codes: every grab is given back on its old
    // codes and the owner takes its combinations again on the new ones.
    void keymapChanged()
    {
        for (const auto &[id, grab] : m_grabs)
            ungrab(grab);
        m_grabs.clear();
        xcb_flush(m_connection);
        refreshSymbols();
        if (m_keymapHandler)
            m_keymapHandler();
    }

    std::vector<quint16> lockVariants() const
    {
        return {0, XCB_MOD_MASK_LOCK, m_numLock, quint16(XCB_MOD_MASK_LOCK | m_numLock)};
    }

    void ungrab(const Grab &grab)
    {
        for (xcb_keycode_t code : grab.keycodes)
            for (quint16 locks : lockVariants())
                xcb_ungrab_key(m_connection, code, m_root, grab.modifiers | locks);
    }

    // The modifier bit that Num Lock sets on this server (Mod2 nearly everywhere).
    quint16 numLockMask()
    {
        quint16 mask = XCB_MOD_MASK_2;
        xcb_keycode_t *numLockCodes = xcb_key_symbols_get_keycode(m_symbols, keysymNumLock);
        if (!numLockCodes)
            return mask;
        xcb_get_modifier_mapping_reply_t *mapping =
            xcb_get_modifier_mapping_reply(m_connection, xcb_get_modifier_mapping(m_connection), nullptr);
        if (mapping) {
            const xcb_keycode_t *codes = xcb_get_modifier_mapping_keycodes(mapping);
            const int perModifier = mapping->keycodes_per_modifier;
            for (int modifier = 0; modifier < 8; ++modifier)
                for (int i = 0; i < perModifier; ++i)
                    for (xcb_keycode_t *n = numLockCodes; *n != XCB_NO_SYMBOL; ++n)
                        if (codes[modifier * perModifier + i] == *n && modifier >= 3)
                            mask = quint16(1u << modifier);
            std::free(mapping);
        }
        std::free(numLockCodes);
        return mask;
    }

    xcb_connection_t *m_connection;
    xcb_window_t m_root;
    xcb_key_symbols_t *m_symbols;
    quint16 m_numLock = XCB_MOD_MASK_2;
    std::map<quint32, Grab> m_grabs;
    PressHandler m_handler;
    std::function<void()> m_keymapHandler;
    uint8_t m_xkbEvent = 0; // the XKB extension's event code, 0 without it
};

} // namespace

std::unique_ptr<GlobalKeys> createX11GlobalKeys()
{
    auto *application = qobject_cast<QGuiApplication *>(QCoreApplication::instance());
    if (!application)
        return nullptr;
    auto *x11 = application->nativeInterface<QNativeInterface::QX11Application>();
    if (!x11 || !x11->connection())
        return nullptr;
    return std::make_unique<X11GlobalKeys>(x11->connection());
}

} // namespace platform
