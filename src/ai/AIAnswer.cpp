#include "ai/AIClient.h"

#include "services/Graphemes.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QStringDecoder>

// Reading a provider's answer: the text of a success, the message of a refusal.
namespace AIClient {

namespace {

const QString emptyAnswer = QStringLiteral("Resposta vazia do provedor.");

std::optional<QString> strictUtf8(const QByteArray &bytes)
{
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder(bytes);
    if (decoder.hasError())
        return std::nullopt;
    return text;
}

} // namespace

Outcome<QString> parseAnswer(const Request &request, int status, const QByteArray &body)
{
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(body, &parseError);
    const QJsonObject json = document.isObject() ? document.object() : QJsonObject();

    if (status < 200 || status > 299) {
        QString detail;
        const QJsonValue message = json.value("error").toObject().value("message");
        if (json.value("error").isObject() && message.isString())
            detail = message.toString();
        else
            detail = strictUtf8(body).value_or(QString());
        // Some providers quote the key they refused: the message is shown, the key never is
        // (a key too short to be real would only garble the words it happens to match).
        if (request.key.size() >= 8)
            detail.replace(request.key, QStringLiteral("•••"));
        if (!message.isString())
            detail = firstCharacters(detail, errorExcerptLength);
        return AIError{request.shortName + QStringLiteral(" respondeu ") + QString::number(status)
                       + QStringLiteral(": ") + detail};
    }

    std::optional<QString> text;
    if (request.messagesAPI) {
        if (json.value("content").isArray()) {
            QStringList parts;
            for (const QJsonValue &element : json.value("content").toArray()) {
                const QJsonValue part = element.toObject().value("text");
                if (part.isString())
                    parts << part.toString();
            }
            text = parts.join(u'\n');
        }
    } else {
        const QJsonValue content =
            json.value("choices").toArray().at(0).toObject().value("message").toObject().value("content");
        if (content.isString())
            text = content.toString();
    }
    const QString trimmed = text.value_or(QString()).trimmed();
    if (trimmed.isEmpty())
        return AIError{emptyAnswer};
    return trimmed;
}

} // namespace AIClient
