/*
 * Tests how Capture::screenAt picks the screen under a point, with a fallback, and how
 * Screen::pixelSize converts points to pixels. Rectangles behave as half-open: a shared edge
 * belongs to the screen on its right, and the bottom row at y = height is outside. A point outside
 * every screen yields the given main screen, or the first screen when no main is given.
 */
#include "TestMain.h"

#include "app/Capture.h"

#include <QCoreApplication>

using Capture::Screen;

namespace {

// A primary 1920x1080 screen with a 1280x1024 screen to its left (negative x) and a
// 1512x982 one to its right.
const Screen primary{QRect(0, 0, 1920, 1080), 1.0, 1, "DP-1"};
const Screen left{QRect(-1280, 0, 1280, 1024), 1.0, 2, "HDMI-1"};
const Screen right{QRect(1920, 0, 1512, 982), 2.0, 3, "DP-2"};

} // namespace

class ScreensTest : public QObject
{
    Q_OBJECT

private slots:
    void screenAtPoint_data()
    {
        QTest::addColumn<QPoint>("point");
        QTest::addColumn<QString>("expected");
        QTest::newRow("inside primary") << QPoint(500, 500) << "DP-1";
        QTest::newRow("left screen at negative x") << QPoint(-640, 300) << "HDMI-1";
        QTest::newRow("left screen's left edge") << QPoint(-1280, 0) << "HDMI-1";
        // x=0 is where the left screen ends and the primary begins; the left screen's last column
        // is -1, as the next row shows.
        QTest::newRow("shared edge goes right") << QPoint(0, 500) << "DP-1";
        QTest::newRow("last column of the left screen") << QPoint(-1, 500) << "HDMI-1";
        QTest::newRow("edge to the right screen") << QPoint(1920, 10) << "DP-2";
        QTest::newRow("bottom edge is outside") << QPoint(2000, 982) << "DP-1"; // falls back to main
        QTest::newRow("below the left screen") << QPoint(-10, 1050) << "DP-1";
        QTest::newRow("top edge is inside") << QPoint(100, 0) << "DP-1";
    }
    void screenAtPoint()
    {
        QFETCH(QPoint, point);
        QFETCH(QString, expected);
        const QList<Screen> screens{primary, left, right};
        QCOMPARE(Capture::screenAt(screens, point, primary)->name, expected);
    }

    void withoutMainTheFirstScreenServes()
    {
        QCOMPARE(Capture::screenAt({left, right}, QPoint(5000, 5000), std::nullopt), left);
        // With an empty list and no main screen, there is nothing to return, so the result is
        // empty.
        QVERIFY(!Capture::screenAt({}, QPoint(0, 0), std::nullopt));
    }

    void pixelSizeIsFrameTimesScaleTruncated_data()
    {
        QTest::addColumn<QSize>("points");
        QTest::addColumn<double>("scale");
        QTest::addColumn<QSize>("pixels");
        QTest::newRow("retina") << QSize(1512, 982) << 2.0 << QSize(3024, 1964);
        QTest::newRow("plain") << QSize(1920, 1080) << 1.0 << QSize(1920, 1080);
        // 1707 x 1.5 = 2560.5 and 961 x 1.5 = 1441.5; both are truncated down, not rounded up.
        QTest::newRow("fractional") << QSize(1707, 961) << 1.5 << QSize(2560, 1441);
    }
    void pixelSizeIsFrameTimesScaleTruncated()
    {
        QFETCH(QSize, points);
        QFETCH(double, scale);
        QFETCH(QSize, pixels);
        QCOMPARE((Screen{QRect(QPoint(0, 0), points), scale, 1, "x"}.pixelSize()), pixels);
    }
};

ZIVOZODU_TEST_MAIN(ScreensTest, QCoreApplication)
#include "tst_screens.moc"
