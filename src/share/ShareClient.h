#pragma once

#include "ai/AIError.h"
#include "share/ShareExpiry.h"
#include "share/ShareResult.h"

#include <QByteArray>
#include <QString>

#include <QCoroTask>

#include <variant>

// The three requests of the link-sharing server. Each reads the server (ShareConfig::server),
// the key (keychain "share.key", sent as X-Veru-Key, "" when none) afresh. Errors are the
// network layer's description unchanged, or "Compartilhar: " + the server's `error` text (or
// "HTTP <status>" when it gave none).
namespace ShareClient {

inline constexpr int timeoutMs = 60'000;

// The multipart body and its boundary, byte for byte as the server reads them.
struct UploadBody {
    QByteArray boundary;
    QByteArray body;
};
UploadBody uploadBody(const QByteArray &png, ShareExpiry expiry);

// The detail of a failed answer: the JSON object's `error` string, else "HTTP <status>".
AIError failure(int status, const QByteArray &body);

QCoro::Task<Outcome<ShareResult>> upload(QByteArray png, ShareExpiry expiry);
// The server's status text (its `message`), or "OK" when it gave none.
QCoro::Task<Outcome<QString>> ping();
// True once revoked. (Not std::monostate: QCoro 0.8 never resumes the awaiter of a task
// whose value holds one.)
QCoro::Task<Outcome<bool>> revoke(QString id, QString token);

} // namespace ShareClient
