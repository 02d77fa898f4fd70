#include "TestMain.h"

#include "SecretServiceDaemon.h"

#include "ai/Keychain.h"
#include "ai/Provider.h"
#include "ai/ui/ProviderSection.h"

#include <QApplication>
#include <QFile>
#include <QStandardPaths>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QSignalSpy>

namespace {

QString run(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.start(program, arguments);
    process.waitForFinished(10000);
    return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
}

} // namespace

// A key typed while the keyring is locked, on a private X display (tests/x11/harness): the
// keyring's daemon asks for its password in a prompt window, and the save waits for the answer.
class KeyringPromptTest : public QObject
{
    Q_OBJECT

    SecretServiceDaemon m_keyring;

private slots:
    void initTestCase()
    {
        // The prompt is a program the bus starts: it must know this display.
        QProcess update;
        update.start(QStringLiteral("dbus-update-activation-environment"), {QStringLiteral("DISPLAY")});
        QVERIFY(update.waitForFinished(10000));
        QCOMPARE(update.exitCode(), 0);

        // A login keyring made with a password, then locked by starting the daemon again.
        // The keyring library keeps its first connection to the service for the whole process,
        // so this process first calls it once the locked daemon runs.
        QVERIFY(m_keyring.start());
        QTRY_VERIFY(QFile::exists(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)
                                  + QStringLiteral("/keyrings/login.keyring")));
        m_keyring.stop();
        QVERIFY(m_keyring.start(false));
    }

    void saveWaitsForTheUnlockPrompt()
    {
        ProviderSection section(Provider::openai);
        QSignalSpy loaded(&section, &ProviderSection::keyLoaded);
        QSignalSpy saved(&section, &ProviderSection::keySaved);
        section.show();
        QVERIFY(loaded.wait(10000));

        section.keyField()->setFocus();
        QTest::keyClicks(section.keyField(), QStringLiteral("sk-desbloqueada"));

        // The daemon's prompt appears; the user types the password and confirms.
        QString prompt;
        QVERIFY(QTest::qWaitFor([&] {
            prompt = run(QStringLiteral("xdotool"), {QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                                     QStringLiteral("--class"), QStringLiteral("gcr-prompter")})
                         .section(u'\n', 0, 0);
            return !prompt.isEmpty();
        }, 30000));
        // A user slower than any service's answer time: the save still waits, not failed.
        QVERIFY(!QTest::qWaitFor([&] { return !section.failureLine()->isHidden() || !saved.isEmpty(); },
                                 Keychain::answerTimeoutMs + 1000));
        run(QStringLiteral("xdotool"), {QStringLiteral("windowactivate"), QStringLiteral("--sync"), prompt});
        run(QStringLiteral("xdotool"), {QStringLiteral("type"), QString::fromLatin1(SecretServiceDaemon::password)});
        run(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("Return")});

        QTRY_VERIFY_WITH_TIMEOUT(!saved.isEmpty(), 30000);
        QCOMPARE(Keychain::get(Provider(Provider::openai).keyAccount()), QStringLiteral("sk-desbloqueada"));
        QVERIFY(section.failureLine()->isHidden());
    }
};

ZIVOZODU_TEST_MAIN(KeyringPromptTest, QApplication)
#include "tst_keyringprompt.moc"
