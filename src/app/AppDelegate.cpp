#include "app/AppDelegate.h"

#include "app/Services.h"
#include "overlay/OverlayWindow.h"
#include "platform/WindowSystem.h"
#include "services/Trace.h"

#include <QGuiApplication>
#include <QIcon>
#include <QScreen>
#include <QSysInfo>
#include <QSystemTrayIcon>

static void registerResources()
{
    Q_INIT_RESOURCE(resources);
}

AppDelegate::AppDelegate(Services &services, QObject *parent)
    : QObject(parent)
    , m_services(services)
    , m_clipboard(services.store, services.pasteboard)
    , m_textFlows(services.store, m_clipboard, services.toast, services.sounds, services.ocr)
    , m_shareFlows(services.store, m_clipboard, services.toast, services.sounds, services.shareConfig,
                   [this] { showSettings(); })
    , m_capture(services.store, m_clipboard, services.toast, services.sounds, services.hotKeys, itemFlows())
    , m_recording(services.recorder, services.toast, services.sounds)
    , m_statusMenu(*this, services.recorder)
    , m_shortcutKeys(services.hotKeys, services.shortcuts, services.toast,
                     [this](ShortcutAction action) { runShortcutAction(action); })
    , m_library(services.store, m_clipboard, services.toast, services.shortcuts, itemFlows())
    , m_logCommands(m_clipboard, services.toast)
    , m_windows(services.shortcuts, services.hotKeys, services.shareConfig)
{
    connect(&m_shortcutKeys, &ShortcutKeys::applied, &m_statusMenu, &StatusMenu::rebuild);
    // Whatever the library failed to write, from any flow, is shown. Queued: a flow confirms
    // its work in the same step ("Gravação salva…"), and the failure must be the toast left.
    connect(&services.store, &Store::writeFailed, this, [&toast = services.toast](const QString &message) {
        toast.show(message, QStringLiteral("exclamationmark.triangle.fill"));
    }, Qt::QueuedConnection);
}

AppDelegate::~AppDelegate() = default;

ItemFlows AppDelegate::itemFlows()
{
    return {[this](Item item) { return runOCR(std::move(item)); },
            [this](Item item) { return runDescribe(std::move(item)); },
            [this](Item item) { return share(std::move(item)); },
            [this](Item item) { return revoke(std::move(item)); }};
}

QString startupLine(const QString &systemName, int screenCount)
{
    return QStringLiteral("=== Zivozodu iniciado · %1 · telas=%2").arg(systemName).arg(screenCount);
}

QString operatingSystemVersionString()
{
    QString kernel = QSysInfo::kernelType();
    if (!kernel.isEmpty())
        kernel[0] = kernel[0].toUpper();
    return QStringLiteral("%1 %2 %3").arg(QSysInfo::prettyProductName(), kernel, QSysInfo::kernelVersion());
}

void AppDelegate::applicationDidFinishLaunching()
{
    TRACE(startupLine(operatingSystemVersionString(), int(QGuiApplication::screens().size())));
    TRACE(QStringLiteral("plataforma=%1").arg(QGuiApplication::platformName()));

    connect(qGuiApp, &QGuiApplication::applicationStateChanged, this, &AppDelegate::applicationStateChanged);

    // The resources live in this static library and must be registered by hand.
    registerResources();
    const QIcon icon(QStringLiteral(":/AppIcon.svg"));
    if (!icon.isNull())
        QGuiApplication::setWindowIcon(icon);

    m_statusMenu.setup();
    m_shortcutKeys.setup();
    m_clipboard.start();
    // Under Wayland a desktop may have no tray at all (GNOME without an extension): the
    // library window is then how the program is reached.
    if (platform::runningWindowSystem() == platform::WindowSystem::Wayland && !QSystemTrayIcon::isSystemTrayAvailable()) {
        TRACE(QStringLiteral("sem bandeja do sistema: a biblioteca abre no início"));
        showHistory();
    }
    // Nothing else here: the recognition engines load when a recognition is about to be
    // asked for, GStreamer with the first recording or video.
}

void AppDelegate::applicationStateChanged(Qt::ApplicationState state)
{
    const bool active = state == Qt::ApplicationActive;
    if (active == m_active)
        return; // Qt also reports hidden/suspended; only becoming and leaving active count
    m_active = active;
    TRACE(QStringLiteral("app %1 · overlayVisível=%2")
              .arg(active ? QStringLiteral("ATIVO") : QStringLiteral("inativo"),
                   OverlayWindow::anyVisible() ? QStringLiteral("true") : QStringLiteral("false")));
}

void AppDelegate::captureRegion() { startCapture(true, std::nullopt); }
void AppDelegate::captureFull() { startCapture(false, std::nullopt); }
// The engines load while the user drags: by the mouse-up they are warm.
void AppDelegate::ocrRegion()
{
    startCapture(true, ShotAction::ocr);
    m_services.ocr.warmUp();
}
void AppDelegate::describeRegion()
{
    startCapture(true, ShotAction::describe);
    m_services.ocr.warmUp();
}
void AppDelegate::cancelCapture() { m_capture.cancelCapture(); }

QCoro::Task<> AppDelegate::startCapture(bool region, std::optional<ShotAction> autoAction)
{
    return m_capture.startCapture(region, autoAction);
}

QCoro::Task<> AppDelegate::finish(ShotAction action, QByteArray data)
{
    return m_capture.finish(action, std::move(data));
}

QCoro::Task<> AppDelegate::runOCR(Item item) { return m_textFlows.runOCR(std::move(item)); }
QCoro::Task<> AppDelegate::runDescribe(Item item) { return m_textFlows.runDescribe(std::move(item)); }
QCoro::Task<> AppDelegate::share(Item item) { return m_shareFlows.share(std::move(item)); }
QCoro::Task<> AppDelegate::revoke(Item item) { return m_shareFlows.revoke(std::move(item)); }

void AppDelegate::runShortcutAction(ShortcutAction action)
{
    switch (action) {
    case ShortcutAction::region: captureRegion(); break;
    case ShortcutAction::full: captureFull(); break;
    case ShortcutAction::ocr: ocrRegion(); break;
    case ShortcutAction::describe: describeRegion(); break;
    case ShortcutAction::record: toggleRecording(); break;
    case ShortcutAction::history: showHistory(); break;
    }
}

void AppDelegate::openURLs(const QStringList &urls) { m_shareFlows.openURLs(urls); }

void AppDelegate::toggleRecording() { m_recording.toggleRecording(); }
void AppDelegate::showHistory() { m_library.showHistory(); }
void AppDelegate::showSettings() { m_windows.showSettings(); }
void AppDelegate::showAbout() { m_windows.showAbout(); }
void AppDelegate::revealLog() { m_logCommands.revealLog(); }
void AppDelegate::copyLog() { m_logCommands.copyLog(); }
