#pragma once

#include "library/Item.h"

#include <QCoro/QCoroTask>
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

    // The library window (HistoryHosting.cpp): built on first use, then shown again.
    void showHistory();
    // What the library window's buttons ask of the program.
    void copyLibraryImage(const Item &item); // the item's file onto the clipboard
    void copyLibraryText(const QString &text);
    void playLibraryVideo(const Item &item); // in the default player

    // Flows on a library item; they complete asynchronously on the GUI thread.
    QCoro::Task<> runDescribe(Item item);
    QCoro::Task<> runOCR(Item item);
    QCoro::Task<> share(Item item);
    QCoro::Task<> revoke(Item item);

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
