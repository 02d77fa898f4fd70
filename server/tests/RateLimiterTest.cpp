/*
 * Tests the per-account RateLimiter on a FakeClock. An allowance of N per minute is spent, then
 * refilled one unit every 60/N seconds and capped at N however long the wait. An allowance of 0
 * refuses nothing.
 */
#include "FakeClock.h"
#include "core/RateLimiter.h"

#include <gtest/gtest.h>

TEST(RateLimiter, AllowsTheMinutesAllowanceThenRefillsOverTime) {
  sharetest::FakeClock clock;
  share::RateLimiter limiter(clock, 3);
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(limiter.take(1)) << i;
  EXPECT_FALSE(limiter.take(1));
  EXPECT_TRUE(limiter.take(2)) << "each account has its own allowance";
  clock.advance(std::chrono::seconds(20));  // 60 s / 3 = one upload back
  EXPECT_TRUE(limiter.take(1));
  EXPECT_FALSE(limiter.take(1));
  clock.advance(std::chrono::hours(1));  // never more than the full allowance
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(limiter.take(1)) << i;
  EXPECT_FALSE(limiter.take(1));
}

TEST(RateLimiter, ZeroMeansUnlimited) {
  sharetest::FakeClock clock;
  share::RateLimiter limiter(clock, 0);
  for (int i = 0; i < 1000; ++i) ASSERT_TRUE(limiter.take(1));
}
