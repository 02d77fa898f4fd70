/*
 * Tests screen capture on a private 1024x768 X display: a frameless window paints a known pattern
 * at a fixed spot, and the grab must reproduce it pixel for pixel, without the pointer, and resume
 * on the calling thread. Failure cases corrupt the Screen from `screenUnderMouse` and expect no
 * image, and `cutFromDesktop` is checked as a pure function on synthetic two-output pictures.
 */
#include "TestMain.h"

#include "app/Capture.h"

#include <QCoroTask>
#include <QGuiApplication>
#include <QPainter>
#include <QProcess>
#include <QRasterWindow>
#include <QThread>

namespace {

constexpr QPoint patternOrigin(100, 60);

// Every pixel of the pattern differs from its neighbours, so an offset or a scaled grab shows.
QRgb patternPixel(int x, int y)
{
    // Inside the 256x128 pattern, red (x) and green (2y, at most 254) never wrap, so every
    // position has its own colour; for example (1,0) gives (1,0,7) and (0,1) gives (0,2,13).
    return qRgb(x & 0xff, (y * 2) & 0xff, (x * 7 + y * 13) & 0xff);
}

class PatternWindow : public QRasterWindow
{
protected:
    void paintEvent(QPaintEvent *) override
    {
        QImage image(256, 128, QImage::Format_RGB32);
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                image.setPixel(x, y, patternPixel(x, y));
        QPainter(this).drawImage(0, 0, image);
    }
};

// Moves the real pointer; a failed check returns only from this helper.
void xdotool(const QStringList &arguments)
{
    QProcess process;
    process.start(QStringLiteral("xdotool"), arguments);
    QVERIFY(process.waitForFinished(10000));
    QCOMPARE(process.exitCode(), 0);
}

} // namespace

// Runs on a private 1024x768 X display (tests/x11/harness).
class CaptureTest : public QObject
{
    Q_OBJECT

