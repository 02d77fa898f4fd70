#pragma once
// The wall clock behind expiry, rate limits and sweeping, injectable so tests move time.

#include <chrono>
#include <cstdint>

namespace share {

class Clock {
 public:
  virtual ~Clock() = default;
  virtual std::chrono::system_clock::time_point now() const = 0;

  // Whole seconds since 1970-01-01 UTC, the unit of stored instants and of "expires_at".
  std::int64_t seconds() const {
    return std::chrono::duration_cast<std::chrono::seconds>(now().time_since_epoch()).count();
  }
};

class SystemClock final : public Clock {
 public:
  std::chrono::system_clock::time_point now() const override {
    return std::chrono::system_clock::now();
  }
};

}  // namespace share
