#pragma once

#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

// The real zivozodu-share on 127.0.0.1 with a data folder of its own, started by a test and
// stopped with it. ZIVOZODU_SHARE_BINARY names the server built beside the program.
class ShareServer
{
public:
    // Starts the server on a free port and waits for its readiness line.
    bool start()
    {
        m_process.setProcessChannelMode(QProcess::SeparateChannels);
        m_process.setReadChannel(QProcess::StandardError);
        m_process.start(QStringLiteral(ZIVOZODU_SHARE_BINARY),
                        {QStringLiteral("--listen"), QStringLiteral("127.0.0.1:0"), QStringLiteral("--data"), m_data.path(),
                         QStringLiteral("--sweep-interval-ms"), QStringLiteral("200")});
        if (!m_process.waitForStarted())
            return false;
        static const QRegularExpression ready(QStringLiteral("ouvindo em (http://127\\.0\\.0\\.1:\\d+)"));
        QString log;
        while (m_process.state() == QProcess::Running) {
            const QRegularExpressionMatch match = ready.match(log);
            if (match.hasMatch()) {
                m_url = match.captured(1);
                return true;
            }
            m_process.waitForReadyRead(100);
            log += QString::fromUtf8(m_process.readAllStandardError());
        }
        return false;
    }

    ~ShareServer()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.terminate();
            if (!m_process.waitForFinished(5000))
                m_process.kill();
        }
    }

    QString url() const { return m_url; }

    // A new account's API key, as `zivozodu-share account add` prints it.
    QString addAccount(const QString &email)
    {
        QProcess command;
        command.start(QStringLiteral(ZIVOZODU_SHARE_BINARY),
                      {QStringLiteral("--data"), m_data.path(), QStringLiteral("account"), QStringLiteral("add"), email});
        command.waitForFinished(20000);
        return QString::fromUtf8(command.readAllStandardOutput()).trimmed();
    }

    // The status of GET <path> on the server.
    int statusOf(const QString &path)
    {
        QProcess curl;
        curl.start(QStringLiteral("curl"), {QStringLiteral("-s"), QStringLiteral("-o"), QStringLiteral("/dev/null"),
                                            QStringLiteral("-w"), QStringLiteral("%{http_code}"), m_url + path});
        curl.waitForFinished(20000);
        return curl.readAllStandardOutput().toInt();
    }

private:
    QTemporaryDir m_data;
    QProcess m_process;
    QString m_url;
};
