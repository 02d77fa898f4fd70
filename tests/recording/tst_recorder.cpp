#include "TestMain.h"

#include "library/Store.h"
#include "recording/GstRecordingPipeline.h"
#include "recording/Recorder.h"
#include "recording/VideoFiles.h"
#include "services/Preferences.h"

#include <QApplication>
#include <QCoroTask>
#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>

Q_DECLARE_METATYPE(RecorderFailure::Kind)

namespace {

// An engine that does what a test tells it: it can write a file or not, and report the end,
// a failure of its own or nothing at all.
class ScriptedPipeline : public RecordingPipeline
{
public:
    bool writesFile = true;
    QString path;

    QCoro::Task<QString> start(PipelineConfig config) override
    {
        path = config.filePath;
        if (writesFile) {
            QFile file(path);
            file.open(QIODevice::WriteOnly);
            file.write("not really a video");
        }
        co_return QString();
    }
    void stop() override { ++stops; }
    void reset() override { ++resets; }
    bool hasMicrophone() override { return true; }

    int stops = 0;
    int resets = 0;
};

// Runs the task to its end in a nested event loop.
template<typename T>
T await(QCoro::Task<T> task)
{
    return QCoro::waitFor(std::move(task));
}

RecordingTarget screenArea(QSize size = QSize(640, 480))
{
    return RecordingTarget {quint32(1), QRect(QPoint(0, 0), size)};
}

void setAudio(bool system, bool microphone)
{
    Preferences::set(Preferences::Keys::recSystem, system);
    Preferences::set(Preferences::Keys::recMic, microphone);
}

} // namespace

class RecorderTest : public QObject
{
    Q_OBJECT

    QProcess m_soundServer;

private slots:
    void formatDurationRounds_data()
    {
        QTest::addColumn<double>("seconds");
        QTest::addColumn<QString>("text");
        QTest::newRow("5") << 5.0 << "0:05";
        QTest::newRow("75") << 75.0 << "1:15";
        QTest::newRow("59.5 rounds up") << 59.5 << "1:00";
        QTest::newRow("3599.4") << 3599.4 << "59:59";
        QTest::newRow("3600") << 3600.0 << "1:00:00";
        QTest::newRow("3725") << 3725.0 << "1:02:05";
        QTest::newRow("0.49") << 0.49 << "0:00";
    }
    void formatDurationRounds()
    {
        QFETCH(double, seconds);
        QFETCH(QString, text);
        QCOMPARE(formatDuration(seconds), text);
    }

    void sourceLabels()
    {
        QCOMPARE(Recorder::sourceLabelFor(true, true), QStringLiteral("áudio do sistema + microfone"));
        QCOMPARE(Recorder::sourceLabelFor(true, false), QStringLiteral("áudio do sistema"));
        QCOMPARE(Recorder::sourceLabelFor(false, true), QStringLiteral("microfone"));
        QCOMPARE(Recorder::sourceLabelFor(false, false), QStringLiteral("sem áudio"));
        Preferences::remove(Preferences::Keys::recSystem);
        QVERIFY(Recorder::systemAudio()); // missing means on
    }

    void recordsTheScreenIntoTheLibrary()
    {
        setAudio(false, false);
        QTemporaryDir library;
        Store store(library.path());
        Recorder recorder(std::make_unique<GstRecordingPipeline>(), store);
        QSignalSpy changed(&recorder, &Recorder::stateChanged);

        QCOMPARE(await(recorder.start(screenArea())).has_value(), false);
        QVERIFY(recorder.isRecording());
        QCOMPARE(changed.size(), 1);
        QVERIFY(recorder.fileName().endsWith(".mp4"));
        QCOMPARE(recorder.fileName(), recorder.fileName().toUpper().replace(".MP4", ".mp4"));
        QCOMPARE(await(recorder.start(screenArea())).has_value(), false); // already recording
        QCOMPARE(changed.size(), 1);

        QTest::qWait(1500);
        recorder.stop();
        QVERIFY(!recorder.isRecording());
        QCOMPARE(changed.size(), 2);
        QTRY_COMPARE_WITH_TIMEOUT(store.items().size(), 1, 3900); // before the fallback
        QCOMPARE(changed.size(), 3);

        const Item video = store.items().first();
        QCOMPARE(video.kind, ItemKind::video);
        QCOMPARE(video.file, recorder.fileName());
        QCOMPARE(video.source, QStringLiteral("sem áudio"));
        QVERIFY2(*video.duration > 0.8 && *video.duration < 4, qPrintable(QString::number(*video.duration)));
        const std::optional<QImage> thumbnail = await(loadVideoThumbnail(*store.url(video)));
        QVERIFY(thumbnail);
        QCOMPARE(thumbnail->size(), QSize(480, 360));

        // The fallback finds the video filed and does nothing more.
        QTest::qWait(Recorder::finishFallbackMs + 500);
        QCOMPARE(store.items().size(), 1);
        QCOMPARE(changed.size(), 3);

        recorder.stop(); // idle: nothing happens
        QCOMPARE(changed.size(), 3);
    }

