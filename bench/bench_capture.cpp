// Still capture of a whole screen: the grab alone and the grab plus PNG encoding, next to
// `scrot` and `maim` writing the same screen to a file; then the PNG settings and encoders
// measured on the grabbed image (time and size). Each screen size runs on its own Xvfb
// desktop (tests/x11/harness) showing a desktop-like picture.
#include "BenchUtil.h"
#include "DesktopPicture.h"
#include "PngCandidates.h"

#include "library/PngEncoder.h"
#include "library/Store.h"
#include "platform/ScreenGrab.h"

#include <QFile>
#include <QGuiApplication>
#include <QPainter>
#include <QProcess>
#include <QRasterWindow>
#include <QTest>

#include <cstdio>
#include <functional>

namespace {

// Draws a fixed picture at the top-left corner at its own size. A full-screen window of the
// picture's size therefore makes the screen equal the picture pixel for pixel.
class PictureWindow : public QRasterWindow
{
public:
    explicit PictureWindow(QImage picture) : m_picture(std::move(picture)) {}

protected:
    void paintEvent(QPaintEvent *) override { QPainter(this).drawImage(0, 0, m_picture); }

private:
    QImage m_picture;
};

// Runs work the given number of times and returns the middle sample in milliseconds. figures picks
// index size_t(0.5 * (runs - 1)), so 15 runs give the 8th fastest, 5 runs the 3rd and 3 runs the
// 2nd.
double medianMillis(int runs, const std::function<void()> &work)
{
    std::vector<double> samples;
    for (int i = 0; i < runs; ++i) {
        const auto start = std::chrono::steady_clock::now();
        work();
        samples.push_back(microsSince(start) / 1000.0);
    }
    return figures(samples).median;
}

double commandMillis(const QString &program, const QStringList &arguments)
{
    // Each run starts a new process, so the figure includes starting the tool and writing its
    // file. A run is abandoned after 60 s but is still counted.
    return medianMillis(5, [&] {
        QProcess process;
        process.start(program, arguments);
        process.waitForFinished(60000);
    });
}

int onDisplay()
{
    const QSize size = QGuiApplication::primaryScreen()->size();
    const QImage picture = desktopPicture(size);
    PictureWindow window(picture);
    // With no frame and no window-manager handling, the picture starts at the screen's origin with
    // nothing drawn over it.
    window.setFlags(Qt::FramelessWindowHint | Qt::X11BypassWindowManagerHint);
    window.setGeometry(QRect(QPoint(0, 0), size));
    window.show();
    // A nonzero return makes main print this screen size as failed, together with the status.
    if (!QTest::qWaitForWindowExposed(&window))
        return 1;
    // Gives the window time to get its contents onto the screen before the first grab.
    QTest::qWait(500);

    const QList<platform::DisplayInfo> displays = platform::listDisplays();
    if (displays.isEmpty())
        return 1;
    const quint32 id = displays.first().id;
    // The first grab also sets up the shared memory the later ones reuse.
    const auto firstStart = std::chrono::steady_clock::now();
    std::optional<QImage> image = platform::grabDisplay(id, size);
    const double first = microsSince(firstStart) / 1000.0;
    if (!image)
        return 1;
    // The grab is converted to the picture's format and compared with the painted picture; any
    // difference prints NO in the pixel-exact column.
    const bool exact = image->convertToFormat(QImage::Format_RGB32) == picture;

    const double grab = medianMillis(15, [&] {
        image.reset(); // the previous image gives its memory back first, as between two captures
        image = platform::grabDisplay(id, size);
    });
    qsizetype pngBytes = 0;
    const double grabAndPng = medianMillis(5, [&] {
        const std::optional<QImage> shot = platform::grabDisplay(id, size);
        // Only the size from the last of the five runs reaches the table; a failed grab or encode
        // counts as 0 bytes.
        pngBytes = shot ? pngData(*shot).value_or(QByteArray()).size() : 0;
    });
    QTemporaryDir scratch;
    const double scrot = commandMillis("scrot", {"-o", scratch.filePath("scrot.png")});
    const double maim = commandMillis("maim", {"-u", scratch.filePath("maim.png")});

    std::printf("%-10s %11.1f %9.1f %13.1f %9.1f %9.1f %10.2f   %s\n",
                qPrintable(QStringLiteral("%1x%2").arg(size.width()).arg(size.height())), first, grab, grabAndPng, scrot,
                maim, pngBytes / 1e6, exact ? "yes" : "NO");

    // Encoders and settings on the grabbed image.
    struct Candidate {
        const char *name;
        std::function<QByteArray(const QImage &)> encode;
    };
    // The first entry is the size reference for every row below, so it must stay first.
    const std::vector<Candidate> candidates = {
        {"Qt default", [](const QImage &i) { return qtPng(i, -1); }},
        {"Qt quality 80 (zlib 1)", [](const QImage &i) { return qtPng(i, 80); }},
        {"Qt quality 70 (zlib 2)", [](const QImage &i) { return qtPng(i, 70); }},
        {"Qt quality 50 (zlib 4)", [](const QImage &i) { return qtPng(i, 50); }},
        {"libpng sub, zlib 1", [](const QImage &i) { return libpngPng(i, PNG_FILTER_SUB, 1, 0); }},
        {"libpng up, zlib 1", [](const QImage &i) { return libpngPng(i, PNG_FILTER_UP, 1, 0); }},
        {"libpng paeth, zlib 1", [](const QImage &i) { return libpngPng(i, PNG_FILTER_PAETH, 1, 0); }},
        {"libpng sub, zlib 1 rle", [](const QImage &i) { return libpngPng(i, PNG_FILTER_SUB, 1, 3); }},
        {"libpng up, zlib 1 rle", [](const QImage &i) { return libpngPng(i, PNG_FILTER_UP, 1, 3); }},
        {"libpng none, zlib 1", [](const QImage &i) { return libpngPng(i, PNG_FILTER_NONE, 1, 0); }},
        {"libdeflate sub, 1", [](const QImage &i) { return deflatePng(i, 1, 1); }},
        {"libdeflate up, 1", [](const QImage &i) { return deflatePng(i, 2, 1); }},
        {"libdeflate sub, 2", [](const QImage &i) { return deflatePng(i, 1, 2); }},
        {"libdeflate up, 2", [](const QImage &i) { return deflatePng(i, 2, 2); }},
        {"libdeflate up, 3", [](const QImage &i) { return deflatePng(i, 2, 3); }},
        {"libdeflate up, 4", [](const QImage &i) { return deflatePng(i, 2, 4); }},
        {"libdeflate up, 6", [](const QImage &i) { return deflatePng(i, 2, 6); }},
        {"program's pngData", [](const QImage &i) { return pngData(i).value_or(QByteArray()); }},
    };
    static QList<QString> encoderRows;
    qsizetype reference = 0;
    for (const Candidate &candidate : candidates) {
        QByteArray bytes;
        const double millis = medianMillis(3, [&] { bytes = candidate.encode(*image); });
        // The first candidate's size becomes the reference. For example, 4.0 MB against a 5.0 MB
        // reference prints -20.0 %.
        if (reference == 0)
            reference = bytes.size();
        // Decoding the bytes back and comparing them in RGB32 catches encoders that write wrong
        // channels or rows.
        const bool decodes = QImage::fromData(bytes, "png").convertToFormat(QImage::Format_RGB32) == *image;
        std::printf("    %-26s %8.1f ms %8.2f MB %+7.1f %%  %s\n", candidate.name, millis, bytes.size() / 1e6,
                    100.0 * (double(bytes.size()) / double(reference) - 1.0), decodes ? "" : "(DOES NOT DECODE)");
    }
    return 0;
}

} // namespace

