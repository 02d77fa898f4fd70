#pragma once

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QElapsedTimer>
#include <QProcess>
#include <QTest>

#include <signal.h>

// A Secret Service of its own for a test, on the session bus that the test command provides:
// gnome-keyring's daemon with a login keyring unlocked by a throw-away password. It is
// stopped with the test.
// How long a test waits for a key to reach the keyring: a loaded machine's daemon can take
// several seconds over the writes of a key typed character by character.
inline constexpr int keyringWaitMs = 30'000;

class SecretServiceDaemon
{
public:
    // `unlocked`: the login keyring is unlocked (made first if need be) by the password;
    // otherwise an existing keyring stays locked until the user answers the daemon's prompt.
    bool start(bool unlocked = true)
    {
        if (!QDBusConnection::sessionBus().isConnected())
            return false;
        QStringList arguments {QStringLiteral("--foreground"), QStringLiteral("--components=secrets")};
        if (unlocked)
            arguments << QStringLiteral("--unlock");
        m_process.start(QStringLiteral("gnome-keyring-daemon"), arguments);
        if (!m_process.waitForStarted())
            return false;
        if (unlocked)
            m_process.write(password);
        m_process.closeWriteChannel();
        // Wait for our daemon's name before any call, so that the bus does not start another.
        QElapsedTimer waited;
        waited.start();
        while (!registered() && waited.elapsed() < 10'000)
            QTest::qWait(50);
        return registered();
    }
    // Ends the daemon and waits until its name is gone from the bus.
    void stop()
    {
        if (m_process.state() == QProcess::NotRunning)
            return;
        resume();
        m_process.terminate();
        if (!m_process.waitForFinished(5000))
            m_process.kill();
        QElapsedTimer waited;
        waited.start();
        while (registered() && waited.elapsed() < 10'000)
            QTest::qWait(50);
    }
    void pause() { ::kill(pid_t(m_process.processId()), SIGSTOP); }
    void resume() { ::kill(pid_t(m_process.processId()), SIGCONT); }
    ~SecretServiceDaemon() { stop(); }

    static constexpr const char *password = "test-password";

private:
    static bool registered()
    {
        return QDBusConnection::sessionBus().interface()->isServiceRegistered(QStringLiteral("org.freedesktop.secrets"));
    }
    QProcess m_process;
};
