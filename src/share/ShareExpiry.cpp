/*
 * Maps raw second counts back to ShareExpiry values and gives each value its label.
 */
#include "share/ShareExpiry.h"

// A linear search over the five values. For example, 86400 gives d1, 0 gives never, and 60 gives
// none.
std::optional<ShareExpiry> shareExpiry(qint64 rawValue)
{
    for (ShareExpiry expiry : allShareExpiries)
        if (qint64(expiry) == rawValue)
            return expiry;
    return std::nullopt;
}

QString label(ShareExpiry expiry)
{
    switch (expiry) {
    case ShareExpiry::h1: return QStringLiteral("1 hora");
    case ShareExpiry::d1: return QStringLiteral("1 dia");
    case ShareExpiry::d7: return QStringLiteral("7 dias");
    case ShareExpiry::d30: return QStringLiteral("30 dias");
    case ShareExpiry::never: break;
    }
    return QStringLiteral("Sem expirar");
}
