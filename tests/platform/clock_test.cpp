/*
 * Checks the platform clock functions, first under a ManualClock that sets wall and monotonic
 * time, then against the running system's clock.
 */
#include "platform/clock.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

TEST(Clock, ManualClockDrivesBothClocksAndMidnight) {
  setenv("TZ", "UTC", 1);
  tzset();
  // 2026-12-21 23:59:59.500 UTC
  platform::LocalTime t{2026, 12, 21, 23, 59, 59, 500};
  std::int64_t wall = platform::FromLocalTime(t);
  platform::ManualClock clock(wall, 5000);
  EXPECT_EQ(platform::MonotonicMs(), 5000);
  EXPECT_EQ(platform::MsSinceMidnight(), 86'399'500);
  // The step crosses midnight: 86,399,500 + 600 - 86,400,000 leaves 100 ms, and the date moves on
  // to the 22nd.
  clock.Advance(600);
  EXPECT_EQ(platform::MonotonicMs(), 5600);
  EXPECT_EQ(platform::MsSinceMidnight(), 100);
  platform::LocalTime n = platform::LocalNow();
  EXPECT_EQ(n.day, 22);
  EXPECT_EQ(n.month, 12);
  EXPECT_EQ(n.dayOfWeek, 2);  // a Tuesday
}

TEST(Clock, RealClockIsMonotonic) {
  std::int64_t a = platform::MonotonicMs();
  std::int64_t b = platform::MonotonicMs();
  // Equality is allowed because both reads can fall in the same millisecond.
  EXPECT_LE(a, b);
  EXPECT_GE(platform::MsSinceMidnight(), 0);
  EXPECT_LT(platform::MsSinceMidnight(), 86'400'000);
}

}  // namespace
