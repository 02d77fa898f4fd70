#pragma once

#include "share/ShareExpiry.h"

#include <QObject>
#include <QString>

// The share settings, read afresh at every use: the server and the default link lifetime
// (the API key is in the keychain, account "share.key").
namespace ShareConfig {

inline constexpr const char *keyAccount = "share.key";

// The built-in server, a build option (ZIVOZODU_SHARE_SERVER).
QString defaultServer();
// "share.server", or the built-in server when absent or empty; trimmed of every leading and
// trailing "/" and space.
QString server();
// "share.expiry": d7 when absent or not one of the five lifetimes.
ShareExpiry expiry();

} // namespace ShareConfig

// "ZivozoduShareConfigChanged": announced after the authentication link stored a new key (and
// maybe a new server). The program has one, made by its composition root. GUI thread only.
class ShareConfigChanges : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;
    void announce() { emit changed(); }

signals:
    void changed();
};
