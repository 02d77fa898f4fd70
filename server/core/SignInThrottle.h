#pragma once
// Failed sign-ins counted per key (an address or an account) in a fixed window: past the
// allowance, further attempts are refused until the window ends, right password or not.

#include "Clock.h"

#include <cstdint>
#include <mutex>
#include <string>
#include <unordered_map>

namespace share {

class SignInThrottle {
 public:
  SignInThrottle(const Clock& clock, int failuresAllowed, std::int64_t windowSeconds)
      : clock_(clock), allowed_(failuresAllowed), window_(windowSeconds) {}

  bool blocked(const std::string& key);
  void recordFailure(const std::string& key);

 private:
  struct Window {
    std::int64_t startedAt;
    int failures;
  };
  void forgetEnded(std::int64_t now);

  const Clock& clock_;
  const int allowed_;
  const std::int64_t window_;
  std::mutex mutex_;
  std::unordered_map<std::string, Window> windows_;
};

}  // namespace share
