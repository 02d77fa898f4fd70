/*
 * Portal calls over the session bus. request predicts the Request object's path from the bus's
 * unique name and a fresh token, subscribes a ResponseReceiver to its Response signal, then calls
 * the method asynchronously. The receiver finishes the shared promise once, from the signal or a
 * failed call, then deletes itself. If the portal replies with another path, the subscription
 * moves there.
 */
#include "platform/Portal.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusVariant>
#include <QCoreApplication>
#include <QPromise>
#include <QTimer>

#include <memory>

namespace platform::portal {
namespace {

const QString kService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString kPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString kRequest = QStringLiteral("org.freedesktop.portal.Request");

// Receives one Response signal and finishes the request's promise, then goes.
class ResponseReceiver : public QObject
{
    Q_OBJECT

public:
    ResponseReceiver(QString path, std::shared_ptr<QPromise<Answer>> promise)
        : m_path(std::move(path))
        , m_promise(std::move(promise))
    {
    }

    bool subscribe()
    {
        return QDBusConnection::sessionBus().connect(kService, m_path, kRequest, QStringLiteral("Response"), this,
                                                     SLOT(response(uint, QVariantMap)));
    }

    void unsubscribe()
    {
        QDBusConnection::sessionBus().disconnect(kService, m_path, kRequest, QStringLiteral("Response"), this,
                                                 SLOT(response(uint, QVariantMap)));
    }

    // An older portal may choose another path than the one predicted.
    void follow(const QString &path)
    {
        // Checking m_done keeps a reply that comes after the Response signal from resubscribing a
        // receiver already due for deletion.
        if (m_done || path.isEmpty() || path == m_path)
            return;
        unsubscribe();
        m_path = path;
        if (!subscribe())
            finish(Answer{2, {}, QStringLiteral("cannot listen for the portal's answer")});
    }

    void finish(Answer answer)
    {
        // Reached from the signal, the call's error or a failed resubscription; only the first
        // answer counts.
        if (m_done)
            return;
        m_done = true;
        unsubscribe();
        m_promise->addResult(std::move(answer));
        m_promise->finish();
        deleteLater();
    }

public slots:
    void response(uint code, const QVariantMap &results) { finish(Answer{code, results, {}}); }

private:
    QString m_path;
    std::shared_ptr<QPromise<Answer>> m_promise;
    bool m_done = false;
};

} // namespace

QString newToken()
{
    // For pid 4242 tokens run zivozodu4242_1, zivozodu4242_2 and so on; the counter never resets
    // during the process.
    static quint64 counter = 0;
    return QStringLiteral("zivozodu%1_%2").arg(QCoreApplication::applicationPid()).arg(++counter);
}

QFuture<Answer> request(const QString &interface, const QString &method, const QVariantList &arguments,
                        QVariantMap options)
{
    auto promise = std::make_shared<QPromise<Answer>>();
    promise->start();
    QFuture<Answer> future = promise->future();
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        promise->addResult(Answer{2, {}, QStringLiteral("no session bus")});
        promise->finish();
        return future;
    }
    // The request object's path is known before the call, so the answer cannot arrive before
    // anyone listens for it.
    const QString token = newToken();
    // A unique name such as ":1.42" becomes "1_42": the leading colon is dropped and dots become
    // underscores.
    QString sender = bus.baseService().mid(1);
    sender.replace(QLatin1Char('.'), QLatin1Char('_'));
    const QString path = QStringLiteral("/org/freedesktop/portal/desktop/request/%1/%2").arg(sender, token);
    // The receiver lives until finish calls deleteLater; the watcher is its child and goes with
    // it.
    auto *receiver = new ResponseReceiver(path, promise);
    if (!receiver->subscribe()) {
        receiver->finish(Answer{2, {}, QStringLiteral("cannot listen for the portal's answer")});
        return future;
    }
    // handle_token carries the same token, so the portal's request path matches the one already
    // subscribed.
    options.insert(QStringLiteral("handle_token"), token);
    QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, interface, method);
    call.setArguments(QVariantList(arguments) << options);
    auto *watcher = new QDBusPendingCallWatcher(bus.asyncCall(call), receiver);
    // The receiver is the connection's context: once it is deleted, a late reply is dropped.
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, receiver, [receiver](QDBusPendingCallWatcher *call) {
        call->deleteLater();
        const QDBusPendingReply<QDBusObjectPath> reply = *call;
        if (reply.isError())
            receiver->finish(Answer{2, {}, reply.error().message()});
        else
            receiver->follow(reply.value().path());
    });
    return future;
}

QVariant property(const QString &interface, const QString &name)
{
    QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, QStringLiteral("org.freedesktop.DBus.Properties"),
                                                       QStringLiteral("Get"));
    call << interface << name;
    // The bus may have to start the portal first.
    const QDBusMessage reply = QDBusConnection::sessionBus().call(call, QDBus::Block, 5000);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return {};
    return reply.arguments().first().value<QDBusVariant>().variant();
}

uint interfaceVersion(const QString &interface)
{
    // An invalid QVariant converts to 0, so a missing portal or interface reads as version 0.
    return property(interface, QStringLiteral("version")).toUInt();
}

QString objectPath(const QVariant &value)
{
    // Any other value goes through toString, which is empty for an invalid value.
    if (value.canConvert<QDBusObjectPath>())
        return value.value<QDBusObjectPath>().path();
    return value.toString();
}

void closeSession(const QString &session)
{
    // An empty handle means no session, so nothing is sent. send does not wait for a reply.
    if (session.isEmpty())
        return;
    QDBusConnection::sessionBus().send(QDBusMessage::createMethodCall(
        kService, session, QStringLiteral("org.freedesktop.portal.Session"), QStringLiteral("Close")));
}

} // namespace platform::portal

#include "Portal.moc"
