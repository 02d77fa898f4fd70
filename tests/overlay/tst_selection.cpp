/*
 * Tests the pure functions behind the overlay. They cover resize by handle, handle hit testing,
 * half-open containment, spanned rectangles, nudging and moving inside a bounding size, log texts,
 * toolbar placement, and the key-command table. Everything works on plain QRectF, QPointF and
 * QSizeF values with the bounds passed in, so no widget or window is created.
 */
#include "TestMain.h"

#include "overlay/KeyMap.h"
#include "overlay/Selection.h"
#include "overlay/ToolbarPlacement.h"

#include <QCoreApplication>

// Needed so that Handle and optional<Handle> can be used as data columns, in QFETCH and in
// QCOMPARE.
Q_DECLARE_METATYPE(Handle)
Q_DECLARE_METATYPE(std::optional<Handle>)

class SelectionTest : public QObject
{
    Q_OBJECT

private slots:
    void resizeMovesTheHandlesEdges_data()
    {
        QTest::addColumn<Handle>("handle");
        QTest::addColumn<QPointF>("to");
        QTest::addColumn<QRectF>("expected");
        // The start rectangle spans x 10..110 and y 20..220, and p lies beyond its right and
        // bottom edges. For example, moving tl to (130,260) puts its edges past the fixed right
        // and bottom edges, so x becomes 110..130 and y 220..260, giving (110,220,20,40).
        const QPointF p(130, 260); // inside-out for some handles: flips them
        QTest::newRow("tl") << Handle::tl << p << QRectF(110, 220, 20, 40);
        QTest::newRow("t") << Handle::t << p << QRectF(10, 220, 100, 40);
        QTest::newRow("tr") << Handle::tr << p << QRectF(10, 220, 120, 40);
        QTest::newRow("r") << Handle::r << p << QRectF(10, 20, 120, 200);
        QTest::newRow("br") << Handle::br << p << QRectF(10, 20, 120, 240);
        QTest::newRow("b") << Handle::b << p << QRectF(10, 20, 100, 240);
        QTest::newRow("bl") << Handle::bl << p << QRectF(110, 20, 20, 240);
        QTest::newRow("l") << Handle::l << p << QRectF(110, 20, 20, 200);
        // The left edge moved to x = 150 passes the right edge at 110, so the span is 110..150 and
        // the width is 40.
        QTest::newRow("l past right edge") << Handle::l << QPointF(150, 0) << QRectF(110, 20, 40, 200);
        QTest::newRow("t past bottom edge") << Handle::t << QPointF(0, 300) << QRectF(10, 220, 100, 80);
    }

    void resizeMovesTheHandlesEdges()
    {
        QFETCH(Handle, handle);
        QFETCH(QPointF, to);
        QFETCH(QRectF, expected);
        const QRectF start(10, 20, 100, 200);
        QCOMPARE(resize(start, handle, to), expected);
    }

    void resizeAppliesEachDragToTheCurrentRectangle()
    {
        QRectF selection(0, 0, 100, 100);
        // Each call starts from the rectangle returned by the previous one. The second call moves
        // the corner (100,100) of the flipped rectangle to (160,160), against its far edges at
        // 150.
        selection = resize(selection, Handle::tl, QPointF(150, 150));
        QCOMPARE(selection, QRectF(100, 100, 50, 50));
        selection = resize(selection, Handle::tl, QPointF(160, 160));
        QCOMPARE(selection, QRectF(150, 150, 10, 10));
    }

    void handleHitRadiusIsInclusiveAtNine()
    {
        const std::optional<QRectF> selection = QRectF(100, 100, 200, 100);
        // The hit radius is exactly 9 and inclusive: (109,100) is 9 from the corner (100,100), but
        // 109.01 misses. The b handle is the bottom-edge midpoint (200,200), and the centre
        // (200,150) is near no handle.
        QCOMPARE(handleAt(selection, QPointF(109, 100)), std::optional(Handle::tl));
        QCOMPARE(handleAt(selection, QPointF(100, 91)), std::optional(Handle::tl));
        QCOMPARE(handleAt(selection, QPointF(109.01, 100)), std::nullopt);
        QCOMPARE(handleAt(selection, QPointF(200, 209)), std::optional(Handle::b));
        QCOMPARE(handleAt(selection, QPointF(200, 150)), std::nullopt);
        QCOMPARE(handleAt(std::nullopt, QPointF(100, 100)), std::nullopt);
    }

