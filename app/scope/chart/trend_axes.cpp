// The chart's surround: title and time labels, frame and ticks, value labels, dotted grid.
#include "app/model/language_text.h"
#include "app/scope/chart/TrendChart.h"

#include <algorithm>
#include <cstdio>

namespace {

// Pads but does not wrap: 75 minutes stay 75, so a caller that wants the time within the hour must
// reduce it first.
std::string MinSecMs(std::int64_t minute, std::int64_t second, std::int64_t ms) {
  char buf[48];
  std::snprintf(buf, sizeof buf, "%02lld:%02lld:%03lld", static_cast<long long>(minute),
                static_cast<long long>(second), static_cast<long long>(ms));
  return buf;
}

}  // namespace

tagOsciFont OsciAxisFont() { return {"Arial", 15, 500}; }

// The clock is handed in; DrawTimeAxis asks it for the right edge's time in live display.
CTrendChart::CTrendChart(CTrend& trend, CTrendPlot& plot, Clock now)
    : m_crFont(g_crOsciFont), m_crRuler(g_crOsciRuler), m_crGrid(g_crOsciGrid), m_trend(trend), m_plot(plot),
      m_now(std::move(now)) {}

std::string CTrendChart::FormatSpan(float x) {
  const std::int64_t s = static_cast<std::int64_t>(x);
  // The added 0.0009 keeps a fraction that float rounding left just under a whole millisecond from
  // being cut to the one below. 2.5 s gives 500.9, cut to 500, and the text 00:02:500.
  const std::int64_t ms = static_cast<std::int64_t>((x - static_cast<float>(s) + 0.0009f) * 1000.0f);
  return MinSecMs(s / 60, s % 60, ms);
}

void CTrendChart::DrawTimeAxis(IOsciCanvas& dc) const {
  const tagOsciRect& p = m_plot.m_rcPlot;
  const std::int32_t L = p.left, T = p.top, R = p.right, B = p.bottom, w = R - L;
  dc.SetFont(OsciAxisFont());
  const std::int32_t cx = (L + R) / 2;
  dc.Text({cx - 295, T - 29, cx + 295, T - 14}, GetLangText("IDS_CTrend_str1") + FormatSpan(m_trend.m_fSpanSec),
          m_crFont, enOsciTextAlign::Centre);

  std::int64_t t;  // the right edge's time within the hour, in milliseconds
  // In live display the right edge is the present moment; in a recording it is the start time plus
  // the time up to the newest sample shown.
  if (m_trend.m_bLive.load()) {
    const platform::LocalTime now = m_now();
    t = (static_cast<std::int64_t>(now.minute) * 60 + now.second) * 1000 + now.millisecond;
  } else {
    const std::int64_t n = OsciNewestIndex(m_trend.GetIndexes());
    const platform::LocalTime st = m_trend.GetStartTime();
    // The period covers 64 samples. Newest index 639 at 100 ms gives 640 * 100 / 64 = 1000 ms
    // after the start; multiplying first keeps the part of an unfinished packet.
    t = st.minute * 60000LL + st.second * 1000LL + st.millisecond + ((n + 1) * m_trend.m_nPeriodMs.load()) / 64;
    // Drops whole hours: 3,661,500 ms is minute 61, which becomes minute 1 and leaves 61,500.
    t = ((t / 60000) % 60) * 60000 + t % 60000;
  }
  const std::int64_t q = static_cast<std::int64_t>(m_trend.m_fSpanSec * 1000.0f * 0.25f);
  // Runs from right to left, matching the labels below, which go back a quarter span at each step.
  const std::int32_t xs[5] = {R, R - w / 4, (L + R) / 2, R - (3 * w) / 4, L};
  for (int k = 0; k <= 4; ++k) {
    // Adding an hour before the second remainder brings a negative time back into the hour: 1000 -
    // 2500 = -1500 becomes 3,598,500, shown as 59:58:500.
    const std::int64_t tk = ((t - k * q) % 3'600'000 + 3'600'000) % 3'600'000;
    dc.Text({xs[k] - 25, B + 9, xs[k] + 40, B + 24}, MinSecMs(tk / 60000, (tk % 60000) / 1000, tk % 1000), m_crFont,
            enOsciTextAlign::Left);
  }
}

