#pragma once
// A clock that moves only when the test says so.

#include "core/Clock.h"

namespace sharetest {

class FakeClock final : public share::Clock {
 public:
  std::chrono::system_clock::time_point now() const override { return now_; }
  void advance(std::chrono::seconds s) { now_ += s; }

 private:
  std::chrono::system_clock::time_point now_{std::chrono::seconds(1'800'000'000)};
};

}  // namespace sharetest
