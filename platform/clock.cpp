/*
 * Reads the monotonic and wall clocks and converts between epoch milliseconds and local date and
 * time. Both readers look first at g_override, which a ManualClock points at itself; LocalNow and
 * MsSinceMidnight follow it too, as they start from WallEpochMs.
 */
#include "platform/clock.h"

#include <chrono>
#include <ctime>

namespace platform {
namespace {
std::atomic<ManualClock*> g_override{nullptr};
}

std::int64_t MonotonicMs() {
  if (ManualClock* c = g_override.load()) return c->Monotonic();
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

std::int64_t WallEpochMs() {
  if (ManualClock* c = g_override.load()) return c->Wall();
  using namespace std::chrono;
  return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

LocalTime ToLocalTime(std::int64_t epochMs) {
  std::int64_t secs = epochMs / 1000;
  int ms = static_cast<int>(epochMs % 1000);
  // Division rounds towards zero, so times before 1970 are shifted: -1 gives 0 s and -1 ms,
  // corrected to -1 s and 999 ms.
  if (ms < 0) {
    ms += 1000;
    --secs;
  }
  std::time_t t = static_cast<std::time_t>(secs);
  std::tm tm{};
  localtime_r(&t, &tm);
  LocalTime lt;
  lt.year = tm.tm_year + 1900;
  lt.month = tm.tm_mon + 1;
  lt.day = tm.tm_mday;
  lt.hour = tm.tm_hour;
  lt.minute = tm.tm_min;
  lt.second = tm.tm_sec;
  lt.millisecond = ms;
  lt.dayOfWeek = tm.tm_wday;
  lt.dayOfYear = tm.tm_yday;
  return lt;
}

std::int64_t FromLocalTime(const LocalTime& t) {
  std::tm tm{};
  tm.tm_year = t.year - 1900;
  tm.tm_mon = t.month - 1;
  tm.tm_mday = t.day;
  tm.tm_hour = t.hour;
  tm.tm_min = t.minute;
  tm.tm_sec = t.second;
  // Lets mktime work out whether daylight saving time applies.
  tm.tm_isdst = -1;
  std::time_t secs = mktime(&tm);
  return static_cast<std::int64_t>(secs) * 1000 + t.millisecond;
}

LocalTime LocalNow() { return ToLocalTime(WallEpochMs()); }

// Built from the clock fields, so on a day with a clock change it gives the time of day, not the
// time elapsed.
std::int64_t MsSinceMidnight() {
  LocalTime t = LocalNow();
  return ((static_cast<std::int64_t>(t.hour) * 60 + t.minute) * 60 + t.second) * 1000 + t.millisecond;
}

ManualClock::ManualClock(std::int64_t wallEpochMs, std::int64_t monotonicMs)
    : m_mono(monotonicMs), m_wall(wallEpochMs) {
  g_override.store(this);
}

ManualClock::~ManualClock() { g_override.store(nullptr); }

void ManualClock::Advance(std::int64_t ms) {
  m_mono += ms;
  m_wall += ms;
}

void ManualClock::SetWall(std::int64_t epochMs) { m_wall = epochMs; }

}  // namespace platform
