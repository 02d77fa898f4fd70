#pragma once

#include <QtGlobal>

#include <functional>
#include <optional>

// System-wide hot keys, each known by a numeric id: 1 to 6 for the shortcut actions in their
// order, 99 for the capture overlay's Escape. GUI thread only.
//
// `keyCode` and `modifiers` are the stored forms (US ANSI key position and Carbon modifier
// mask, see platform/KeyCodes.h); on X11 they become key grabs on the root window.
namespace HotKeys {

using Handler = std::function<void()>;

// Registers or re-registers `id`: any earlier combination of the id is released first and
// `handler` replaces its earlier handler. Returns false, after the trace line
// "RegisterEventHotKey id=… key=… mods=… FALHOU status=…", when the system refuses the
// combination (status 10: another program holds it; -1: no X11 display; -2: no such key).
// The handler is kept either way; it runs only while the combination is held.
bool registerKey(quint32 id, quint32 keyCode, quint32 modifiers, Handler handler);

// Releases the combination of `id` and forgets its handler.
void unregisterKey(quint32 id);

// Connects to the window system's key service once; registerKey calls it.
void install();

// Runs for each press of a registered combination: writes "hotkey id=… pressionado" and
// queues the id's handler on the GUI thread's event loop, so it never runs inside event
// dispatch. An id without a handler is ignored silently.
void dispatch(quint32 id);

// The id whose registered combination this is, if any. While one of the program's windows
// holds an active keyboard grab the window system delivers even registered combinations to
// that window, which hands them on through this.
std::optional<quint32> idFor(quint32 keyCode, quint32 modifiers);

} // namespace HotKeys
