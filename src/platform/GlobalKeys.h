#pragma once

#include <QtGlobal>

#include <functional>
#include <memory>

namespace platform {

// System-wide key combinations, each known by a numeric id. Lives on the GUI thread.
class GlobalKeys
{
public:
    // Status values other than the window system's own error codes.
    static constexpr int noDisplay = -1;   // no window system connection to grab on
    static constexpr int unknownKey = -2;  // the key code has no key on this keyboard

    using PressHandler = std::function<void(quint32 id)>;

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
};

// The implementation for the running window system; null when there is none it can serve
// (an offscreen or Wayland session).
std::unique_ptr<GlobalKeys> createGlobalKeys();

} // namespace platform
