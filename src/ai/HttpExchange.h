#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QUrl>

#include <QCoroTask>

#include <optional>
#include <utility>

// One POST over the calling thread's network manager, as the AI and share clients make it.
namespace HttpExchange {

struct Answer {
    // The network layer's description when the exchange broke off: no connection, a refusal,
    // a time-out, a reset, also after the status line arrived. None when the whole answer came.
    std::optional<QString> transportError;
    int status = 0; // 0 when the answer carried none
    QByteArray body;
};

struct Post {
    QUrl url;
    QList<std::pair<QByteArray, QByteArray>> headers; // in the order they are set
    QByteArray body;
    int timeoutMs = 60'000;
};

QCoro::Task<Answer> post(Post request);

} // namespace HttpExchange
