#include "share/AuthLink.h"

#include "server/core/ShareKey.h"

#include <QUrl>
#include <QUrlQuery>

namespace {

// The value of the first query item called `name`, decoded; none when there is none.
std::optional<QString> firstItem(const QUrlQuery &query, const QString &name)
{
    for (const auto &[key, value] : query.queryItems(QUrl::FullyDecoded))
        if (key == name)
            return value;
    return std::nullopt;
}

} // namespace

bool acceptableShareKey(const QString &key)
{
    const QString trimmed = key.trimmed();
    return trimmed.startsWith(QLatin1String(ShareKey::prefix.data(), qsizetype(ShareKey::prefix.size())))
        && trimmed.size() > 20;
}

std::optional<AuthLink> parseAuthLink(const QString &text)
{
    const QUrl url(text, QUrl::StrictMode);
    // Scheme and host compared as written too: the URL type folds both to lower case.
    if (!text.startsWith(QLatin1String("zivozodu://auth")) || !url.isValid() || url.host() != QLatin1String("auth"))
        return std::nullopt;
    const QUrlQuery query(url);
    const std::optional<QString> key = firstItem(query, QStringLiteral("key"));
    if (!key || !acceptableShareKey(*key))
        return std::nullopt;
    AuthLink link {key->trimmed(), std::nullopt};
    if (const std::optional<QString> server = firstItem(query, QStringLiteral("server"));
        server && server->startsWith(QLatin1String("https://")))
        link.server = *server;
    return link;
}
