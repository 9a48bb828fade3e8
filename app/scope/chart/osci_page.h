#pragma once
// The oscilloscope's printed page, in logical units of 1/96 inch: the chart above, laid out for
// the page, and the read-out table of the shown channels below it. The chart part is painted on
// a bitmap the page's size and copied to the page; the read-out is drawn on the page itself.
#include "app/scope/chart/TrendChart.h"

#include <cstdint>

// However wide the paper, the printed chart ends at this right edge (a little over 11 inches).
inline constexpr std::int32_t kOsciPageRightLimit = 1090;

struct tagOsciPageLayout {
  tagOsciRect rcDraw;              // the drawing rectangle, its right edge limited
  std::int32_t nChartBottom = 0;   // where the chart area ends and the read-out begins
  tagOsciRect rcPlot;              // relative to the drawing rectangle's top left
  std::int32_t Width() const { return rcDraw.right - rcDraw.left; }
  std::int32_t Height() const { return rcDraw.bottom - rcDraw.top; }
};

// The channel records that are enabled and shown: the read-out's rows.
int OsciPrintedChannels();
// The chart area's bottom on a page: room for a header line, a line per channel and one to spare.
std::int32_t OsciReadoutTop(const tagOsciRect& rcPrint, int channels, std::int32_t lineHeight);
tagOsciPageLayout OsciPageLayout(const tagOsciRect& rcPrint, std::int32_t readoutTop);

// Lays the plot out on the page and paints the chart part on a bitmap of the layout's size
// (its origin at the drawing rectangle's top left): surround, background, time axis, frame,
// value labels, grid, curves and the cursors. The caller puts the screen's plot rectangle back.
void PaintOsciPageChart(IOsciCanvas& bitmap, CTrendChart& chart, CTrendPlot& plot, const tagOsciPageLayout& page);
