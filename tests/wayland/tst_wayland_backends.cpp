#include "TestMain.h"

#include "app/Capture.h"
#include "app/ClipboardHistory.h"
#include "app/LibraryWindowHost.h"
#include "library/ui/HistoryView.h"
#include "platform/ClipboardMonitor.h"
#include "platform/Portal.h"
#include "services/Pasteboard.h"
#include "library/Store.h"
#include "platform/WindowSystem.h"
#include "recording/GstRecordingPipeline.h"
#include "recording/Recorder.h"
#include "services/Preferences.h"
#include "services/ui/Toast.h"
#include "settings/Shortcut.h"

#include <QApplication>
#include <QBuffer>
#include <QCoroTask>
#include <QDir>
#include <QPainter>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QWidget>

#include <gst/gst.h>

#include <cstring>

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

// A full-screen window of known colours: red left half, blue right half, a green square.
class Pattern : public QWidget
{
public:
    static constexpr QRect square {200, 150, 100, 100};

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.fillRect(QRect(0, 0, width() / 2, height()), Qt::red);
        painter.fillRect(QRect(width() / 2, 0, width() - width() / 2, height()), Qt::blue);
        painter.fillRect(square, Qt::green);
    }
};

bool near(QRgb pixel, QColor expected)
{
    return qAbs(qRed(pixel) - expected.red()) < 8 && qAbs(qGreen(pixel) - expected.green()) < 8
           && qAbs(qBlue(pixel) - expected.blue()) < 8;
}

void setAudio(bool system, bool microphone)
{
    Preferences::set(Preferences::Keys::recSystem, system);
    Preferences::set(Preferences::Keys::recMic, microphone);
}

QString videoLine(QSize size)
{
    return QStringLiteral("h264,video,%1,%2").arg(size.width() & ~1).arg(size.height() & ~1);
}

// "codec,type[,width,height]" for each stream of a media file, as ffprobe reads it.
QString probeStreams(const QString &path)
{
    QProcess probe;
    probe.start("ffprobe", {"-v", "error", "-show_entries", "stream=codec_name,codec_type,width,height", "-of",
                            "csv=p=0", path});
    probe.waitForFinished(20000);
    return QString::fromUtf8(probe.readAllStandardOutput()).trimmed().replace(QLatin1Char('\n'), QLatin1Char(';'));
}

RecordingTarget wholeScreen()
{
    const Capture::Screen screen = Capture::screens().first();
    return RecordingTarget {screen.displayId, QRect(QPoint(), screen.pixelSize())};
}

// Records for three seconds and answers the filed video's streams, or what went wrong.
QString recordThreeSeconds(Recorder &recorder, Store &store)
{
    QSignalSpy filed(&recorder, &Recorder::videoFiled);
    QSignalSpy failed(&recorder, &Recorder::failed);
    if (const std::optional<RecorderFailure> failure = QCoro::waitFor(recorder.start(wholeScreen())))
        return failure->description();
    QTest::qWait(3000); // the length of the recording, not a wait for readiness
    recorder.stop();
    if (!QTest::qWaitFor([&] { return filed.size() + failed.size() > 0; }, 30000))
        return QStringLiteral("never filed");
    if (!failed.isEmpty())
        return failed.first().first().value<RecorderFailure>().description();
    if (filed.first().first().toDouble() < 2.0)
        return QStringLiteral("too short: %1 s").arg(filed.first().first().toDouble());
    if (store.items().size() != 1)
        return QStringLiteral("%1 items").arg(store.items().size());
    return probeStreams(*store.url(store.items().first()));
}

// The id of the PipeWire node named `name`; 0 while there is none.
quint32 pipeWireNode(const QString &name)
{
    QProcess list;
    list.start("pw-cli", {"ls", "Node"});
    list.waitForFinished(10000);
    quint32 id = 0;
    const QString wanted = QStringLiteral("node.name = \"%1\"").arg(name);
    for (const QString &line : QString::fromUtf8(list.readAllStandardOutput()).split(QLatin1Char('\n'))) {
        const QString trimmed = line.trimmed();
        if (trimmed.startsWith(QLatin1String("id ")))
            id = trimmed.mid(3).section(QLatin1Char(','), 0, 0).toUInt();
        else if (trimmed == wanted)
            return id;
    }
    return 0;
}

// A connection to the session's PipeWire, as the portal's OpenPipeWireRemote gives one.
int connectToPipeWire()
{
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address {};
    address.sun_family = AF_UNIX;
    const QByteArray path = qgetenv("XDG_RUNTIME_DIR") + "/pipewire-0";
    std::strncpy(address.sun_path, path.constData(), sizeof(address.sun_path) - 1);
    if (fd < 0 || ::connect(fd, reinterpret_cast<sockaddr *>(&address), sizeof(address)) != 0)
        return -1;
    return fd;
}