    void failuresToStart_data()
    {
        QTest::addColumn<bool>("system");
        QTest::addColumn<bool>("microphone");
        QTest::addColumn<bool>("knownDisplay");
        QTest::addColumn<RecorderFailure::Kind>("kind");
        QTest::newRow("no display") << false << false << false << RecorderFailure::noPermission;
        QTest::newRow("microphone without a sound server") << false << true << true << RecorderFailure::noMic;
        QTest::newRow("system audio without a sound server") << true << false << true << RecorderFailure::platform;
    }
    void failuresToStart()
    {
        QFETCH(bool, system);
        QFETCH(bool, microphone);
        QFETCH(bool, knownDisplay);
        QFETCH(RecorderFailure::Kind, kind);
        setAudio(system, microphone);
        QTemporaryDir library;
        Store store(library.path());
        Recorder recorder(std::make_unique<GstRecordingPipeline>(), store);
        QSignalSpy changed(&recorder, &Recorder::stateChanged);
        RecordingTarget target = screenArea();
        if (!knownDisplay)
            target.displayId.reset();
        const std::optional<RecorderFailure> failure = await(recorder.start(target));
        QVERIFY(failure);
        QCOMPARE(failure->kind, kind);
        QVERIFY(!failure->description().isEmpty());
        if (kind == RecorderFailure::noPermission)
            QCOMPARE(failure->description(),
                     QStringLiteral("Permita “Gravação de Tela” ao Zivozodu em Ajustes e tente de novo"));
        if (kind == RecorderFailure::noMic)
            QCOMPARE(failure->description(),
                     QStringLiteral("Permita o Microfone ao Zivozodu em Ajustes ou desative o microfone"));
        QVERIFY(!recorder.isRecording());
        QCOMPARE(changed.size(), 0);
        QVERIFY(QDir(store.videosDir()).isEmpty());
    }

    void recordsSystemAudioAndMicrophone()
    {
        // A private sound server with a silent output and a silent microphone.
        m_soundServer.start("pulseaudio", {"-n", "--daemonize=no", "--exit-idle-time=-1",
                                           "--load=module-null-sink sink_name=saida",
                                           "--load=module-null-source source_name=microfone",
                                           "--load=module-native-protocol-unix"});
        QVERIFY(m_soundServer.waitForStarted());
        auto serverAnswers = [] {
            QProcess pactl;
            pactl.start("pactl", {"info"});
            return pactl.waitForFinished(5000) && pactl.exitCode() == 0;
        };
        QTRY_VERIFY_WITH_TIMEOUT(serverAnswers(), 10000);

        setAudio(true, true);
        QTemporaryDir library;
        Store store(library.path());
        Recorder recorder(std::make_unique<GstRecordingPipeline>(), store);
        QCOMPARE(await(recorder.start(screenArea(QSize(321, 241)))).has_value(), false);
        QTest::qWait(1200);
        recorder.stop();
        QTRY_COMPARE_WITH_TIMEOUT(store.items().size(), 1, 3900);
        const Item video = store.items().first();
        QCOMPARE(video.source, QStringLiteral("áudio do sistema + microfone"));

        QProcess probe;
        probe.start("ffprobe", {"-v", "error", "-show_entries", "stream=codec_name,width,height", "-of", "csv=p=0",
                                *store.url(video)});
        QVERIFY(probe.waitForFinished(20000));
        const QString streams = QString::fromUtf8(probe.readAllStandardOutput());
        QVERIFY2(streams.contains("h264,320,240"), qPrintable(streams)); // odd sizes lose a row and column
        QVERIFY2(streams.contains("aac"), qPrintable(streams));
        m_soundServer.kill();
        m_soundServer.waitForFinished();
    }

    void fallbackFilesWhenTheEndIsNeverReported()
    {
        setAudio(false, false);
        QTemporaryDir library;
        Store store(library.path());
        auto pipeline = std::make_unique<ScriptedPipeline>();
        ScriptedPipeline *engine = pipeline.get();
        Recorder recorder(std::move(pipeline), store);
        QVERIFY(!await(recorder.start(screenArea())));
        recorder.stop();
        QCOMPARE(engine->stops, 1);
        QTest::qWait(Recorder::finishFallbackMs - 800);
        QCOMPARE(store.items().size(), 0);
        QTRY_COMPARE_WITH_TIMEOUT(store.items().size(), 1, 3000);
        // The file is not a readable video: the wall-clock time since the start is stored.
        const double duration = *store.items().first().duration;
        QVERIFY2(duration > 3.5 && duration < 6, qPrintable(QString::number(duration)));
    }

    void endingsFileOnceOrReportTheMissingFile_data()
    {
        QTest::addColumn<bool>("writesFile");
        QTest::addColumn<int>("items");
        QTest::newRow("stream stops on its own") << true << 1;
        QTest::newRow("no file was created") << false << 0;
    }
    void endingsFileOnceOrReportTheMissingFile()
    {
        QFETCH(bool, writesFile);
        QFETCH(int, items);
        setAudio(false, false);
        QTemporaryDir library;
        Store store(library.path());
        auto pipeline = std::make_unique<ScriptedPipeline>();
        pipeline->writesFile = writesFile;
        ScriptedPipeline *engine = pipeline.get();
        Recorder recorder(std::move(pipeline), store);
        QSignalSpy changed(&recorder, &Recorder::stateChanged);
        QVERIFY(!await(recorder.start(screenArea())));
        emit engine->streamStopped();
        QVERIFY(!recorder.isRecording());
        QTRY_COMPARE(store.items().size(), items);
        emit engine->finished(); // a late end report changes nothing
        QTest::qWait(200);
        QCOMPARE(store.items().size(), items);
        QCOMPARE(changed.size(), writesFile ? 3 : 2); // no notification when the file is missing
    }
};

ZIVOZODU_TEST_MAIN(RecorderTest, QApplication)
#include "tst_recorder.moc"
