// The overlay on a real X server (run under Xvfb with a window manager by the X11 harness):
// xdotool drags a selection and finishes it, and the global Escape key is released at
// every ending so that Escape reaches other windows again.
#include "TestMain.h"

#include "OverlayTestSupport.h"

#include "overlay/CaptureOverlay.h"
#include "platform/GlobalKeys.h"
#include "services/HotKeys.h"
#include "overlay/OverlayView.h"
#include "overlay/OverlayWindow.h"

#include <QApplication>
#include <QKeyEvent>
#include <QProcess>
#include <QPushButton>
#include <QScreen>

namespace {

// Runs xdotool with the given arguments. It waits up to 5 s for the process to start and up to 10
// s for it to exit. It returns true only on a normal exit with code 0, so a missing xdotool binary
// makes the caller's QVERIFY fail instead of hanging.
bool xdotool(const QStringList &arguments)
{
    QProcess process;
    process.start(QStringLiteral("xdotool"), arguments);
    if (!process.waitForStarted(5000))
        return false;
    // Keep the event loop running: the overlay must see the input while xdotool sends it.
    if (!QTest::qWaitFor([&] { return process.state() == QProcess::NotRunning; }, 10000))
        return false;
    // Xdotool's last input can still be queued for Qt when the process exits; this short wait lets
    // it be delivered before the caller checks any state.
    QTest::qWait(150);
    return process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

// A plain window that records the keys it receives.
class KeyWitness : public QWidget
{
public:
    // Key codes in the order they arrived; the check at the end of each test only asks whether
    // Escape is among them.
    QList<int> keys;

protected:
    void keyPressEvent(QKeyEvent *event) override { keys.append(event->key()); }
};

} // namespace

// All test functions share one HotKeys for the whole run, and each builds its own CaptureOverlay
// on it. Every ending therefore has to leave Escape usable by other windows, or the witness check
// of that test times out.
class OverlayX11Test : public QObject
{
    Q_OBJECT

    HotKeys m_hotKeys {platform::createGlobalKeys()};

    // Written only by the present() callback and cleared by init() before each test function, so a
    // count of 1 or 0 belongs to the current test.
    int callbacks = 0;
    QByteArray bytes;

    void present(CaptureOverlay &overlay)
    {
        QScreen *screen = QGuiApplication::primaryScreen();
        // The image is sized in device pixels: logical screen size times the device pixel ratio.
        // For example, 1024×768 at ratio 2 gives 2048×1536.
        const QImage image = testScreenImage(screen->geometry().size() * screen->devicePixelRatio());
        // The action argument is ignored. Counting calls lets the tests require exactly one finish
        // after Return and none after any cancelling ending.
        overlay.present(screen, image, std::nullopt, [this](ShotAction, const QByteArray &png) {
            ++callbacks;
            bytes = png;
        });
        QVERIFY(QTest::qWaitForWindowExposed(overlay.window()));
        // Gives the window manager time to map and focus the overlay before xdotool starts sending
        // input to it.
        QTest::qWait(200);
    }

    // After the overlay ended, Escape typed into another window reaches that window.
    void verifyEscapeReachesAnotherWindow()
    {
        // Created only after the overlay has ended. If Escape were still held globally, the key at
        // the xdotool call below would never arrive, and the wait after it fails after 3 s.
        KeyWitness witness;
        witness.setWindowTitle(QStringLiteral("testemunha"));
        witness.resize(300, 200);
        witness.show();
        QVERIFY(QTest::qWaitForWindowExposed(&witness));
        // Xdotool's key command goes to the focused window, so the witness must be active before
        // Escape is sent.
        witness.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&witness));
        QVERIFY(xdotool({QStringLiteral("key"), QStringLiteral("Escape")}));
        QVERIFY(QTest::qWaitFor([&] { return witness.keys.contains(Qt::Key_Escape); }, 3000));
    }

private slots:
    void initTestCase()
    {
        // Under any other Qt platform, such as offscreen, there is no X server to send real input
        // to.
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            QSKIP("needs an X server (run by the X11 harness)");
    }

    void init()
    {
        callbacks = 0;
        bytes.clear();
    }

    void xdotoolDragsASelectionAndReturnFinishesIt()
    {
        CaptureOverlay overlay(m_hotKeys);
        present(overlay);
        // Xdotool works in screen coordinates. The drag passes through a middle point so the
        // overlay sees motion between press and release. From (100,120) to (400,320) gives the
        // expected 300×200 rectangle, which holds only if view coordinates match screen
        // coordinates here.
        QVERIFY(xdotool({"mousemove", "100", "120", "mousedown", "1", "mousemove", "250", "220", "mousemove", "400",
                         "320", "mouseup", "1"}));
        QVERIFY(overlay.view());
        QCOMPARE(overlay.view()->selection(), std::optional(QRectF(100, 120, 300, 200)));
        QVERIFY(xdotool({"key", "Return"}));
        QVERIFY(QTest::qWaitFor([&] { return callbacks == 1; }, 3000));
        const qreal ratio = QGuiApplication::primaryScreen()->devicePixelRatio();
        // The PNG is the selection in device pixels: 300×200 times the ratio, so 600×400 at ratio
        // 2.
        QCOMPARE(QImage::fromData(bytes).size(), QSize(300, 200) * ratio);
        QVERIFY(!OverlayWindow::anyVisible());
        verifyEscapeReachesAnotherWindow();
    }

    void escapeClosesTheOverlayAndIsReleased()
    {
        CaptureOverlay overlay(m_hotKeys);
        present(overlay);
        QVERIFY(xdotool({"key", "Escape"}));
        // Escape ends the overlay without finishing a shot, so window() becomes null and the
        // callback count stays 0.
        QVERIFY(QTest::qWaitFor([&] { return !overlay.window(); }, 3000));
        QCOMPARE(callbacks, 0);
        verifyEscapeReachesAnotherWindow();
    }

    void everyOtherEndingReleasesEscape_data()
    {
        QTest::addColumn<int>("ending");
        // The row values select the matching case in the switch of everyEndingReleasesEscape.
        QTest::newRow("inactivity") << 0;
        QTest::newRow("display change") << 1;
        QTest::newRow("dismiss") << 2;
        QTest::newRow("cancel button") << 3;
    }

    void everyOtherEndingReleasesEscape()
    {
        QFETCH(int, ending);
        CaptureOverlay overlay(m_hotKeys);
        double now = 0;
        // An injected clock that reads `now`, so inactivity can be simulated without waiting. The
        // case below moves it to 11 s and runs one watchdog tick, which relies on 11 idle seconds
        // being past the overlay's limit.
        overlay.setClock([&] { return now; });
        present(overlay);
        switch (ending) {
        case 0:
            now = 11;
            overlay.watchdogTick();
            break;
        // Emitting the signal by hand simulates a display change without reconfiguring the X
        // screen.
        case 1: emit QGuiApplication::primaryScreen()->geometryChanged(QGuiApplication::primaryScreen()->geometry()); break;
        case 2: overlay.dismiss(); break;
        case 3: overlay.view()->cancelButton()->click(); break;
        }
        // No wait here: each of the four endings is expected to have closed the overlay by the
        // time its call returns.
        QVERIFY(!overlay.window());
        verifyEscapeReachesAnotherWindow();
    }
};

int main(int argc, char *argv[])
{
    TestEnvironment environment;
    // When a display is available, the test forces the xcb platform so it runs against that X
    // server. Without a display, initTestCase skips every test.
    if (!qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "xcb");
    QApplication app(argc, argv);
    OverlayX11Test test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_overlay_x11.moc"
