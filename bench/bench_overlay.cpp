// Capture overlay: time from showing the overlay to its first painted frame, the cost of one
// drag repaint, at 1920×1080 and 3840×2160 (scale 1 and 2), and the finished PNG
// (renderSelection with PNG encoding) of a full 5K selection with 50 annotations and of a
// typical 1200×800 selection.
#include "BenchUtil.h"

#include "overlay/CaptureOverlay.h"
#include "platform/GlobalKeys.h"
#include "services/HotKeys.h"
#include "overlay/OverlayView.h"
#include "overlay/OverlayWindow.h"
#include "overlay/ResultRenderer.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QProcess>
#include <QScreen>

namespace {

// A desktop-like picture: gradient wallpaper, a window with text and a table.
QImage desktopImage(QSize pixels)
{
    // The image is in RGB32 format at the full pixel size. The gradient runs from the top-left
    // corner to the bottom-right corner, so every size gets the same wallpaper stretched to fit.
    QImage image(pixels, QImage::Format_RGB32);
    QPainter painter(&image);
    QLinearGradient wallpaper(0, 0, pixels.width(), pixels.height());
    wallpaper.setColorAt(0, QColor::fromRgbF(0.16, 0.27, 0.62));
    wallpaper.setColorAt(0.5, QColor::fromRgbF(0.55, 0.30, 0.70));
    wallpaper.setColorAt(1, QColor::fromRgbF(0.95, 0.55, 0.45));
    painter.fillRect(image.rect(), wallpaper);
    // The window and its text are laid out for a 1440-pixel-wide picture and scaled by s. At 3840
    // pixels, s is about 2.67, so the 1000×640 window covers the same share of the screen at every
    // size.
    const double s = pixels.width() / 1440.0;
    painter.scale(s, s);
    painter.fillRect(QRectF(220, 110, 1000, 640), Qt::white);
    painter.fillRect(QRectF(220, 110, 1000, 48), QColor(237, 237, 237));
    QFont font = painter.font();
    font.setPixelSize(15);
    painter.setFont(font);
    painter.setPen(Qt::black);
    for (int row = 0; row < 12; ++row)
        painter.drawText(QPointF(280, 220 + 36 * row),
                         QStringLiteral("Região %1   R$ %2   +%3%   Relatório de vendas — 3º trimestre").arg(row).arg(1000 + 137 * row).arg(row % 9));
    return image;
}

// The framePainted handler sets this flag and waitForPaint polls it. Each drag step clears it
// first, so a paint from an earlier step is not counted for the next one.
struct Waiter {
    bool painted = false;
};

// Runs the event loop in slices of at most 5 ms until the flag is set. After 5 s it gives up and
// returns anyway, so a frame that never paints is recorded as about 5000 ms instead of hanging the
// run.
void waitForPaint(OverlayView *view, Waiter &waiter)
{
    QElapsedTimer guard;
    guard.start();
    while (!waiter.painted && guard.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    Q_UNUSED(view);
}

// A mouse move with the left button held: button is NoButton and buttons is LeftButton. sendEvent
// delivers it synchronously to the view.
void sendDrag(OverlayView *view, QPointF p)
{
    QMouseEvent event(QEvent::MouseMove, p, view->mapToGlobal(p), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(view, &event);
}

void benchScreen()
{
    QScreen *screen = QGuiApplication::primaryScreen();
    const QSize points = screen->geometry().size();
    // The ratio is rounded to a whole scale, so a fractional ratio such as 1.5 becomes 2.
    const int scale = qRound(screen->devicePixelRatio());
    // The frozen picture is in physical pixels: 1920×1080 points at scale 2 gives 3840×2160.
    const QImage frozen = desktopImage(points * scale);
    std::vector<double> firstFrames;
    std::vector<double> dragRepaints;
    HotKeys hotKeys(platform::createGlobalKeys());
    for (int round = 0; round < 5; ++round) {
        // A fresh overlay is built each round, so every round measures a first frame. The HotKeys
        // object above is shared by all rounds.
        CaptureOverlay overlay(hotKeys);
        Waiter waiter;
        // The clock starts before present, so the first-frame time includes all of present's own
        // setup.
        const auto start = std::chrono::steady_clock::now();
        overlay.present(screen, frozen, std::nullopt, [](ShotAction, const QByteArray &) {});
        OverlayView *view = overlay.view();
        QObject::connect(view, &OverlayView::framePainted, [&waiter] { waiter.painted = true; });
        waitForPaint(view, waiter);
        firstFrames.push_back(microsSince(start) / 1000);

        // The press at (200, 200) starts the selection. Each step moves a further (12, 7), so step
        // 60 ends at (920, 620).
        QMouseEvent press(QEvent::MouseButtonPress, QPointF(200, 200), view->mapToGlobal(QPointF(200, 200)),
                          Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(view, &press);
        for (int step = 1; step <= 60; ++step) {
            waiter.painted = false;
            const auto drag = std::chrono::steady_clock::now();
            sendDrag(view, QPointF(200 + 12 * step, 200 + 7 * step));
            waitForPaint(view, waiter);
            dragRepaints.push_back(microsSince(drag) / 1000);
        }
        // Processing events after dismiss lets the work queued by dismiss run before the next
        // round's overlay is created.
        overlay.dismiss();
        QCoreApplication::processEvents();
    }
    const Figures first = figures(firstFrames);
    const Figures drag = figures(dragRepaints);
    std::printf("overlay %dx%d pixels (scale %d): first frame median %.1f ms max %.1f ms [target < 60 ms at 3840x2160]; "
                "drag repaint median %.2f ms p90 %.2f ms [target < 4 ms]\n",
                points.width() * scale, points.height() * scale, scale, first.median, first.max, drag.median, drag.p90);
}

QList<Annotation> sampleAnnotations(QRectF area, int count)
{
    QList<Annotation> annotations;
    for (int i = 0; i < count; ++i) {
        const Tool tool = allTools[i % allTools.size()];
        const QPointF start(area.left() + std::fmod(97.0 * i, area.width() - 200) + 20,
                            area.top() + std::fmod(61.0 * i, area.height() - 200) + 20);
        const QPointF end = start + QPointF(150, 90);
        Annotation a{tool, annotationPalette()[i % 7], start, tool == Tool::text ? start : end, {start}, QString()};
        if (tool == Tool::pen)
            for (int k = 1; k < 40; ++k)
                a.points.append(start + QPointF(4 * k, 20 * std::sin(k / 3.0)));
        if (tool == Tool::text)
            a.text = QStringLiteral("Anotação %1").arg(i);
        annotations.append(a);
    }
    return annotations;
}

// The input is built once. Seven rounds then time renderSelection with PNG encoding and
// renderSelectionImage separately, which gives the printed drawing-only median.
void benchRender(QSize points, int scale, QRectF selection, int annotationCount, const char *label, int targetMs,
                 const char *key)
{
    // The picture is points×scale pixels with a logical size in points, and the selection is in
    // points. For the 5K case, 2560×1440 at scale 2 gives 5120×2880.
    SelectionRender input{desktopImage(points * scale), QSizeF(points), selection,
                          sampleAnnotations(selection, annotationCount)};
    std::vector<double> samples, drawing;
    qsizetype bytes = 0;
    for (int i = 0; i < 7; ++i) {
        auto start = std::chrono::steady_clock::now();
        const auto png = renderSelection(input, true);
        samples.push_back(microsSince(start) / 1000);
        // The value is -1 when no PNG comes back, and it prints as 0 KiB because -1/1024 is 0 in
        // integer division.
        bytes = png ? png->size() : -1;
        start = std::chrono::steady_clock::now();
        const auto image = renderSelectionImage(input, true);
        drawing.push_back(microsSince(start) / 1000);
    }
    const Figures f = figures(samples);
    std::printf("renderSelection %s: median %.1f ms max %.1f ms (drawing alone %.1f ms), %lld KiB PNG "
                "[target < %d ms]\n",
                label, f.median, f.max, figures(drawing).median, qint64(bytes / 1024), targetMs);
    // Only the full PNG median is recorded under the key.
    benchRow(key, f.median);
}

} // namespace

// Each screen size runs in a child process on a virtual screen of that size and scale.
int runScreenCase(const QString &self, QSize points, int scale, const QString &folder)
{
    // Writes a one-screen configuration for Qt's offscreen platform. The child process reads it
    // through QT_QPA_PLATFORM and runs the --screen mode.
    const QString config = folder + QStringLiteral("/screen-%1x%2-%3.json").arg(points.width()).arg(points.height()).arg(scale);
    QFile file(config);
    file.open(QIODevice::WriteOnly);
    file.write(QStringLiteral(R"({"screens": [{"name": "bench", "x": 0, "y": 0, "width": %1, "height": %2,
                                 "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": %3}]})")
                   .arg(points.width()).arg(points.height()).arg(scale).toUtf8());
    file.close();
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedChannels);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen:configfile=") + config);
    child.setProcessEnvironment(environment);
    child.start(self, {QStringLiteral("--screen")});
    // Waits with no time limit. main ignores the exit code that is returned here.
    child.waitForFinished(-1);
    return child.exitCode();
}

