/*
 * Checks that the tray icon, its tooltip, the record action's title and the toast follow the
 * recorder through start, elapsed ticks, stop and filing. It also checks that presses made while a
 * start waits on filing are absorbed. Each test turns off system and microphone audio, builds
 * Services over a temporary library and drives an AppDelegate through toggleRecording. The second
 * test swaps in a ScriptedPipeline, so the end of a recording is reported only when the test emits
 * its finished signal.
 */
#include "TestMain.h"

#include "ScriptedPipeline.h"
#include "TestServices.h"

#include "app/AppDelegate.h"
#include "services/Preferences.h"
#include "services/ui/ToastPanel.h"

#include <QApplication>
#include <QMenu>
#include <QSystemTrayIcon>
#include <QTemporaryDir>

// The tray indicator driven by a real recording of the private desktop.
class RecordingIndicatorTest : public QObject
{
    Q_OBJECT

    static QString recordTitle(AppDelegate &delegate) { return delegate.statusMenu().menu()->actions().at(6)->text(); }
    // Renders the tray icon at its first listed size, or at 22x22 when the icon lists none, so two
    // states can be compared pixel for pixel.
    static QImage iconImage(const QSystemTrayIcon *tray)
    {
        const QList<QSize> sizes = tray->icon().availableSizes();
        return tray->icon().pixmap(sizes.isEmpty() ? QSize(22, 22) : sizes.first()).toImage();
    }

private slots:
    void indicatorFollowsTheRecording()
    {
        // With both sources off, the filed item's source must read as having no audio, which the
        // end of the test checks.
        Preferences::set(Preferences::Keys::recSystem, false);
        Preferences::set(Preferences::Keys::recMic, false);
        QTemporaryDir library;
        Services services(testServices(library.path()));
        AppDelegate delegate(services);
        const auto toastText = [&services] {
            auto *panel = qobject_cast<ToastPanel *>(services.toast.panel());
            return panel ? panel->shownText() : QString();
        };
        // The tray is read only after launching, and its idle image is kept as the baseline that
        // the stopped state must match again.
        delegate.applicationDidFinishLaunching();
        QSystemTrayIcon *tray = delegate.statusMenu().trayIcon();
        QVERIFY(tray);
        const QImage idle = iconImage(tray);
        QVERIFY(!idle.isNull());
        QCOMPARE(tray->toolTip(), QStringLiteral("Zivozodu"));
        QCOMPARE(recordTitle(delegate), QStringLiteral("Gravar tela (iniciar/parar)"));

        delegate.toggleRecording();
        // Starting a real recording can be slow, so up to 15 seconds are allowed before the
        // recorder reports recording.
        QTRY_VERIFY_WITH_TIMEOUT(services.recorder.isRecording(), 15000);
        QTRY_COMPARE(toastText(), QStringLiteral("Gravando… use o atalho ou o menu para parar"));
        QCOMPARE(recordTitle(delegate), QStringLiteral("Parar gravação"));
        QVERIFY(delegate.statusMenu().isTicking());
        QVERIFY(iconImage(tray) != idle); // the red dot, before the first tick
        // The first tick shows the elapsed time in the tooltip and beside the dot.
        QTRY_VERIFY_WITH_TIMEOUT(tray->toolTip().startsWith(QStringLiteral("Zivozodu — 0:0")), 1500);
        // With the elapsed time drawn beside the dot, the image becomes wider than twice its
        // height; a dot alone fails this.
        QVERIFY2(iconImage(tray).width() > 2 * iconImage(tray).height(), "no time beside the dot");
        // Waiting for two seconds elapsed shows that later ticks advance the time, not only the
        // first one.
        QTRY_COMPARE_WITH_TIMEOUT(tray->toolTip(), QStringLiteral("Zivozodu — 0:02"), 4000);

        delegate.toggleRecording();
        QTRY_VERIFY(!services.recorder.isRecording());
        QCOMPARE(tray->toolTip(), QStringLiteral("Zivozodu"));
        QCOMPARE(iconImage(tray), idle);
        QVERIFY(!delegate.statusMenu().isTicking());
        QCOMPARE(recordTitle(delegate), QStringLiteral("Gravar tela (iniciar/parar)"));
        // Filing may wait for the recorder's fallback, so the timeout is that fallback plus one
        // second.
        QTRY_COMPARE_WITH_TIMEOUT(services.store.items().size(), 1, Recorder::finishFallbackMs + 1000);
        QCOMPARE(services.store.items().first().source, QStringLiteral("sem áudio"));
        QTRY_VERIFY(toastText().startsWith(QStringLiteral("Gravação salva na biblioteca (0:0")));
        QCOMPARE(tray->toolTip(), QStringLiteral("Zivozodu")); // filing leaves the indicator idle
    }

    // A start pressed while the last recording is still being filed waits for it; a press
    // during that wait neither starts another nor says "recording" before anything records.
    void aPressWhileAStartWaitsDoesNothing()
    {
        Preferences::set(Preferences::Keys::recSystem, false);
        Preferences::set(Preferences::Keys::recMic, false);
        QTemporaryDir library;
        Services::Options options = testServices(library.path());
        // The raw pointer is kept before ownership moves into the options, so the test can emit
        // the engine's finished signal later.
        auto pipeline = std::make_unique<ScriptedPipeline>();
        ScriptedPipeline *engine = pipeline.get();
        options.recordingPipeline = std::move(pipeline);
        Services services(std::move(options));
        AppDelegate delegate(services);
        const auto toastText = [&services] {
            auto *panel = qobject_cast<ToastPanel *>(services.toast.panel());
            return panel ? panel->shownText() : QString();
        };
        const QString recording = QStringLiteral("Gravando… use o atalho ou o menu para parar");

        delegate.toggleRecording();
        QTRY_VERIFY(services.recorder.isRecording());
        delegate.toggleRecording(); // stop: the engine has not reported the end yet
        QVERIFY(!services.recorder.isRecording());
        delegate.toggleRecording(); // waits for the filing
        // The third press only queues a start behind the filing, so the recorder is starting but
        // not recording.
        QVERIFY(services.recorder.isStarting());
        delegate.toggleRecording();
        // Pending events are processed so that any start or toast caused by the fourth press would
        // show before the checks.
        QCoreApplication::processEvents();
        QVERIFY(!services.recorder.isRecording());
        QVERIFY(toastText() != recording);

        // Reporting the end files the first recording and lets the queued start proceed: one item
        // is stored and one new recording runs.
        emit engine->finished();
        QTRY_VERIFY(services.recorder.isRecording());
        QTRY_COMPARE(toastText(), recording);
        QCOMPARE(services.store.items().size(), 1);
        // After all these presses, the scripted engine reports no recording cut short.
        QVERIFY(!engine->cutShort);
    }
};

ZIVOZODU_TEST_MAIN(RecordingIndicatorTest, QApplication)
#include "tst_recordingindicator.moc"
