/*
 * Holds the view's calculations as functions without shared state, whose results depend on their
 * arguments alone. Both timer periods build on OsciWholeSeconds, and OsciPagedNewest asks the two
 * paging checks before it moves the index.
 */
#include "app/scope/chart/osci_view_rules.h"

#include <algorithm>
#include <cmath>

tagOsciRect OsciScreenPlotRect(const tagOsciRect& client) {
  // Widened before subtracting, so the width cannot overflow. A client from 0 to 805 gives a plot
  // from 80 to 724.
  const double w = static_cast<double>(client.right) - client.left;
  return {client.left + static_cast<std::int32_t>(0.1 * w), client.top + 31,
          client.left + static_cast<std::int32_t>(0.9 * w), client.bottom - 26};
}

tagOsciRect OsciMarkerRect(std::int32_t x, std::int32_t plotTop) { return {x - 4, plotTop - 12, x + 4, plotTop}; }

bool OsciPointInRect(const tagOsciRect& r, std::int32_t x, std::int32_t y) {
  return x >= r.left && x < r.right && y >= r.top && y < r.bottom;
}

tagOsciRect OsciOrderedRect(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2) {
  return {std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2)};
}

bool OsciNudgeCursor(bool selectedA, int dir, std::int32_t width, std::int32_t* a, std::int32_t* b) {
  std::int32_t& c = selectedA ? *a : *b;
  // Cursor B counts from the right edge, so its step is reversed and a key moves either cursor the
  // same way on screen.
  const std::int64_t next = static_cast<std::int64_t>(c) + (selectedA ? dir : -dir);
  if (next < 0 || next > width) return false;
  c = static_cast<std::int32_t>(next);
  return true;
}

std::int64_t OsciWholeSeconds(float spanSec) {
  // NaN and infinity count as 0; the clamp below keeps the cast within 64 bits.
  if (!std::isfinite(spanSec)) return 0;
  return static_cast<std::int64_t>(std::clamp(static_cast<double>(spanSec), -1e15, 1e15));
}

int OsciTimeAxisTimerPeriod(float spanSec) {
  // 12.7 s gives 12 + 200 = 212. The cap keeps the cast to int in range for huge spans.
  return spanSec <= 10.0f ? 200 : static_cast<int>(std::min<std::int64_t>(OsciWholeSeconds(spanSec), 1'000'000)) + 200;
}

int OsciZoomTimerPeriod(float spanSec) {
  return spanSec <= 1.0f ? 200 : static_cast<int>(std::min<std::int64_t>(OsciWholeSeconds(spanSec), 1'000'000)) + 200;
}

bool OsciCanPageBack(const CTrend::tagChartIndexes& ix) {
  return ix.nSamplesPerScreen > 0 && ix.nSamplesPerScreen <= OsciNewestIndex(ix);
}

bool OsciCanPageForward(const CTrend::tagChartIndexes& ix) { return OsciNewestIndex(ix) + 1 < ix.nFilled; }

std::int32_t OsciPagedNewest(const CTrend::tagChartIndexes& ix, bool forward) {
  const std::int64_t n = OsciNewestIndex(ix);
  const std::int64_t quarter = ix.nSamplesPerScreen / 4;
  if (forward) {
    if (!OsciCanPageForward(ix)) return ix.nNewest;
    // With 1000 samples per screen, newest 900 and fill 1000, the step to 1150 stops at 999.
    return static_cast<std::int32_t>(std::min<std::int64_t>(n + quarter, ix.nFilled - 1));
  }
  if (!OsciCanPageBack(ix)) return ix.nNewest;
  // Cannot go below 0, because the check above made sure that a whole screen is no more than n.
  return static_cast<std::int32_t>(n - quarter);
}

enTimeAxisCheck CheckTimeAxisSpan(double spanSec) {
  // Written as a negation so that NaN, which fails every comparison, is refused too.
  if (!(spanSec > 0.0)) return enTimeAxisCheck::NotPositive;
  if (spanSec > kOsciMaxSpanSec) return enTimeAxisCheck::TooLong;
  return enTimeAxisCheck::Ok;
}

bool TimeAxisTextTooPrecise(std::string_view text) {
  const std::size_t point = text.find('.');
  if (point == std::string_view::npos) return false;
  // Characters, not bytes: UTF-8 continuation bytes do not count.
  const auto after = text.substr(point + 1);
  // "1.25" has two characters after the point and passes, "1.250" has three. Digits and other
  // characters count alike.
  return std::count_if(after.begin(), after.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }) > 2;
}
