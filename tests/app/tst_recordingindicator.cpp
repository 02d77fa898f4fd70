#include "TestMain.h"

#include "app/AppDelegate.h"
#include "library/Store.h"
#include "recording/Recorder.h"
#include "services/Preferences.h"
#include "services/ui/Toast.h"
#include "services/ui/ToastPanel.h"

#include <QApplication>
#include <QMenu>
#include <QSystemTrayIcon>

// The tray indicator driven by a real recording of the private desktop.
class RecordingIndicatorTest : public QObject
{
    Q_OBJECT

    static QString recordTitle(const AppDelegate &delegate) { return delegate.menu()->actions().at(6)->text(); }
    static QImage iconImage(const QSystemTrayIcon *tray)
    {
        const QList<QSize> sizes = tray->icon().availableSizes();
        return tray->icon().pixmap(sizes.isEmpty() ? QSize(22, 22) : sizes.first()).toImage();
    }
    static QString toastText()
    {
        auto *panel = qobject_cast<ToastPanel *>(Toast::panel());
        return panel ? panel->shownText() : QString();
    }

private slots:
    void indicatorFollowsTheRecording()
    {
        Preferences::set(Preferences::Keys::recSystem, false);
        Preferences::set(Preferences::Keys::recMic, false);
        AppDelegate delegate(Store::shared());
        delegate.setupMenu();
        connect(&Recorder::shared(), &Recorder::stateChanged, &delegate, &AppDelegate::recordingStateChanged);
        QSystemTrayIcon *tray = delegate.statusItem;
        QVERIFY(tray);
        const QImage idle = iconImage(tray);
        QVERIFY(!idle.isNull());
        QCOMPARE(tray->toolTip(), QStringLiteral("Zivozodu"));
        QCOMPARE(recordTitle(delegate), QStringLiteral("Gravar tela (iniciar/parar)"));

        delegate.toggleRecording();
        QTRY_VERIFY_WITH_TIMEOUT(Recorder::shared().isRecording(), 15000);
        QTRY_COMPARE(toastText(), QStringLiteral("Gravando… use o atalho ou o menu para parar"));
        QCOMPARE(recordTitle(delegate), QStringLiteral("Parar gravação"));
        QVERIFY(delegate.recTimer);
        QVERIFY(iconImage(tray) != idle); // the red dot, before the first tick
        // The first tick shows the elapsed time in the tooltip and beside the dot.
        QTRY_VERIFY_WITH_TIMEOUT(tray->toolTip().startsWith(QStringLiteral("Zivozodu — 0:0")), 1500);
        QVERIFY2(iconImage(tray).width() > 2 * iconImage(tray).height(), "no time beside the dot");
        QTRY_COMPARE_WITH_TIMEOUT(tray->toolTip(), QStringLiteral("Zivozodu — 0:02"), 4000);

        delegate.toggleRecording();
        QTRY_VERIFY(!Recorder::shared().isRecording());
        QCOMPARE(tray->toolTip(), QStringLiteral("Zivozodu"));
        QCOMPARE(iconImage(tray), idle);
        QVERIFY(!delegate.recTimer);
        QCOMPARE(recordTitle(delegate), QStringLiteral("Gravar tela (iniciar/parar)"));
        QTRY_COMPARE_WITH_TIMEOUT(Store::shared().items().size(), 1, Recorder::finishFallbackMs + 1000);
        QCOMPARE(Store::shared().items().first().source, QStringLiteral("sem áudio"));
        QTRY_VERIFY(toastText().startsWith(QStringLiteral("Gravação salva na biblioteca (0:0")));
        QCOMPARE(tray->toolTip(), QStringLiteral("Zivozodu")); // filing leaves the indicator idle
    }
};

ZIVOZODU_TEST_MAIN(RecordingIndicatorTest, QApplication)
#include "tst_recordingindicator.moc"
