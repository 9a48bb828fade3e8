#pragma once
// Time for the whole system: a monotonic millisecond clock for time-outs and periods, and the
// local wall clock for stamps, day files and milliseconds since midnight. Both can be
// overridden by tests so that time-outs and midnight or day roll-overs are tested without
// waiting.
#include <atomic>
#include <cstdint>
#include <functional>

namespace platform {

struct LocalTime {
  int year = 0;         // e.g. 2026
  int month = 0;        // 1..12
  int day = 0;          // 1..31
  int hour = 0;         // 0..23
  int minute = 0;
  int second = 0;
  int millisecond = 0;
  int dayOfWeek = 0;    // 0 = Sunday
  int dayOfYear = 0;    // 0..365
};

// Milliseconds on a monotonic clock (arbitrary origin).
std::int64_t MonotonicMs();
// Milliseconds since the Unix epoch on the wall clock.
std::int64_t WallEpochMs();
// The wall clock broken down in local time.
LocalTime LocalNow();
// Local time of any epoch millisecond value.
LocalTime ToLocalTime(std::int64_t epochMs);
// Epoch milliseconds of a local date and time (fields beyond their ranges are normalised).
std::int64_t FromLocalTime(const LocalTime& t);
// Milliseconds since local midnight, 0 .. 86,399,999.
std::int64_t MsSinceMidnight();

// A clock a test owns: while it exists, MonotonicMs and WallEpochMs read its values.
// Only one may exist at a time.
class ManualClock {
 public:
  explicit ManualClock(std::int64_t wallEpochMs = 0, std::int64_t monotonicMs = 1'000'000);
  ~ManualClock();
  ManualClock(const ManualClock&) = delete;
  ManualClock& operator=(const ManualClock&) = delete;

  void Advance(std::int64_t ms);  // moves both clocks
  void SetWall(std::int64_t epochMs);
  std::int64_t Monotonic() const { return m_mono.load(); }
  std::int64_t Wall() const { return m_wall.load(); }

 private:
  std::atomic<std::int64_t> m_mono;
  std::atomic<std::int64_t> m_wall;
};

}  // namespace platform
