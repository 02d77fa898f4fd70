/*
 * Registers each shortcut action as a global hot key and reports refused combinations with a
 * toast. setup connects the refusal and change signals once, then calls apply, which registers
 * every action under its id. A later change to the shortcuts reruns apply and emits applied.
 */
#include "app/ShortcutKeys.h"

#include "services/HotKeys.h"
#include "services/ui/Toast.h"

#include <QPointer>

ShortcutKeys::ShortcutKeys(HotKeys &hotKeys, ShortcutSettings &shortcuts, Toast &toast, ActionHandler run, QObject *parent)
    : QObject(parent)
    , m_hotKeys(hotKeys)
    , m_shortcuts(shortcuts)
    , m_toast(toast)
    , m_run(std::move(run))
{
}

void ShortcutKeys::setup()
{
    // The guard keeps repeated setup calls from connecting the signals twice, which would apply
    // and announce each change twice.
    if (!m_following) {
        m_following = true;
        connect(&m_hotKeys, &HotKeys::refused, this, &ShortcutKeys::refused);
        connect(&m_shortcuts, &ShortcutSettings::shortcutsChanged, this, [this] {
            apply();
            emit applied();
        });
    }
    apply();
}

void ShortcutKeys::apply()
{
    for (ShortcutAction action : allShortcutActions) {
        const Shortcut shortcut = Shortcuts::shortcut(action);
        // The callback may outlive this object, so it holds a guarded pointer and does nothing
        // once the object is gone or when no handler was given.
        QPointer<ShortcutKeys> self(this);
        m_hotKeys.registerKey(Shortcuts::hotKeyId(action), quint32(shortcut.keyCode), quint32(shortcut.modifiers),
                              [self, action] {
                                  if (self && self->m_run)
                                      self->m_run(action);
                              });
    }
}

// Refusals come at registration and when a suspension (the settings recording a shortcut)
// ends; each is reported once, as the system's own refusal is.
void ShortcutKeys::refused(quint32 id)
{
    for (ShortcutAction action : allShortcutActions) {
        if (Shortcuts::hotKeyId(action) != id)
            continue;
        m_toast.show(QStringLiteral("Atalho %1 (%2) já está em uso por outro app")
                         .arg(Shortcuts::shortcut(action).display(), Shortcuts::title(action)),
                     QStringLiteral("exclamationmark.triangle.fill"));
    }
}
