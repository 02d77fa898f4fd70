/*
 * Drives OverlayView directly with synthetic mouse and key events on an 800×600 view whose frozen
 * image is a solid colour at scale 2. init() builds a fresh view for each test through makeView(),
 * and onFinish records into `finished` so a test can tell whether the view ended, with which
 * action and with what bytes. The checks cover selection geometry, interaction modes, the toolbar,
 * trace log lines, painted pixels, the cancel button and the automatic-action path.
 */
#include "TestMain.h"
#include "TraceText.h"

#include "OverlayTestSupport.h"

#include "overlay/OverlayToolbar.h"
#include "overlay/OverlayView.h"
#include "overlay/ToolbarPlacement.h"
#include "services/Trace.h"

#include <QApplication>
#include <QPushButton>
#include <QScreen>

using namespace OverlayInput;

namespace {

// Records onFinish calls. `calls` counts them, while `action` and `bytes` keep the last values
// seen. A nullopt `bytes` after a call means the view ended without producing an image.
struct Finished {
    int calls = 0;
    std::optional<ShotAction> action;
    std::optional<QByteArray> bytes;
};

} // namespace

class OverlayViewTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<OverlayView> view;
    Finished finished;
    const QColor base = QColor(200, 120, 40);

    // Replaces any previous view, which destroys it. With the default scale of 2, the frozen image
    // is 1600×1200 for the 800×600 logical view. `finished` is reset before the callback is
    // attached, so counts never carry over from an earlier view.
    void makeView(std::optional<ShotAction> autoAction = std::nullopt, int scale = 2)
    {
        view = std::make_unique<OverlayView>(QRectF(0, 0, 800, 600), testScreenImage(QSize(800, 600) * scale, base),
                                             autoAction);
        finished = {};
        view->onFinish = [this](ShotAction action, std::optional<QByteArray> bytes) {
            ++finished.calls;
            finished.action = action;
            finished.bytes = std::move(bytes);
        };
        view->show();
    }

