#pragma once

#include <QMessageBox>
#include <QObject>
#include <QPointer>

// The program's own windows outside the library: the About panel, and the settings window
// (not part of this build yet). Each is created on first use and shown again afterwards.
class SettingsHost : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;
    ~SettingsHost() override;

    void showSettings();
    void showAbout();

    QWidget *aboutPanel() const { return m_about; }

private:
    QPointer<QMessageBox> m_about;
};
