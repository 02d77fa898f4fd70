#include "TestMain.h"
#include "TraceText.h"

#include "app/AppDelegate.h"
#include "library/Store.h"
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
        Store store(library.path());
        AppDelegate delegate(store);
        QCOMPARE(delegate.isStartingCapture, false);
        QVERIFY(!delegate.statusItem && !delegate.overlay && !delegate.historyWindow);

        delegate.applicationDidFinishLaunching();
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
        QCOMPARE(traceText().count(" app ATIVO"), 1);
        QWindowSystemInterface::handleApplicationStateChanged(Qt::ApplicationHidden);
        QCoreApplication::processEvents();
        QCOMPARE(traceText().count(" app inativo"), 1); // hidden after inactive is no new line
    }

    void startupLineFormat()
    {
        QCOMPARE(startupLine("Debian GNU/Linux 12 (bookworm) Linux 6.1.0", 2),
                 QString::fromUtf8("=== Zivozodu iniciado · Debian GNU/Linux 12 (bookworm) Linux 6.1.0 · telas=2"));
    }
};

ZIVOZODU_TEST_MAIN(AppDelegateTest, QApplication)
#include "tst_appdelegate.moc"
