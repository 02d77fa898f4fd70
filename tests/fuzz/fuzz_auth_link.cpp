// Links handed to the program from outside: an accepted one always has an acceptable key and
// no server but an https one.
#include "share/AuthLink.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    const std::optional<AuthLink> link = parseAuthLink(text);
    if (!link)
        return 0;
    if (!acceptableShareKey(link->key) || link->key != link->key.trimmed())
        std::abort();
    if (link->server && !link->server->startsWith(QLatin1String("https://")))
        std::abort();
    return 0;
}
