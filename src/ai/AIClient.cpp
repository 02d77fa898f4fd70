/*
 * Builds and sends provider requests to describe an image or translate a text. describe and
 * translate first build a Request on a thread pool, which covers reading and scaling the image and
 * choosing the request family by usesMessagesAPI. They then await send, which posts the request
 * through HttpExchange and hands the answer to parseAnswer. Each builder starts from makeRequest,
 * which checks the URL and adds the JSON content type. Only a successful skeleton gets its family
 * flag, short name and authorization headers.
 */
#include "ai/AIClient.h"

#include "ai/HttpExchange.h"

#include "library/PngEncoder.h"

#include <QImage>
#include <QImageReader>
#include <QJsonArray>
#include <QJsonDocument>
#include <QtConcurrent/QtConcurrentRun>

#include <QCoroFuture>

namespace AIClient {

namespace {

void addAuthorization(Request &request, const Provider &provider, const QString &key)
{
    // The key is kept on the request so that parseAnswer can mask it in error text.
    request.key = key;
    // The messages API always gets x-api-key and a version header, even with an empty key; the
    // other family gets a bearer header only when a key is set.
    if (provider.usesMessagesAPI()) {
        request.headers.append(std::pair<QByteArray, QByteArray>("x-api-key", key.toUtf8()));
        request.headers.append(std::pair<QByteArray, QByteArray>("anthropic-version", "2023-06-01"));
    } else if (!key.isEmpty()) {
        request.headers.append(std::pair<QByteArray, QByteArray>("Authorization", "Bearer " + key.toUtf8()));
    }
}

QJsonObject userMessage(const QJsonValue &content)
{
    return QJsonObject{{QStringLiteral("role"), QStringLiteral("user")}, {QStringLiteral("content"), content}};
}

Outcome<Request> describeRequest(const QString &path, const Provider &provider)
{
    // Images larger than imageLimit on either side are shrunk before base64, which keeps the
    // request body bounded.
    const std::optional<QByteArray> png = scaledPNG(path, imageLimit);
    if (!png)
        return AIError{QStringLiteral("Não consegui ler a imagem.")};
    const QByteArray base64 = png->toBase64();
    // The base64 text is computed once and handed to whichever family matches the provider.
    return provider.usesMessagesAPI() ? anthropicRequest(provider, base64) : openAIRequest(provider, base64);
}

} // namespace

QString describePrompt()
{
    return QStringLiteral("Descreva esta imagem de forma clara e objetiva, em português do Brasil. Se houver "
                          "texto visível, transcreva-o fielmente em uma seção final chamada \"Texto na imagem\".");
}

QString translatePrompt(const QString &text, const QString &languageName)
{
    return QStringLiteral("Traduza o texto a seguir para ") + languageName
           + QStringLiteral(". Responda apenas com a tradução, sem comentários.\n\n") + text;
}

std::optional<QByteArray> scaledPNG(const QString &path, int maxSize)
{
    QImageReader reader(path);
    // Orientation is applied before the size check, so a rotated photo is measured as it is shown.
    reader.setAutoTransform(true);
    QImage image = reader.read();
    if (image.isNull())
        return std::nullopt;
    if (image.width() > maxSize || image.height() > maxSize)
        image = image.scaled(maxSize, maxSize, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    return pngData(image);
}

Outcome<Request> makeRequest(const QString &url, const QJsonObject &body)
{
    const QUrl parsed(url, QUrl::StrictMode);
    // A URL without a scheme, such as api.example.com/v1, parses as relative and is refused.
    if (!parsed.isValid() || parsed.isRelative() || parsed.host().isEmpty())
        return AIError{QStringLiteral("URL inválida: ") + url};
    Request request;
    request.url = parsed;
    request.headers.append(std::pair<QByteArray, QByteArray>("Content-Type", "application/json"));
    request.body = QJsonDocument(body).toJson(QJsonDocument::Compact);
    return request;
}

Outcome<Request> anthropicRequest(const Provider &provider, const QByteArray &base64PNG)
{
    // Here the image comes before the prompt; the chat-completions body puts the prompt first and
    // sends the image as a data URL.
    const QJsonArray content{
        QJsonObject{{"type", "image"},
                    {"source", QJsonObject{{"type", "base64"},
                                           {"media_type", "image/png"},
                                           {"data", QString::fromLatin1(base64PNG)}}}},
        QJsonObject{{"type", "text"}, {"text", describePrompt()}},
    };
    const QJsonObject body{{"model", provider.model()},
                           {"max_tokens", describeMaxTokens},
                           {"messages", QJsonArray{userMessage(content)}}};
    Outcome<Request> request = makeRequest(provider.baseURL() + QStringLiteral("/v1/messages"), body);
    // Fields are filled only on a valid skeleton; an invalid-URL error passes through untouched.
    if (auto *ready = std::get_if<Request>(&request)) {
        ready->messagesAPI = true;
        ready->shortName = provider.shortName();
        addAuthorization(*ready, provider, provider.apiKey());
    }
    return request;
}

Outcome<Request> openAIRequest(const Provider &provider, const QByteArray &base64PNG)
{
    const QJsonArray content{
        QJsonObject{{"type", "text"}, {"text", describePrompt()}},
        QJsonObject{{"type", "image_url"},
                    {"image_url", QJsonObject{{"url", "data:image/png;base64," + QString::fromLatin1(base64PNG)}}}},
    };
    const QJsonObject body{{"model", provider.model()},
                           {"max_tokens", describeMaxTokens},
                           {"messages", QJsonArray{userMessage(content)}}};
    Outcome<Request> request = makeRequest(provider.baseURL() + QStringLiteral("/chat/completions"), body);
    if (auto *ready = std::get_if<Request>(&request)) {
        ready->shortName = provider.shortName();
        addAuthorization(*ready, provider, provider.apiKey());
    }
    return request;
}

Outcome<Request> translateRequest(const Provider &provider, const QString &text, const QString &languageName)
{
    // Translation sends text only, so both families share one body shape and differ only in path
    // and flag.
    const QString path = provider.usesMessagesAPI() ? QStringLiteral("/v1/messages") : QStringLiteral("/chat/completions");
    const QJsonObject body{{"model", provider.model()},
                           {"max_tokens", translateMaxTokens},
                           {"messages", QJsonArray{userMessage(translatePrompt(text, languageName))}}};
    Outcome<Request> request = makeRequest(provider.baseURL() + path, body);
    if (auto *ready = std::get_if<Request>(&request)) {
        ready->messagesAPI = provider.usesMessagesAPI();
        ready->shortName = provider.shortName();
        addAuthorization(*ready, provider, provider.apiKey());
    }
    return request;
}

QCoro::Task<Outcome<QString>> send(Request request)
{
    // Named first: GCC 12 destroys temporaries inside a co_await expression twice.
    QCoro::Task<HttpExchange::Answer> exchange = HttpExchange::post({request.url, request.headers, request.body, timeoutMs});
    const HttpExchange::Answer answer = co_await exchange;
    // A broken exchange is reported as the network layer describes it, even when a status
    // line came before the break; a whole answer is judged by its status.
    if (answer.transportError)
        co_return AIError{*answer.transportError};
    co_return parseAnswer(request, answer.status, answer.body);
}

QCoro::Task<Outcome<QString>> describe(QString path, Provider provider)
{
    // Reading the settings and the key, scaling and encoding all stay off the GUI thread.
    // The future is kept in a variable: GCC 12 destroys the captures of a lambda temporary
    // inside a co_await expression twice.
    QFuture<Outcome<Request>> building = QtConcurrent::run([path, provider] { return describeRequest(path, provider); });
    Outcome<Request> request = co_await building;
    // A build error returns before any network traffic.
    if (auto *error = std::get_if<AIError>(&request))
        co_return *error;
    // The request is moved out of the variant into send, which takes it by value.
    Outcome<QString> answer = co_await send(std::get<Request>(std::move(request)));
    co_return answer;
}

QCoro::Task<Outcome<QString>> translate(QString text, QString languageName, Provider provider)
{
    QFuture<Outcome<Request>> building =
        QtConcurrent::run([text, languageName, provider] { return translateRequest(provider, text, languageName); });
    Outcome<Request> request = co_await building;
    if (auto *error = std::get_if<AIError>(&request))
        co_return *error;
    Outcome<QString> answer = co_await send(std::get<Request>(std::move(request)));
    co_return answer;
}

} // namespace AIClient