// Runs a wl-clipboard command (it reads and writes the clipboard as another program would)
// while this program's event loop keeps answering the compositor; its standard output.
QByteArray wlClipboard(const QString &command, const QStringList &arguments, const QByteArray &input = {})
{
    QProcess process;
    process.start(command, arguments);
    process.write(input);
    process.closeWriteChannel();
    QByteArray output;
    QTest::qWaitFor([&] {
        output += process.readAllStandardOutput();
        return process.state() == QProcess::NotRunning;
    }, 20000);
    return output + process.readAllStandardOutput();
}

QByteArray pngOf(QSize size, QColor colour)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

} // namespace

// The Wayland backends against a real compositor, its desktop portals and PipeWire.
class TestWaylandBackends : public QObject
{
    Q_OBJECT

private slots:
    void runsOnWayland()
    {
        QCOMPARE(platform::runningWindowSystem(), platform::WindowSystem::Wayland);
        QVERIFY(!Capture::screens().isEmpty());
        QVERIFY(Capture::screens().first().displayId.has_value());
    }

    void stillImageShowsTheOutput()
    {
        Pattern pattern;
        pattern.showFullScreen();
        const Capture::Screen screen = Capture::screens().first();
        QVERIFY(QTest::qWaitForWindowExposed(&pattern));
        QTRY_COMPARE_WITH_TIMEOUT(pattern.size(), screen.frame.size(), 20000);

        // The compositor shows the window's frame some time after it is exposed: read until it does.
        std::optional<QImage> image;
        QTRY_VERIFY_WITH_TIMEOUT((image = QCoro::waitFor(Capture::screenImage(screen)))
                                     && near(image->pixel(10, 10), Qt::red),
                                 20000);
        QCOMPARE(image->size(), screen.pixelSize());
        QVERIFY(near(image->pixel(image->width() - 10, image->height() - 10), Qt::blue));
        QVERIFY(near(image->pixel(Pattern::square.center()), Qt::green));
        QVERIFY(near(image->pixel(Pattern::square.right() + 2, Pattern::square.center().y()), Qt::red));
    }

    void portalFailureIsAnAnswer()
    {
        // A call the portal cannot serve ends with a failure and its reason, never a hang.
        QFuture<platform::portal::Answer> call = platform::portal::request(
            QStringLiteral("org.freedesktop.portal.Screenshot"), QStringLiteral("NoSuchMethod"), {}, {});
        QTRY_VERIFY_WITH_TIMEOUT(call.isFinished(), 20000);
        const platform::portal::Answer answer = call.result();
        QCOMPARE(answer.code, 2u);
        QVERIFY(!answer.error.isEmpty());
    }

    void otherProgramsCopiesAreSeenWithoutFocus()
    {
        // No window of this program is shown: only a clipboard manager's view sees these.
        Pasteboard pasteboard;
        pasteboard.watchWith(platform::createClipboardMonitor());
        QVERIFY(pasteboard.seesEveryChange());
        QTemporaryDir folder;
        Store store(folder.path());
        ClipboardHistory history(store, pasteboard);
        history.start();

        wlClipboard("wl-copy", {QStringLiteral("olá de outro programa")});
        QTRY_COMPARE_WITH_TIMEOUT(store.items().size(), 1, 10000);
        QCOMPARE(store.items().first().text.value_or(QString()), QStringLiteral("olá de outro programa"));

        const QByteArray png = pngOf(QSize(30, 20), Qt::darkCyan);
        wlClipboard("wl-copy", {"--type", "image/png"}, png);
        QTRY_COMPARE_WITH_TIMEOUT(store.items().size(), 2, 10000);
        QCOMPARE(store.items().first().kind, ItemKind::clipboardImage);
        QCOMPARE(pasteboard.image()->bytes, png);
    }

    void ownCopiesReachOtherPrograms()
    {
        Pasteboard pasteboard;
        pasteboard.watchWith(platform::createClipboardMonitor());
        const qint64 written = pasteboard.writeText(QStringLiteral("texto nosso, ação"));
        QCOMPARE(wlClipboard("wl-paste", {"--no-newline"}), QStringLiteral("texto nosso, ação").toUtf8());
        QCOMPARE(pasteboard.text(), QStringLiteral("texto nosso, ação"));

        const QByteArray png = pngOf(QSize(40, 24), Qt::magenta);
        pasteboard.writePng(png);
        QCOMPARE(wlClipboard("wl-paste", {"--type", "image/png"}), png);
        const QList<QByteArray> types = wlClipboard("wl-paste", {"--list-types"}).split('\n');
        QVERIFY(types.contains("image/bmp"));
        QCOMPARE(QImage::fromData(wlClipboard("wl-paste", {"--type", "image/bmp"}), "BMP").size(), QSize(40, 24));
        // The program's own writes count once each, never again as another program's copy.
        QTRY_VERIFY(pasteboard.types().contains(QStringLiteral("application/x-zivozodu-own")));
        QCOMPARE(pasteboard.changeCount(), written + 1);
    }

