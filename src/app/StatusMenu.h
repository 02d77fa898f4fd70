#pragma once

#include <QMenu>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QSystemTrayIcon>
#include <QTimer>

class AppDelegate;
class Recorder;

// The tray icon with the command menu, and the recording indicator: while a recording runs,
// the icon is a red dot with the elapsed time beside it (also in the tooltip), and the record
// command reads "Parar gravação". GUI thread only.
class StatusMenu : public QObject
{
    Q_OBJECT

public:
    StatusMenu(AppDelegate &commands, Recorder &recorder, QObject *parent = nullptr);

    // Shows the tray icon with its menu; the indicator follows the recorder from then on.
    void setup();
    // Builds the menu again, e.g. after the shortcuts changed.
    void rebuild();

    QSystemTrayIcon *trayIcon() const { return m_statusItem; }
    QMenu *menu() const { return m_menu; }
    // Whether the indicator's half-second timer runs.
    bool isTicking() const { return m_recTimer && m_recTimer->isActive(); }

private:
    void recordingStateChanged();
    void recordingTick();

    AppDelegate &m_commands;
    Recorder &m_recorder;
    QPointer<QSystemTrayIcon> m_statusItem;
    QPointer<QMenu> m_menu;
    QPointer<QTimer> m_recTimer;
    QString m_statusTitle;
};
