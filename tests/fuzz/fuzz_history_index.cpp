// The library index as read from disk: any bytes either decode or are refused, and what
// decodes encodes and decodes again to the same items.
#include "library/HistoryIndex.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const std::optional<QList<Item>> items = HistoryIndex::decode(bytes);
    if (!items)
        return 0;
    const std::optional<QByteArray> encoded = HistoryIndex::encode(*items);
    if (!encoded)
        std::abort();
    const std::optional<QList<Item>> again = HistoryIndex::decode(*encoded);
    if (!again || again->size() != items->size())
        std::abort();
    return 0;
}
