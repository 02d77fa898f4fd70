#pragma once

#include <QHash>
#include <QObject>
#include <QSet>
#include <QtGlobal>

#include <functional>
#include <memory>
#include <optional>

namespace platform {
class GlobalKeys;
}

// System-wide hot keys, each known by a numeric id: 1 to 6 for the shortcut actions in their
// order, 99 for the capture overlay's Escape. One per program, made by the composition root
// with the window system's key backend (none where there is no window system to grab on).
// GUI thread only.
//
// `keyCode` and `modifiers` are the stored forms (US ANSI key position and Carbon modifier
// mask, see platform/KeyCodes.h); on X11 they become key grabs on the root window.
class HotKeys : public QObject
{
    Q_OBJECT

public:
    using Handler = std::function<void()>;

    explicit HotKeys(std::unique_ptr<platform::GlobalKeys> backend, QObject *parent = nullptr);
    ~HotKeys() override;

    // Registers or re-registers `id`: any earlier combination of the id is released first and
    // `handler` replaces its earlier handler. Returns false, after the trace line
    // "RegisterEventHotKey id=… key=… mods=… FALHOU status=…", when the system refuses the
    // combination (status 10: another program holds it; -1: no X11 display; -2: no such key).
    // The handler is kept either way; it runs only while the combination is held.
    bool registerKey(quint32 id, quint32 keyCode, quint32 modifiers, Handler handler);

    // Releases the combination of `id` and forgets its handler.
    void unregisterKey(quint32 id);

    // Runs for each press of a registered combination: writes "hotkey id=… pressionado" and
    // queues the id's handler on the GUI thread's event loop, so it never runs inside event
    // dispatch. An id without a handler is ignored silently.
    void dispatch(quint32 id);

    // The id whose registered combination this is, if any. While one of the program's
    // windows holds an active keyboard grab the window system delivers even registered
    // combinations to that window, which hands them on through this.
    std::optional<quint32> idFor(quint32 keyCode, quint32 modifiers) const;

private:
    std::unique_ptr<platform::GlobalKeys> m_keys;
    QHash<quint32, Handler> m_handlers;
    QSet<quint32> m_held; // ids whose combination is held right now
    QHash<quint32, QPair<quint32, quint32>> m_combinations; // id -> key code, modifiers
};
