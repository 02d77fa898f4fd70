/*
 * Tests the application delegate's startup and activity tracing: before
 * `applicationDidFinishLaunching` there is no tray icon and no library window; afterwards the tray
 * is visible, clipboard polling runs and the trace starts with a startup line. It then pushes
 * application state changes through Qt's window-system interface and checks the trace records each
 * change from active to inactive once.
 */
#include "TestMain.h"
#include "TestServices.h"
#include "TraceText.h"

#include "app/AppDelegate.h"
#include "services/Trace.h"

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QWidget>
#include <qpa/qwindowsysteminterface.h>

class AppDelegateTest : public QObject
{
    Q_OBJECT

private slots:
    void startupLineAndActivation()
    {
        QTemporaryDir library;
        Services services(testServices(library.path()));
        AppDelegate delegate(services);
        QVERIFY(!delegate.statusMenu().trayIcon() && !delegate.library().window());

        // Launching is what creates the tray icon and starts the clipboard poll.
        delegate.applicationDidFinishLaunching();
        QVERIFY(delegate.statusMenu().trayIcon() && delegate.statusMenu().trayIcon()->isVisible());
        QVERIFY(delegate.clipboard().isPolling());
        const QString first = traceText().section('\n', 0, 0);
        QVERIFY2(first.endsWith(" === Zivozodu iniciado · " + operatingSystemVersionString() + " · telas=1"),
                 qPrintable(first));
        QVERIFY(!operatingSystemVersionString().contains("macOS"));
        QVERIFY(!QApplication::windowIcon().isNull());

        QWidget window;
        window.show();
        window.activateWindow();
        QTRY_VERIFY(traceText().contains("] AppDelegate:"));
        QTRY_VERIFY(traceText().contains(" app ATIVO · overlayVisível=false\n"));
        // The offscreen platform never deactivates on its own: report what a window manager
        // does when another program takes the focus.
        QWindowSystemInterface::handleApplicationStateChanged(Qt::ApplicationInactive);
        QTRY_VERIFY(traceText().contains(" app inativo · overlayVisível=false\n"));
        // Activation is logged only once, even after the later state change.
        QCOMPARE(traceText().count(" app ATIVO"), 1);
        QWindowSystemInterface::handleApplicationStateChanged(Qt::ApplicationHidden);
        QCoreApplication::processEvents();
        QCOMPARE(traceText().count(" app inativo"), 1); // hidden after inactive is no new line
    }
};

ZIVOZODU_TEST_MAIN(AppDelegateTest, QApplication)
#include "tst_appdelegate.moc"