int main(int argc, char *argv[])
{
    QTemporaryDir root;
    pinHome(root);
    // Child mode creates its QApplication under the screen configuration that the parent placed in
    // the environment.
    if (argc > 1 && QByteArray(argv[1]) == "--screen") {
        QApplication app(argc, argv);
        benchScreen();
        return 0;
    }
    // Setting the platform before QApplication is constructed is what makes the parent run
    // offscreen.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QString self = QCoreApplication::applicationFilePath();
    // Screens of 1920×1080 and 3840×2160 pixels, each at scale 1 and 2 (sizes here in points).
    for (const auto &[points, scale] : {std::pair{QSize(1920, 1080), 1}, std::pair{QSize(960, 540), 2},
                                        std::pair{QSize(3840, 2160), 1}, std::pair{QSize(1920, 1080), 2}})
        runScreenCase(self, points, scale, root.path());

    // A full 2560×1440-point selection at scale 2, with 50 annotations, is 5120×2880 pixels.
    benchRender(QSize(2560, 1440), 2, QRectF(0, 0, 2560, 1440), 50, "5120x2880 full selection, 50 annotations", 150,
                "overlay.render_5k_ms");
    // A 600×400-point selection at scale 2 is 1200×800 pixels.
    benchRender(QSize(1440, 900), 2, QRectF(120, 50, 600, 400), 5, "1200x800 selection", 20,
                "overlay.render_1200x800_ms");
    return 0;
}
