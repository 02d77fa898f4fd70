#pragma once

#include <QHash>
#include <QObject>
#include <QPointer>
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

    // Status of a combination that another id of this program holds already. The window
    // system lets a client grab its own combination twice, and one release would then free it
    // for both, so the second id is refused here as another program's grab would be.
    static constexpr int heldByAnotherId = -3;

    // Registers or re-registers `id`: any earlier combination of the id is released first and
    // `handler` replaces its earlier handler. Returns false, after the trace line
    // "RegisterEventHotKey id=… key=… mods=… FALHOU status=…" and `refused`, when the
    // combination cannot be taken (status 10: another program holds it; -1: no X11 display;
    // -2: no such key; -3: another id holds it). The handler is kept either way; it runs only
    // while the combination is held. While suspended, the combination is only noted and taken
    // when the suspension ends. A desktop that binds shortcuts for the program (the portal
    // under Wayland) answers later: its refusal (-4) comes as `refused` after true.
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

    // While a Suspension lives every combination is released, so that its presses reach the
    // focused window (the settings' shortcut recorder); when the last one ends they are taken
    // again. Registrations made meanwhile are taken then too.
    class Suspension
    {
    public:
        explicit Suspension(HotKeys &hotKeys);
        ~Suspension();
        Suspension(const Suspension &) = delete;
        Suspension &operator=(const Suspension &) = delete;

    private:
        QPointer<HotKeys> m_hotKeys;
    };
    bool isSuspended() const { return m_suspensions > 0; }

    // Whether there is a backend that can take combinations here at all.
    bool hasBackend() const { return m_keys != nullptr; }

signals:
    // A combination could not be taken, at registration or when a suspension ended.
    void refused(quint32 id, quint32 keyCode, quint32 modifiers, int status);

private:
    using Combination = QPair<quint32, quint32>; // key code, modifiers

    // Takes the noted combination of `id`; false (traced, announced) when it cannot.
    bool take(quint32 id);
    void refuse(quint32 id, int status);
    void keymapChanged();
    // Whether another id owns the combination `id` asks for.
    bool heldByAnother(quint32 id) const;
    void suspend();
    void resume();

    std::unique_ptr<platform::GlobalKeys> m_keys;
    QHash<quint32, Handler> m_handlers;
    QHash<quint32, Combination> m_wanted; // id -> the combination asked for
    // Ids that own their combination: taken from the window system, or, while suspended, to
    // be taken again when the suspension ends.
    QSet<quint32> m_owned;
    // Ids refused because the layout had no such key: tried again when the layout changes.
    QSet<quint32> m_missingKey;
    int m_suspensions = 0;
};