int main(int argc, char *argv[])
{
    // The binary runs in two roles. The parent starts the harness once per screen size, and the
    // harness runs this binary again with --on-display inside its virtual desktop.
    if (argc > 1 && QByteArray(argv[1]) == "--on-display") {
        QGuiApplication application(argc, argv);
        return onDisplay();
    }
    QTemporaryDir home;
    pinHome(home);
    std::printf("still capture, medians in ms (grab: 15 runs; the rest: 5; tools: whole commands)\n");
    std::printf("encoders: median of 3 on the grabbed image; size against Qt's default setting\n");
    QFile loadAverage(QStringLiteral("/proc/loadavg"));
    if (loadAverage.open(QIODevice::ReadOnly)) // other work on the machine shows in every figure
        std::printf("load average: %s", loadAverage.readLine().constData());
    std::printf("%-10s %11s %9s %13s %9s %9s %10s   %s\n", "screen", "first grab", "grab", "grab+PNG", "scrot -o",
                "maim -u", "PNG MB", "pixel-exact");
    // Flushing before each child keeps the parent's lines in order with the child's output, which
    // is forwarded to the same stdout.
    std::fflush(stdout);
    for (const char *size : {"1920x1080", "3840x2160"}) {
        QProcess child;
        child.setProcessChannelMode(QProcess::ForwardedOutputChannel);
        child.start(QStringLiteral(ZIVOZODU_HARNESS),
                    {"--size", size, "--no-wm", "--no-tray", "--", QString::fromLocal8Bit(argv[0]), "--on-display"});
        // There is no timeout, so a child that hangs stalls the whole benchmark.
        child.waitForFinished(-1);
        if (child.exitCode() != 0)
            std::printf("%-10s failed (status %d)\n", size, child.exitCode());
        std::fflush(stdout);
    }
    return 0;
}
