#pragma once

#include <QMessageBox>
#include <QObject>
#include <QPointer>

class HotKeys;
class SettingsView;
class ShareConfigChanges;
class ShortcutSettings;

// The program's own windows outside the library: the About panel and the settings window.
// Each is created on first use and kept for the life of the program; closing only hides it.
class SettingsHost : public QObject
{
    Q_OBJECT

public:
    SettingsHost(ShortcutSettings &shortcuts, HotKeys &hotKeys, ShareConfigChanges &shareConfig,
                 QObject *parent = nullptr);
    ~SettingsHost() override;

    void showSettings();
    void showAbout();

    QWidget *aboutPanel() const { return m_about; }
    QWidget *settingsWindow() const { return m_settings; }
    SettingsView *settingsView() const;

private:
    ShortcutSettings &m_shortcuts;
    HotKeys &m_hotKeys;
    ShareConfigChanges &m_shareConfig;
    QPointer<QMessageBox> m_about;
    QPointer<QWidget> m_settings;
};
