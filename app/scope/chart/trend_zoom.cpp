// The value under the mouse pointer, the box zoom and its undo.
#include "app/model/language_text.h"
#include "app/model/view_services.h"
#include "app/scope/chart/TrendPlot.h"
#include "app/scope/chart/channel_value.h"

#include <algorithm>
#include <cmath>

namespace {

// Ring positions in this file are reduced modulo this length. It is 64-bit so that sums such as
// from + d are computed in 64 bits.
constexpr std::int64_t kRing = kOsciRingLength;

bool IsChannel(int k) { return k >= 0 && k < kOsciChannelSlots; }

// A channel whose ring is not allocated reads as kOsciNoSample, so callers need only one test for
// "nothing here".
std::int32_t Sample(const tagOsciChannel& c, std::int64_t index) {
  return c.pRing ? OsciCellLoad(c.pRing[index]) : kOsciNoSample;
}

// Steps from `from` (a ring index) to the first of the next `steps` positions, running over the
// ring's end, whose plotted value lies in [lo, hi]; `steps` when none does. Missing samples are
// no values.
std::int64_t FirstInside(const tagOsciChannel& c, std::int64_t from, std::int64_t steps, std::int64_t lo,
                         std::int64_t hi) {
  for (std::int64_t d = 0; d < steps; ++d) {
    const std::int32_t v = Sample(c, (from + d) % kRing);
    if (v == kOsciNoSample) continue;
    // Widened before negating, because the negative of the smallest 32-bit value does not fit in
    // 32 bits.
    const std::int64_t p = c.bInvert ? -static_cast<std::int64_t>(v) : v;
    if (p >= lo && p <= hi) return d;
  }
  return steps;
}

}  // namespace

// bZoomFirst = 1 marks that no earlier view is saved: UndoZoom then does nothing, and the next
// successful ZoomToBox saves the view it leaves.
void ResetOsciZoomState() {
  g_OsciStore.fZoomSavedSpan = 0.0f;
  g_OsciStore.nZoomSavedNewest = 0;
  g_OsciStore.nZoomActive = 0;
  g_OsciStore.bZoomFirst = 1;
  std::fill(std::begin(g_OsciStore.ZoomRange), std::end(g_OsciStore.ZoomRange), tagOsciZoomRange{});
  g_OsciStore.bZoomApplied = 0;
}

// k is used as an index without a check, so callers must pass a valid slot.
tagOsciRange OsciChannelRange(int k, bool zoomed) {
  if (zoomed) return {g_OsciStore.ZoomRange[k].nMin, g_OsciStore.ZoomRange[k].nMax};
  const tagOsciChannel& c = g_OsciStore.Channel[k];
  return {c.nScaleMin, c.nScaleMax};
}

std::string CTrendPlot::GetValueTextAt(int k, std::int32_t x, std::int32_t y) const {
  const tagOsciRect& p = m_rcPlot;
  if (!IsChannel(k) || x < p.left || x > p.right || y < p.top || y > p.bottom) return {};
  const std::int32_t idx = XToSample(x - p.left);
  if (idx < 0) return {};
  const tagOsciChannel& c = g_OsciStore.Channel[k];
  const std::int32_t v = Sample(c, idx);
  if (v == kOsciNoSample) return {};
  const tagOsciRange range = OsciChannelRange(k, m_trend.m_bZoomed != 0);
  const std::int64_t span = static_cast<std::int64_t>(range.nMax) - range.nMin;
  // An empty or reversed range is refused here because span is the divisor below.
  if (span <= 0 || !c.bEnabled || !c.bShown) return {};
  const std::int64_t plotted = c.bInvert ? -static_cast<std::int64_t>(v) : v;
  const std::int64_t h = static_cast<std::int64_t>(p.bottom) - p.top;
  // d is how many pixels the curve lies below the pointer; 0 to 2 counts as a hit. With top 0,
  // bottom 200 and range 0..1000, a value of 500 is drawn at 200 - 500 * 200 / 1000 = 100, so y =
  // 98 to 100 hits and y = 101 gives -1 and misses.
  const std::int64_t d = p.bottom - (plotted - range.nMin) * h / span - y;
  if (d < 0 || d > 2) return {};
  // The text is made from the stored value v; inversion only affects where the curve is looked
  // for.
  return OsciValueText(c, v, g_bOsciHistoryShown.load() != 0);
}

