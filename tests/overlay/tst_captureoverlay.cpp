/*
 * Tests CaptureOverlay, which presents an OverlayWindow hosting an OverlayView over a screen and
 * runs an idle watchdog. On finish, cancel, timeout or a display change, it calls back at most
 * once and releases its window, view, watchdog, event monitor and observers. Time comes from a
 * clock the test installs, so tickAt can drive watchdogTick to any second without waiting. Log
 * checks write a unique marker line and read only the lines after it. cleanup destroys the overlay
 * and delivers deferred deletes, so windows are gone before the next test.
 */
#include "TestMain.h"

#include "OverlayTestSupport.h"

#include "overlay/CaptureOverlay.h"
#include "platform/GlobalKeys.h"
#include "services/HotKeys.h"
#include "overlay/OverlayView.h"
#include "overlay/OverlayWindow.h"
#include "services/Trace.h"

#include <QApplication>
#include <QKeyEvent>
#include <QScreen>

using namespace OverlayInput;

namespace {

// The log lines written after `marker`, without their "time [thread] File:line " prefix.
QStringList linesAfter(const QString &marker)
{
    // Flushing first makes the newest lines readable. Only the last 400 lines are searched, so the
    // marker must be recent.
    Trace::flush();
    const QStringList lines = Trace::tail(400).split(u'\n', Qt::SkipEmptyParts);
    QStringList after;
    bool seen = false;
    for (const QString &line : lines) {
        if (seen) {
            // For "t [m] F.cpp:9 msg", ']' is at 4 and the search starts at 6 (the F). It finds
            // the space at 13, so mid keeps "msg".
            const qsizetype space = line.indexOf(u' ', line.indexOf(u']') + 2);
            after.append(line.mid(space + 1));
        } else if (line.endsWith(marker)) {
            seen = true;
        }
    }
    return after;
}

QString newMarker()
{
    // The counter makes every marker distinct, so an older marker still in the tail never matches.
    static int n = 0;
    const QString marker = QStringLiteral("test-marker-%1").arg(++n);
    TRACE(marker);
    return marker;
}

// Counts every visible top-level OverlayWindow, whichever overlay created it.
int visibleOverlayWindows()
{
    int count = 0;
    for (QWidget *widget : QApplication::topLevelWidgets())
        count += qobject_cast<OverlayWindow *>(widget) && widget->isVisible();
    return count;
}

} // namespace

class CaptureOverlayTest : public QObject
{
    Q_OBJECT

    HotKeys m_hotKeys {nullptr};

    std::unique_ptr<CaptureOverlay> overlay;
    // Seconds the installed clock returns; tests set it directly or through tickAt.
    double now = 0;
    int callbacks = 0;
    // The callback runs only on a real finish, so after a cancel or timeout this and calledBytes
    // stay empty.
    std::optional<ShotAction> calledWith;
    QByteArray calledBytes;

    QScreen *screen() const { return QGuiApplication::primaryScreen(); }

    // Presents an image twice the screen's logical size, as a 2x capture, with a callback that
    // records into callbacks, calledWith and calledBytes.
    void present(std::optional<ShotAction> autoAction = std::nullopt)
    {
        const QSize pixels = screen()->geometry().size() * 2;
        overlay->present(screen(), testScreenImage(pixels), autoAction, [this](ShotAction action, const QByteArray &bytes) {
            ++callbacks;
            calledWith = action;
            calledBytes = bytes;
        });
    }

    // The clock is set before the tick so watchdogTick reads the new time.
    void tickAt(double seconds)
    {
        now = seconds;
        overlay->watchdogTick();
    }

    // Checks that every resource the overlay holds is gone and that no overlay window anywhere
    // remains visible.
    void verifyReleased()
    {
        QVERIFY(!overlay->window());
        QVERIFY(!overlay->view());
        QVERIFY(!overlay->hasWatchdog());
        QVERIFY(!overlay->hasEventMonitor());
        QCOMPARE(overlay->observerCount(), 0);
        QVERIFY(!OverlayWindow::anyVisible());
    }

private slots:
    void init()
    {
        now = 0;
        callbacks = 0;
        calledWith.reset();
        calledBytes.clear();
        overlay = std::make_unique<CaptureOverlay>(m_hotKeys);
        overlay->setClock([this] { return now; });
    }

