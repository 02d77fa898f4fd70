#include "app/AppDelegate.h"

#include "ai/OCR.h"
#include "library/Store.h"
#include "overlay/OverlayWindow.h"
#include "recording/Recorder.h"
#include "services/Pasteboard.h"
#include "services/Trace.h"

#include <QGuiApplication>
#include <QIcon>
#include <QScreen>
#include <QSysInfo>
#include <QWindow>

static void registerResources()
{
    Q_INIT_RESOURCE(resources);
}

AppDelegate::AppDelegate(Store &store, QObject *parent)
    : QObject(parent)
    , lastChangeCount(Pasteboard::changeCount())
    , m_store(store)
{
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

    connect(qGuiApp, &QGuiApplication::applicationStateChanged, this, &AppDelegate::applicationStateChanged);

    // The resources live in this static library and must be registered by hand.
    registerResources();
    const QIcon icon(QStringLiteral(":/AppIcon.svg"));
    if (!icon.isNull())
        QGuiApplication::setWindowIcon(icon);

    setupMenu();
    setupHotKeys();
    startClipboardMonitor();
    OCR::warmUp(); // so the first recognition does not wait for the engines to load
    QPointer<AppDelegate> self(this);
    connect(&Recorder::shared(), &Recorder::stateChanged, this, [self] {
        if (self)
            self->recordingStateChanged();
    });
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
