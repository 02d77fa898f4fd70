// The share server's answer to an upload: decoded or refused with a message, never more.
#include "share/ShareResult.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray body(reinterpret_cast<const char *>(data), qsizetype(size));
    const Outcome<ShareResult> result = ShareResult::decode(body);
    if (const auto *error = std::get_if<AIError>(&result); error && error->message.isEmpty())
        std::abort();
    if (const auto *decoded = std::get_if<ShareResult>(&result))
        (void)decoded->expiryTimestamp();
    return 0;
}
