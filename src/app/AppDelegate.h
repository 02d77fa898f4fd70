#pragma once

#include "library/Item.h"
#include "overlay/CaptureOverlay.h"
#include "overlay/OverlayView.h"
#include "overlay/OverlayWindow.h"
#include "overlay/ShotAction.h"
#include "settings/Shortcut.h"

#include <QCoroTask>
#include <QDateTime>
#include <QMenu>
#include <QMessageBox>
#include <QObject>
#include <QPointer>
#include <QSystemTrayIcon>
#include <QTimer>
#include <QWidget>

#include <optional>

class Store;

// Owns the long-lived state of the running program. Lives on the GUI thread; every method
// group (capture, hot keys, menu, clipboard, library, logs) sits in a file of its own.
class AppDelegate : public QObject
{
    Q_OBJECT

public:
    explicit AppDelegate(Store &store, QObject *parent = nullptr);

    // Start-up, once the application object and its event loop exist.
    void applicationDidFinishLaunching();

    Store &store() const { return m_store; }

    // Capture commands (menu items and hot keys); each starts its work and returns.
    void captureRegion();
    void captureFull();
    void ocrRegion();
    void describeRegion();
    void cancelCapture();
    QCoro::Task<> startCapture(bool region, std::optional<ShotAction> autoAction);
    QCoro::Task<> finish(ShotAction action, QByteArray data);
    // Puts an image on the clipboard and records the clipboard generation it made.
    void copyImage(const QByteArray &data);
    // The folder "Zivozodu" in the user's Pictures folder.
    static QString picturesFolder();
    static QString uniqueScreenshotPath(const QString &folder, const QDateTime &when);

    // Global hot keys: the six shortcuts, registered again whenever they change.
    void setupHotKeys();
    void applyShortcuts();
    void runShortcutAction(ShortcutAction action);

    // Tray icon, menu and recording indicator.
    void setupMenu();
    void rebuildMenu();
    void recordingStateChanged();
    void toggleRecording();
    QMenu *menu() const { return m_menu; }

    // Clipboard history: a 0.6 s poll of the clipboard's change counter.
    void startClipboardMonitor();
    void pollClipboard();

    // The library window (HistoryHosting.cpp): built on first use, then shown again.
    void showHistory();
    // What the library window's buttons ask of the program.
    void copyLibraryImage(const Item &item); // the item's file onto the clipboard
    void copyLibraryText(const QString &text);
    void playLibraryVideo(const Item &item); // in the default player

    // Windows and diagnostics.
    void showSettings();
    void showAbout();
    void revealLog();
    void copyLog();

    // Flows that finish a capture with recognition, a description or a public link.
    QCoro::Task<> runOCR(Item item);
    QCoro::Task<> runDescribe(Item item);
    QCoro::Task<> share(Item item);
    QCoro::Task<> revoke(Item item);

    // Field names follow the program's design notes; absent until their owners create them.
    QPointer<QSystemTrayIcon> statusItem;
    QPointer<QWidget> historyWindow;
    qint64 lastChangeCount = 0; // the clipboard generation last seen or written by the program
    QPointer<QTimer> clipTimer;
    QPointer<CaptureOverlay> overlay;
    QPointer<QWidget> settingsWindow;
    QPointer<QTimer> recTimer;
    bool isStartingCapture = false;

private:
    void applicationStateChanged(Qt::ApplicationState state);
    bool overlayActive() const;
    QCoro::Task<> toggleRecordingTask();
    void recordingTick();

    Store &m_store;
    bool m_active = false;
    QPointer<QMenu> m_menu;
    QString m_statusTitle;
    QPointer<QMessageBox> m_about;
};

// "=== Zivozodu iniciado · <system> · telas=<n>".
QString startupLine(const QString &systemName, int screenCount);
// The running system's name and version, e.g. "Debian GNU/Linux 12 (bookworm) Linux 6.1.0".
QString operatingSystemVersionString();