// Expects x1 as the left and y1 as the upper edge; nothing here swaps them. Returns 1 when the
// view was changed and 0 when the box was refused, in which case neither the store nor the chart's
// view has been touched.
int CTrendPlot::ZoomToBox(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2) {
  const tagOsciRect& p = m_rcPlot;
  const std::int64_t h = static_cast<std::int64_t>(p.bottom) - p.top;
  if (PlotWidth() <= 0 || h <= 0) return 0;
  x1 = std::clamp(x1, p.left, p.right);
  x2 = std::clamp(x2, p.left, p.right);
  y1 = std::clamp(y1, p.top, p.bottom);
  y2 = std::clamp(y2, p.top, p.bottom);

  const CTrend::tagChartIndexes ix = m_trend.GetIndexes();
  const bool live = m_trend.m_bLive.load() != 0;
  const bool full = ix.nFilled >= kRing;
  const std::int64_t n = OsciNewestIndex(ix);
  // Columns are counted back from the right edge of the plot, hence the width minus the offset.
  const std::int64_t ri = OsciColumnIndex(static_cast<std::int64_t>(PlotWidth()) - (x2 - p.left), PlotWidth(), ix, live);
  if (ri < 0) return 0;
  // When the fallback below applies to a full live ring, the slot after the newest sample holds
  // the oldest one; in the other cases the data starts at index 0.
  std::int64_t li = OsciColumnIndex(static_cast<std::int64_t>(PlotWidth()) - (x1 - p.left), PlotWidth(), ix, live);
  // A box reaching back before the data starts at the oldest sample there is.
  if (li < 0) li = full && live ? (n + 1) % kRing : 0;
  const bool spansEnd = li > ri;
  // Too narrow a box is refused with a message. Without a wrap, li = 10 and ri = 12 give 2 and are
  // refused, while ri = 13 gives 3 and passes.
  if (ri - li + (spansEnd ? kRing + 1 : 0) < 3) {
    PostMessageBoxText(GetLangText("IDS_CTrend_str10"));
    return 0;
  }
  // Forward distance from li to ri. With li five slots before the ring's end and ri = 10 it is 10
  // + 5 = 15.
  const std::int64_t steps = ri - li + (spansEnd ? kRing : 0);

  // The earliest sample, from the box's left edge on, at which a word channel enters its band.
  const bool zoomedAlready = g_OsciStore.bZoomFirst == 0;
  // The new bands stay in this local array until the box is accepted, so a refusal leaves
  // ZoomRange as it was.
  std::array<tagOsciRange, kOsciChannelSlots> band{};
  bool anyWord = false;
  std::int64_t first = steps;
  for (int k = 0; k < kOsciChannelSlots; ++k) {
    const tagOsciChannel& c = g_OsciStore.Channel[k];
    if (!c.bEnabled || c.nKind != 0) continue;
    anyWord = true;
    // The box is read against the range now on screen, so a zoom inside a zoom narrows further.
    const tagOsciRange r = OsciChannelRange(k, zoomedAlready);
    const std::int64_t span = static_cast<std::int64_t>(r.nMax) - r.nMin;
    // Pixels count downwards, so the lower edge y2 gives the minimum. With bottom 200, h 200 and
    // range 0..1000, y1 = 50 and y2 = 100 give the band 500..750.
    const std::int64_t lo = (p.bottom - y2) * span / h + r.nMin;
    const std::int64_t hi = (p.bottom - y1) * span / h + r.nMin;
    band[static_cast<std::size_t>(k)] = {static_cast<std::int32_t>(lo), static_cast<std::int32_t>(hi)};
    first = std::min(first, FirstInside(c, li, steps, lo, hi));
  }
  // Without a word channel there is no curve to trim to, and the view starts at the box's left
  // edge.
  if (!anyWord) first = 0;
  if (first == steps) return 0;

  for (int k = 0; k < kOsciChannelSlots; ++k) {
    const tagOsciChannel& c = g_OsciStore.Channel[k];
    if (!c.bEnabled) continue;
    tagOsciZoomRange& z = g_OsciStore.ZoomRange[k];
    if (c.nKind == 0) {
      z.nMax = band[static_cast<std::size_t>(k)].nMax;
      z.nMin = band[static_cast<std::size_t>(k)].nMin;
    } else {
      z.nMax = c.nScaleMax;
      z.nMin = c.nScaleMin;
    }
    z.bActive = 1;
    ++g_OsciStore.nZoomActive;
  }
  // Only the first zoom saves the view, so one UndoZoom leaves any number of nested zooms at once.
  if (g_OsciStore.bZoomFirst == 1) {
    g_OsciStore.nZoomSavedNewest = static_cast<std::int32_t>(n);
    g_OsciStore.fZoomSavedSpan = m_trend.m_fSpanSec;
    g_OsciStore.bZoomFirst = 0;
  }
  g_OsciStore.bZoomApplied = 1;
  // The right edge stays at ri and the left moves up to the first hit: 100 steps with first = 20
  // leave 80 samples.
  const auto samples = static_cast<std::int32_t>(steps - first);
  m_trend.SetView(static_cast<std::int32_t>(ri), samples);
  m_trend.m_bZoomed = 1;
  // UndoZoom applies the same conversion backwards: a period value of 64 and 500 samples give 0.5,
  // and 0.5 * 64000 / 64 is 500 again.
  m_trend.m_fSpanSec = static_cast<float>(m_trend.m_nPeriodMs.load()) * static_cast<float>(samples) / 64000.0f;
  return 1;
}

void CTrendPlot::UndoZoom() {
  // Nothing was saved: the chart is not zoomed.
  if (g_OsciStore.bZoomFirst == 1) return;
  const float span = g_OsciStore.fZoomSavedSpan;
  const std::int32_t period = m_trend.m_nPeriodMs.load();
  std::int32_t samples = 0;
  if (period > 0) {
    const float s = span * 1000.0f * 64.0f / static_cast<float>(period);
    // 2147483520 is the largest float below 2^31; converting anything larger to int32 would be
    // undefined. A non-finite or non-positive result becomes 0.
    samples = std::isfinite(s) && s > 0.0f ? static_cast<std::int32_t>(std::fmin(s, 2147483520.0f)) : 0;
  }
  // Must come before ResetOsciZoomState, which zeroes the saved newest index.
  m_trend.SetView(g_OsciStore.nZoomSavedNewest, samples);
  m_trend.m_fSpanSec = span;
  ResetOsciZoomState();
  m_trend.m_bZoomed = 0;
}
