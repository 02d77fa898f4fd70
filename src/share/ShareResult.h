#pragma once

#include "ai/AIError.h"
#include "library/Item.h"

#include <QByteArray>
#include <QString>

#include <optional>

// The upload's answer: the server's id of the upload, the public link, when it expires (none:
// never) and the secret that revokes it.
struct ShareResult {
    QString id;
    QString url;
    std::optional<qint64> expiresAt; // seconds since 1970-01-01 UTC
    QString deleteToken;

    // The expiry as the library keeps it, none when the link does not expire.
    std::optional<Timestamp> expiryTimestamp() const;

    // Decodes the JSON answer {"id", "url", "expires_at"?, "delete_token"}; other keys are
    // ignored. A missing or mistyped field is an error naming it.
    static Outcome<ShareResult> decode(const QByteArray &json);

    friend bool operator==(const ShareResult &, const ShareResult &) = default;
};

// A link's remaining lifetime: "sem expirar", "expirado", "expira em 5 min", "expira em 3 h",
// "expira em 7 dias".
QString expiryText(const std::optional<Timestamp> &expires, Timestamp now = timestampNow());
