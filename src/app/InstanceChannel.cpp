/*
 * Keeps one running instance per user over a local socket inside a folder that must belong to this
 * user and grant no group or other permission bits. socketPath picks and checks that folder. A
 * later start calls handOver, which writes its arguments as one compact JSON array line and waits
 * for the "ok" line. The first instance calls listen, which reads one line per connection,
 * answers, disconnects and emits received with the string elements.
 */
#include "app/InstanceChannel.h"

#include "services/Trace.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLocalServer>
#include <QLocalSocket>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// Each wait in handOver has its own limit: one second to connect, then up to five seconds for the
// write and for each read. A line longer than 64 KiB is refused.
constexpr int connectTimeoutMs = 1000;
constexpr int answerTimeoutMs = 5000;
constexpr qint64 maxMessageBytes = 64 * 1024;
const QByteArray accepted = "ok\n";

// A folder that belongs to this user and that nobody else may enter.
bool isPrivateFolder(const QString &path)
{
    struct stat info {};
    if (lstat(QFile::encodeName(path).constData(), &info) != 0)
        return false;
    // lstat does not follow a symlink, so a link to a directory fails S_ISDIR. The mask 077 keeps
    // the group and other bits: mode 0700 passes, while 0750 or 0701 fails.
    return S_ISDIR(info.st_mode) && info.st_uid == geteuid() && (info.st_mode & 077) == 0;
}

} // namespace

InstanceChannel::InstanceChannel(QObject *parent)
    : QObject(parent)
{
}

InstanceChannel::~InstanceChannel() = default;

std::optional<QString> InstanceChannel::socketPath()
{
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    // XDG_RUNTIME_DIR is used only when it is set and private. Otherwise the folder is the temp
    // directory plus the effective uid, such as /tmp/zivozodu-1000 for uid 1000.
    const QString folder = !runtime.isEmpty() && isPrivateFolder(runtime)
                               ? runtime + QStringLiteral("/zivozodu")
                               : QDir::tempPath() + QStringLiteral("/zivozodu-%1").arg(geteuid());
    ::mkdir(QFile::encodeName(folder).constData(), 0700); // may exist already: checked below
    if (!isPrivateFolder(folder))
        return std::nullopt;
    return folder + QStringLiteral("/instance");
}

bool InstanceChannel::handOver(const QStringList &arguments)
{
    const std::optional<QString> path = socketPath();
    if (!path)
        return false;
    QLocalSocket socket;
    socket.connectToServer(*path);
    if (!socket.waitForConnected(connectTimeoutMs))
        return false;
    socket.write(QJsonDocument(QJsonArray::fromStringList(arguments)).toJson(QJsonDocument::Compact) + '\n');
    if (!socket.waitForBytesWritten(answerTimeoutMs))
        return false;
    QByteArray answer;
    // Reads until a newline arrives or one wait runs out. An answer that carries anything besides
    // exactly "ok\n" counts as refused.
    while (!answer.contains('\n') && socket.waitForReadyRead(answerTimeoutMs))
        answer += socket.readAll();
    return answer == accepted;
}

bool InstanceChannel::listen()
{
    const std::optional<QString> path = socketPath();
    if (!path) {
        TRACE(QStringLiteral("instância: sem pasta privada para o soquete"));
        return false;
    }
    m_server = new QLocalServer(this);
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    QLocalServer::removeServer(*path); // nobody answered there: a crashed instance's leftover
    if (!m_server->listen(*path)) {
        TRACE(QStringLiteral("instância: não foi possível escutar: ") + m_server->errorString());
        return false;
    }
    connect(m_server, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket *socket = m_server->nextPendingConnection()) {
            connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
            connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
                // A partial line waits for more data. Once more than 64 KiB is buffered without a
                // newline, the connection is aborted.
                if (!socket->canReadLine()) {
                    if (socket->bytesAvailable() > maxMessageBytes)
                        socket->abort();
                    return;
                }
                // Invalid JSON or a non-array gives an empty array. Non-string elements are
                // dropped, and the sender is still answered "ok".
                const QJsonDocument message = QJsonDocument::fromJson(socket->readLine(maxMessageBytes).trimmed());
                QStringList arguments;
                for (const QJsonValue &value : message.array())
                    if (value.isString())
                        arguments << value.toString();
                socket->write(accepted);
                socket->disconnectFromServer();
                // Emitted only after the answer is written and the disconnect has begun, so the
                // sender's wait does not depend on what the receivers do.
                emit received(arguments);
            });
        }
    });
    return true;
}
