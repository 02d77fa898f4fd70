/*
 * Decodes the upload's JSON answer into a ShareResult, checking each field's type, and turns an
 * expiry time into the short text the library shows. Every decoding failure becomes an AIError
 * with the same prefix and a detail that names the problem.
 */
#include "share/ShareResult.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <cmath>

namespace {

AIError invalidAnswer(const QString &detail)
{
    return AIError{QStringLiteral("Resposta inválida do servidor de links: ") + detail};
}

} // namespace

std::optional<Timestamp> ShareResult::expiryTimestamp() const
{
    if (!expiresAt)
        return std::nullopt;
    return timestampFromUnix(double(*expiresAt));
}

Outcome<ShareResult> ShareResult::decode(const QByteArray &json)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(json, &error);
    if (error.error != QJsonParseError::NoError)
        return invalidAnswer(error.errorString());
    if (!document.isObject())
        return invalidAnswer(QStringLiteral("não é um objeto JSON"));
    const QJsonObject object = document.object();

    ShareResult result;
    // The three required strings are checked in this order, and the first bad one ends decoding.
    // For example, {"id":1} reports campo "id" não é texto, and an answer without url reports
    // campo "url" ausente.
    for (const auto &[name, field] : {std::pair{"id", &result.id}, std::pair{"url", &result.url},
                                     std::pair{"delete_token", &result.deleteToken}}) {
        const QJsonValue value = object.value(QLatin1String(name));
        if (!value.isString())
            return invalidAnswer(QStringLiteral("campo \"%1\" %2")
                                     .arg(QLatin1String(name),
                                          value.isUndefined() ? QStringLiteral("ausente") : QStringLiteral("não é texto")));
        *field = value.toString();
    }
    const QJsonValue expires = object.value(QLatin1String("expires_at"));
    // expires_at may be absent or null, meaning no expiry, or a number. A number beyond ±1e15 is
    // refused, and fractions are floored, so 1700000000.9 gives 1700000000.
    if (expires.isDouble()) {
        const double seconds = expires.toDouble();
        if (!std::isfinite(seconds) || std::fabs(seconds) > 1e15)
            return invalidAnswer(QStringLiteral("campo \"expires_at\" fora do intervalo"));
        result.expiresAt = qint64(std::floor(seconds));
    } else if (!expires.isUndefined() && !expires.isNull()) {
        return invalidAnswer(QStringLiteral("campo \"expires_at\" não é número"));
    }
    return result;
}

QString expiryText(const std::optional<Timestamp> &expires, Timestamp now)
{
    if (!expires)
        return QStringLiteral("sem expirar");
    // Seconds left. Under an hour the text counts minutes, floored with a minimum of 1, so both 30
    // and 90 give "expira em 1 min". Under two days it counts rounded hours, so 7200 gives "2 h";
    // beyond that it counts rounded days, so 200000 gives "2 dias".
    const double t = *expires - now;
    if (t <= 0)
        return QStringLiteral("expirado");
    if (t < 3600)
        return QStringLiteral("expira em %1 min").arg(qMax<qint64>(1, qint64(t / 60)));
    if (t < 172800)
        return QStringLiteral("expira em %1 h").arg(std::llround(t / 3600));
    return QStringLiteral("expira em %1 dias").arg(std::llround(t / 86400));
}
