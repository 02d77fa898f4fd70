#pragma once

#include "settings/Shortcut.h"

#include <QObject>

#include <functional>

class HotKeys;
class Toast;

// The six global shortcuts as hot keys: registered at start-up and again whenever they
// change, each running its action. A combination another program (or an earlier action)
// holds is reported with a toast. GUI thread only.
class ShortcutKeys : public QObject
{
    Q_OBJECT

public:
    using ActionHandler = std::function<void(ShortcutAction)>;

    ShortcutKeys(HotKeys &hotKeys, ShortcutSettings &shortcuts, Toast &toast, ActionHandler run,
                 QObject *parent = nullptr);

    // Registers the six and follows later changes.
    void setup();
    void apply();

signals:
    // The shortcuts were registered again after a change.
    void applied();

private:
    void refused(quint32 id);

    HotKeys &m_hotKeys;
    ShortcutSettings &m_shortcuts;
    Toast &m_toast;
    ActionHandler m_run;
    bool m_following = false;
};