    void earlierHandleWinsOnASmallSelection()
    {
        // Every handle of a 6 × 6 selection is within reach of its centre; tl comes first.
        const std::optional<QRectF> tiny = QRectF(50, 50, 6, 6);
        QCOMPARE(handleAt(tiny, QPointF(53, 53)), std::optional(Handle::tl));
        // Right of centre: tl is out of reach (distance 9.22), t is the next in order.
        QCOMPARE(handleAt(tiny, QPointF(55, 57.5)), std::optional(Handle::t));
        QCOMPARE(handleAt(tiny, QPointF(62, 56)), std::optional(Handle::tr));
    }

    void containsIsHalfOpen()
    {
        const QRectF r(10, 10, 20, 20);
        // Left and top edges count as inside; the right and bottom edges at 10 + 20 = 30 do not.
        QVERIFY(containsPoint(r, QPointF(10, 10)));
        QVERIFY(containsPoint(r, QPointF(29.99, 29.99)));
        QVERIFY(!containsPoint(r, QPointF(30, 15)));
        QVERIFY(!containsPoint(r, QPointF(15, 30)));
    }

    void spannedIsPositiveWhicheverWayTheDragGoes()
    {
        QCOMPARE(spanned(QPointF(400, 300), QPointF(100, 100)), QRectF(100, 100, 300, 200));
        QCOMPARE(spanned(QPointF(100, 300), QPointF(400, 100)), QRectF(100, 100, 300, 200));
    }

    void nudgeStepsAndStopsAtTheEdges_data()
    {
        QTest::addColumn<QRectF>("start");
        QTest::addColumn<int>("direction");
        QTest::addColumn<bool>("shift");
        QTest::addColumn<QRectF>("expected");
        const QRectF r(100, 100, 50, 40);
        QTest::newRow("right 1") << r << int(Nudge::right) << false << QRectF(101, 100, 50, 40);
        QTest::newRow("right shift 10") << r << int(Nudge::right) << true << QRectF(110, 100, 50, 40);
        QTest::newRow("down 1") << r << int(Nudge::down) << false << QRectF(100, 101, 50, 40);
        QTest::newRow("up shift") << r << int(Nudge::up) << true << QRectF(100, 90, 50, 40);
        // Moves stop at the bounds of 800×600. From x = 4, a step of 10 left stops at 0. From 745,
        // a 50-wide rectangle can reach at most 750. From 555, a 40-high rectangle can reach at
        // most 560.
        QTest::newRow("left at edge") << QRectF(4, 0, 50, 40) << int(Nudge::left) << true << QRectF(0, 0, 50, 40);
        QTest::newRow("right at edge") << QRectF(745, 0, 50, 40) << int(Nudge::right) << true << QRectF(750, 0, 50, 40);
        QTest::newRow("down at edge") << QRectF(0, 555, 50, 40) << int(Nudge::down) << true << QRectF(0, 560, 50, 40);
    }

    void nudgeStepsAndStopsAtTheEdges()
    {
        QFETCH(QRectF, start);
        QFETCH(int, direction);
        QFETCH(bool, shift);
        QFETCH(QRectF, expected);
        QCOMPARE(nudged(start, Nudge(direction), shift, QSizeF(800, 600)), expected);
    }

    void movingKeepsTheSizeAndStaysInside()
    {
        const QRectF r(100, 100, 300, 200);
        // The size is kept and only the origin is clamped: (−50,900) becomes (0, 600−200) =
        // (0,400). A clamped point may lie exactly on the far bound, as with y = 600.
        QCOMPARE(movedInside(r, QPointF(-50, 900), QSizeF(800, 600)), QRectF(0, 400, 300, 200));
        QCOMPARE(movedInside(r, QPointF(700, -1), QSizeF(800, 600)), QRectF(500, 0, 300, 200));
        QCOMPARE(clampedToBounds(QPointF(-3, 700), QSizeF(800, 600)), QPointF(0, 600));
    }

