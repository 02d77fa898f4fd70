#include "LinkLifetime.h"

namespace share {

namespace {

// Nearest whole number of `unit`s, halves away from zero (left is positive here).
std::int64_t nearest(std::int64_t left, std::int64_t unit) { return (2 * left + unit) / (2 * unit); }

}  // namespace

std::string remainingLifetimeText(const Upload& upload, std::int64_t now) {
  if (!upload.expiresAt) return "sem expirar";
  const std::int64_t left = *upload.expiresAt - now;
  if (upload.purged || left <= 0) return "expirado";
  // Minutes are cut, so an hour-long link reads "59 min" a second after it was made, never
  // "60 min"; hours and days are rounded.
  if (left < 3600) return "expira em " + std::to_string(left < 60 ? 1 : left / 60) + " min";
  if (left < 2 * 86400) return "expira em " + std::to_string(nearest(left, 3600)) + " h";
  return "expira em " + std::to_string(nearest(left, 86400)) + " dias";
}

}  // namespace share
