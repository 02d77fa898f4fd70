/*
 * Appends timestamped log lines, from any thread, to a file under the XDG state folder and to the
 * system log. log() formats the whole line on the calling thread and hands it to one
 * never-destroyed Writer. The Writer's detached thread takes the pending queue in one swap and
 * writes each batch with POSIX calls, keeping one backup when the file passes 2 MiB. flush() waits
 * for every line submitted before it and also runs at exit. tail() reads the current file back.
 */
#include "services/Trace.h"

#include "platform/SystemLog.h"

#include <QDir>
#include <QFile>
#include <QStringDecoder>

#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <deque>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Trace {

namespace {

// The check is strictly greater: a file of 2,097,152 bytes stays, and one of 2,097,153 is rotated
// before the next line.
constexpr off_t kRotateAbove = 2 * 1024 * 1024; // a file of exactly 2 MiB is kept

// A full line plus offsets into it, so the system log gets the label and the message without
// copying them.
struct Entry {
    std::string line;         // the whole line, newline included
    size_t labelStart = 0;    // the file label and the message, for the system log
    size_t labelLength = 0;
    size_t messageStart = 0;
    long lineNumber = 0;

    std::string_view label() const { return std::string_view(line).substr(labelStart, labelLength); }
    std::string_view message() const
    {
        // The subtraction of one drops the trailing newline that log() always appends.
        return std::string_view(line).substr(messageStart, line.size() - 1 - messageStart);
    }
};

// "src/services/Trace.cpp" gives "Trace" and "a.b.c" gives "a.b". Requiring dot > 0 keeps
// ".bashrc" whole, and an empty path gives an empty label.
std::string_view labelOf(std::string_view path)
{
    const size_t slash = path.find_last_of('/');
    if (slash != std::string_view::npos)
        path.remove_prefix(slash + 1);
    const size_t dot = path.find_last_of('.');
    if (dot != std::string_view::npos && dot > 0)
        path = path.substr(0, dot);
    return path;
}

QString stateHome()
{
    const QString configured = qEnvironmentVariable("XDG_STATE_HOME");
    // The XDG rules ignore a relative path, so a relative value falls back to ~/.local/state.
    if (!configured.isEmpty() && QDir::isAbsolutePath(configured))
        return configured;
    return QDir::homePath() + QStringLiteral("/.local/state");
}

// The single writer: callers append to `pending`; the thread drains it in order.
class Writer
{
public:
    Writer()
        : m_folder(stateHome() + QStringLiteral("/Zivozodu"))
        , m_path(m_folder + QStringLiteral("/zivozodu.log"))
        , m_backupPath(m_folder + QStringLiteral("/zivozodu.1.log"))
    {
        QDir().mkpath(m_folder);
        m_pathBytes = QFile::encodeName(m_path).toStdString();
        m_backupBytes = QFile::encodeName(m_backupPath).toStdString();
        // The writer thread captures this object, which is never destroyed, so detaching the
        // thread is sound. Registering flush() with atexit makes lines queued before exit reach
        // the file.
        std::thread([this] { run(); }).detach();
        std::atexit([] { Trace::flush(); });
    }

    const QString &path() const { return m_path; }

    void submit(Entry entry)
    {
        std::unique_lock lock(m_mutex);
        m_pending.push_back(std::move(entry));
        ++m_submitted;
        // The writer is woken only when it has marked itself idle, not on every line. When it is
        // already running, it will find the new line on its next swap.
        if (m_idle) {
            m_idle = false;
            // The mutex is released before notifying, so the woken thread does not block on it at
            // once.
            lock.unlock();
            m_wake.notify_one();
        }
    }

    void flush()
    {
        std::unique_lock lock(m_mutex);
        // The wait covers only the lines submitted so far; lines logged while waiting do not
        // extend it.
        const uint64_t target = m_submitted;
        m_done.wait(lock, [&] { return m_written >= target; });
    }

private:
    void run()
    {
        std::deque<Entry> batch;
        for (;;) {
            {
                std::unique_lock lock(m_mutex);
                m_idle = m_pending.empty();
                m_wake.wait(lock, [&] { return !m_pending.empty(); });
                m_idle = false;
                // Swapping under the lock lets the slow file writing run unlocked while callers
                // keep appending.
                batch.swap(m_pending);
            }
            writeBatch(batch);
            {
                std::lock_guard lock(m_mutex);
                // m_written grows only after the lines are on disk, so flush() returns once they
                // are written, not merely dequeued.
                m_written += batch.size();
            }
            m_done.notify_all();
            batch.clear();
        }
    }

