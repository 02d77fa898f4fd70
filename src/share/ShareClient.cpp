/*
 * Sends the sharing server's three requests: upload, ping and delete. Each public call builds its
 * body and awaits send, which builds the request on a worker thread through request, reading the
 * server address and key header at that moment. send then posts it and turns any status outside
 * 2xx into an AIError through failure. upload decodes the answer as a ShareResult, ping reads its
 * message, and revoke needs only the success; the functions keep no state between calls.
 */
#include "share/ShareClient.h"

#include "ai/HttpExchange.h"
#include "ai/Keychain.h"
#include "share/ShareConfig.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QUuid>
#include <QtConcurrent/QtConcurrentRun>

#include <QCoroFuture>

namespace ShareClient {
namespace {

// An empty object when the body is not JSON or not an object, so a caller's value() lookup yields
// undefined instead of failing.
QJsonObject jsonObject(const QByteArray &body)
{
    const QJsonDocument document = QJsonDocument::fromJson(body);
    return document.isObject() ? document.object() : QJsonObject();
}

// The request to `path` on the configured server, with the key header always present. The
// keychain may take a moment: this runs off the GUI thread.
Outcome<HttpExchange::Post> request(const QString &path)
{
    const QString server = ShareConfig::server();
    const QUrl url(server + path, QUrl::StrictMode);
    // Rejects an empty server, since the URL is then relative, and a host typed without a scheme,
    // which also parses as relative. Schemes other than http and https are refused as well, all
    // before the keychain is read.
    if (!url.isValid() || url.isRelative() || url.host().isEmpty()
        || (url.scheme() != QLatin1String("https") && url.scheme() != QLatin1String("http")))
        return AIError{QStringLiteral("Compartilhar: endereço do servidor inválido (%1) — corrija em Ajustes → Compartilhar")
                           .arg(server)};
    HttpExchange::Post post;
    post.url = url;
    post.timeoutMs = timeoutMs;
    // Always sent, empty without a key: a null value would drop the header altogether.
    QByteArray key = Keychain::get(QString::fromLatin1(ShareConfig::keyAccount)).value_or(QString()).toUtf8();
    if (key.isNull())
        key = QByteArray("");
    post.headers.append({"X-Veru-Key", key});
    return post;
}

// Builds the request away from the GUI thread, sends it, and hands back the body of a 2xx
// answer.
QCoro::Task<Outcome<QByteArray>> send(QString path, QByteArray contentType, QByteArray body)
{
    // request runs in the thread pool, and awaiting its QFuture resumes this coroutine when it
    // finishes without blocking the GUI event loop. path is captured by value, so the lambda owns
    // its copy.
    QFuture<Outcome<HttpExchange::Post>> building = QtConcurrent::run([path] { return request(path); });
    Outcome<HttpExchange::Post> prepared = co_await building;
    if (auto *error = std::get_if<AIError>(&prepared))
        co_return *error;
    // Only a Post can be left here, since the error alternative was returned just above.
    HttpExchange::Post post = std::get<HttpExchange::Post>(std::move(prepared));
    if (!contentType.isEmpty())
        post.headers.append({"Content-Type", contentType});
    post.body = std::move(body);

    // Tasks are named before they are awaited: GCC 12 destroys temporaries inside a co_await
    // expression twice.
    QCoro::Task<HttpExchange::Answer> exchange = HttpExchange::post(std::move(post));
    const HttpExchange::Answer answer = co_await exchange;
    // A transport error, meaning no HTTP answer at all, is passed on unchanged before the status
    // is looked at.
    if (answer.transportError)
        co_return AIError{*answer.transportError};
    // Only 200–299 counts as success. For example, 401 with the body {"error":"chave inválida"}
    // becomes "Compartilhar: chave inválida", and 502 with an HTML body becomes "Compartilhar:
    // HTTP 502".
    if (answer.status < 200 || answer.status > 299)
        co_return failure(answer.status, answer.body);
    co_return answer.body;
}

} // namespace

UploadBody uploadBody(const QByteArray &png, ShareExpiry expiry)
{
    UploadBody made;
    // A fresh random boundary for each body, "Zivozodu-" followed by an upper-case UUID.
    made.boundary = "Zivozodu-" + QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper().toLatin1();
    QByteArray &body = made.body;
    // Two parts in this order. First the expires field as decimal seconds, with 0 for never; then
    // the PNG as the file screenshot.png. The closing delimiter ends with "--" and CRLF.
    body += "--" + made.boundary + "\r\nContent-Disposition: form-data; name=\"expires\"\r\n\r\n";
    body += QByteArray::number(rawValue(expiry)) + "\r\n";
    body += "--" + made.boundary + "\r\n";
    body += "Content-Disposition: form-data; name=\"file\"; filename=\"screenshot.png\"\r\n";
    body += "Content-Type: image/png\r\n\r\n";
    // The PNG bytes go in raw, with no transfer encoding.
    body += png;
    body += "\r\n--" + made.boundary + "--\r\n";
    return made;
}

AIError failure(int status, const QByteArray &body)
{
    // A non-JSON body, or one whose error is missing or not a string, falls back to the status
    // number.
    const QJsonValue error = jsonObject(body).value(QLatin1String("error"));
    const QString detail = error.isString() ? error.toString() : QStringLiteral("HTTP ") + QString::number(status);
    return AIError{QStringLiteral("Compartilhar: ") + detail};
}

QCoro::Task<Outcome<ShareResult>> upload(QByteArray png, ShareExpiry expiry)
{
    UploadBody made = uploadBody(png, expiry);
    QCoro::Task<Outcome<QByteArray>> sending =
        send(QStringLiteral("/api/upload"), "multipart/form-data; boundary=" + made.boundary, std::move(made.body));
    Outcome<QByteArray> answer = co_await sending;
    if (auto *error = std::get_if<AIError>(&answer))
        co_return *error;
    // A 2xx body that is not the expected JSON still fails here, through decode's error.
    co_return ShareResult::decode(std::get<QByteArray>(answer));
}

QCoro::Task<Outcome<QString>> ping()
{
    QCoro::Task<Outcome<QByteArray>> sending = send(QStringLiteral("/api/ping"), {}, {});
    Outcome<QByteArray> answer = co_await sending;
    if (auto *error = std::get_if<AIError>(&answer))
        co_return *error;
    const QJsonValue message = jsonObject(std::get<QByteArray>(answer)).value(QLatin1String("message"));
    // A 2xx answer without a message string, even a non-JSON body, still counts as success.
    co_return message.isString() ? message.toString() : QStringLiteral("OK");
}

QCoro::Task<Outcome<bool>> revoke(QString id, QString token)
{
    // Compact JSON {"id":…,"token":…}. The answer's body is never read: any 2xx means revoked.
    const QByteArray body = QJsonDocument(QJsonObject{{QStringLiteral("id"), id}, {QStringLiteral("token"), token}})
                                .toJson(QJsonDocument::Compact);
    QCoro::Task<Outcome<QByteArray>> sending = send(QStringLiteral("/api/delete"), "application/json", body);
    Outcome<QByteArray> answer = co_await sending;
    if (auto *error = std::get_if<AIError>(&answer))
        co_return *error;
    co_return true;
}

} // namespace ShareClient
