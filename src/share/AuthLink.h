#pragma once

#include <QString>

#include <optional>

// The authentication link a share server's dashboard hands to the program:
// "zivozodu://auth?key=<key>[&server=https://…]". The key is a secret: callers write down at
// most the link's scheme and host.
struct AuthLink {
    QString key;                   // trimmed of white space
    std::optional<QString> server; // an https address, when the link names one
};

// A key the share servers issue: their prefix and more than 20 characters, once trimmed.
bool acceptableShareKey(const QString &key);

// The key and server of an authentication link; none when `text` is no such link (scheme and
// host compared as written) or its key is not acceptable. A server that is not https is left
// out, so a link cannot send the key in the clear.
std::optional<AuthLink> parseAuthLink(const QString &text);
