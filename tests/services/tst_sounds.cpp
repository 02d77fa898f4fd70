#include "TestMain.h"

#include "platform/EventSounds.h"
#include "services/Sounds.h"

#include <QCoreApplication>
#include <QProcess>
#include <QTemporaryDir>

#include <canberra.h>

namespace {

QString pactl(const QStringList &arguments)
{
    QProcess process;
    process.start(QStringLiteral("pactl"), arguments);
    process.waitForFinished(10000);
    return QString::fromLocal8Bit(process.readAllStandardOutput());
}

} // namespace

// The real libcanberra path: first with no sound server, then against a private PulseAudio
// server with a null sink started by the test.
class SoundsTest : public QObject
{
    Q_OBJECT

    QTemporaryDir m_runtime;
    QProcess m_server;

private slots:
    void noSoundServerIsAnErrorNotAHang()
    {
        qputenv("PULSE_SERVER", "unix:" + m_runtime.filePath("missing").toLocal8Bit());
        QVERIFY(platform::playEventSound(QStringLiteral("complete")) < 0);
    }

    void soundReachesTheServer()
    {
        const QString socket = m_runtime.filePath("native");
        m_server.setProcessEnvironment([&] {
            QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
            environment.insert("XDG_RUNTIME_DIR", m_runtime.path());
            return environment;
        }());
        m_server.start(QStringLiteral("pulseaudio"),
                       {"-n", "--daemonize=no", "--exit-idle-time=-1", "--disable-shm=yes", "--use-pid-file=no",
                        "-L", "module-null-sink", "-L", "module-native-protocol-unix auth-anonymous=1 socket=" + socket});
        QVERIFY(m_server.waitForStarted());
        qputenv("PULSE_SERVER", "unix:" + socket.toLocal8Bit());
        QTRY_VERIFY_WITH_TIMEOUT(pactl({"info"}).contains("Server Name"), 15000);

        QCOMPARE(platform::playEventSound(QStringLiteral("complete")), CA_SUCCESS);
        QCOMPARE(platform::playEventSound(QStringLiteral("no-such-event-in-any-theme")), CA_ERROR_NOTFOUND);

        // Through the service: each of the program's sounds is a theme sound that reaches the
        // server as a stream; a name the program does not use plays nothing.
        Sounds sounds;
        const auto playing = [] { return pactl({"list", "short", "sink-inputs"}).contains("\t"); };
        for (const QString name : {"Tink", "Pop", "Glass"}) {
            QTRY_VERIFY(!playing()); // the one before has ended
            sounds.play(name);
            QTRY_VERIFY2(playing(), qPrintable(name));
        }
        QTRY_VERIFY(!playing());
    }

    void cleanupTestCase()
    {
        if (m_server.state() != QProcess::NotRunning) {
            m_server.terminate();
            if (!m_server.waitForFinished(5000))
                m_server.kill();
            m_server.waitForFinished();
        }
    }
};

ZIVOZODU_TEST_MAIN(SoundsTest, QCoreApplication)
#include "tst_sounds.moc"