    PatternWindow m_window;

private slots:
    void initTestCase()
    {
        // Bypassing the window manager keeps the window frameless and exactly at its geometry.
        m_window.setFlags(Qt::FramelessWindowHint | Qt::X11BypassWindowManagerHint);
        m_window.setGeometry(QRect(patternOrigin, QSize(256, 128)));
        m_window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&m_window));
        QTest::qWait(200); // let the server draw the first frame
    }

    void screenUnderMouseDescribesTheDisplay()
    {
        xdotool({"mousemove", "20", "700"});
        QTRY_COMPARE(QCursor::pos(), QPoint(20, 700));
        const std::optional<Capture::Screen> screen = Capture::screenUnderMouse();
        QVERIFY(screen);
        QCOMPARE(screen->frame, QRect(0, 0, 1024, 768));
        QCOMPARE(screen->scale, 1.0);
        QVERIFY(screen->displayId.has_value());
        QCOMPARE(screen->name, QGuiApplication::primaryScreen()->name());
    }

    void grabShowsTheScreenPixelExactWithoutThePointer()
    {
        // The pointer sits on the pattern: it must not appear in the image.
        xdotool({"mousemove", "160", "90"});
        const std::optional<Capture::Screen> screen = Capture::screenUnderMouse();
        QVERIFY(screen);

        // Set after the await, so the test can check the coroutine resumed on the thread that
        // started it.
        QThread *resumedOn = nullptr;
        auto grab = [&]() -> QCoro::Task<std::optional<QImage>> {
            std::optional<QImage> image = co_await Capture::screenImage(*screen);
            resumedOn = QThread::currentThread();
            co_return image;
        };
        const std::optional<QImage> image = QCoro::waitFor(grab());
        QCOMPARE(resumedOn, QThread::currentThread());
        QVERIFY(image);
        QCOMPARE(image->size(), QSize(1024, 768));
        int wrong = 0;
        for (int y = 0; y < 128; ++y)
            for (int x = 0; x < 256; ++x)
                wrong += image->pixel(patternOrigin + QPoint(x, y)) != patternPixel(x, y);
        QCOMPARE(wrong, 0);
        // Grabbed pixels are fully opaque.
        QCOMPARE(qAlpha(image->pixel(0, 0)), 255);
    }

    void failuresGiveNoImage_data()
    {
        QTest::addColumn<int>("failure");
        QTest::newRow("no display identifier") << 0;
        QTest::newRow("display not connected") << 1;
        QTest::newRow("larger than the screen") << 2;
    }
    void failuresGiveNoImage()
    {
        QFETCH(int, failure);
        std::optional<Capture::Screen> screen = Capture::screenUnderMouse();
        QVERIFY(screen);
        // Row 0 drops the display id, row 1 uses an id with no display, and row 2 doubles the
        // scale so the grab would need more pixels than the screen has.
        if (failure == 0)
            screen->displayId.reset();
        else if (failure == 1)
            screen->displayId = 0x7fffffe;
        else
            screen->scale = 2.0;
        QVERIFY(!QCoro::waitFor(Capture::screenImage(*screen)));
    }

    // A picture of the whole desktop (as a Wayland portal gives it) cut down to one screen:
    // the left output red, the right one blue, the picture at 1 or 2 pixels per point.
    void cutFromDesktop_data()
    {
        QTest::addColumn<qreal>("pictureScale");
        QTest::addColumn<QRect>("frame");
        QTest::addColumn<qreal>("screenScale");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QColor>("colour");
        QTest::newRow("left output") << 1.0 << QRect(0, 0, 800, 600) << 1.0 << QSize(800, 600) << QColor(Qt::red);
        QTest::newRow("right output") << 1.0 << QRect(800, 0, 600, 600) << 1.0 << QSize(600, 600) << QColor(Qt::blue);
        QTest::newRow("right output, picture at 2x") << 2.0 << QRect(800, 0, 600, 600) << 2.0 << QSize(1200, 1200)
                                                      << QColor(Qt::blue);
        QTest::newRow("picture at 2x, screen at 1x") << 2.0 << QRect(800, 0, 600, 600) << 1.0 << QSize(600, 600)
                                                      << QColor(Qt::blue);
        QTest::newRow("outside the desktop") << 1.0 << QRect(2000, 0, 600, 600) << 1.0 << QSize(0, 0) << QColor();
    }
    void cutFromDesktop()
    {
        QFETCH(qreal, pictureScale);
        QFETCH(QRect, frame);
        QFETCH(qreal, screenScale);
        QFETCH(QSize, size);
        QFETCH(QColor, colour);
        const QRect desktopFrame(0, 0, 1400, 600);
        // At 2x the desktop picture is 2800 x 1200: 800 red points on the left, 600 blue on the
        // right.
        QImage desktop((QSizeF(desktopFrame.size()) * pictureScale).toSize(), QImage::Format_RGB32);
        desktop.fill(Qt::blue);
        QPainter(&desktop).fillRect(QRectF(0, 0, 800 * pictureScale, 600 * pictureScale), Qt::red);

        // Display id 1 and the name are placeholders; the cut uses only the frame and the scale.
        const Capture::Screen screen {frame, screenScale, quint32(1), QStringLiteral("out")};
        const QImage cut = Capture::cutFromDesktop(desktop, desktopFrame, screen);
        // The cut follows the screen's scale, not the picture's: 600 points give 1200 px at 2x and
        // 600 px at 1x, even from a 2x picture.
        QCOMPARE(cut.size(), size);
        if (!size.isEmpty()) {
            // Samples are taken a few pixels inside the corners.
            QCOMPARE(cut.pixelColor(2, 2), colour);
            QCOMPARE(cut.pixelColor(cut.width() - 3, cut.height() - 3), colour);
        }
    }
};

ZIVOZODU_TEST_MAIN(CaptureTest, QGuiApplication)
#include "tst_capture.moc"
