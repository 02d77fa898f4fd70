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
    void namesMapToThemeEvents_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("event");
        QTest::newRow("Tink") << "Tink" << "screen-capture";
        QTest::newRow("Pop") << "Pop" << "message-new-instant";
        QTest::newRow("Glass") << "Glass" << "complete";
        QTest::newRow("unknown") << "Basso" << "";
    }
    void namesMapToThemeEvents()
    {
        QFETCH(QString, name);
        QFETCH(QString, event);
        QCOMPARE(Sounds::eventId(name), event);
    }

    void noSoundServerIsAnErrorNotAHang()
    {
        qputenv("PULSE_SERVER", "unix:" + m_runtime.filePath("missing").toLocal8Bit());
        QVERIFY(platform::playEventSound(QStringLiteral("complete")) < 0);
        Sounds::play(QStringLiteral("Glass")); // silent, and nothing for the caller to handle
        Sounds::play(QStringLiteral("Basso"));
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

        // Through the service: the sound shows up as a stream on the server.
        QTRY_VERIFY(!pactl({"list", "short", "sink-inputs"}).contains("\t")); // the first one has ended
        Sounds::play(QStringLiteral("Glass"));
        QTRY_VERIFY(pactl({"list", "sink-inputs"}).contains("complete"));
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
