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
class SecretServiceDaemon
{
public:
    bool start()
    {
        if (!QDBusConnection::sessionBus().isConnected())
            return false;
        m_process.start(QStringLiteral("gnome-keyring-daemon"),
                        {QStringLiteral("--foreground"), QStringLiteral("--unlock"), QStringLiteral("--components=secrets")});
        if (!m_process.waitForStarted())
            return false;
        m_process.write("test-password");
        m_process.closeWriteChannel();
        // Wait for our daemon's name before any call, so that the bus does not start another.
        QElapsedTimer waited;
        waited.start();
        while (!registered() && waited.elapsed() < 10'000)
            QTest::qWait(50);
        return registered();
    }
    void pause() { ::kill(pid_t(m_process.processId()), SIGSTOP); }
    void resume() { ::kill(pid_t(m_process.processId()), SIGCONT); }
    ~SecretServiceDaemon()
    {
        if (m_process.state() != QProcess::NotRunning) {
            resume();
            m_process.terminate();
            if (!m_process.waitForFinished(5000))
                m_process.kill();
        }
    }

private:
    static bool registered()
    {
        return QDBusConnection::sessionBus().interface()->isServiceRegistered(QStringLiteral("org.freedesktop.secrets"));
    }
    QProcess m_process;
};