    void cleanup()
    {
        overlay.reset();
        // Dismissed windows are deleted later, so posted deletes are delivered here before the
        // next test counts windows.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // The window must cover the screen, stay on top, be frameless and host the same view as the
    // overlay. The first traced line reports the screen with one decimal, the image size and
    // auto=nil. Exactly one line reports the window shown.
    void presentCoversTheScreenAndTracesIt()
    {
        const QString marker = newMarker();
        present();
        OverlayWindow *window = overlay->window();
        QVERIFY(window && window->isVisible());
        QCOMPARE(window->geometry(), screen()->geometry());
        QVERIFY(window->windowFlags() & Qt::WindowStaysOnTopHint);
        QVERIFY(window->windowFlags() & Qt::FramelessWindowHint);
        QCOMPARE(window->windowHandle()->objectName(), QStringLiteral("OverlayWindow"));
        QCOMPARE(window->view(), overlay->view());
        QCOMPARE(overlay->view()->geometry(), QRect(QPoint(0, 0), screen()->geometry().size()));
        QVERIFY(overlay->hasWatchdog() && overlay->hasEventMonitor() && overlay->observerCount() > 0);

        const QStringList lines = linesAfter(marker);
        const QRect g = screen()->geometry();
        const QString expected = QStringLiteral("present: screen=(%1.0, %2.0, %3.0, %4.0) image=%5x%6 auto=nil active=")
                                     .arg(g.x()).arg(g.y()).arg(g.width()).arg(g.height())
                                     .arg(g.width() * 2).arg(g.height() * 2);
        QVERIFY2(lines.value(0).startsWith(expected), qPrintable(lines.join('\n')));
        QVERIFY(lines.filter(QStringLiteral("present: janela visível=true key=")).size() == 1);
    }

    // A second present dismisses the first with reason "present" and leaves one visible window,
    // which carries the new auto action.
    void presentTwiceLeavesOneVisibleWindow()
    {
        present();
        QPointer<OverlayWindow> first = overlay->window();
        const QString marker = newMarker();
        present(ShotAction::ocr);
        QCOMPARE(visibleOverlayWindows(), 1);
        QVERIFY(overlay->window() != first);
        QVERIFY(!first || !first->isVisible());
        QVERIFY(linesAfter(marker).contains(QStringLiteral("dismiss(present): window=true anyVisible=true")));
        QCOMPARE(overlay->view()->autoAction(), std::optional(ShotAction::ocr));
    }

    // dismiss and closeAll with nothing presented write no log and do not block a later present.
    void dismissOfANewOverlayLogsNothingAndItStaysUsable()
    {
        const QString marker = newMarker();
        overlay->dismiss();
        overlay->dismiss(QStringLiteral("outra"));
        OverlayWindow::closeAll();
        QVERIFY2(linesAfter(marker).isEmpty(), qPrintable(linesAfter(marker).join(u'\n')));
        present();
        QVERIFY(overlay->window()->isVisible());
    }

    // Without a selection, the countdown drops from 10 to 0 one whole second at a time. At 10.5
    // the overlay dismisses with reason inatividade-10s and makes no callback.
    void countdownRunsDownAndClosesAfterTenSeconds()
    {
        present();
        const QString marker = newMarker();
        QList<std::optional<int>> shown;
        // Ticks every half second and records only changes, so each whole number appears once.
        for (double t = 0; t <= 10.0; t += 0.5) {
            tickAt(t);
            QVERIFY2(overlay->view(), qPrintable(QString::number(t)));
            if (shown.isEmpty() || shown.last() != overlay->view()->idleCountdown())
                shown.append(overlay->view()->idleCountdown());
        }
        const QList<std::optional<int>> expected = {10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0};
        QCOMPARE(shown, expected);
        tickAt(10.5);
        verifyReleased();
        QCOMPARE(callbacks, 0);
        QVERIFY(linesAfter(marker).contains(QStringLiteral("dismiss(inatividade-10s): window=true anyVisible=true")));
    }

    // Hovering sets lastActivity (4.0 at time 4), but key and mouse releases leave it alone, while
    // a Shift press moves it to 7. At 16.9, 9.9 seconds have passed, and the countdown shows 1,
    // rounding 0.1 up. A right press counts as activity but cancels, since no selection exists.
    void activityRestartsTheCountdownButReleasesDoNot()
    {
        present();
        OverlayView *view = overlay->view();
        tickAt(4);
        QCOMPARE(view->idleCountdown(), std::optional(6));
        hover(view, QPointF(10, 10));
        QCOMPARE(overlay->lastActivity(), 4.0);
        now = 7;
        QKeyEvent keyUp(QEvent::KeyRelease, Qt::Key_A, Qt::NoModifier);
        QApplication::sendEvent(view, &keyUp);
        release(view, QPointF(10, 10));
        QCOMPARE(overlay->lastActivity(), 4.0);
        QTest::keyClick(view, Qt::Key_Shift);
        QCOMPARE(overlay->lastActivity(), 7.0);
        tickAt(16.9);
        QCOMPARE(view->idleCountdown(), std::optional(1));
        now = 16.9;
        press(view, QPointF(10, 10), Qt::RightButton); // counts; cancels though (no selection)
        QCOMPARE(callbacks, 0);
        verifyReleased();
    }

    // Once a selection exists, no countdown is shown and the limit becomes 60 seconds from the
    // drag at time 0. The overlay is still up at 60 and released at 60.5.
    void aSelectionExtendsTheLimitToSixtySeconds()
    {
        present();
        OverlayView *view = overlay->view();
        tickAt(0);
        QCOMPARE(view->idleCountdown(), std::optional(10));
        dragOut(view, QPointF(10, 10), QPointF(110, 60));
        tickAt(0.5);
        QCOMPARE(view->idleCountdown(), std::nullopt);
        const QString marker = newMarker();
        tickAt(60);
        QVERIFY(overlay->view());
        tickAt(60.5);
        verifyReleased();
        QVERIFY(linesAfter(marker).contains(QStringLiteral("dismiss(inatividade-60s): window=true anyVisible=true")));
    }

    // A geometryChanged signal from the screen dismisses with reason screenParametersChanged and
    // no callback.
    void displayChangeEndsTheOverlay()
    {
        present();
        const QString marker = newMarker();
        emit screen()->geometryChanged(screen()->geometry());
        verifyReleased();
        QVERIFY(linesAfter(marker).contains(QStringLiteral("dismiss(screenParametersChanged): window=true anyVisible=true")));
        QCOMPARE(callbacks, 0);
    }

    // Return copies the 100x50 selection, which decodes as 200x100 from the 2x image. The trace
    // logs the byte count before the overlay is released.
    void finishingHandsTheImageOver()
    {
        present();
        OverlayView *view = overlay->view();
        dragOut(view, QPointF(10, 10), QPointF(110, 60));
        const QString marker = newMarker();
        QTest::keyClick(view, Qt::Key_Return);
        QCOMPARE(callbacks, 1);
        QCOMPARE(calledWith, std::optional(ShotAction::copy));
        QCOMPARE(QImage::fromData(calledBytes).size(), QSize(200, 100));
        verifyReleased();
        const QStringList lines = linesAfter(marker);
        QVERIFY(lines.contains(QStringLiteral("onFinish: action=copy data=%1B").arg(calledBytes.size())));
        QVERIFY(lines.contains(QStringLiteral("dismiss(onFinish): window=true anyVisible=true")));
    }

    // Escape still traces onFinish with copy and zero bytes, but the callback is not called.
    void escapeCancelsSilently()
    {
        present();
        const QString marker = newMarker();
        QTest::keyClick(overlay->view(), Qt::Key_Escape);
        QCOMPARE(callbacks, 0);
        verifyReleased();
        QVERIFY(linesAfter(marker).contains(QStringLiteral("onFinish: action=copy data=0B")));
    }

    // With an auto action, the mouse-up that ends the selection drag finishes at once with that
    // action.
    void automaticActionFinishesAtMouseUp()
    {
        present(ShotAction::describe);
        dragOut(overlay->view(), QPointF(10, 10), QPointF(60, 60));
        QCOMPARE(callbacks, 1);
        QCOMPARE(calledWith, std::optional(ShotAction::describe));
        verifyReleased();
    }

    // Destroying the overlay hides its window at once, and the window object itself is gone after
    // deferred deletes.
    void destroyingTheOverlayReleasesEverything()
    {
        present();
        QPointer<OverlayWindow> window = overlay->window();
        overlay.reset();
        QVERIFY(!OverlayWindow::anyVisible());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!window);
        // cleanup expects an overlay to reset, so a new one is made.
        overlay = std::make_unique<CaptureOverlay>(m_hotKeys);
    }

