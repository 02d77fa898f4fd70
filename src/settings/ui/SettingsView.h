#pragma once

#include "platform/LoginItem.h"
#include "settings/Shortcut.h"

#include <QList>
#include <QScrollArea>

#include <optional>

class ActiveProviderSection;
class HotKeys;
class ProviderSection;
class QCheckBox;
class QLabel;
class ShareConfigChanges;
class ShareSection;
class ShortcutRow;

// Every user setting of the program in one scrolling form: start at login, the six global
// shortcuts, the recorder's audio, link sharing and the AI providers. Each change is stored
// at once and read by the flows the next time they run; there is no save button.
class SettingsView : public QScrollArea
{
    Q_OBJECT

public:
    // `listDesktopCommands`: the program cannot take global keys here (Wayland without the
    // desktop portal's shortcuts), so the shortcuts section names the command of each action
    // for the user to bind in the desktop's own keyboard settings.
    SettingsView(ShortcutSettings &shortcuts, HotKeys &hotKeys, ShareConfigChanges &shareConfig,
                 LoginItem loginItem = LoginItem(), bool listDesktopCommands = false, QWidget *parent = nullptr);

    QCheckBox *loginToggle() const { return m_login; }
    // The last failure to change the login item, shown in red under the toggle.
    std::optional<QString> loginError() const { return m_loginError; }
    QLabel *loginErrorLine() const { return m_loginErrorLine; }
    const QList<ShortcutRow *> &shortcutRows() const { return m_rows; }
    ShortcutRow *shortcutRow(ShortcutAction action) const;
    // The note naming each action's command, when listed; null otherwise.
    QLabel *desktopCommandsNote() const { return m_desktopCommands; }
    QCheckBox *systemAudioToggle() const { return m_recSystem; }
    QCheckBox *microphoneToggle() const { return m_recMic; }
    ShareSection *shareSection() const { return m_share; }
    ActiveProviderSection *activeProviderSection() const { return m_activeProvider; }
    const QList<ProviderSection *> &providerSections() const { return m_providers; }

private:
    QWidget *general();
    QWidget *shortcuts(ShortcutSettings &settings, HotKeys &hotKeys, bool listDesktopCommands);
    QWidget *recording();
    void changeLoginItem(bool enabled);
    // Marks the section of the stored active provider.
    void showActiveProvider();

    LoginItem m_loginItem;
    QCheckBox *m_login = nullptr;
    QLabel *m_loginErrorLine = nullptr;
    std::optional<QString> m_loginError;
    QList<ShortcutRow *> m_rows;
    QLabel *m_desktopCommands = nullptr;
    QCheckBox *m_recSystem = nullptr;
    QCheckBox *m_recMic = nullptr;
    ShareSection *m_share = nullptr;
    ActiveProviderSection *m_activeProvider = nullptr;
    QList<ProviderSection *> m_providers;
};
