#include "LinkLifetime.h"

namespace share {

std::string remainingLifetimeText(const Upload& upload, std::int64_t now) {
  if (!upload.expiresAt) return "sem expirar";
  const std::int64_t left = *upload.expiresAt - now;
  if (upload.purged || left <= 0) return "expirado";
  const auto ceilDiv = [](std::int64_t a, std::int64_t b) { return (a + b - 1) / b; };
  if (left < 3600) return "expira em " + std::to_string(ceilDiv(left, 60)) + " min";
  if (left < 2 * 86400) return "expira em " + std::to_string(ceilDiv(left, 3600)) + " h";
  return "expira em " + std::to_string(ceilDiv(left, 86400)) + " d";
}

}  // namespace share
