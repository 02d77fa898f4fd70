// Screen recording: CPU time, peak memory and the frames that reach the file, for the
// recorder's pipeline and, side by side, for ffmpeg's x11grab with the same x264 settings,
// at 1920×1080 and 3840×2160, 30 and 60 frames per second. Each size runs on a private Xvfb
// desktop (tests/x11/harness) with a moving picture on it, so that the encoder has work.
//
//   bench_recording                     every size and rate (20 s each; BENCH_SECONDS and
//                                       BENCH_SIZES=WxH,... change them)
//   bench_recording --on-display WxH    the runs on the current display
//   bench_recording --record FPS S OUT  records the whole screen with the recorder's pipeline
//   bench_recording --animate           the moving picture
//   bench_recording --measure FILE CMD  runs CMD and writes its CPU time and peak RSS to FILE

#include "BenchUtil.h"

#include "recording/GstRecordingPipeline.h"

#include <QApplication>
#include <QCoroTask>
#include <QElapsedTimer>
#include <QFile>
#include <QPaintEvent>
#include <QPainter>
#include <QProcess>
#include <QRandomGenerator>
#include <QScreen>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <QWidget>

#include <unistd.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <cstdio>

namespace {

int benchSeconds()
{
    const int seconds = qEnvironmentVariableIntValue("BENCH_SECONDS");
    return seconds > 0 ? seconds : 20;
}

// A full-screen picture with a block of noise sliding across it and a frame counter.
class Animation : public QWidget
{
public:
    Animation()
        : QWidget(nullptr, Qt::X11BypassWindowManagerHint | Qt::FramelessWindowHint)
    {
        m_noise = QImage(360, 360, QImage::Format_RGB32);
        for (int y = 0; y < m_noise.height(); ++y)
            QRandomGenerator::global()->fillRange(reinterpret_cast<quint32 *>(m_noise.scanLine(y)), m_noise.width());
        setGeometry(QGuiApplication::primaryScreen()->geometry());
        show();
        connect(&m_timer, &QTimer::timeout, this, [this] {
            const QRect before = block();
            ++m_frame;
            update(before.united(block()));
            update(QRect(20, 20, 300, 60));
        });
        m_timer.start(16);
    }

private:
    QRect block() const
    {
        const int span = qMax(1, width() - m_noise.width());
        const int x = (m_frame * 12) % (2 * span);
        return QRect(x < span ? x : 2 * span - x, (height() - m_noise.height()) / 2, m_noise.width(), m_noise.height());
    }
    void paintEvent(QPaintEvent *event) override
    {
        QPainter painter(this);
        QLinearGradient gradient(0, 0, width(), height());
        gradient.setColorAt(0, QColor(30, 60, 120));
        gradient.setColorAt(1, QColor(200, 120, 40));
        painter.fillRect(event->rect(), gradient);
        painter.drawImage(block().topLeft(), m_noise);
        painter.setPen(Qt::white);
        painter.setFont(QFont(QStringLiteral("DejaVu Sans"), 28));
        painter.drawText(QRect(20, 20, 300, 60), Qt::AlignLeft | Qt::AlignVCenter, QString::number(m_frame));
    }

