// Library window over 500 screenshots (4K PNGs) and 50 videos: first paint after
// showHistory(), the longest GUI-thread stall while scrolling top to bottom, and the
// resident memory the window adds. `--snapshot <file.png>` also saves the first screen.
#include "BenchUtil.h"

#include "app/AppDelegate.h"
#include "app/Services.h"
#include "library/HistoryIndex.h"
#include "library/PngEncoder.h"
#include "library/Store.h"
#include "library/ui/CardGrid.h"
#include "library/ui/HistoryView.h"
#include "library/ui/ThumbnailCache.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QPainter>
#include <QRandomGenerator>
#include <QScrollBar>

#include <ctime>
#include <unistd.h>

namespace {

// A screenshot-like 4K picture: panels, text and some noise, so PNG decoding does real work.
QByteArray screenshotPng()
{
    // The fixed seed 7 builds the same picture on every run. The 60 random panels, text rows 34 px
    // apart and 200,000 random opaque pixels keep the PNG large and costly to decode.
    QImage image(3840, 2160, QImage::Format_RGB32);
    image.fill(QColor(0xf4, 0xf4, 0xf6));
    QPainter painter(&image);
    QRandomGenerator random(7);
    for (int i = 0; i < 60; ++i) {
        painter.fillRect(QRect(random.bounded(3600), random.bounded(2000), 100 + random.bounded(900), 40 + random.bounded(500)),
                         QColor::fromHsv(random.bounded(360), 40 + random.bounded(120), 120 + random.bounded(130)));
    }
    QFont font = painter.font();
    font.setPixelSize(26);
    painter.setFont(font);
    for (int y = 40; y < 2160; y += 34)
        painter.drawText(40 + (y % 400), y, QStringLiteral("Linha de texto %1 com conteúdo de uma janela qualquer · 0123456789").arg(y));
    for (int i = 0; i < 200000; ++i)
        image.setPixel(random.bounded(3840), random.bounded(2160), random.generate() | 0xff000000);
    painter.end();
    return *pngData(image);
}

// Every image item's file is a hard link to one PNG, so the library costs one file on disk.
void buildLibrary(const QString &dir, int images, int videos)
{
    QDir().mkpath(dir + "/images");
    QDir().mkpath(dir + "/videos");
    const QString master = dir + "/master.png";
    QFile file(master);
    file.open(QIODevice::WriteOnly);
    file.write(screenshotPng());
    file.close();

    QList<Item> items;
    const int total = images + videos;
    for (int i = 0; i < total; ++i) {
        Item item;
        item.id = QUuid::createUuid();
        // Dates fall by 60 s per item, so item 0 is the newest and items are one minute apart.
        item.date = 780000000.0 - i * 60;
        // With 550 items and 50 videos, i % 11 == 5 matches i = 5, 16, ... 544, exactly 50 times.
        // Once the images run out, every remaining item is a video.
        const bool video = (i % 11 == 5 && videos > 0) || images == 0;
        if (video)
            --videos;
        item.kind = video ? ItemKind::video : ItemKind::screenshot;
        item.file = uuidText(item.id) + (video ? ".mp4" : ".png");
        if (video) {
            item.duration = 42;
            item.source = QStringLiteral("Sistema");
            QFile(dir + "/videos/" + *item.file).open(QIODevice::WriteOnly);
        } else {
            --images;
            // If the hard link fails, for example across file systems, the PNG is copied instead;
            // this costs disk space but gives the same library.
            if (::link(master.toLocal8Bit().constData(), (dir + "/images/" + *item.file).toLocal8Bit().constData()) != 0)
                QFile::copy(master, dir + "/images/" + *item.file);
        }
        items.append(item);
    }
    QFile index(dir + "/history.json");
    index.open(QIODevice::WriteOnly);
    index.write(*HistoryIndex::encode(items));
}

double residentMB()
{
    // VmRSS is given in kB: "VmRSS:   204800 kB" gives 204800 / 1024 = 200 MB. The result is 0
    // when the line is missing.
    QFile status("/proc/self/status");
    status.open(QIODevice::ReadOnly);
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toDouble() / 1024.0;
    return 0;
}

// Runs the event loop until `done` or `ms` pass, sleeping while there is nothing to do.
void pump(const std::function<bool()> &done, int ms)
{
    QElapsedTimer timer;
    timer.start();
    while (!done() && timer.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
}

// CPU time of the calling thread: what the GUI thread itself spent, whatever else the
// machine is running.
double threadCpuMicros()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    // Seconds and nanoseconds are combined into one count of microseconds.
    return double(now.tv_sec) * 1e6 + double(now.tv_nsec) / 1e3;
}

// Times every event the GUI thread delivers (outermost deliveries only): the longest one is
// the longest the window could not respond.
class TimedApplication : public QApplication
{
public:
    using QApplication::QApplication;
    double longest = 0;    // wall clock
    double longestCpu = 0; // GUI thread CPU
    bool measuring = false;