    void textsForTheLog()
    {
        // Points print with one decimal. sizeText drops fractions (300.9 gives 300), prints nil
        // for no selection and accepts its own separator.
        QCOMPARE(Mode::creatingFrom(QPointF(10, 20.5)).description(), QStringLiteral("creating((10.0, 20.5))"));
        QCOMPARE(Mode::resizingBy(Handle::br).description(), QStringLiteral("resizing(br)"));
        QCOMPARE(Mode().description(), QStringLiteral("idle"));
        QCOMPARE(sizeText(QRectF(0, 0, 300.9, 200.2)), QStringLiteral("300x200"));
        QCOMPARE(sizeText(std::nullopt), QStringLiteral("nil"));
        QCOMPARE(sizeText(QRectF(0, 0, 840, 470), QStringLiteral(" × ")), QStringLiteral("840 × 470"));
        QCOMPARE(rectText(QRectF(0, -1080, 1920, 1080)), QStringLiteral("(0.0, -1080.0, 1920.0, 1080.0)"));
    }

    void toolbarPlacement_data()
    {
        QTest::addColumn<QRectF>("selection");
        QTest::addColumn<QPointF>("origin");
        // A 500 × 36 toolbar on a 1440 × 900 view.
        QTest::newRow("below, right-aligned") << QRectF(300, 190, 840, 470) << QPointF(640, 670);
        QTest::newRow("near the bottom: above") << QRectF(300, 800, 840, 80) << QPointF(640, 754);
        QTest::newRow("whole screen: inside the bottom edge") << QRectF(0, 0, 1440, 900) << QPointF(932, 854);
        QTest::newRow("narrow at the left edge") << QRectF(0, 100, 60, 60) << QPointF(8, 170);
    }

    void toolbarPlacement()
    {
        QFETCH(QRectF, selection);
        QFETCH(QPointF, origin);
        QCOMPARE(toolbarOrigin(QSizeF(500, 36), QSizeF(1440, 900), selection), origin);
    }

    void keyMap_data()
    {
        QTest::addColumn<int>("keyCode");
        QTest::addColumn<bool>("command");
        QTest::addColumn<QString>("characters");
        QTest::addColumn<bool>("hasSelection");
        QTest::addColumn<int>("expected");
        // The row names give the key behind each code. Finishing keys need a selection, C and S
        // act only with the command flag, and undo works with no selection.
        QTest::newRow("Return") << 36 << false << "\r" << true << int(KeyCommand::finishCopy);
        QTest::newRow("Return, no selection") << 36 << false << "\r" << false << int(KeyCommand::none);
        QTest::newRow("keypad Enter") << 76 << false << "\r" << true << int(KeyCommand::finishCopy);
        QTest::newRow("Escape") << 53 << false << "" << false << int(KeyCommand::escape);
        QTest::newRow("left") << 123 << false << "" << false << int(KeyCommand::nudgeLeft);
        QTest::newRow("up") << 126 << true << "" << true << int(KeyCommand::nudgeUp);
        QTest::newRow("cmd Z, no selection") << 6 << true << "z" << false << int(KeyCommand::undo);
        QTest::newRow("cmd C") << 8 << true << "c" << true << int(KeyCommand::finishCopy);
        QTest::newRow("cmd C, no selection") << 8 << true << "c" << false << int(KeyCommand::none);
        QTest::newRow("cmd S") << 1 << true << "s" << true << int(KeyCommand::finishSave);
        QTest::newRow("cmd S, no selection") << 1 << true << "s" << false << int(KeyCommand::none);
        QTest::newRow("plain C") << 8 << false << "c" << true << int(KeyCommand::none);
        QTest::newRow("unknown key") << -1 << true << "" << true << int(KeyCommand::none);
    }

    void keyMap()
    {
        QFETCH(int, keyCode);
        QFETCH(bool, command);
        QFETCH(QString, characters);
        QFETCH(bool, hasSelection);
        QFETCH(int, expected);
        // A key code of −1 in the data stands for an event with no key code.
        const std::optional<int> code = keyCode < 0 ? std::nullopt : std::optional(keyCode);
        QCOMPARE(int(keyCommand(code, command, characters, hasSelection)), expected);
    }
};

ZIVOZODU_TEST_MAIN(SelectionTest, QCoreApplication)
#include "tst_selection.moc"
