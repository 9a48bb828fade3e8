/*
 * Works out where the chart and the read-out go on a printed page and paints the chart part. The
 * channel count and line height give the read-out's top, which OsciPageLayout turns into the
 * rectangles that PaintOsciPageChart draws by.
 */
#include "app/scope/chart/osci_page.h"

#include "app/scope/osci_store.h"

#include <algorithm>

int OsciPrintedChannels() {
  const int channels = std::clamp(g_OsciStore.nChannels, 0, kOsciChannelSlots);
  int n = 0;
  for (int k = 0; k < channels; ++k)
    if (g_OsciStore.Channel[k].bEnabled && g_OsciStore.Channel[k].bShown) ++n;
  return n;
}

std::int32_t OsciReadoutTop(const tagOsciRect& rcPrint, int channels, std::int32_t lineHeight) {
  // Three channels at a line height of 15 keep (3 + 2) * 15 + 10 = 85 units at the bottom.
  return rcPrint.bottom - (channels + 2) * lineHeight - 10;
}

tagOsciPageLayout OsciPageLayout(const tagOsciRect& rcPrint, std::int32_t readoutTop) {
  tagOsciPageLayout page;
  page.rcDraw = rcPrint;
  page.rcDraw.right = std::min(rcPrint.right, kOsciPageRightLimit);
  page.nChartBottom = readoutTop;
  const std::int32_t w = page.Width();
  page.rcPlot = {static_cast<std::int32_t>(w * 0.1), 31, static_cast<std::int32_t>(w * 0.9),
                 readoutTop - rcPrint.top - 26};
  return page;
}

void PaintOsciPageChart(IOsciCanvas& bitmap, CTrendChart& chart, CTrendPlot& plot, const tagOsciPageLayout& page) {
  const tagOsciRect& p = page.rcPlot;
  const tagOsciRect& d = page.rcDraw;
  // Must come before the drawing, since the axes, frame and grid take their coordinates from the
  // plot.
  plot.SetPlotRect(p.left, p.top, p.right, p.bottom, d.left, d.top, d.right, d.bottom);
  bitmap.FillRect({0, 0, page.Width(), page.nChartBottom - d.top}, g_crOsciSurround);
  // Painted over the surround, so the order of the two fills matters.
  bitmap.FillRect(p, g_crOsciBackground);
  chart.DrawTimeAxis(bitmap);
  chart.DrawFrame(bitmap);
  chart.DrawValueAxis(bitmap);
  chart.DrawGrid(bitmap);
  chart.DrawCurves(bitmap);
  chart.DrawCursors(bitmap, true);
}
