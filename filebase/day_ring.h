#pragma once
// The one-year ring of day files: which calendar day a file stands for, and when what it holds
// has become older than its day's latest occurrence.
#include <cstdint>

#include "platform/clock.h"

namespace filebase {

// Local midnight (epoch ms) of the latest date on or before today that has this month and day;
// -1 when no such date lies within the last eight years (30 February).
std::int64_t LatestOccurrenceMs(int month, int day, const platform::LocalTime& today);

// A day file is stale when its last write is older than the latest occurrence of its day, or
// older than a year (the same date a year ago, plus one day), which only matters for 29 February.
bool IsStaleDay(std::int64_t lastWriteMs, int month, int day, const platform::LocalTime& today);

}  // namespace filebase
