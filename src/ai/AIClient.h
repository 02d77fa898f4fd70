#pragma once

#include "ai/AIError.h"
#include "ai/Provider.h"

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QUrl>

#include <QCoroTask>

#include <optional>
#include <utility>

// Talks to the chosen AI provider: describes an image or translates a text. Two request
// families: the Anthropic messages API for `anthropic`, chat completions for the others.
// Callers pass a provider that is configured; nothing here is retried or logged.
namespace AIClient {

inline constexpr int timeoutMs = 90'000;
inline constexpr int describeMaxTokens = 1500;
inline constexpr int translateMaxTokens = 4000;
inline constexpr int imageLimit = 1568;
inline constexpr qsizetype errorExcerptLength = 200;

QString describePrompt();
QString translatePrompt(const QString &text, const QString &languageName);

// One request ready to go, built away from the GUI thread.
struct Request {
    QUrl url;
    QList<std::pair<QByteArray, QByteArray>> headers; // in the order they are set
    QByteArray body;
    bool messagesAPI = false;
    QString shortName; // prefix of status errors
    QString key;       // the API key sent, kept out of the errors shown
};

// The image scaled so that its longer side is at most `maxSize` (orientation applied, aspect
// kept, never enlarged) and encoded as PNG; none when it cannot be read.
std::optional<QByteArray> scaledPNG(const QString &path, int maxSize);

// The request skeleton: "URL inválida: <url>" when `url` is not an absolute URL.
Outcome<Request> makeRequest(const QString &url, const QJsonObject &body);
Outcome<Request> anthropicRequest(const Provider &provider, const QByteArray &base64PNG);
Outcome<Request> openAIRequest(const Provider &provider, const QByteArray &base64PNG);
Outcome<Request> translateRequest(const Provider &provider, const QString &text, const QString &languageName);

// Turns an answer into text. `status` is 0 when the answer carried none.
Outcome<QString> parseAnswer(const Request &request, int status, const QByteArray &body);

// Sends the request on the calling thread's network manager.
QCoro::Task<Outcome<QString>> send(Request request);

// `path` is the item's image file. The result is trimmed.
QCoro::Task<Outcome<QString>> describe(QString path, Provider provider);
QCoro::Task<Outcome<QString>> translate(QString text, QString languageName, Provider provider);

} // namespace AIClient
