#include "RateLimiter.h"

#include <algorithm>

namespace share {

bool RateLimiter::take(std::int64_t accountId) {
  if (perMinute_ <= 0) return true;  // 0 turns the limit off
  const auto now = clock_.now();
  std::lock_guard lock(mutex_);
  auto [it, fresh] = buckets_.try_emplace(accountId, Bucket{double(perMinute_), now});
  Bucket& b = it->second;
  if (!fresh) {
    // A clock stepping backwards refills nothing rather than going negative.
    const double elapsed = std::max(0.0, std::chrono::duration<double>(now - b.refilledAt).count());
    b.tokens = std::min(double(perMinute_), b.tokens + elapsed * perMinute_ / 60.0);
    b.refilledAt = now;
  }
  if (b.tokens < 1.0) return false;
  b.tokens -= 1.0;
  return true;
}

}  // namespace share
