// Trace: the cost of a log call on the caller's thread, and 100,000 lines from 4 threads
// checked for whole lines in per-thread call order.
#include "BenchUtil.h"

#include "services/Trace.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <thread>

int main(int argc, char *argv[])
{
    QTemporaryDir root;
    pinHome(root);
    QCoreApplication app(argc, argv);

    {
        std::vector<double> samples;
        samples.reserve(50000);
        for (int i = 0; i < 50000; ++i) {
            // The message is formatted before the clock starts, so only the TRACE call itself is
            // timed.
            const QString message = QStringLiteral("mouseDown em (%1, %2) seleção=%3").arg(i).arg(i * 2).arg(i % 7);
            const auto start = std::chrono::steady_clock::now();
            TRACE(message);
            samples.push_back(microsSince(start));
        }
        Trace::flush();
        const Figures f = figures(samples);
        std::printf("trace log call on the caller's thread: median %.2f us  p90 %.2f us  max %.0f us  [target median < 5 us]\n",
                    f.median, f.p90, f.max);
    }

    // Deleting both the log and its backup leaves only this phase's lines to check.
    QFile::remove(Trace::filePath());
    const QString backup = QFileInfo(Trace::filePath()).path() + "/zivozodu.1.log";
    QFile::remove(backup);
    constexpr int kThreads = 4;
    constexpr int kLines = 25000;
    const auto start = std::chrono::steady_clock::now();
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([t] {
            for (int i = 0; i < kLines; ++i)
                Trace::log(QStringLiteral("t%1 n%2 fim").arg(t).arg(i), "worker.cpp", 1);
        });
    for (std::thread &thread : threads)
        thread.join();
    // This time marks when every log call has returned. The flush below adds the time until all
    // lines are written.
    const double callersDone = microsSince(start);
    Trace::flush();
    const double allWritten = microsSince(start);

    // Rotation may have moved the older lines to the backup; together they hold the newest.
    QByteArray text;
    for (const QString &path : {backup, Trace::filePath()}) {
        QFile file(path);
        if (file.open(QIODevice::ReadOnly))
            text += file.readAll();
    }
    // Each line must be a millisecond timestamp, the [bg] tag, worker:1 from the source file and
    // line given, then "t<thread> n<index> fim".
    static const QRegularExpression format(R"(^\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\.\d{3} \[bg\] worker:1 t(\d) n(\d+) fim$)");
    // next[t] is the index expected next from thread t. It starts at -1 because rotation can drop
    // a thread's earliest lines, so its first kept line may be any index.
    int next[kThreads];
    std::fill(std::begin(next), std::end(next), -1);
    qsizetype lines = 0;
    // A text that does not end in a newline has an unfinished last line.
    bool ok = text.endsWith('\n');
    for (const QByteArray &line : text.split('\n')) {
        if (line.isEmpty())
            continue;
        ++lines;
        const QRegularExpressionMatch match = format.match(QString::fromUtf8(line));
        if (!match.hasMatch()) {
            ok = false;
            break;
        }
        const int t = match.captured(1).toInt();
        const int n = match.captured(2).toInt();
        // A gap or a reordering clears ok but does not stop the scan, so the line count stays
        // complete.
        if (next[t] >= 0 && n != next[t])
            ok = false;
        next[t] = n + 1;
    }
    // Each thread's last kept line must be n24999, which leaves next at 25000.
    for (int t = 0; t < kThreads; ++t)
        ok = ok && next[t] == kLines;
    std::printf("100,000 lines from 4 threads: callers done in %.0f ms, all written in %.0f ms; %lld lines kept after rotation; "
                "whole and in order per thread: %s\n",
                callersDone / 1000, allWritten / 1000, lines, ok ? "yes" : "NO");
    return ok ? 0 : 1;
}