void CTrendChart::DrawFrame(IOsciCanvas& dc) const {
  // Restores the caller's pen when the method ends.
  COsciPenKeeper keep(dc);
  dc.SetPen({m_crRuler, 1, kPenSolid});
  const tagOsciRect& p = m_plot.m_rcPlot;
  const std::int32_t L = p.left, T = p.top, R = p.right, B = p.bottom, w = R - L;
  dc.Line(L - 3, T - 1, R + 3, T - 1);
  dc.Line(L - 3, T - 1, L - 3, B - 2);
  dc.Line(R + 3, T - 1, R + 3, B - 2);
  dc.Line(L, B + 3, R, B + 3);
  const float hh = static_cast<float>(B - T + 1);
  // Draws a tick at the same height on both sides, pointing away from the plot.
  auto sideTick = [&](std::int32_t y, std::int32_t len) {
    dc.Line(L - 3, y, L - 3 - len, y);
    dc.Line(R + 3, y, R + 3 + len, y);
  };
  // Eight divisions, each with four short ticks at its fifths. With T = 31 and B = 430, hh is 400,
  // so long ticks stand 50 apart and short ones 10.
  for (int i = 0; i <= 7; ++i) {
    const float pos = static_cast<float>(i) * hh * 0.125f;
    sideTick(static_cast<std::int32_t>(static_cast<float>(T - 1) + pos), 7);
    for (int j = 1; j <= 4; ++j)
      sideTick(static_cast<std::int32_t>(static_cast<float>(T - 1) + pos + static_cast<float>(j) * (hh * 0.125f) / 5.0f), 3);
  }
  // Drawn apart from the loop: an eighth step would land on B, below the end of the side lines at
  // B - 2.
  sideTick(B - 2, 7);
  // The quarter is a whole number, as in DrawGrid, so the long ticks meet the dotted vertical
  // lines.
  const float q = static_cast<float>(w / 4);
  for (int k = 0; k <= 3; ++k) {
    const float x = static_cast<float>(L) + static_cast<float>(k) * q;
    dc.Line(static_cast<std::int32_t>(x), B + 3, static_cast<std::int32_t>(x), B + 10);
    for (int j = 1; j <= 4; ++j) {
      const auto xm = static_cast<std::int32_t>(x + static_cast<float>(j) * (static_cast<float>(w) * 0.25f) / 5.0f);
      dc.Line(xm, B + 3, xm, B + 6);
    }
  }
  // Placed on R itself, because four truncated quarters can fall short: a width of 802 gives 4 *
  // 200 = 800.
  dc.Line(R, B + 3, R, B + 10);
}

void CTrendChart::DrawValueAxis(IOsciCanvas& dc) const {
  dc.SetFont(OsciAxisFont());
  const tagOsciRect& p = m_plot.m_rcPlot;
  const std::int32_t L = p.left, T = p.top, R = p.right, B = p.bottom, h = B - T;
  int shown = 0;
  for (int k = 0; k < kOsciChannelSlots; ++k) {
    const tagOsciChannel& c = g_OsciStore.Channel[k];
    if (c.bEnabled && c.bShown) ++shown;
  }
  int labelled = 0;
  // Walks the channels by their order number and labels at most four. A hidden channel uses up no
  // label place, and if two enabled slots share a number only the lower slot is found.
  for (int pos = 0; pos < kOsciChannelSlots && labelled < 4; ++pos) {
    int k = 0;
    while (k < kOsciChannelSlots && !(g_OsciStore.Channel[k].bEnabled && g_OsciStore.Channel[k].nOrder == pos)) ++k;
    if (k == kOsciChannelSlots || !g_OsciStore.Channel[k].bShown) continue;
    const tagOsciChannel& c = g_OsciStore.Channel[k];
    const int n = labelled++;
    const tagOsciRange range = OsciChannelRange(k, m_trend.m_bZoomed != 0);
    // Subtracted in 64 bits, so a range over the whole 32-bit span cannot overflow.
    const std::int64_t half = (static_cast<std::int64_t>(range.nMax) - range.nMin) / 2;
    const std::int64_t mid = range.nMin + half;
    std::string midText;
    if (c.nScaleKind == 0 && c.sScale == 1)
      midText = half >= 1 ? std::to_string(mid) : std::string{};
    else
      midText = m_plot.GetAxisValueText(k, mid);
    // Channels alternate between the sides, the first on the left.
    const bool left = n % 2 == 0;
    // u is the number of channels on this side, at most two, and t this channel's row among them.
    // Three shown channels give two on the left and one on the right.
    const int u = left ? std::min(shown - shown / 2, 2) : std::min(shown / 2, 2);
    const int t = left ? n / 2 : (n - 1) / 2;
    const std::int32_t x1 = left ? L - 130 : R + 15, x2 = left ? L - 15 : R + 130;
    const auto align = left ? enOsciTextAlign::Right : enOsciTextAlign::Left;
    auto label = [&](float yc, const std::string& text) {
      dc.Text({x1, static_cast<std::int32_t>(yc - 7.5f), x2, static_cast<std::int32_t>(yc + 7.5f)}, text, c.crColour,
              align);
    };
    // Rows are 15 apart. With two channels on a side, the first stands one row below the second at
    // the minimum, middle and maximum alike: the minimum rows stack up from B, the maximum rows
    // down from T.
    label(static_cast<float>(B - 15 * t), m_plot.GetAxisValueText(k, range.nMin));
    label(static_cast<float>(T + h / 2 + 15 * (u / 2 - t)), midText);
    label(static_cast<float>(T + 15 * (u - t - 1)), m_plot.GetAxisValueText(k, range.nMax));
  }
}

void CTrendChart::DrawGrid(IOsciCanvas& dc) const {
  COsciPenKeeper keep(dc);
  dc.SetPen({m_crGrid, 1, kPenDot});
  const tagOsciRect& p = m_plot.m_rcPlot;
  const std::int32_t L = p.left, T = p.top, R = p.right, B = p.bottom, w = R - L, h = B - T;
  const std::int32_t q = w / 4;
  // Inner lines only; the outer edges are left to DrawFrame.
  for (int k = 1; k <= 3; ++k) dc.Line(L + k * q, T, L + k * q, B);
  for (int k = 1; k <= 7; ++k) {
    const auto y = T + static_cast<std::int32_t>(static_cast<float>(k * h) * 0.125f);
    dc.Line(L, y, R, y);
  }
}
