#pragma once
// What this process sent to the system journal. Where no journal runs (CI, a bare container)
// the capture listens on the journal's own socket for as long as it lives, so the program's
// real journal writes arrive here; where one runs, journalctl reads this process's entries.

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <atomic>
#include <mutex>
#include <thread>

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

class JournalCapture
{
public:
    static constexpr const char *socketPath = "/run/systemd/journal/socket";

    JournalCapture()
    {
        if (QFile::exists(QString::fromLatin1(socketPath))) {
            m_useJournalctl = true;
            return;
        }
        const QString folder = QStringLiteral("/run/systemd/journal");
        for (QString path = folder; !QFileInfo::exists(path); path = QFileInfo(path).path())
            m_createdFolders.prepend(path);
        if (!QDir().mkpath(folder))
            return;
        m_fd = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        sockaddr_un address {};
        address.sun_family = AF_UNIX;
        qstrncpy(address.sun_path, socketPath, sizeof address.sun_path);
        if (m_fd < 0 || ::bind(m_fd, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0) {
            close();
            return;
        }
        m_reader = std::thread([this] { read(); });
    }

    ~JournalCapture() { close(); }

    JournalCapture(const JournalCapture &) = delete;
    JournalCapture &operator=(const JournalCapture &) = delete;

    // Whether the journal writes of this process can be seen at all.
    bool ready() const { return m_useJournalctl || m_fd >= 0; }

    // Every field of every entry this process sent so far, as raw bytes.
    QByteArray entries()
    {
        if (m_useJournalctl) {
            QProcess journalctl;
            journalctl.start(QStringLiteral("journalctl"),
                             {QStringLiteral("--no-pager"), QStringLiteral("-o"), QStringLiteral("export"),
                              QStringLiteral("_PID=%1").arg(::getpid())});
            journalctl.waitForFinished(30'000);
            return journalctl.readAllStandardOutput();
        }
        std::lock_guard lock(m_mutex);
        return m_received;
    }

private:
    void read()
    {
        QByteArray buffer(256 * 1024, Qt::Uninitialized);
        while (!m_stop) {
            pollfd wait {m_fd, POLLIN, 0};
            if (::poll(&wait, 1, 100) <= 0)
                continue;
            const ssize_t n = ::recv(m_fd, buffer.data(), size_t(buffer.size()), 0);
            if (n > 0) {
                std::lock_guard lock(m_mutex);
                m_received.append(buffer.constData(), n).append('\n');
            }
        }
    }

    void close()
    {
        m_stop = true;
        if (m_reader.joinable())
            m_reader.join();
        if (m_fd >= 0) {
            ::close(m_fd);
            ::unlink(socketPath);
        }
        m_fd = -1;
        for (auto folder = m_createdFolders.crbegin(); folder != m_createdFolders.crend(); ++folder)
            QDir().rmdir(*folder);
        m_createdFolders.clear();
    }

    bool m_useJournalctl = false;
    int m_fd = -1;
    QStringList m_createdFolders;
    std::atomic<bool> m_stop = false;
    std::thread m_reader;
    std::mutex m_mutex;
    QByteArray m_received;
};
