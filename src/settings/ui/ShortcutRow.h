#pragma once

#include "services/HotKeys.h"
#include "settings/Shortcut.h"

#include <QWidget>

#include <memory>

class QKeyEvent;
class QLabel;
class QPushButton;
class QToolButton;

// One line of "Atalhos globais": the action's name, a button showing its combination and a
// button that restores the default. A click on the combination makes the row wait for keys:
// the first press holding Ctrl, Alt or Super becomes the action's shortcut, stored and in
// effect at once. While it waits, every key press of the program is the row's, typed into
// nothing, and the program's global hot keys are released so that their own combinations
// reach the row too. GUI thread only.
class ShortcutRow : public QWidget
{
    Q_OBJECT

public:
    ShortcutRow(ShortcutAction action, ShortcutSettings &settings, HotKeys &hotKeys, QWidget *parent = nullptr);
    ~ShortcutRow() override;

    ShortcutAction action() const { return m_action; }
    Shortcut shortcut() const { return m_shortcut; }
    bool isRecording() const { return m_recording != nullptr; }

    QPushButton *combinationButton() const { return m_combination; }
    QToolButton *restoreButton() const { return m_restore; }

    void start();
    void stop();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void handle(const QKeyEvent &event);
    void restore();
    void showShortcut();

    ShortcutAction m_action;
    ShortcutSettings &m_settings;
    HotKeys &m_hotKeys;
    Shortcut m_shortcut;
    QPushButton *m_combination;
    QToolButton *m_restore;
    // Held while recording: the global hot keys stay released as long as it lives.
    std::unique_ptr<HotKeys::Suspension> m_recording;
};
