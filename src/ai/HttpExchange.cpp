#include "ai/HttpExchange.h"

#include <QCoreApplication>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QThread>

#include <QCoroNetworkReply>

namespace HttpExchange {
namespace {

QNetworkAccessManager &networkManager()
{
    // One manager per sending thread, so connections are reused between requests. It lives as
    // long as its thread (the application object for the GUI thread).
    thread_local QPointer<QNetworkAccessManager> manager;
    if (!manager) {
        manager = new QNetworkAccessManager;
        QThread *thread = QThread::currentThread();
        if (QCoreApplication::instance() && thread == QCoreApplication::instance()->thread())
            manager->setParent(QCoreApplication::instance());
        else
            QObject::connect(thread, &QThread::finished, manager.data(), &QObject::deleteLater);
    }
    return *manager;
}

// Errors of the connection itself, as opposed to the ones Qt derives from an HTTP status
// (4xx and 5xx map to codes from 200 up).
bool brokeOff(QNetworkReply::NetworkError error)
{
    return error != QNetworkReply::NoError && error < QNetworkReply::ContentAccessDenied;
}

} // namespace

QCoro::Task<Answer> post(Post request)
{
    QNetworkRequest network(request.url);
    network.setTransferTimeout(request.timeoutMs);
    for (const auto &[name, value] : request.headers)
        network.setRawHeader(name, value);

    QNetworkReply *reply = networkManager().post(network, request.body);
    co_await reply;
    reply->deleteLater();

    Answer answer;
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    answer.status = status.isValid() ? status.toInt() : 0;
    if (brokeOff(reply->error()) || (!status.isValid() && reply->error() != QNetworkReply::NoError)) {
        answer.transportError = reply->errorString();
        co_return answer;
    }
    answer.body = reply->readAll();
    co_return answer;
}

} // namespace HttpExchange
