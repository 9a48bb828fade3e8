#pragma once
// The oscilloscope view's arithmetic, apart from its widget: the plot rectangle of the screen,
// the cursor markers' grab areas, the keyboard nudge of a cursor, the zoom band's rectangle,
// timer 0's period for a span, the paging of the newest index and the time-axis dialog's checks.
#include "app/scope/chart/Trend.h"
#include "app/scope/chart/TrendPlot.h"

#include <cstdint>
#include <string_view>

// The plot of a client area: left and right at 10 % and 90 % of the width (truncated), 31
// pixels below the top and 26 above the bottom.
tagOsciRect OsciScreenPlotRect(const tagOsciRect& client);

// The grab area of a cursor marker at column x: (x - 4, top - 12) to (x + 4, top), right and
// bottom outside.
tagOsciRect OsciMarkerRect(std::int32_t x, std::int32_t plotTop);
bool OsciPointInRect(const tagOsciRect& r, std::int32_t x, std::int32_t y);

// The rectangle between two corners, put in order (left <= right, top <= bottom).
tagOsciRect OsciOrderedRect(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2);

// One arrow key on the selected cursor: cursor A (pixels from the left edge) by dir, cursor B
// (pixels from the right edge) by -dir. False, and nothing changed, when the cursor would leave
// 0..width.
bool OsciNudgeCursor(bool selectedA, int dir, std::int32_t width, std::int32_t* a, std::int32_t* b);

// Timer 0's period in ms after the time axis changed: 200 for spans up to 10 s, else the span in
// whole seconds + 200.
int OsciTimeAxisTimerPeriod(float spanSec);
// After a box zoom or its undo: 200 for spans up to 1 s, else the span in whole seconds + 200.
int OsciZoomTimerPeriod(float spanSec);
// The span in whole seconds, as the view compares spans.
std::int64_t OsciWholeSeconds(float spanSec);

// Paging a shown recording (not while sampling). Back: 0 < samples per screen <= newest.
// Forward: newest + 1 < fill.
bool OsciCanPageBack(const CTrend::tagChartIndexes& ix);
bool OsciCanPageForward(const CTrend::tagChartIndexes& ix);
// The newest index a quarter screen back, or forward but never past the last sample stored;
// the index as it was when the page is not allowed.
std::int32_t OsciPagedNewest(const CTrend::tagChartIndexes& ix, bool forward);

// The time-axis dialog: a span above 0 and at most 600 s.
inline constexpr double kOsciMaxSpanSec = 600.0;
enum class enTimeAxisCheck { Ok, NotPositive, TooLong };
enTimeAxisCheck CheckTimeAxisSpan(double spanSec);
// True when the text holds a point followed by more than two characters.
bool TimeAxisTextTooPrecise(std::string_view text);
