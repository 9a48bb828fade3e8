/*
 * Finds a month and day's latest local midnight up to today, then judges last writes against it.
 */
#include "filebase/day_ring.h"

namespace filebase {
namespace {

std::int64_t MidnightMs(int year, int month, int day) {
  platform::LocalTime t;
  t.year = year;
  t.month = month;
  t.day = day;
  return platform::FromLocalTime(t);
}

bool DateExists(int year, int month, int day) {
  // Noon leaves room for clock changes; a date that does not exist comes back altered.
  const platform::LocalTime t = platform::ToLocalTime(MidnightMs(year, month, day) + 12 * 3600 * 1000);
  return t.month == month && t.day == day;
}

}  // namespace

std::int64_t LatestOccurrenceMs(int month, int day, const platform::LocalTime& today) {
  if (month < 1 || month > 12 || day < 1 || day > 31) return -1;
  int year = today.year;
  if (month > today.month || (month == today.month && day > today.day)) --year;
  // Eight years span the longest leap gap: 2103 back to 2096.
  for (int i = 0; i < 8; ++i, --year)
    if (DateExists(year, month, day)) return MidnightMs(year, month, day);
  return -1;
}

bool IsStaleDay(std::int64_t lastWriteMs, int month, int day, const platform::LocalTime& today) {
  const std::int64_t occurrence = LatestOccurrenceMs(month, day, today);
  if (occurrence >= 0 && lastWriteMs < occurrence) return true;
  // On 1 March 2025, a 29 February 2024 write falls before the 2 March 2024 limit.
  return lastWriteMs < MidnightMs(today.year - 1, today.month, today.day + 1);
}

}  // namespace filebase
