/*
 * Exercises renderSelection on plain SelectionRender inputs: a 400×300 view over a frozen image
 * filled with one colour at scale 1 or 2, plus a selection and optional annotations. Each result
 * comes back as optional PNG bytes. The tests decode it and sample chosen pixels against the
 * backdrop or the annotation colour, within a tolerance. They cover output size and rounding, the
 * empty cases, which pixels are copied, which actions keep annotations, and how each tool is
 * drawn.
 */
#include "TestMain.h"

#include "overlay/ResultRenderer.h"
#include "overlay/ShotAction.h"

#include <QGuiApplication>

namespace {

// Chosen to differ clearly from the annotation colours, so near() can tell drawn pixels from
// untouched ones.
const QColor backdrop(40, 90, 160);

// The frozen image is 400×300 times the scale in pixels, while the view size stays 400×300 points,
// which sets the scale the renderer uses.
SelectionRender sample(int scale, QRectF selection, QList<Annotation> annotations = {})
{
    QImage frozen(QSize(400, 300) * scale, QImage::Format_RGB32);
    frozen.fill(backdrop);
    return SelectionRender{frozen, QSizeF(400, 300), selection, std::move(annotations)};
}

// Returns a null QImage when nothing was rendered, so later size checks compare against an empty
// size.
QImage decoded(const std::optional<QByteArray> &png)
{
    return png ? QImage::fromData(*png, "PNG") : QImage();
}

// Compares the red, green and blue channels separately, each within the tolerance; alpha is not
// compared.
bool near(QColor a, QColor b, int tolerance = 3)
{
    return qAbs(a.red() - b.red()) <= tolerance && qAbs(a.green() - b.green()) <= tolerance
           && qAbs(a.blue() - b.blue()) <= tolerance;
}

// The points list holds only the start point, and the text is empty, which is enough for the
// outline tools.
Annotation shape(Tool tool, QPointF start, QPointF end, QColor color = SystemColors::red)
{
    return Annotation{tool, color, start, end, {start}, QString()};
}

} // namespace

class ResultRenderTest : public QObject
{
    Q_OBJECT

private slots:
    void pixelSizeFollowsTheImageScale_data()
    {
        QTest::addColumn<int>("scale");
        QTest::addColumn<QRectF>("selection");
        QTest::addColumn<QSize>("pixels");
        // Sizes are the selection times the scale, rounded. For example, 100.25×2 = 200.5 rounds
        // to 201, while 100.24×2 = 200.48 and 50.2×2 = 100.4 round down.
        QTest::newRow("100x50 at 2") << 2 << QRectF(10, 10, 100, 50) << QSize(200, 100);
        QTest::newRow("100x50 at 1") << 1 << QRectF(10, 10, 100, 50) << QSize(100, 50);
        QTest::newRow("halves go up") << 2 << QRectF(10, 10, 100.25, 50.25) << QSize(201, 101);
        QTest::newRow("just below a half") << 2 << QRectF(10, 10, 100.24, 50.2) << QSize(200, 100);
        QTest::newRow("whole view") << 2 << QRectF(0, 0, 400, 300) << QSize(800, 600);
    }

    void pixelSizeFollowsTheImageScale()
    {
        QFETCH(int, scale);
        QFETCH(QRectF, selection);
        QFETCH(QSize, pixels);
        const QImage image = decoded(renderSelection(sample(scale, selection), true));
        QCOMPARE(image.size(), pixels);
        // Expects an alpha channel even though the frozen image is RGB32.
        QVERIFY(image.hasAlphaChannel());
        // A tolerance of 0, because selected pixels are copied without being blended.
        QVERIFY(near(image.pixelColor(pixels.width() / 2, pixels.height() / 2), backdrop, 0));
    }

    void nothingWithoutASelectionOrWithAnEmptyOne()
    {
        QCOMPARE(renderSelection(sample(2, QRectF()), true), std::nullopt);
        SelectionRender none = sample(2, QRectF());
        none.selection.reset();
        QCOMPARE(renderSelection(none, true), std::nullopt);
        // 0.2 × 2 = 0.4 pixels rounds to a width of 0, which counts as empty.
        QCOMPARE(renderSelection(sample(2, QRectF(5, 5, 0.2, 40)), true), std::nullopt); // 0.4 px rounds to 0
    }

    void takesTheSelectedPixelsOnly()
    {
        // A frozen image with a marker pixel block at view point (50, 40), size 2 × 2 px at scale 2.
        SelectionRender input = sample(2, QRectF(50, 40, 20, 10));
        // View point (50,40) at scale 2 is pixel (100,80). Finding the green block at output
        // (0,0)..(1,1) and the backdrop at (2,2) shows the crop starts exactly at the selection
        // origin times the scale.
        for (int y = 80; y < 82; ++y)
            for (int x = 100; x < 102; ++x)
                input.frozen.setPixelColor(x, y, Qt::green);
        const QImage image = decoded(renderSelection(input, false));
        QCOMPARE(image.pixelColor(0, 0), QColor(Qt::green));
        QCOMPARE(image.pixelColor(1, 1), QColor(Qt::green));
        QCOMPARE(image.pixelColor(2, 2), backdrop);
    }

    void annotationsOnlyForTheActionsThatKeepThem_data()
    {
        QTest::addColumn<int>("action");
        // One row per action, named by shotActionName, so every action in allShotActions is
        // checked.
        for (ShotAction action : allShotActions)
            QTest::newRow(qPrintable(shotActionName(action))) << int(action);
    }

