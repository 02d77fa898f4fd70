/*
 * Reads the share server and the default link lifetime from the preferences at each call, falling
 * back to the built-in server and to seven days.
 */
#include "share/ShareConfig.h"

#include "services/BaseURL.h"
#include "services/Preferences.h"

namespace ShareConfig {

QString defaultServer()
{
    return QStringLiteral(ZIVOZODU_SHARE_SERVER);
}

QString server()
{
    const QString stored = Preferences::string(Preferences::Keys::shareServer).value_or(QString());
    return trimmedBaseURL(stored.isEmpty() ? defaultServer() : stored);
}

ShareExpiry expiry()
{
    return shareExpiry(Preferences::integer(Preferences::Keys::shareExpiry)).value_or(ShareExpiry::d7);
}

} // namespace ShareConfig
