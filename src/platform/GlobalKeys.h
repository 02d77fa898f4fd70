#pragma once

#include <QString>
#include <QtGlobal>

#include <functional>
#include <memory>
#include <optional>

namespace platform {

// System-wide key combinations, each known by a numeric id. Lives on the GUI thread.
class GlobalKeys
{
public:
    // Status values other than the window system's own error codes.
    static constexpr int noDisplay = -1;   // no window system connection to grab on
    static constexpr int unknownKey = -2;  // the key code has no key on this keyboard
    static constexpr int notBound = -4;    // the desktop did not bind it (the user declined, or
                                           // it left the combination out)

    using PressHandler = std::function<void(quint32 id)>;
    using RefusalHandler = std::function<void(quint32 id, int status)>;

    virtual ~GlobalKeys() = default;

    // Takes the combination of a stored key code and Carbon modifier mask for `id`, replacing
    // nothing: the caller releases an earlier combination of the id first. Returns 0 when it is
    // taken, otherwise a status number (the window system's error code, e.g. 10 = BadAccess when
    // another client holds the combination, or one of the values above). Nothing stays taken
    // after a failure.
    virtual int grab(quint32 id, quint32 keyCode, quint32 carbonModifiers) = 0;
    virtual void release(quint32 id) = 0;

    // Called on the GUI thread, inside event dispatch, for each press of a taken combination.
    virtual void setPressHandler(PressHandler handler) = 0;

    // Called on the GUI thread when the keyboard's layout changed. Every combination has been
    // given back by then: the keys now sit on other key codes, so the owner grabs them again.
    virtual void setKeymapHandler(std::function<void()> handler) = 0;

    // Called on the GUI thread when a combination that grab() accepted turns out refused
    // after all: a desktop that binds shortcuts for the program answers later, possibly after
    // asking the user. The combination is no longer taken then.
    virtual void setRefusalHandler(RefusalHandler) {}
};

// What the desktop shows the user for an id ("Capturar seleção"), where it lists the
// program's shortcuts.
using KeyDescriber = std::function<QString(quint32 id)>;

// The implementation for the running window system: key grabs under X11; under Wayland the
// desktop portal's global shortcuts when the portal offers them. Null when there is none (an
// offscreen session, or Wayland without that portal).
std::unique_ptr<GlobalKeys> createGlobalKeys(KeyDescriber describe = {});

// The X11 key grabs of the application's connection; null without one.
std::unique_ptr<GlobalKeys> createX11GlobalKeys();

// Global shortcuts through org.freedesktop.portal.GlobalShortcuts on the session bus; null
// when no portal there offers them.
std::unique_ptr<GlobalKeys> createPortalGlobalKeys(KeyDescriber describe);

// A stored key code and Carbon modifier mask as a trigger in the freedesktop shortcuts
// format the portal takes ("CTRL+SHIFT+2", "LOGO+ALT+p"); none for a key not in the table.
std::optional<QString> portalTrigger(quint32 keyCode, quint32 carbonModifiers);

} // namespace platform
