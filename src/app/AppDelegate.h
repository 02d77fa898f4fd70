#pragma once

#include <QObject>
#include <QPointer>
#include <QSystemTrayIcon>
#include <QTimer>
#include <QWidget>

class Store;

// Owns the long-lived state of the running program. Lives on the GUI thread.
class AppDelegate : public QObject
{
    Q_OBJECT

public:
    explicit AppDelegate(Store &store, QObject *parent = nullptr);

    // Start-up, once the application object and its event loop exist.
    void applicationDidFinishLaunching();

    Store &store() const { return m_store; }

    // Clipboard history: a 0.6 s poll of the clipboard's change counter.
    void startClipboardMonitor();
    void pollClipboard();

    // Field names follow the program's design notes; absent until their owners create them.
    QPointer<QSystemTrayIcon> statusItem;
    QPointer<QWidget> historyWindow;
    qint64 lastChangeCount = 0; // the clipboard generation last seen or written by the program
    QPointer<QTimer> clipTimer;
    QPointer<QObject> overlay;
    QPointer<QWidget> settingsWindow;
    QPointer<QTimer> recTimer;
    bool isStartingCapture = false;

private:
    void applicationStateChanged(Qt::ApplicationState state);
    bool anyOverlayVisible() const;

    Store &m_store;
    bool m_active = false;
};

// "=== Zivozodu iniciado · <system> · telas=<n>".
QString startupLine(const QString &systemName, int screenCount);
// The running system's name and version, e.g. "Debian GNU/Linux 12 (bookworm) Linux 6.1.0".
QString operatingSystemVersionString();
