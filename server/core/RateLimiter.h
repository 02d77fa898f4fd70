#pragma once
// Uploads per account per minute, as a token bucket: a burst of the full allowance, then
// one upload every 60/N seconds.

#include "Clock.h"

#include <cstdint>
#include <mutex>
#include <unordered_map>

namespace share {

class RateLimiter {
 public:
  RateLimiter(const Clock& clock, int perMinute) : clock_(clock), perMinute_(perMinute) {}

  // Takes one token for the account; false when none is left.
  bool take(std::int64_t accountId);

 private:
  struct Bucket {
    double tokens;
    std::chrono::system_clock::time_point refilledAt;
  };
  const Clock& clock_;
  const int perMinute_;
  std::mutex mutex_;
  std::unordered_map<std::int64_t, Bucket> buckets_;
};

}  // namespace share
