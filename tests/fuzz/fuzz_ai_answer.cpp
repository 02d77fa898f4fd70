// A provider's answer, of either API family and any status: text or an error with a message,
// and a refusal never shows the key that was sent.
#include "ai/AIClient.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 2)
        return 0;
    AIClient::Request request;
    request.messagesAPI = data[0] & 1;
    request.shortName = QStringLiteral("Claude");
    request.key = QStringLiteral("sk-chave-secreta-123");
    const int statuses[] = {200, 201, 204, 400, 401, 404, 429, 500, 0, 302};
    const int status = statuses[data[1] % 10];
    const QByteArray body(reinterpret_cast<const char *>(data + 2), qsizetype(size - 2));
    const Outcome<QString> answer = AIClient::parseAnswer(request, status, body);
    if (const auto *error = std::get_if<AIError>(&answer)) {
        if (error->message.isEmpty() || error->message.contains(request.key))
            std::abort();
    } else if (std::get<QString>(answer).isEmpty()) {
        std::abort();
    }
    return 0;
}
