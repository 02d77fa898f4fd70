#pragma once

#include <QFuture>
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>

// Calls to the XDG desktop portal (org.freedesktop.portal.Desktop on the session bus). Its
// methods that may ask the user answer later, through the Response signal of a request object;
// these helpers wait for that answer. GUI thread only; the futures finish there.
namespace platform::portal {

struct Answer {
    // 0: done; 1: the user cancelled; 2: refused or failed (also: no portal, the call failed).
    uint code = 2;
    QVariantMap results;
    // Why a call failed before the portal answered, for the log; empty otherwise.
    QString error;
};

// Calls `method` of the portal's `interface` with `arguments` followed by `options`, to which
// a fresh request token is added, and finishes with the portal's answer.
QFuture<Answer> request(const QString &interface, const QString &method, const QVariantList &arguments,
                        QVariantMap options);

// A property of one of the portal's interfaces; invalid when the portal or the interface is
// missing. Blocks until the portal answers (at most a few seconds).
QVariant property(const QString &interface, const QString &name);
// The version the portal reports for `interface`; 0 when the portal or the interface is missing.
uint interfaceVersion(const QString &interface);

// A session or request handle as an answer carries it: an object path, or a string from an
// older portal.
QString objectPath(const QVariant &value);
// Ends a portal session (a screen cast, a set of shortcuts).
void closeSession(const QString &session);

// A fresh token for a request or session handle, unique in this process.
QString newToken();

} // namespace platform::portal
