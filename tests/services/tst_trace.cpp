/*
 * Exercises the Trace log through its file on disk: each test writes with TRACE or Trace::log,
 * calls Trace::flush so pending lines reach the file, then reads the bytes back. The checks cover
 * the exact line layout, the thread and file labels, size-based rotation into one backup file, the
 * tail reader, and ordering when several threads log at once. init runs before every test and
 * removes both files, so each test sees only its own lines.
 */
#include "TestMain.h"

#include "services/Trace.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <thread>

namespace {

// Returns an empty array when the file cannot be opened, so a missing log reads the same as an
// empty one.
QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(bytes), bytes.size());
}

QString backupPath()
{
    return QFileInfo(Trace::filePath()).path() + "/zivozodu.1.log";
}

} // namespace

class TraceTest : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        // Flushing first writes out lines still pending from the previous test before the files
        // are removed, instead of into this test's fresh file.
        Trace::flush();
        QFile::remove(Trace::filePath());
        QFile::remove(backupPath());
    }

    void logFileLivesInTheStateFolder()
    {
        QCOMPARE(Trace::filePath(), qEnvironmentVariable("XDG_STATE_HOME") + "/Zivozodu/zivozodu.log");
        // The containing folder has to exist even though init removed the log file itself.
        QVERIFY(QFileInfo(QFileInfo(Trace::filePath()).path()).isDir());
    }

    void lineFormatIsExact()
    {
        const QDateTime before = QDateTime::currentDateTime();
        const int line = __LINE__ + 1;
        TRACE(QStringLiteral("olá \"mundo\"\nsegunda linha"));
        Trace::flush();
        const QString text = QString::fromUtf8(readAll(Trace::filePath()));
        // The pattern pins the whole file: a 23-character local timestamp with milliseconds,
        // "[main]" for the main thread, the source name without folder or extension, and the
        // message written verbatim, quotes and embedded newline included, ending in one newline.
        static const QRegularExpression format(
            R"(^(\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\.\d{3}) \[main\] tst_trace:(\d+) olá "mundo"\nsegunda linha\n$)");
        const QRegularExpressionMatch match = format.match(text);
        QVERIFY2(match.hasMatch(), qPrintable(text));
        QCOMPARE(match.captured(2).toInt(), line);
        // Local wall-clock time (the tests run at UTC-3), to the millisecond.
        const QDateTime stamp = QDateTime::fromString(match.captured(1), "yyyy-MM-dd HH:mm:ss.zzz");
        QVERIFY(qAbs(stamp.msecsTo(before)) < 5000);
        QVERIFY(qAbs(stamp.toSecsSinceEpoch() - QDateTime::currentSecsSinceEpoch()) < 5);
    }

    void defaultCallSiteIsTheCaller()
    {
        const int line = __LINE__ + 1;
        // Called without file and line, Trace::log still labels the line with this test file and
        // the line of this call.
        Trace::log(QStringLiteral("sem macro"));
        Trace::flush();
        QVERIFY(readAll(Trace::filePath()).endsWith(QStringLiteral("] tst_trace:%1 sem macro\n").arg(line).toUtf8()));
    }

    void threadLabel()
    {
        // The worker is joined before the main thread logs, so its line comes first; a thread
        // other than the main one is labelled "[bg]".
        std::thread([] { Trace::log(QStringLiteral("de fundo"), "worker.cpp", 7); }).join();
        Trace::log(QStringLiteral("principal"), "main.cpp", 8);
        Trace::flush();
        const QList<QByteArray> lines = readAll(Trace::filePath()).split('\n');
        // Both lines end in a newline, so splitting yields a third, empty element.
        QCOMPARE(lines.size(), 3);
        QVERIFY(lines[0].endsWith(" [bg] worker:7 de fundo"));
        QVERIFY(lines[1].endsWith(" [main] main:8 principal"));
    }

    // The label keeps the text after the last slash and drops only the last extension; a dot in a
    // folder name is ignored, as "/a.b/Trace" shows.
    void fileLabel_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QString>("label");
        QTest::newRow("path and extension") << QByteArray("/src/Zivozodu/App/AppDelegate.swift") << "AppDelegate";
        QTest::newRow("no folder") << QByteArray("Store.cpp") << "Store";
        QTest::newRow("no extension") << QByteArray("/a/b/Makefile") << "Makefile";
        QTest::newRow("last extension only") << QByteArray("/a/archive.tar.gz") << "archive.tar";
        QTest::newRow("dotted folder") << QByteArray("/a.b/Trace") << "Trace";
    }
    void fileLabel()
    {
        QFETCH(QByteArray, file);
        QFETCH(QString, label);
        QCOMPARE(Trace::fileLabel(file.constData()), label);
        Trace::log(QStringLiteral("x"), file.constData(), 16);
        Trace::flush();
        QVERIFY(readAll(Trace::filePath()).endsWith((" " + label + ":16 x\n").toUtf8()));
    }

    void rotation_data()
    {
        QTest::addColumn<qint64>("size");
        QTest::addColumn<bool>("rotates");
        // The limit is 2097152 bytes: a file of exactly that size is appended to, one byte more is
        // moved aside first.
        QTest::newRow("exactly 2 MiB stays") << qint64(2097152) << false;
        QTest::newRow("one byte more rotates") << qint64(2097153) << true;
    }
    void rotation()
    {
        QFETCH(qint64, size);
        QFETCH(bool, rotates);
        const QByteArray big(size, 'a');
        writeFile(Trace::filePath(), big);
        writeFile(backupPath(), "older backup\n");
        TRACE(QStringLiteral("depois"));
        Trace::flush();
        const QByteArray current = readAll(Trace::filePath());
        if (rotates) {
            QCOMPARE(readAll(backupPath()), big);
            QVERIFY(current.endsWith(" depois\n"));
            // After rotation the live file holds only the new line, and the planted backup has
            // been replaced by the whole old log.
            QCOMPARE(current.count('\n'), 1);
        } else {
            QCOMPARE(readAll(backupPath()), QByteArray("older backup\n"));
            QVERIFY(current.startsWith(big));
            QVERIFY(current.endsWith(" depois\n"));
        }
    }

    void rotationChecksBeforeEveryLine()
    {
        // Worked numbers: 2097100 bytes plus one 64-byte line (23-character timestamp, " [main]
        // x:1 linha 0 ", 20 x and a newline) gives 2097164, over the limit; the check before the
        // second line rotates, so the backup is 2097164 bytes and the nine later lines go to a new
        // file.
        writeFile(Trace::filePath(), QByteArray(2097100, 'a'));
        for (int i = 0; i < 10; ++i)
            Trace::log(QStringLiteral("linha %1 ").arg(i) + QString(20, 'x'), "x.cpp", 1);
        Trace::flush();
        const qint64 backupSize = QFileInfo(backupPath()).size();
        QVERIFY(backupSize > 2097152);
        QVERIFY(backupSize < 2097152 + 100); // over the limit by at most one line
        const QByteArray current = readAll(Trace::filePath());
        QVERIFY(current.endsWith(" linha 9 " + QByteArray(20, 'x') + "\n"));
    }

    // Rows cover the edges: a missing or non-UTF-8 file yields "(log vazio)", an existing empty
    // file or n of zero yields an empty string, empty lines count toward n, and a last line
    // without a newline comes back as it is.
    void tail_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<bool>("exists");
        QTest::addColumn<int>("n");
        QTest::addColumn<QString>("expected");

        QByteArray many;
        QString last200;
        for (int i = 1; i <= 500; ++i) {
            many += "linha " + QByteArray::number(i) + "\n";
            if (i > 300)
                last200 += QStringLiteral("linha %1\n").arg(i);
        }
        QTest::newRow("missing file") << QByteArray() << false << 200 << "(log vazio)";
        QTest::newRow("empty file") << QByteArray() << true << 200 << "";
        QTest::newRow("three lines") << QByteArray("a\nb\nc\n") << true << 200 << "a\nb\nc\n";
        QTest::newRow("500 lines") << many << true << 200 << last200;
        QTest::newRow("zero") << QByteArray("a\nb\n") << true << 0 << "";
        QTest::newRow("no final newline") << QByteArray("a\nb\nc") << true << 2 << "b\nc";
        QTest::newRow("empty lines count") << QByteArray("a\n\n\nb\n") << true << 3 << "\n\nb\n";
        QTest::newRow("only a newline") << QByteArray("\n") << true << 5 << "\n";
        QTest::newRow("not UTF-8") << QByteArray("ok\n\xff\xfe\n") << true << 200 << "(log vazio)";
        QTest::newRow("accents") << QByteArray("ação\nvídeo\n") << true << 1 << "vídeo\n";
    }
    void tail()
    {
        QFETCH(QByteArray, content);
        QFETCH(bool, exists);
        QFETCH(int, n);
        QFETCH(QString, expected);
        // The missing-file row writes nothing and relies on init having removed the log.
        if (exists)
            writeFile(Trace::filePath(), content);
        QCOMPARE(Trace::tail(n), expected);
    }

    void linesFromManyThreadsArriveWholeAndInOrder()
    {
        constexpr int kThreads = 4;
        constexpr int kLines = 5000;
        std::vector<std::thread> threads;
        for (int t = 0; t < kThreads; ++t)
            threads.emplace_back([t] {
                for (int i = 0; i < kLines; ++i)
                    Trace::log(QStringLiteral("t%1 n%2 fim").arg(t).arg(i), "worker.cpp", 1);
            });
        for (std::thread &thread : threads)
            thread.join();
        Trace::flush();
        const QList<QByteArray> lines = readAll(Trace::filePath()).split('\n');
        // 4 threads times 5000 lines gives 20000 lines, plus the empty element after the final
        // newline.
        QCOMPARE(lines.size(), kThreads * kLines + 1);
        int next[kThreads] = {};
        static const QRegularExpression format(R"( \[bg\] worker:1 t(\d) n(\d+) fim$)");
        for (qsizetype i = 0; i + 1 < lines.size(); ++i) {
            const QRegularExpressionMatch match = format.match(QString::fromUtf8(lines[i]));
            QVERIFY2(match.hasMatch(), lines[i].constData());
            const int t = match.captured(1).toInt();
            // Threads may interleave, but each thread's numbers must appear in order from 0, and
            // every line must match the pattern whole, so no two writes were mixed.
            QCOMPARE(match.captured(2).toInt(), next[t]++);
        }
    }
};

ZIVOZODU_TEST_MAIN(TraceTest, QCoreApplication)
#include "tst_trace.moc"