    // Appends the batch, checking the size before every line so that the file exceeds
    // 2 MiB by at most one line. Every failure is silent: the line is lost.
    void writeBatch(const std::deque<Entry> &batch)
    {
        int fd = -1;
        off_t size = -1; // unknown until stat
        for (const Entry &entry : batch) {
            if (size < 0) {
                struct stat info {};
                // The file is checked with stat once per batch; after that, the size is tracked
                // from the bytes written. A missing file counts as 0.
                size = ::stat(m_pathBytes.c_str(), &info) == 0 ? info.st_size : 0;
            }
            // Rotation deletes the old backup and renames the current file over it, so at most one
            // backup exists.
            if (size > kRotateAbove) {
                if (fd >= 0) {
                    ::close(fd);
                    fd = -1;
                }
                ::unlink(m_backupBytes.c_str());
                ::rename(m_pathBytes.c_str(), m_backupBytes.c_str());
                size = 0;
            }
            if (fd < 0) {
                fd = ::open(m_pathBytes.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
                if (fd < 0) {
                    QDir().mkpath(m_folder); // the folder may have been removed meanwhile
                    fd = ::open(m_pathBytes.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
                }
            }
            if (fd >= 0) {
                const char *data = entry.line.data();
                size_t left = entry.line.size();
                // The loop resumes partial writes. An error drops the rest of the line, and only
                // the bytes actually written are added to size.
                while (left > 0) {
                    const ssize_t n = ::write(fd, data, left);
                    if (n <= 0)
                        break;
                    data += n;
                    left -= size_t(n);
                }
                size += off_t(entry.line.size() - left);
            }
            // Each line goes to the system log whether or not the file write succeeded.
            platform::writeSystemLog(entry.label(), entry.lineNumber, entry.message());
        }
        if (fd >= 0)
            ::close(fd);
    }

    const QString m_folder;
    const QString m_path;
    const QString m_backupPath;
    std::string m_pathBytes;
    std::string m_backupBytes;

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::condition_variable m_done;
    std::deque<Entry> m_pending;
    uint64_t m_submitted = 0;
    uint64_t m_written = 0;
    bool m_idle = false;
};

// Never destroyed: lines logged from static destructors must still find it.
Writer &writer()
{
    static Writer *instance = new Writer;
    return *instance;
}

bool onMainThread()
{
    // gettid equals getpid only on the process's initial thread. The answer is cached per thread.
    thread_local const bool isMain = ::gettid() == ::getpid();
    return isMain;
}

// "yyyy-MM-dd HH:mm:ss.SSS" in local time; the date and time part is cached per second.
void appendTimestamp(std::string &out)
{
    // Each thread caches the formatted second, so localtime_r runs at most once per second per
    // thread.
    thread_local time_t cachedSecond = -1;
    thread_local char cached[24];
    timespec now {};
    clock_gettime(CLOCK_REALTIME, &now);
    if (now.tv_sec != cachedSecond) {
        tm local {};
        localtime_r(&now.tv_sec, &local);
        std::snprintf(cached, sizeof cached, "%04d-%02d-%02d %02d:%02d:%02d", local.tm_year + 1900,
                      local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec);
        cachedSecond = now.tv_sec;
    }
    // For example, 45,678,901 ns gives 45 ms and the fraction ".045".
    const int millis = int(now.tv_nsec / 1000000);
    char fraction[5] = {'.', char('0' + millis / 100), char('0' + millis / 10 % 10), char('0' + millis % 10), 0};
    out.append(cached, 19);
    out.append(fraction, 4);
}

} // namespace

// Builds "<timestamp> [main] Label:line message\n" and records where the label and message sit for
// the system log.
void log(const QString &message, const char *file, long line)
{
    const QByteArray text = message.toUtf8();
    // A null file name gives an empty label, so the line reads ":<line> message".
    const std::string_view label = labelOf(file ? std::string_view(file) : std::string_view());
    Entry entry;
    // The 40 bytes cover the 23-character timestamp, the thread tag, the colon, the line number
    // and the space.
    entry.line.reserve(40 + label.size() + size_t(text.size()));
    appendTimestamp(entry.line);
    entry.line.append(onMainThread() ? " [main] " : " [bg] ");
    entry.labelStart = entry.line.size();
    entry.labelLength = label.size();
    entry.lineNumber = line;
    entry.line.append(label);
    entry.line.push_back(':');
    entry.line.append(std::to_string(line));
    entry.line.push_back(' ');
    entry.messageStart = entry.line.size();
    entry.line.append(text.constData(), size_t(text.size()));
    entry.line.push_back('\n');
    writer().submit(std::move(entry));
}

void log(const QString &message, std::source_location where)
{
    log(message, where.file_name(), long(where.line()));
}

QString filePath()
{
    return writer().path();
}

void flush()
{
    writer().flush();
}

QString fileLabel(const char *file)
{
    const std::string_view label = labelOf(file ? std::string_view(file) : std::string_view());
    return QString::fromUtf8(label.data(), qsizetype(label.size()));
}

QString tail(qsizetype n)
{
    QFile file(filePath());
    // An unreadable file, a read error and invalid UTF-8 all return the same fixed placeholder
    // text.
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("(log vazio)");
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return QStringLiteral("(log vazio)");
    QStringDecoder decoder(QStringDecoder::Utf8);
    const QString text = decoder.decode(bytes);
    if (decoder.hasError())
        return QStringLiteral("(log vazio)");

    if (text.isEmpty() || n <= 0)
        return QString();
    // The final line feed ends the last line; it does not begin another one.
    const bool endsWithNewline = text.endsWith(QLatin1Char('\n'));
    QStringList lines = text.split(QLatin1Char('\n'));
    if (endsWithNewline)
        lines.removeLast();
    // For "a\nb\nc\n" and n = 2, the lines are a, b and c, and the result is "b\nc\n". An n larger
    // than the line count returns the whole text.
    QString result = lines.mid(qMax<qsizetype>(0, lines.size() - n)).join(QLatin1Char('\n'));
    if (endsWithNewline)
        result += QLatin1Char('\n');
    return result;
}

} // namespace Trace