private slots:
    void init() { makeView(); }
    void cleanup() { view.reset(); }

    void dragCreatesTheExactSelection()
    {
        dragOut(view.get(), QPointF(100, 100), QPointF(400, 300));
        // The drag from (100,100) to (400,300) becomes origin (100,100) with size 300×200, and the
        // mode returns to idle after release.
        QCOMPARE(view->selection(), std::optional(QRectF(100, 100, 300, 200)));
        QCOMPARE(view->mode(), Mode());
        // The trace shows the mode before the press, and at release the creating mode still
        // carrying its start point.
        QVERIFY(logged("mouseDown p=100,100 sel=nil tool=nil mode=idle"));
        QVERIFY(logged("mouseUp mode=creating((100.0, 100.0)) sel=300x200"));
        QVERIFY(view->toolbar());
        QVERIFY(view->toolbar()->isVisible());
        QCOMPARE(finished.calls, 0);

        // Bottom-right to top-left gives the same rectangle.
        dragOut(view.get(), QPointF(500.5, 450.5), QPointF(200.5, 250.5));
        QCOMPARE(view->selection(), std::optional(QRectF(200.5, 250.5, 300, 200)));
    }

    void smallSelectionsAreDropped_data()
    {
        QTest::addColumn<QPointF>("to");
        QTest::addColumn<bool>("kept");
        QTest::newRow("click") << QPointF(100, 100) << false;
        QTest::newRow("3 x 100") << QPointF(103, 200) << false;
        QTest::newRow("100 x 3.9") << QPointF(200, 103.9) << false;
        QTest::newRow("4 x 4") << QPointF(104, 104) << true;
    }

    void smallSelectionsAreDropped()
    {
        QFETCH(QPointF, to);
        QFETCH(bool, kept);
        dragOut(view.get(), QPointF(100, 100), to);
        QCOMPARE(view->selection().has_value(), kept);
        QCOMPARE(bool(view->toolbar()), kept);
    }

    void pointerOutsideTheViewIsClamped()
    {
        dragOut(view.get(), QPointF(700, 100), QPointF(950, -40));
        // The pointer at (950,-40) is clamped to (800,0). Starting from (700,100), that spans x
        // 700..800 and y 0..100, giving 100×100.
        QCOMPARE(view->selection(), std::optional(QRectF(700, 0, 100, 100)));
    }

    void movingStopsFlushWithTheEdges()
    {
        dragOut(view.get(), QPointF(100, 100), QPointF(400, 300));
        QVERIFY(logged("mouseUp mode=creating((100.0, 100.0)) sel=300x200"));
        // The grab offset is the press point minus the selection origin: (150,120) − (100,100) =
        // (50,20).
        press(view.get(), QPointF(150, 120)); // grab offset (50, 20)
        QCOMPARE(view->mode(), Mode::movingWith(QPointF(50, 20)));
        QVERIFY(!view->toolbar()->isVisible());
        drag(view.get(), QPointF(700, 590));
        // The pointer (700,590) minus the offset is (650,570). That origin is pulled back so the
        // 300×200 rectangle fits in 800×600, giving (500,400). The next drag to (-100,-100) is
        // pulled to (0,0).
        QCOMPARE(view->selection(), std::optional(QRectF(500, 400, 300, 200)));
        drag(view.get(), QPointF(-100, -100));
        QCOMPARE(view->selection(), std::optional(QRectF(0, 0, 300, 200)));
        release(view.get(), QPointF(0, 0));
        QVERIFY(view->toolbar()->isVisible());
    }

    void handlesResizeFromTheCurrentSelection()
    {
        dragOut(view.get(), QPointF(100, 100), QPointF(200, 200));
        // (95,96) is about 6.4 from the top-left corner at (100,100).
        press(view.get(), QPointF(95, 96)); // within 9 of tl
        QCOMPARE(view->mode(), Mode::resizingBy(Handle::tl));
        drag(view.get(), QPointF(250, 250));
        // Dragging the top-left corner past the bottom-right corner (200,200) flips the rectangle.
        // The next drag then moves the top-left of the current 200..250 rectangle against its
        // fixed far edge at 250, giving 250..260.
        QCOMPARE(view->selection(), std::optional(QRectF(200, 200, 50, 50)));
        drag(view.get(), QPointF(260, 260));
        QCOMPARE(view->selection(), std::optional(QRectF(250, 250, 10, 10)));
        release(view.get(), QPointF(260, 260));
        QVERIFY(logged("mouseUp mode=resizing(tl) sel=10x10"));
    }

    void clickOutsideStartsANewSelection()
    {
        dragOut(view.get(), QPointF(100, 100), QPointF(200, 200));
        // A press outside the selection discards it at once and starts creating from the press
        // point, so the toolbar hides until the new drag ends.
        press(view.get(), QPointF(400, 400));
        QCOMPARE(view->selection(), std::nullopt);
        QCOMPARE(view->mode(), Mode::creatingFrom(QPointF(400, 400)));
        QVERIFY(!view->toolbar()->isVisible());
        release(view.get(), QPointF(400, 400));
    }

    void rightClickClearsTheSelectionOrCancels()
    {
        dragOut(view.get(), QPointF(100, 100), QPointF(300, 300));
        // With the rect tool picked, a drag inside the selection adds an annotation instead of
        // starting a new selection.
        view->pickTool(int(Tool::rect));
        dragOut(view.get(), QPointF(120, 120), QPointF(180, 180));
        QCOMPARE(view->annotations().size(), 1);

        // The first right-click clears both the selection and its annotations without finishing.
        // The second, with nothing selected, finishes with the copy action and no bytes.
        press(view.get(), QPointF(500, 500), Qt::RightButton);
        QCOMPARE(view->selection(), std::nullopt);
        QVERIFY(view->annotations().isEmpty());
        QVERIFY(!view->toolbar()->isVisible());
        QCOMPARE(finished.calls, 0);

        press(view.get(), QPointF(500, 500), Qt::RightButton);
        QCOMPARE(finished.calls, 1);
        QCOMPARE(finished.action, std::optional(ShotAction::copy));
        QCOMPARE(finished.bytes, std::nullopt);
    }

    void arrowKeysNudge()
    {
        dragOut(view.get(), QPointF(100, 100), QPointF(300, 200));
        // A plain arrow moves by 1 and Shift+arrow by 10: x goes 100→101→111, and y goes
        // 100→110→109. Twenty Shift+Left presses would reach x = −89, but the selection stops at
        // 0.
        QTest::keyClick(view.get(), Qt::Key_Right);
        QCOMPARE(view->selection(), std::optional(QRectF(101, 100, 200, 100)));
        QTest::keyClick(view.get(), Qt::Key_Right, Qt::ShiftModifier);
        QCOMPARE(view->selection(), std::optional(QRectF(111, 100, 200, 100)));
        QTest::keyClick(view.get(), Qt::Key_Down, Qt::ShiftModifier);
        QTest::keyClick(view.get(), Qt::Key_Up);
        QCOMPARE(view->selection(), std::optional(QRectF(111, 109, 200, 100)));
        for (int i = 0; i < 20; ++i)
            QTest::keyClick(view.get(), Qt::Key_Left, Qt::ShiftModifier);
        QCOMPARE(view->selection(), std::optional(QRectF(0, 109, 200, 100)));
        // The toolbar follows the selection.
        QCOMPARE(QPointF(view->toolbar()->pos()), toolbarOrigin(QSizeF(view->toolbar()->size()), view->size(),
                                                                 *view->selection()));
        // 123 is the code the key-map test maps to nudgeLeft; here it is the code logged for the
        // Left arrow.
        QVERIFY(logged("keyDown code=123 mods=0"));
    }

    void paintsDimmedOutsideAndClearInside()
    {
        dragOut(view.get(), QPointF(100, 100), QPointF(400, 300));
        const QImage picture = view->grab().toImage();
        // Inside the selection the frozen colour shows unchanged. Outside, each channel is about
        // 55%: 200×0.55 = 110 and 120×0.55 = 66, with a tolerance of 1.
        QCOMPARE(picture.pixelColor(250, 200), base);             // inside
        const QColor dimmed = picture.pixelColor(600, 500);       // outside
        QVERIFY(qAbs(dimmed.red() - qRound(200 * 0.55)) <= 1);
        QVERIFY(qAbs(dimmed.green() - qRound(120 * 0.55)) <= 1);
        const QColor frame = picture.pixelColor(100, 250); // the blue frame on the left edge
        // (100,250) is on the left edge, halfway down the selection. The base colour has more red
        // than blue, so more blue than red there shows the frame was painted.
        QVERIFY(frame.blue() > frame.red());
    }

    // Compares what is on screen after many small incremental updates with a full repaint. Any
    // area left stale by a partial repaint makes the two images differ. Twelve steps of (+23.5,
    // −17.25) end at (582,93), and eight steps of (−31, +9) move the pointer from (400,200) to
    // (152,272).
    void partialRepaintsMatchAFullRepaint()
    {
        QVERIFY(QTest::qWaitForWindowExposed(view.get()));
        const auto settle = [] { QTest::qWait(5); };
        press(view.get(), QPointF(300, 300));
        for (int step = 1; step <= 12; ++step) {
            drag(view.get(), QPointF(300 + 23.5 * step, 300 - 17.25 * step)); // up and right
            settle();
        }
        release(view.get(), QPointF(582, 93));
        settle();
        press(view.get(), QPointF(400, 200)); // move it
        for (int step = 1; step <= 8; ++step) {
            drag(view.get(), QPointF(400 - 31 * step, 200 + 9 * step));
            settle();
        }
        release(view.get(), QPointF(152, 272));
        settle();
        QTest::keyClick(view.get(), Qt::Key_Up, Qt::ShiftModifier);
        settle();
        // The on-screen image comes from the window itself, so this needs the exposed window
        // waited for at the start of the test.
        const QImage incremental = view->screen()->grabWindow(view->winId()).toImage().convertToFormat(QImage::Format_RGB32);
        const QImage full = view->grab().toImage().convertToFormat(QImage::Format_RGB32);
        QCOMPARE(incremental.size(), full.size());
        QVERIFY(incremental == full);
    }

    void sizeLabelOfATopSelectionSitsAtFour()
    {
        // The selection touches the top edge, so its size label cannot go above it. The test
        // expects the label inside, starting 4 points down.
        dragOut(view.get(), QPointF(300, 0), QPointF(500, 100));
        const QImage picture = view->grab().toImage();
        // The label box (black at 0.7 over the image) starts at y = 4, left edge at minX.
        const QColor aboveBox = picture.pixelColor(310, 2);
        const QColor inBox = picture.pixelColor(304, 14);
        // Pixel (310,2) is inside the selection, so it is undimmed base colour; only the label box
        // darkens pixels below it.
        QCOMPARE(aboveBox, base);
        QVERIFY(inBox.red() < 80);
    }

    void cancelButtonAtTheTopCentre()
    {
        QPushButton *button = view->cancelButton();
        QCOMPARE(button->text(), QStringLiteral("✕  Cancelar  (Esc)"));
        QCOMPARE(button->y(), 16);
        // The button is centred on half of the 800-wide view, within 1 point, and sits 16 points
        // from the top.
        QVERIFY(qAbs(button->geometry().center().x() - 400) <= 1);
        button->click();
        QCOMPARE(finished.calls, 1);
        QCOMPARE(finished.bytes, std::nullopt);
    }

    void automaticActionFinishesAtTheFirstValidSelection()
    {
        // With an automatic action there is no toolbar step. The first selection large enough to
        // keep finishes at once.
        makeView(ShotAction::ocr);
        dragOut(view.get(), QPointF(10, 10), QPointF(12, 12)); // too small: nothing
        QCOMPARE(finished.calls, 0);
        dragOut(view.get(), QPointF(10, 10), QPointF(110, 60));
        QCOMPARE(finished.calls, 1);
        QCOMPARE(finished.action, std::optional(ShotAction::ocr));
        QVERIFY(finished.bytes.has_value());
        // The 100×50 selection at scale 2 becomes a 200×100 PNG.
        QCOMPARE(QImage::fromData(*finished.bytes).size(), QSize(200, 100));
        QVERIFY(!view->toolbar());
    }

    void hintCountdown()
    {
        // Only checks that the countdown changes the painted hint; the exact wording is checked
        // through hintText.
        view->setIdleCountdown(7);
        const QImage withCountdown = view->grab().toImage();
        view->setIdleCountdown(std::nullopt);
        const QImage without = view->grab().toImage();
        QVERIFY(withCountdown != without);
        QCOMPARE(hintText(7), QStringLiteral("Arraste para selecionar · botão direito refaz · Esc cancela · fecha sozinho em 7s"));
    }
};

ZIVOZODU_TEST_MAIN(OverlayViewTest, QApplication)
#include "tst_overlayview.moc"
