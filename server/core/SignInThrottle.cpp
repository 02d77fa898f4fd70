/*
 * Counts failures per key in a window that starts at the first failure and lasts window_ seconds.
 * blocked reads the count and recordFailure adds to it, both under one mutex, and windows that
 * have ended are dropped lazily.
 */
#include "SignInThrottle.h"

namespace share {

bool SignInThrottle::blocked(const std::string& key) {
  std::lock_guard lock(mutex_);
  const auto it = windows_.find(key);
  if (it == windows_.end()) return false;
  if (clock_.seconds() - it->second.startedAt >= window_) {
    windows_.erase(it);
    return false;
  }
  return it->second.failures >= allowed_;
}

void SignInThrottle::recordFailure(const std::string& key) {
  std::lock_guard lock(mutex_);
  const std::int64_t now = clock_.seconds();
  // Keeps the table bounded when many addresses or names are tried.
  if (windows_.size() > 10'000) forgetEnded(now);
  auto [it, inserted] = windows_.try_emplace(key, Window{now, 0});
  // A window that has ended restarts here, so this failure counts as the first of a new one.
  if (now - it->second.startedAt >= window_) it->second = Window{now, 0};
  ++it->second.failures;
}

void SignInThrottle::forgetEnded(std::int64_t now) {
  std::erase_if(windows_, [&](const auto& entry) { return now - entry.second.startedAt >= window_; });
}

}  // namespace share
