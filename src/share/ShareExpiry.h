#pragma once

#include <QString>

#include <array>
#include <optional>

// How long a public link lives, in seconds (the upload's `expires` field); `never` is 0.
enum class ShareExpiry : qint64 { h1 = 3600, d1 = 86400, d7 = 604800, d30 = 2592000, never = 0 };

// In the order the settings picker lists them.
inline constexpr std::array<ShareExpiry, 5> allShareExpiries = {ShareExpiry::h1, ShareExpiry::d1, ShareExpiry::d7,
                                                                 ShareExpiry::d30, ShareExpiry::never};

inline qint64 rawValue(ShareExpiry expiry) { return qint64(expiry); }
// Exactly the five raw values; none for any other number.
std::optional<ShareExpiry> shareExpiry(qint64 rawValue);
// "1 hora", "1 dia", "7 dias", "30 dias", "Sem expirar".
QString label(ShareExpiry expiry);
