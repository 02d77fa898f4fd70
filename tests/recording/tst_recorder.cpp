/*
 * Runs Recorder end to end: it starts and stops recordings of a screen area and checks the state
 * signals, the reported failures and the single Store item each recording files. Two engines are
 * used. GstRecordingPipeline records for real, and its files are read back with ffprobe.
 * ScriptedPipeline has its finished and streamStopped signals emitted by the test. ManualFallback
 * captures the recorder's finish fallback so the test decides when it fires, and a private
 * PulseAudio server gives silent system audio and a silent microphone to the rows that record
 * sound.
 */
#include "TestMain.h"
#include "Await.h"
#include "FileSizeLimit.h"
#include "ScriptedPipeline.h"

#include "library/Store.h"
#include "recording/GstRecordingPipeline.h"
#include "recording/Recorder.h"
#include "recording/VideoFiles.h"
#include "services/Preferences.h"
#include "services/Duration.h"

#include <QApplication>
#include <QCoroTask>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QPainter>
#include <QProcess>
#include <QRandomGenerator>
#include <QPointer>
#include <QScreen>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>

// Lets the failure kind serve as a column of QTest data.
Q_DECLARE_METATYPE(RecorderFailure::Kind)

namespace {

// Display 1 with the area at the origin; failuresToStart clears displayId to leave the display
// unknown.
RecordingTarget screenArea(QSize size = QSize(640, 480))
{
    return RecordingTarget {quint32(1), QRect(QPoint(0, 0), size)};
}

void setAudio(bool system, bool microphone)
{
    // Written to Preferences before each Recorder is made; the filed source label follows these
    // two flags.
    Preferences::set(Preferences::Keys::recSystem, system);
    Preferences::set(Preferences::Keys::recMic, microphone);
}

// "codec,type[,width,height]" for each stream of a media file, as ffprobe reads it.
QStringList probeStreams(const QString &path)
{
    QProcess probe;
    // Prints one CSV line per stream without the section prefix. Audio streams have no width or
    // height, so they read 'aac,audio'.
    probe.start("ffprobe", {"-v", "error", "-show_entries", "stream=codec_name,codec_type,width,height", "-of",
                            "csv=p=0", path});
    // Waits up to 20 seconds and returns whatever was printed by then, which is an empty list if
    // ffprobe never ran.
    probe.waitForFinished(20000);
    return QString::fromUtf8(probe.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

// Stands in for the recorder's finish fallback: the test fires it when it chooses.
struct ManualFallback {
    QList<std::function<void()>> pending;
    // Installs a timer hook that stores each fallback action instead of arming a timer; the object
    // passed to the hook is not used.
    explicit ManualFallback(Recorder &recorder)
    {
        recorder.setFallbackTimer([this](QObject *, std::function<void()> fire) { pending << std::move(fire); });
    }
    void fire()
    {
        // The pending list is emptied before anything runs, so an action queued while firing waits
        // for the next fire() and the loop never sees the list change.
        const QList<std::function<void()>> due = std::exchange(pending, {});
        for (const std::function<void()> &each : due)
            each();
    }
};

// Fresh noise over the recorded area on every frame, which no encoder can shrink much.
class NoiseWindow : public QWidget
{
public:
    // Bypassing the window manager without a frame keeps the window exactly at 0,0 at 640x480,
    // over the area screenArea records.
    NoiseWindow()
        : QWidget(nullptr, Qt::X11BypassWindowManagerHint | Qt::FramelessWindowHint)
    {
        // Four frames of random pixels are made once, so painting only copies an image.
        for (QImage &frame : m_frames) {
            frame = QImage(640, 480, QImage::Format_RGB32);
            for (int y = 0; y < frame.height(); ++y) {
                auto *line = reinterpret_cast<quint32 *>(frame.scanLine(y));
                QRandomGenerator::global()->fillRange(line, frame.width());
            }
        }
        setGeometry(0, 0, 640, 480);
        show();
        // About sixty frame changes a second, each frame unlike the one before.
        m_timer.setInterval(16);
        QObject::connect(&m_timer, &QTimer::timeout, this, [this] {
            m_current = (m_current + 1) % 4;
            update();
        });
        m_timer.start();
    }

protected:
    void paintEvent(QPaintEvent *) override { QPainter(this).drawImage(0, 0, m_frames[m_current]); }

private:
    QImage m_frames[4];
    int m_current = 0;
    QTimer m_timer;
};

} // namespace

class RecorderTest : public QObject
{
    Q_OBJECT

    QProcess m_soundServer;
    // Holds the sound server's runtime folder and socket, and the socket path that stands for
    // having no server.
    QTemporaryDir m_runtime;

    // A private sound server with a silent output and a silent microphone, started once.
    bool startSoundServer()
    {
        // Started once and shared by every row that needs audio; later calls return at once.
        if (m_soundServer.state() == QProcess::Running)
            return true;
        const QString socket = m_runtime.filePath("native");
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("XDG_RUNTIME_DIR", m_runtime.path());
        m_soundServer.setProcessEnvironment(environment);
        // -n skips the default configuration. The loaded modules give a silent output named saida,
        // a silent source named microfone and a socket that accepts clients without
        // authentication.
        m_soundServer.start("pulseaudio", {"-n", "--daemonize=no", "--exit-idle-time=-1", "--disable-shm=yes",
                                           "--use-pid-file=no", "-L", "module-null-sink sink_name=saida",
                                           "-L", "module-null-source source_name=microfone", "-L",
                                           "module-native-protocol-unix auth-anonymous=1 socket=" + socket});
        if (!m_soundServer.waitForStarted())
            return false;
        // From here on, sound clients in this process connect to the private socket instead of the
        // missing one set in initTestCase.
        qputenv("PULSE_SERVER", "unix:" + socket.toLocal8Bit());
        QDeadlineTimer deadline(15000);
        // The server may take a while to accept clients, so pactl info is retried every 100 ms for
        // up to 15 seconds until it succeeds.
        while (!deadline.hasExpired()) {
            QProcess pactl;
            pactl.start("pactl", {"info"});
            if (pactl.waitForFinished(5000) && pactl.exitCode() == 0)
                return true;
            QTest::qWait(100);
        }
        return false;
    }

private slots:
    void initTestCase()
    {
        // No sound server until a test starts its own, whatever the machine runs.
        qputenv("PULSE_SERVER", "unix:" + m_runtime.filePath("missing").toLocal8Bit());
    }

    void formatDurationRounds_data()
    {
        QTest::addColumn<double>("seconds");
        QTest::addColumn<QString>("text");
        // Seconds are rounded to the nearest whole second before formatting: 59.5 becomes 1:00,
        // 3599.4 stays 59:59, and hours appear only from 3600, as in 1:02:05.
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
        // The label joins both sources with ' + ' and names the lack of audio when both are off.
        QCOMPARE(Recorder::sourceLabelFor(true, true), QStringLiteral("áudio do sistema + microfone"));
        QCOMPARE(Recorder::sourceLabelFor(true, false), QStringLiteral("áudio do sistema"));
        QCOMPARE(Recorder::sourceLabelFor(false, true), QStringLiteral("microfone"));
        QCOMPARE(Recorder::sourceLabelFor(false, false), QStringLiteral("sem áudio"));
    }

    void recordsTheScreenIntoTheLibrary()
    {
        setAudio(false, false);
        QTemporaryDir library;
        Store store(library.path());
        Recorder recorder(std::make_unique<GstRecordingPipeline>(), store);
        ManualFallback fallback(recorder);
        QSignalSpy changed(&recorder, &Recorder::stateChanged);
        QSignalSpy filed(&recorder, &Recorder::videoFiled);

        // An odd-sized area still starts, and the first start changes state exactly once.
        QCOMPARE(await(recorder.start(screenArea(QSize(641, 481)))).has_value(), false);
        QVERIFY(recorder.isRecording());
        QCOMPARE(changed.size(), 1);
        QVERIFY(recorder.fileName().endsWith(".mp4"));
        // The name equals its own uppercase form with the extension put back, so nothing before
        // '.mp4' is lowercase.
        QCOMPARE(recorder.fileName(), recorder.fileName().toUpper().replace(".MP4", ".mp4"));
        QCOMPARE(await(recorder.start(screenArea())).has_value(), false); // already recording
        QCOMPARE(changed.size(), 1);

        QTest::qWait(1500);
        recorder.stop();
        QVERIFY(!recorder.isRecording());
        // Stopping changes state at once; filing the video makes the third change.
        QCOMPARE(changed.size(), 2);
        QTRY_COMPARE_WITH_TIMEOUT(store.items().size(), 1, 3900); // the engine reported the end
        QCOMPARE(changed.size(), 3);
        QCOMPARE(filed.size(), 1);
        // The duration sent with videoFiled is the one stored in the item.
        QCOMPARE(filed.first().first().toDouble(), *store.items().first().duration);

        const Item video = store.items().first();
        QCOMPARE(video.kind, ItemKind::video);
        QCOMPARE(video.file, recorder.fileName());
        QCOMPARE(video.source, QStringLiteral("sem áudio"));
        // The recorder stopped 1.5 s after start answered; the bounds leave room for a slow start
        // and end.
        QVERIFY2(*video.duration > 0.8 && *video.duration < 4, qPrintable(QString::number(*video.duration)));
        const std::optional<QImage> thumbnail = await(loadVideoThumbnail(*store.url(video)));
        QVERIFY(thumbnail);
        // The thumbnail of this 640x480 video comes out at 480x360.
        QCOMPARE(thumbnail->size(), QSize(480, 360));
        // x264 takes even sizes only: the odd last column and row are left out.
        QCOMPARE(probeStreams(*store.url(video)), QStringList {"h264,video,640,480"});

        // The fallback finds the video filed and does nothing more.
        QCOMPARE(fallback.pending.size(), 1);
        fallback.fire();
        QCOMPARE(store.items().size(), 1);
        QCOMPARE(changed.size(), 3);
        QCOMPARE(filed.size(), 1);

        recorder.stop(); // idle: nothing happens
        QCOMPARE(changed.size(), 3);
    }

    void failuresToStart_data()
    {
        QTest::addColumn<bool>("system");
        QTest::addColumn<bool>("microphone");
        QTest::addColumn<bool>("knownDisplay");
        QTest::addColumn<RecorderFailure::Kind>("kind");
        // Without a display id the screen cannot be read (noPermission). With PULSE_SERVER still
        // on the missing socket, a wanted microphone gives noMic and wanted system audio gives
        // platform.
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
                     QStringLiteral("Não foi possível ler a tela — verifique a sessão gráfica e tente de novo"));
        if (kind == RecorderFailure::noMic)
            QCOMPARE(failure->description(),
                     QStringLiteral("Nenhum microfone encontrado — conecte um ou desative o microfone em Ajustes"));
        // A failed start makes no state change and leaves the videos folder empty.
        QVERIFY(!recorder.isRecording());
        QCOMPARE(changed.size(), 0);
        QVERIFY(QDir(store.videosDir()).isEmpty());
    }

    // Each audio setting on the whole screen: H.264 at the screen's pixel size, one AAC track
    // whenever any audio is wanted, filed once with its label and the length it really ran.
    void recordsEachAudioSetting_data()
    {
        QTest::addColumn<bool>("system");
        QTest::addColumn<bool>("microphone");
        QTest::addColumn<QString>("label");
        QTest::newRow("no audio") << false << false << "sem áudio";
        QTest::newRow("system audio") << true << false << "áudio do sistema";
        QTest::newRow("microphone") << false << true << "microfone";
        QTest::newRow("both mixed") << true << true << "áudio do sistema + microfone";
    }
    void recordsEachAudioSetting()
    {
        QFETCH(bool, system);
        QFETCH(bool, microphone);
        QFETCH(QString, label);
        // Only rows with audio need the sound server; once started, it stays up for the later
        // rows.
        if (system || microphone)
            QVERIFY(startSoundServer());
        setAudio(system, microphone);
        QTemporaryDir library;
        Store store(library.path());
        Recorder recorder(std::make_unique<GstRecordingPipeline>(), store);
        QScreen *screen = QGuiApplication::primaryScreen();
        // Capture happens in device pixels, so the logical screen size is scaled by the pixel
        // ratio; for example, 1280x800 at 2.0 gives 2560x1600.
        const QSize pixels = (QSizeF(screen->geometry().size()) * screen->devicePixelRatio()).toSize();

        // The first frames may be taken before start() answers (much earlier on a loaded
        // machine): the length filed lies between the time since start() answered and the
        // time since it was called.
        QElapsedTimer wall;
        wall.start();
        const std::optional<RecorderFailure> failure = await(recorder.start(screenArea(pixels)));
        QVERIFY2(!failure, failure ? qPrintable(failure->description()) : "");
        // Seconds from the call until start() answered.
        const double startedAt = wall.elapsed() / 1000.0;
        QTest::qWait(3000);
        recorder.stop();
        const double seconds = wall.elapsed() / 1000.0;
        // Waits for the filing, then a little longer to see that no second item follows.
        QTRY_COMPARE_WITH_TIMEOUT(store.items().size(), 1, 3900);
        QTest::qWait(200);
        QCOMPARE(store.items().size(), 1);

        const Item video = store.items().first();
        QCOMPARE(video.source, label);
        // For example, if start answered at 0.4 s and stop came at 3.5 s, any duration from 2.6 to
        // 4.0 passes.
        QVERIFY2(*video.duration >= seconds - startedAt - 0.5 && *video.duration <= seconds + 0.5,
                 qPrintable(QStringLiteral("%1 s filed, %2 s recorded, %3 s of them starting")
                                .arg(*video.duration).arg(seconds).arg(startedAt)));
        const QStringList streams = probeStreams(*store.url(video));
        // Odd sizes lose their last column or row, so a width of 1365 is expected as 1364.
        const QString screenVideo = QStringLiteral("h264,video,%1,%2").arg(pixels.width() & ~1).arg(pixels.height() & ~1);
        QCOMPARE(streams.filter(QStringLiteral(",video")), QStringList {screenVideo});
        // Any audio setting, both sources included, gives one AAC track; no audio gives no audio
        // stream.
        QCOMPARE(streams.filter(QStringLiteral(",audio")),
                 system || microphone ? QStringList {QStringLiteral("aac,audio")} : QStringList {});
    }

    // The file cannot grow any further mid-recording (as on a full disk): the error is shown,
    // the recording ends as after a stop and what was written is filed once.
    void writeFailureMidRecordingEndsAndFilesOnce()
    {
        setAudio(false, false);
        QTemporaryDir library;
        Store store(library.path());
        Recorder recorder(std::make_unique<GstRecordingPipeline>(), store);
        ManualFallback fallback(recorder);
        QSignalSpy changed(&recorder, &Recorder::stateChanged);
        QSignalSpy failed(&recorder, &Recorder::failed);
        QSignalSpy filed(&recorder, &Recorder::videoFiled);
        QVERIFY(!await(recorder.start(screenArea())));
        const QString path = store.videosDir() + QLatin1Char('/') + recorder.fileName();
        {
            // The limit sits 256 KiB beyond what has been written so far, so the noise crosses it
            // soon after.
            FileSizeLimit limit(QFileInfo(path).size() + 256 * 1024);
            NoiseWindow noise; // gives the encoder more than the limit within a second or two
            // The write failure must end the recording by itself within 15 seconds.
            QTRY_VERIFY_WITH_TIMEOUT(!recorder.isRecording(), 15000);
            // Two state changes so far, for the start and the failure's stop; filing adds the
            // third.
            QCOMPARE(changed.size(), 2);
            QCOMPARE(failed.size(), 1);
            const auto failure = failed.first().first().value<RecorderFailure>();
            QCOMPARE(failure.kind, RecorderFailure::output);
            QVERIFY2(failure.description().startsWith(QStringLiteral("Erro na gravação: ")), qPrintable(failure.description()));
            // Filed by the engine's end report, or else by the fallback.
            if (!QTest::qWaitFor([&] { return store.items().size() == 1; }, 5000))
                fallback.fire();
            QTRY_COMPARE_WITH_TIMEOUT(store.items().size(), 1, 30000);
        }
        fallback.fire(); // nothing further arrives, the fallback included
        QCOMPARE(store.items().size(), 1);
        QCOMPARE(changed.size(), 3);
        QCOMPARE(filed.size(), 1);
        QCOMPARE(failed.size(), 1);
        QCOMPARE(store.items().first().file, recorder.fileName());
        QCOMPARE(probeStreams(path).filter(QStringLiteral("h264,video")).size(), 1); // readable up to the failure
    }

    void fallbackFilesWhenTheEndIsNeverReported()
    {
        setAudio(false, false);
        QTemporaryDir library;
        Store store(library.path());
        auto pipeline = std::make_unique<ScriptedPipeline>();
        ScriptedPipeline *engine = pipeline.get();
        Recorder recorder(std::move(pipeline), store);
        ManualFallback fallback(recorder);
        QElapsedTimer wall;
        wall.start();
        QVERIFY(!await(recorder.start(screenArea())));
        QTest::qWait(600); // some recorded time to measure
        recorder.stop();
        // The stop reaches the engine exactly once.
        QCOMPARE(engine->stops, 1);
        // Lets queued work run, so the next check shows that nothing is filed without an end
        // report.
        QCoreApplication::processEvents();
        QCOMPARE(store.items().size(), 0); // waiting for the end report
        QCOMPARE(fallback.pending.size(), 1);
        fallback.fire();
        QTRY_COMPARE_WITH_TIMEOUT(store.items().size(), 1, 30000);
        const double seconds = wall.elapsed() / 1000.0;
        // The file is not a readable video: the wall-clock time since the start is stored.
        const double duration = *store.items().first().duration;
        // At least the 0.6 s waited before stop, and at most the time since just before start.
        QVERIFY2(duration >= 0.6 && duration <= seconds, qPrintable(QString::number(duration)));
    }

    // A start while the last recording is still finishing waits for it: that video is
    // filed whole first, then the new one starts under a name of its own.
    void aStartWhileTheLastRecordingFinishesComesAfterIt_data()
    {
        QTest::addColumn<bool>("endReported");
        QTest::newRow("the engine reports the end") << true;
        QTest::newRow("the fallback files it") << false;
    }
    void aStartWhileTheLastRecordingFinishesComesAfterIt()
    {
        QFETCH(bool, endReported);
        setAudio(false, false);
        QTemporaryDir library;
        Store store(library.path());
        auto pipeline = std::make_unique<ScriptedPipeline>();
        ScriptedPipeline *engine = pipeline.get();
        Recorder recorder(std::move(pipeline), store);
        ManualFallback fallback(recorder);
        QSignalSpy filed(&recorder, &Recorder::videoFiled);
        QVERIFY(!await(recorder.start(screenArea())));
        const QString first = recorder.fileName();
        recorder.stop();

        // The second start is not awaited here, because it must wait until the first recording is
        // filed.
        QCoro::Task<std::optional<RecorderFailure>> second = recorder.start(screenArea());
        // One event loop pass lets the task run until it starts waiting.
        QCoreApplication::processEvents();
        QVERIFY(!recorder.isRecording());
        QCOMPARE(recorder.fileName(), first);
        QCOMPARE(store.items().size(), 0);
        // The first recording ends either through the engine's report or through the fallback, and
        // either must release the waiting start.
        if (endReported)
            emit engine->finished();
        else
            fallback.fire();
        const std::optional<RecorderFailure> failure = await(std::move(second));
        QVERIFY2(!failure, failure ? qPrintable(failure->description()) : "");
        QVERIFY(recorder.isRecording());
        // The waiting start must not have cut the first recording short.
        QVERIFY(!engine->cutShort);
        QCOMPARE(store.items().size(), 1);
        // Items are listed newest first; here the only item is the first recording, and after the
        // next filing the second recording leads.
        QCOMPARE(store.items().first().file, first);
        QVERIFY(recorder.fileName() != first);

        recorder.stop();
        emit engine->finished();
        QTRY_COMPARE_WITH_TIMEOUT(store.items().size(), 2, 30000);
        QCOMPARE(store.items().first().file, recorder.fileName());
        QCOMPARE(filed.size(), 2);
        fallback.fire(); // the fallbacks of both recordings find them filed
        QCOMPARE(store.items().size(), 2);
    }

    // The same on the real engine: a start right after a stop files both videos, each a
    // complete, readable file.
    void recordsAgainRightAfterAStop()
    {
        setAudio(false, false);
        QTemporaryDir library;
        Store store(library.path());
        Recorder recorder(std::make_unique<GstRecordingPipeline>(), store);
        ManualFallback fallback(recorder);
        QVERIFY(!await(recorder.start(screenArea())));
        const QString first = recorder.fileName();
        recorder.stop();
        // On the real engine, the new start returns only after the first video is filed, as the
        // item count shows.
        const std::optional<RecorderFailure> failure = await(recorder.start(screenArea()));
        QVERIFY2(!failure, failure ? qPrintable(failure->description()) : "");
        QVERIFY(recorder.isRecording());
        QCOMPARE(store.items().size(), 1);
        QCOMPARE(store.items().first().file, first);

        const QString second = recorder.fileName();
        recorder.stop();
        QTRY_COMPARE_WITH_TIMEOUT(store.items().size(), 2, 3900); // the engine reported the end
        // Newest first: the second recording now leads the list.
        QCOMPARE(store.items().first().file, second);
        for (const Item &video : store.items())
            QCOMPARE(probeStreams(*store.url(video)).filter(QStringLiteral("h264,video")).size(), 1);
    }

    void endingsFileOnceOrReportTheMissingFile_data()
    {
        QTest::addColumn<bool>("writesFile");
        QTest::addColumn<int>("items");
        // streamStopped ends the recording without a stop. The written file is filed once; a
        // missing file is reported instead and nothing is filed.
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
        QSignalSpy failed(&recorder, &Recorder::failed);
        QVERIFY(!await(recorder.start(screenArea())));
        // The engine reports that its stream ended with no stop asked for.
        emit engine->streamStopped();
        QVERIFY(!recorder.isRecording());
        QTRY_COMPARE_WITH_TIMEOUT(store.items().size(), items, 30000);
        emit engine->finished(); // a late end report changes nothing
        QTest::qWait(200);
        QCOMPARE(store.items().size(), items);
        QCOMPARE(changed.size(), writesFile ? 3 : 2); // no notification when the file is missing
        QCOMPARE(failed.size(), writesFile ? 0 : 1);
        if (!writesFile)
            QCOMPARE(failed.first().first().value<RecorderFailure>().description(),
                     QStringLiteral("A gravação falhou: arquivo não foi criado"));
    }

    void cleanupTestCase()
    {
        // Kills the shared sound server only if some row started it.
        if (m_soundServer.state() != QProcess::NotRunning) {
            m_soundServer.kill();
            m_soundServer.waitForFinished();
        }
    }
};

// QApplication is needed because NoiseWindow is a widget and recordsEachAudioSetting reads the
// primary screen.
ZIVOZODU_TEST_MAIN(RecorderTest, QApplication)
#include "tst_recorder.moc"