    void libraryNoticeWhereOnlyFocusedCopiesAreSeen()
    {
        Pasteboard pasteboard; // no monitor: only what the program's own windows see
        QVERIFY(!pasteboard.seesEveryChange());
        QTemporaryDir folder;
        Store store(folder.path());
        ClipboardHistory history(store, pasteboard);
        Toast toast;
        ShortcutSettings shortcuts;
        // Said the first time the library opens, not again.
        for (const QString &expected : {LibraryWindowHost::focusOnlyClipboardNotice(), QString()}) {
            LibraryWindowHost host(store, history, toast, shortcuts, ItemFlows {});
            host.showHistory();
            const HistoryView *view = host.window()->findChild<HistoryView *>();
            QVERIFY(view);
            QCOMPARE(view->notice(), expected);
        }
    }

    void recordingThroughThePortal()
    {
        QTemporaryDir folder;
        Store store(folder.path());
        setAudio(false, false);
        Recorder recorder(std::make_unique<GstRecordingPipeline>(GstRecordingPipeline::ScreenSource::ScreenCast), store);
        const QString result = recordThreeSeconds(recorder, store);
        if (result == RecorderFailure {RecorderFailure::noPermission, {}}.description()) {
            // A refusal is the recorder's "no screen access", and nothing is stored.
            QVERIFY(!recorder.isRecording());
            QVERIFY(store.items().isEmpty());
            QCOMPARE(QDir(store.videosDir()).entryList(QDir::Files), QStringList());
            // wlroots' software renderer offers the portal no buffer format it accepts for a
            // stream; the recording itself is covered below with a PipeWire stream of our own.
            QSKIP("this compositor's portal refuses to start a screen cast without a GPU");
        }
        QCOMPARE(result, videoLine(wholeScreen().pixelRect.size()));
    }

    void screenCastStreamIsRecorded()
    {
        // A live PipeWire video source, as the portal's stream would be: the portal's part is
        // handed in, everything after it is the recorder's own.
        if (!gst_is_initialized())
            gst_init(nullptr, nullptr);
        GstElement *source = gst_parse_launch(
            "videotestsrc is-live=true pattern=ball ! video/x-raw,format=BGRx,width=640,height=480,framerate=30/1 ! "
            "pipewiresink mode=provide stream-properties=\"p,media.class=Video/Source,node.name=zivozodu-test-stream\"",
            nullptr);
        QVERIFY(source);
        QVERIFY(gst_element_set_state(source, GST_STATE_PLAYING) != GST_STATE_CHANGE_FAILURE);
        quint32 node = 0;
        QTRY_VERIFY_WITH_TIMEOUT((node = pipeWireNode("zivozodu-test-stream")) != 0, 20000);

        QTemporaryDir folder;
        Store store(folder.path());
        setAudio(false, false);
        Preferences::set(Preferences::Keys::recScreenCastToken, QStringLiteral("token-1"));
        auto pipeline = std::make_unique<GstRecordingPipeline>(GstRecordingPipeline::ScreenSource::ScreenCast);
        QStringList tokensHanded;
        int fd = -1;
        pipeline->setScreenCastOpener([&](QString token) -> QCoro::Task<platform::ScreenCast> {
            tokensHanded << token;
            platform::ScreenCast cast;
            cast.pipeWireFd = fd = connectToPipeWire();
            cast.node = node;
            cast.size = QSize(640, 480);
            cast.restoreToken = QStringLiteral("token-2");
            co_return cast;
        });
        {
            Recorder recorder(std::move(pipeline), store);
            QCOMPARE(recordThreeSeconds(recorder, store), videoLine(QSize(640, 480)));
            // The stored restore token is handed to the portal, and the new one replaces it.
            QCOMPARE(tokensHanded, QStringList {QStringLiteral("token-1")});
            QCOMPARE(Preferences::string(Preferences::Keys::recScreenCastToken), QStringLiteral("token-2"));
        }
        QVERIFY(fd >= 0);
        QCOMPARE(fcntl(fd, F_GETFD), -1); // the connection went with the recording
        gst_element_set_state(source, GST_STATE_NULL);
        gst_object_unref(source);
    }
};

ZIVOZODU_TEST_MAIN(TestWaylandBackends, QApplication)
#include "tst_wayland_backends.moc"