    void annotationsOnlyForTheActionsThatKeepThem()
    {
        QFETCH(int, action);
        // Only copy, save and share are expected to keep annotations.
        const bool expected = ShotAction(action) == ShotAction::copy || ShotAction(action) == ShotAction::save
                              || ShotAction(action) == ShotAction::share;
        QCOMPARE(includesAnnotations(ShotAction(action)), expected);
        // A horizontal line at y = 150 inside the selection 100..200. At scale 2, view point
        // (150,150) becomes output pixel (100,100).
        const auto input = sample(2, QRectF(100, 100, 100, 100),
                                  {shape(Tool::line, QPointF(110, 150), QPointF(190, 150))});
        const QImage image = decoded(renderSelection(input, includesAnnotations(ShotAction(action))));
        // The line crosses the middle of the 200 × 200 px output.
        QCOMPARE(near(image.pixelColor(100, 100), SystemColors::red), expected);
        QCOMPARE(near(image.pixelColor(100, 100), backdrop), !expected);
    }

    void annotationCrossingTheEdgeIsCut()
    {
        // A rectangle half outside the selection: its part inside is drawn, its outside
        // part is not in the bitmap at all (the image is exactly the selection).
        const auto input = sample(1, QRectF(100, 100, 100, 100),
                                  {shape(Tool::rect, QPointF(150, 150), QPointF(300, 300))});
        const QImage image = decoded(renderSelection(input, true));
        QCOMPARE(image.size(), QSize(100, 100));
        // At scale 1, output (50,75) is view (150,175) on the left side, and (99,50) is view
        // (199,150) on the top side at the cut. (75,75) is inside the outline, which is never
        // filled.
        QVERIFY(near(image.pixelColor(50, 75), SystemColors::red)); // left side of the rectangle
        QVERIFY(near(image.pixelColor(99, 50), SystemColors::red)); // top side up to the edge
        QVERIFY(near(image.pixelColor(75, 75), backdrop));          // never filled
    }

    void arrowDrawnRightToLeftHasItsTipAtTheLeft()
    {
        // The arrow runs from (180,50) to (40,50); the head belongs at the end point, which is the
        // left here.
        const auto input = sample(2, QRectF(0, 0, 200, 100),
                                  {shape(Tool::arrow, QPointF(180, 50), QPointF(40, 50))});
        const QImage image = decoded(renderSelection(input, true));
        // The head is a filled triangle 18 points long, opening to the right from the tip
        // at x = 40: 12 points behind the tip it spans ±5.8 points around the shaft.
        QVERIFY(near(image.pixelColor(2 * 52, 2 * 54), SystemColors::red));
        QVERIFY(near(image.pixelColor(2 * 52, 2 * 46), SystemColors::red));
        // At the right end only the 3-point shaft: nothing 5 points off it.
        QVERIFY(near(image.pixelColor(2 * 170, 2 * 55), backdrop));
        // Nothing beyond the tip.
        QVERIFY(near(image.pixelColor(2 * 30, 2 * 50), backdrop));
    }

    void shapesAreOutlinedWithWidthThree()
    {
        const auto input = sample(1, QRectF(0, 0, 200, 200),
                                  {shape(Tool::ellipse, QPointF(20, 20), QPointF(180, 180), SystemColors::green)});
        const QImage image = decoded(renderSelection(input, true));
        // The wide tolerance allows for antialiasing along the curve. The point 3 pixels further
        // out must already be clear.
        QVERIFY(near(image.pixelColor(20, 100), SystemColors::green, 30)); // left of the outline
        QVERIFY(near(image.pixelColor(100, 100), backdrop));               // inside: not filled
        QVERIFY(near(image.pixelColor(17, 100), backdrop));                // 3 px out: clear
    }

    void penFollowsItsPoints()
    {
        // The three points form a V. (50,49) lies on the path, and a straight line from start to
        // end would miss it. (50,20) lies between the two arms, so the shape must not be filled.
        Annotation pen{Tool::pen, SystemColors::blue, QPointF(10, 10), QPointF(90, 10),
                       {QPointF(10, 10), QPointF(50, 50), QPointF(90, 10)}, QString()};
        const QImage image = decoded(renderSelection(sample(1, QRectF(0, 0, 100, 100), {pen}), true));
        QVERIFY(near(image.pixelColor(50, 49), SystemColors::blue, 40));
        QVERIFY(near(image.pixelColor(50, 20), backdrop));
    }

    void textIsDrawnBelowAndRightOfItsAnchor()
    {
        Annotation text{Tool::text, Qt::white, QPointF(20, 20), QPointF(20, 20), {}, QStringLiteral("MMMM")};
        const QImage image = decoded(renderSelection(sample(1, QRectF(0, 0, 200, 100), {text}), true));
        // Every white pixel must sit at x ≥ 22 and y ≥ 20. Requiring more than 50 white pixels
        // ensures some text was actually drawn.
        int white = 0;
        for (int y = 0; y < 100; ++y)
            for (int x = 0; x < 200; ++x)
                if (near(image.pixelColor(x, y), Qt::white, 10)) {
                    ++white;
                    QVERIFY2(x >= 22 && y >= 20, qPrintable(QStringLiteral("white at %1,%2").arg(x).arg(y)));
                }
        QVERIFY(white > 50);
    }
};

ZIVOZODU_TEST_MAIN(ResultRenderTest, QGuiApplication)
#include "tst_resultrender.moc"
