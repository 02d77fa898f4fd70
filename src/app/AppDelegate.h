#pragma once

#include "app/CaptureFlow.h"
#include "app/ClipboardHistory.h"
#include "app/LibraryWindowHost.h"
#include "app/LogCommands.h"
#include "app/RecordingControl.h"
#include "app/SettingsHost.h"
#include "app/ShareFlows.h"
#include "app/ShortcutKeys.h"
#include "app/StatusMenu.h"
#include "app/TextFlows.h"
#include "library/Item.h"
#include "overlay/ShotAction.h"
#include "settings/Shortcut.h"

#include <QCoroTask>
#include <QObject>

#include <optional>

struct Services;

// The hub of the running program: it wires the parts that own the program's flows and state
// to the services of the composition root, and offers each command as one thin entry point
// (the tray menu, the hot keys and the library window all come through here). GUI thread only.
class AppDelegate : public QObject
{
    Q_OBJECT

public:
    explicit AppDelegate(Services &services, QObject *parent = nullptr);
    ~AppDelegate() override;

    // Start-up, once the application object and its event loop exist.
    void applicationDidFinishLaunching();

    // Capture commands (menu items and hot keys); each starts its work and returns.
    void captureRegion();
    void captureFull();
    void ocrRegion();
    void describeRegion();
    void cancelCapture();
    QCoro::Task<> startCapture(bool region, std::optional<ShotAction> autoAction);
    QCoro::Task<> finish(ShotAction action, QByteArray data);

    // Flows that finish a capture or a library item with text or a public link.
    QCoro::Task<> runOCR(Item item);
    QCoro::Task<> runDescribe(Item item);
    QCoro::Task<> share(Item item);
    QCoro::Task<> revoke(Item item);
    // URLs opened with the program (its "zivozodu" scheme), as given: the authentication link.
    void openURLs(const QStringList &urls);

    void runShortcutAction(ShortcutAction action);
    void toggleRecording();
    void showHistory();
    void showSettings();
    void showAbout();
    void revealLog();
    void copyLog();

    // The parts, for the composition root and for tests that follow a flow to its end.
    Services &services() const { return m_services; }
    ClipboardHistory &clipboard() { return m_clipboard; }
    CaptureFlow &capture() { return m_capture; }
    TextFlows &textFlows() { return m_textFlows; }
    ShareFlows &shareFlows() { return m_shareFlows; }
    StatusMenu &statusMenu() { return m_statusMenu; }
    LibraryWindowHost &library() { return m_library; }
    SettingsHost &windows() { return m_windows; }

private:
    void applicationStateChanged(Qt::ApplicationState state);
    // The delegate's own entry points, for the parts that hand an item on.
    ItemFlows itemFlows();

    Services &m_services;
    ClipboardHistory m_clipboard;
    TextFlows m_textFlows;
    ShareFlows m_shareFlows;
    CaptureFlow m_capture;
    RecordingControl m_recording;
    StatusMenu m_statusMenu;
    ShortcutKeys m_shortcutKeys;
    LibraryWindowHost m_library;
    LogCommands m_logCommands;
    SettingsHost m_windows;
    bool m_active = false;
};

// "=== Zivozodu iniciado · <system> · telas=<n>".
QString startupLine(const QString &systemName, int screenCount);
// The running system's name and version, e.g. "Debian GNU/Linux 12 (bookworm) Linux 6.1.0".
QString operatingSystemVersionString();