    bool notify(QObject *receiver, QEvent *event) override
    {
        // Nested deliveries already fall inside the outer delivery's time, so m_depth limits
        // timing to the outermost one. With measuring off, every event passes straight through.
        if (!measuring || m_depth > 0)
            return QApplication::notify(receiver, event);
        ++m_depth;
        const auto start = std::chrono::steady_clock::now();
        const double cpu = threadCpuMicros();
        const bool result = QApplication::notify(receiver, event);
        // Both maxima are in microseconds and only grow; nothing here resets them between uses.
        longest = std::max(longest, microsSince(start));
        longestCpu = std::max(longestCpu, threadCpuMicros() - cpu);
        --m_depth;
        return result;
    }

private:
    int m_depth = 0;
};

// Paint events seen by a widget.
class PaintCounter : public QObject
{
public:
    int paints = 0;
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            ++paints;
        // Returning false lets the paint event reach the viewport; the filter only counts.
        return false;
    }
};

} // namespace

int main(int argc, char *argv[])
{
    QTemporaryDir home;
    pinHome(home);
    // The last argument 0 keeps a platform the caller has already set; otherwise the offscreen
    // platform is used.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    TimedApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    const int snapshotAt = int(args.indexOf("--snapshot"));

    const QString dir = home.path() + "/library";
    std::printf("building a library of 500 4K screenshots and 50 videos…\n");
    buildLibrary(dir, 500, 50);
    Services::Options options;
    options.libraryDirectory = dir;
    options.globalKeys = false;
    Services services(std::move(options));
    AppDelegate delegate(services);
    // Read after the library and services are set up but before the window opens, so the growth
    // figure is what the window and its thumbnails add.
    const double rssBefore = residentMB();

    // First paint.
    const auto shown = std::chrono::steady_clock::now();
    delegate.showHistory();
    HistoryView *view = delegate.library().window()->findChild<HistoryView *>();
    CardGrid *grid = view->imageGrid();
    PaintCounter counter;
    grid->viewport()->installEventFilter(&counter);
    // Waits up to 5 s for the viewport's first paint event; firstPaint is recorded whether or not
    // it arrived.
    pump([&] { return counter.paints > 0; }, 5000);
    const double firstPaint = microsSince(shown) / 1000.0;

    // The first screen's thumbnails.
    ThumbnailCache *cache = grid->thumbnails();
    // The first screen counts as done when no thumbnail is pending and the viewport has painted at
    // least twice, waiting at most 60 s.
    pump([&] { return cache->pendingCount() == 0 && counter.paints > 1; }, 60000);
    const double firstThumbnails = microsSince(shown) / 1000.0;
    if (snapshotAt >= 0 && snapshotAt + 1 < args.size()) {
        // Lets 200 ms of events run so the latest repaint is in the window before it is grabbed.
        pump([] { return false; }, 200);
        delegate.library().window()->grab().save(args[snapshotAt + 1]);
    }

    // Scroll from top to bottom, one wheel step (120 px) per 16 ms frame.
    std::vector<double> steps, stepsCpu;
    double longestEvent = 0;
    app.measuring = true;
    QScrollBar *bar = grid->verticalScrollBar();
    // Steps go from 0 to the maximum in 120 px increments, so a 24000 px range gives 201 steps.
    // Each step is timed from setValue through a synchronous repaint, and the following 16 ms of
    // events let thumbnails arrive between frames.
    for (int value = 0; value <= bar->maximum(); value += 120) {
        const auto start = std::chrono::steady_clock::now();
        const double cpu = threadCpuMicros();
        bar->setValue(value);
        grid->viewport()->repaint();
        steps.push_back(microsSince(start));
        stepsCpu.push_back(threadCpuMicros() - cpu);
        pump([] { return false; }, 16);
    }
    longestEvent = app.longest;
    app.measuring = false;
    // Memory is read only after pending thumbnails finish and the cache is idle, so the after
    // figure includes everything the scroll loaded.
    pump([&] { return cache->pendingCount() == 0; }, 60000);
    cache->waitForIdle();
    pump([] { return false; }, 200);
    const double rssAfter = residentMB();

    const Figures scroll = figures(steps);
    const Figures scrollCpu = figures(stepsCpu);
    std::printf("cards: %d images, %d columns of %d pt; scroll range %d px in %zu steps\n",
                int(grid->model()->rowCount()), grid->columnCount(), grid->cardWidth(), bar->maximum(), steps.size());
    std::printf("first paint after showHistory(): %.1f ms (target < 200 ms)\n", firstPaint);
    std::printf("first screen of thumbnails decoded: %.1f ms\n", firstThumbnails);
    std::printf("scroll step (set + repaint), wall: median %.2f ms, p90 %.2f ms, max %.2f ms (target <= 16 ms)\n",
                scroll.median / 1000, scroll.p90 / 1000, scroll.max / 1000);
    std::printf("scroll step, GUI thread CPU: median %.2f ms, p90 %.2f ms, max %.2f ms\n", scrollCpu.median / 1000,
                scrollCpu.p90 / 1000, scrollCpu.max / 1000);
    // The 16000 µs threshold is one 16 ms frame.
    std::printf("longest single event while scrolling (thumbnail arrivals included): %.2f ms wall, %.2f ms CPU; "
                "steps over 16 ms: %d wall, %d CPU\n",
                longestEvent / 1000, app.longestCpu / 1000,
                int(std::count_if(steps.begin(), steps.end(), [](double us) { return us > 16000; })),
                int(std::count_if(stepsCpu.begin(), stepsCpu.end(), [](double us) { return us > 16000; })));
    std::printf("resident memory: %.0f MB before, %.0f MB after scrolling, growth %.0f MB (target < 150 MB)\n",
                rssBefore, rssAfter, rssAfter - rssBefore);
    return 0;
}