    QImage m_noise;
    QTimer m_timer;
    int m_frame = 0;
};

int record(int fps, int seconds, const QString &path)
{
    GstRecordingPipeline pipeline;
    PipelineConfig config;
    config.pixelRect = QGuiApplication::primaryScreen()->geometry();
    config.filePath = path;
    config.frameRate = fps;
    const QString error = QCoro::waitFor(pipeline.start(config));
    if (!error.isEmpty()) {
        std::fprintf(stderr, "bench_recording: %s\n", qPrintable(error));
        return 1;
    }
    QEventLoop loop;
    QTimer::singleShot(seconds * 1000, &loop, &QEventLoop::quit);
    loop.exec();
    QElapsedTimer drain;
    drain.start();
    QObject::connect(&pipeline, &RecordingPipeline::finished, &loop, &QEventLoop::quit);
    QTimer::singleShot(60000, &loop, &QEventLoop::quit);
    pipeline.stop();
    loop.exec();
    std::printf("   (pipeline: end of file written %.2f s after the stop)\n", drain.elapsed() / 1000.0);
    std::fflush(stdout);
    pipeline.reset();
    return 0;
}

struct Usage {
    double cpuSeconds = 0;
    double peakMiB = 0;
    double wallSeconds = 0;
    bool ok = false;
};

// Runs a program to its end and reads its CPU time (user + system, all threads) and peak RSS.
// The program is started by a small helper process (this one in --measure mode, before any
// library is set up): a process's peak RSS starts from that of its parent's memory at the
// fork, and this orchestrating process is far larger than the helper.
Usage measure(const QString &self, const QStringList &arguments)
{
    QTemporaryDir folder;
    const QString figures = folder.filePath(QStringLiteral("usage"));
    QProcess helper;
    helper.setProcessChannelMode(QProcess::ForwardedChannels);
    QElapsedTimer wall;
    wall.start();
    helper.start(self, QStringList {QStringLiteral("--measure"), figures} + arguments);
    helper.waitForFinished(-1);
    Usage usage;
    usage.wallSeconds = wall.elapsed() / 1000.0;
    QFile file(figures);
    if (!file.open(QIODevice::ReadOnly))
        return usage;
    const QList<QByteArray> values = file.readAll().split(' ');
    usage.cpuSeconds = values.value(0).toDouble();
    usage.peakMiB = values.value(1).toDouble() / 1024.0;
    usage.ok = values.value(2).trimmed() == "0";
    return usage;
}

// The helper: runs argv[0..] and writes "cpu-seconds peak-KiB exit-status" into `figures`.
int measureChild(const char *figures, char **argv)
{
    const pid_t pid = fork();
    if (pid == 0) {
        execvp(argv[0], argv);
        _exit(127);
    }
    int status = 0;
    rusage used {};
    if (pid < 0 || wait4(pid, &status, 0, &used) != pid)
        return 1;
    const double cpu = double(used.ru_utime.tv_sec + used.ru_stime.tv_sec)
                       + double(used.ru_utime.tv_usec + used.ru_stime.tv_usec) / 1e6;
    FILE *out = std::fopen(figures, "w");
    if (!out)
        return 1;
    std::fprintf(out, "%.3f %ld %d\n", cpu, used.ru_maxrss, WIFEXITED(status) ? WEXITSTATUS(status) : 128);
    std::fclose(out);
    return 0;
}

// Decoded video frames in the file and the video stream's duration.
std::pair<int, double> countFrames(const QString &path)
{
    QProcess probe;
    probe.start(QStringLiteral("ffprobe"), {"-v", "error", "-count_frames", "-select_streams", "v:0", "-show_entries",
                                            "stream=nb_read_frames:format=duration", "-of", "default=nw=1:nk=1", path});
    probe.waitForFinished(600000);
    const QStringList values = QString::fromUtf8(probe.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    return {values.value(0).toInt(), values.value(1).toDouble()};
}

void report(const char *tool, const QSize &size, int fps, int seconds, const Usage &usage, const QString &path)
{
    const auto [frames, duration] = countFrames(path);
    std::printf("%-9s %4dx%-4d %2d fps  cpu %6.1f s (%3.0f%% of a core)  peak RSS %6.1f MiB  frames %5d "
                "in %.2f s = %4.1f fps delivered%s\n",
                tool, size.width(), size.height(), fps, usage.cpuSeconds, 100.0 * usage.cpuSeconds / seconds,
                usage.peakMiB, frames, duration, duration > 0 ? frames / duration : 0.0, usage.ok ? "" : "  FAILED");
    std::fflush(stdout);
}

int onDisplay(const QString &program)
{
    const QSize size = QGuiApplication::primaryScreen()->geometry().size();
    const int seconds = benchSeconds();
    QProcess animation;
    animation.start(program, {QStringLiteral("--animate")});
    animation.waitForStarted();
    QThread::sleep(2);
    QTemporaryDir folder;
    const QByteArray display = qgetenv("DISPLAY");
    for (int fps : {30, 60}) {
        const QString ours = folder.filePath(QStringLiteral("recorder-%1.mp4").arg(fps));
        const Usage recorder = measure(program, {program, "--record", QString::number(fps), QString::number(seconds), ours});
        report("recorder", size, fps, seconds, recorder, ours);

        // x264enc's defaults behind the recorder: 2048 kbit/s constant rate with a 600 ms buffer.
        // Frames keep their capture times, as in the recorder: no duplicates fill in for late ones.
        const QString theirs = folder.filePath(QStringLiteral("ffmpeg-%1.mp4").arg(fps));
        const Usage ffmpeg = measure(program, {"ffmpeg", "-nostdin", "-loglevel", "error", "-y", "-f", "x11grab", "-draw_mouse",
                                      "1", "-framerate", QString::number(fps), "-video_size",
                                      QStringLiteral("%1x%2").arg(size.width()).arg(size.height()), "-i",
                                      QString::fromLocal8Bit(display) + "+0,0", "-t", QString::number(seconds),
                                      "-c:v", "libx264", "-preset", "veryfast", "-tune", "zerolatency", "-b:v", "2048k",
                                      "-maxrate", "2048k", "-bufsize", "1229k", "-pix_fmt", "yuv420p", "-fps_mode", "passthrough", "-movflags",
                                      "frag_keyframe+empty_moov", "-frag_duration", "1000000", theirs});
        report("ffmpeg", size, fps, seconds, ffmpeg, theirs);
        const QString key = QStringLiteral("recording.%1x%2.%3fps.").arg(size.width()).arg(size.height()).arg(fps);
        if (recorder.ok)
            benchRow(qPrintable(key + QStringLiteral("recorder_peak_mb")), recorder.peakMiB);
        if (ffmpeg.ok)
            benchRow(qPrintable(key + QStringLiteral("ffmpeg_peak_mb")), ffmpeg.peakMiB);
    }
    animation.kill();
    animation.waitForFinished();
    return 0;
}

} // namespace

int main(int argc, char *argv[])
{
    const QByteArray mode = argc > 1 ? QByteArray(argv[1]) : QByteArray();
    if (mode == "--measure" && argc > 3)
        return measureChild(argv[2], argv + 3);
    if (mode == "--animate") {
        QApplication application(argc, argv);
        Animation animation;
        return application.exec();
    }
    if (mode == "--record" && argc == 5) {
        QGuiApplication application(argc, argv);
        return record(QByteArray(argv[2]).toInt(), QByteArray(argv[3]).toInt(), QString::fromLocal8Bit(argv[4]));
    }
    if (mode == "--on-display") {
        QGuiApplication application(argc, argv);
        return onDisplay(QString::fromLocal8Bit(argv[0]));
    }
    std::printf("Recording the whole screen for %d s (x264 veryfast, zerolatency, 2048 kbit/s); CPU = user + "
                "system of the recording process\n", benchSeconds());
    std::fflush(stdout);
    const QStringList sizes = qEnvironmentVariableIsSet("BENCH_SIZES")
                                  ? qEnvironmentVariable("BENCH_SIZES").split(QLatin1Char(','))
                                  : QStringList {"1920x1080", "3840x2160"};
    for (const QString &size : sizes) {
        QProcess child;
        child.setProcessChannelMode(QProcess::ForwardedChannels);
        child.start(QStringLiteral(ZIVOZODU_HARNESS), {"--size", size, "--no-wm", "--no-tray", "--",
                                                       QString::fromLocal8Bit(argv[0]), "--on-display"});
        child.waitForFinished(-1);
    }
    return 0;
}
