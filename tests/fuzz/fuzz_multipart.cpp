// The share server's multipart reader: any content type and body either split into parts that
// lie inside the body or are refused with a reason.
#include "Multipart.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const std::string_view input(reinterpret_cast<const char *>(data), size);
    // The first line is the Content-Type value, the rest the body.
    const size_t newline = input.find('\n');
    const std::string_view contentType = newline == std::string_view::npos ? input : input.substr(0, newline);
    const std::string_view body = newline == std::string_view::npos ? std::string_view() : input.substr(newline + 1);
    const share::MultipartResult result = share::parseMultipart(contentType, body);
    if (result.error) {
        if (result.error->reason.empty())
            std::abort();
        return 0;
    }
    for (const share::FormPart &part : result.parts)
        if (!part.data.empty()
            && (part.data.data() < body.data() || part.data.data() + part.data.size() > body.data() + body.size()))
            std::abort();
    return 0;
}
