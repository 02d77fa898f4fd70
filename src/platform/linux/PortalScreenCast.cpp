/*
 * Opens a screen-cast session through the desktop portal in the order the portal requires:
 * CreateSession, then SelectSources and Start on that session, then OpenPipeWireRemote. Each step
 * awaits the portal's answer, and every failure after CreateSession closes the opened session and
 * empties cast.session before returning. On success the caller gets the first stream's PipeWire
 * node and size, any restore token, and a PipeWire descriptor of its own. closeScreenCast ends a
 * session by its handle.
 */
#include "platform/Portal.h"
#include "platform/ScreenCast.h"

#include <QCoroFuture>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusUnixFileDescriptor>
#include <QDBusVariant>

#include <fcntl.h>
#include <unistd.h>

namespace platform {
namespace {

const QString kScreenCast = QStringLiteral("org.freedesktop.portal.ScreenCast");
constexpr uint kMonitor = 1;
constexpr uint kCursorEmbedded = 2;
constexpr uint kPersistUntilRevoked = 2;

// The first stream of a Start answer: a(ua{sv}), the node and its properties.
bool readFirstStream(const QVariant &streams, quint32 *node, QSize *size)
{
    // Streams arrive as a D-Bus argument of type a(ua{sv}); any other value means there is no
    // stream to read.
    if (!streams.canConvert<QDBusArgument>())
        return false;
    const QDBusArgument argument = streams.value<QDBusArgument>();
    bool found = false;
    argument.beginArray();
    while (!argument.atEnd()) {
        quint32 id = 0;
        QVariantMap properties;
        argument.beginStructure();
        argument >> id >> properties;
        argument.endStructure();
        // Every entry is still read, so the array is consumed fully before endArray. Only the
        // first entry sets the node: for streams 40 and 41, the node is 40.
        if (found)
            continue;
        found = true;
        *node = id;
        const QVariant sizeValue = properties.value(QStringLiteral("size"));
        // The size is an (ii) structure. Without it, *size keeps whatever value it had before.
        if (sizeValue.canConvert<QDBusArgument>()) {
            const QDBusArgument pair = sizeValue.value<QDBusArgument>();
            int width = 0;
            int height = 0;
            pair.beginStructure();
            pair >> width >> height;
            pair.endStructure();
            *size = QSize(width, height);
        }
    }
    argument.endArray();
    return found;
}

ScreenCast failure(ScreenCast cast, const portal::Answer &answer, const char *step)
{
    // An answer with code 1, or code 2 with no error text, is marked as refused. The step names
    // the message, for example "the portal refused the sources".
    cast.refused = answer.code == 1 || (answer.code == 2 && answer.error.isEmpty());
    cast.error = answer.error.isEmpty() ? QStringLiteral("the portal refused %1").arg(QLatin1String(step))
                                        : answer.error;
    // Before CreateSession succeeds the session is still empty, so nothing is closed.
    if (!cast.session.isEmpty())
        closeScreenCast(cast.session);
    cast.session.clear();
    return cast;
}

} // namespace

QCoro::Task<ScreenCast> openScreenCast(QString restoreToken)
{
    ScreenCast cast;
    // A version of 0 is taken as the ScreenCast interface being absent.
    const uint version = portal::interfaceVersion(kScreenCast);
    if (version == 0) {
        cast.error = QStringLiteral("no ScreenCast portal on the session bus");
        co_return cast;
    }

    QVariantMap options;
    options.insert(QStringLiteral("session_handle_token"), portal::newToken());
    QFuture<portal::Answer> created = portal::request(kScreenCast, QStringLiteral("CreateSession"), {}, options);
    const portal::Answer session = co_await created;
    if (session.code != 0)
        co_return failure(cast, session, "the session");
    cast.session = portal::objectPath(session.results.value(QStringLiteral("session_handle")));
    const QDBusObjectPath sessionPath(cast.session);

    options.clear();
    options.insert(QStringLiteral("types"), kMonitor);
    options.insert(QStringLiteral("multiple"), false);
    // The cursor is embedded only if AvailableCursorModes has that bit. Modes 3 give 3 & 2 = 2, so
    // cursor_mode is set; modes 1 leave it out.
    if (portal::property(kScreenCast, QStringLiteral("AvailableCursorModes")).toUInt() & kCursorEmbedded)
        options.insert(QStringLiteral("cursor_mode"), kCursorEmbedded);
    // Persistence and the restore token are only sent to version 4 or later. On older portals,
    // restoreToken is ignored.
    if (version >= 4) {
        options.insert(QStringLiteral("persist_mode"), kPersistUntilRevoked);
        if (!restoreToken.isEmpty())
            options.insert(QStringLiteral("restore_token"), restoreToken);
    }
    QFuture<portal::Answer> selected =
        portal::request(kScreenCast, QStringLiteral("SelectSources"), {QVariant::fromValue(sessionPath)}, options);
    const portal::Answer sources = co_await selected;
    if (sources.code != 0)
        co_return failure(cast, sources, "the sources");

    QFuture<portal::Answer> started = portal::request(
        kScreenCast, QStringLiteral("Start"), {QVariant::fromValue(sessionPath), QString()}, {});
    const portal::Answer start = co_await started;
    if (start.code != 0)
        co_return failure(cast, start, "to start");
    if (!readFirstStream(start.results.value(QStringLiteral("streams")), &cast.node, &cast.size)) {
        cast.error = QStringLiteral("the portal started no stream");
        closeScreenCast(cast.session);
        cast.session.clear();
        co_return cast;
    }
    // This stays empty when the portal returns no token.
    cast.restoreToken = start.results.value(QStringLiteral("restore_token")).toString();

    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.portal.Desktop"), QStringLiteral("/org/freedesktop/portal/desktop"), kScreenCast,
        QStringLiteral("OpenPipeWireRemote"));
    call << QVariant::fromValue(sessionPath) << QVariantMap();
    // This call is made directly, not through portal::request, and blocks this coroutine's thread
    // for up to 10000 ms.
    const QDBusMessage reply = QDBusConnection::sessionBus().call(call, QDBus::Block, 10000);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) {
        cast.error = reply.errorMessage().isEmpty() ? QStringLiteral("no PipeWire connection from the portal")
                                                    : reply.errorMessage();
        closeScreenCast(cast.session);
        cast.session.clear();
        co_return cast;
    }
    const QDBusUnixFileDescriptor descriptor = reply.arguments().first().value<QDBusUnixFileDescriptor>();
    // The descriptor object closes its own copy; the caller gets one of its own.
    cast.pipeWireFd = descriptor.isValid() ? fcntl(descriptor.fileDescriptor(), F_DUPFD_CLOEXEC, 3) : -1;
    // A negative value means the descriptor was invalid or duplication failed. The session is then
    // closed, but node and size keep what Start gave.
    if (cast.pipeWireFd < 0) {
        cast.error = QStringLiteral("no PipeWire connection from the portal");
        closeScreenCast(cast.session);
        cast.session.clear();
    }
    co_return cast;
}

void closeScreenCast(const QString &session)
{
    portal::closeSession(session);
}

} // namespace platform