    // A cancelled overlay stays with its owner until the next capture replaces it, so it is
    // destroyed while the next one is up: that one keeps its window.
    void destroyingADismissedOverlayLeavesTheNextOneAlone()
    {
        present();
        QTest::keyClick(overlay->view(), Qt::Key_Escape);
        auto next = std::make_unique<CaptureOverlay>(m_hotKeys);
        next->setClock([this] { return now; });
        // An empty callback is passed, since this test checks only windows and logs.
        next->present(screen(), testScreenImage(screen()->geometry().size()), std::nullopt, {});
        const QString marker = newMarker();
        overlay.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(next->window() && next->window()->isVisible());
        QVERIFY(next->view() && next->hasWatchdog());
        // Destroying the already-dismissed overlay must write no log and must not touch the next
        // one's window or watchdog.
        QVERIFY2(linesAfter(marker).isEmpty(), qPrintable(linesAfter(marker).join(u'\n')));
        overlay = std::move(next);
    }

    // closeAll writes its line only when an overlay window is visible, and the line states how
    // many there are.
    void closeAllWithNothingVisibleWritesNothing()
    {
        const QString marker = newMarker();
        OverlayWindow::closeAll();
        QVERIFY2(linesAfter(marker).isEmpty(), qPrintable(linesAfter(marker).join(u'\n')));
        present();
        const QString second = newMarker();
        OverlayWindow::closeAll();
        QVERIFY(linesAfter(second).contains(QStringLiteral("OverlayWindow.closeAll: 1 janela(s) visível(is)")));
    }
};

ZIVOZODU_TEST_MAIN(CaptureOverlayTest, QApplication)
#include "tst_captureoverlay.moc"
