// The curves: line mode for a few samples a pixel, column mode (one vertical line a column from
// the run's minimum and maximum) for many, serial channels through their one polled value a
// packet.
#include "app/scope/chart/TrendChart.h"
#include "app/scope/chart/column_range.h"

namespace {

constexpr std::int64_t kRing = kOsciRingLength;
constexpr std::int64_t kPacket = kOsciPacketSamples;

std::int64_t Wrap(std::int64_t i) { return ((i % kRing) + kRing) % kRing; }

// One channel's mapping of ages and values to pixels.
struct tagCurveMap {
  std::int32_t L, T, R, B, w, h;
  std::int64_t S;
  std::int64_t min, max;
  bool invert;

  std::int32_t X(std::int64_t age) const {
    const std::int64_t x = R - age * w / S;
    return x < L ? L : static_cast<std::int32_t>(x);
  }
  std::int64_t Plotted(std::int32_t v) const { return invert ? -static_cast<std::int64_t>(v) : v; }
  std::int32_t Y(std::int64_t p) const { return static_cast<std::int32_t>(B - (p - min) * h / (max - min)); }
  bool Inside(std::int64_t p) const { return p >= min && p <= max; }
};

// A segment from the newer (x1, p1) to the older (x2, p2) sample; dx is the ideal step between
// them. Clipped at the plot's top and bottom when clip is set, else drawn only wholly inside.
void Segment(IOsciCanvas& dc, const tagCurveMap& m, std::int32_t x1, std::int64_t p1, std::int32_t x2, std::int64_t p2,
             float dx, bool clip) {
  const bool in1 = m.Inside(p1), in2 = m.Inside(p2);
  const std::int32_t y1 = m.Y(p1), y2 = m.Y(p2);
  if (in1 && in2) {
    dc.Line(x1, y1, x2, y2);
    return;
  }
  if (!clip) return;
  const bool above1 = p1 > m.max, above2 = p2 > m.max, below1 = p1 < m.min, below2 = p2 < m.min;
  if ((above1 && above2) || (below1 && below2)) return;
  const float fy1 = static_cast<float>(y1), fy2 = static_cast<float>(y2);
  const float T = static_cast<float>(m.T), B = static_cast<float>(m.B);
  // Where the older end leaves toward the border, and where the newer end enters from it.
  auto olderAt = [&](float border, std::int32_t ybord) {
    return tagOsciPoint{x2 + static_cast<std::int32_t>(dx * (border - fy2) / (fy1 - fy2)), ybord};
  };
  auto newerAt = [&](float border, std::int32_t ybord) {
    return tagOsciPoint{x1 - static_cast<std::int32_t>(dx * (fy1 - border) / (fy1 - fy2)), ybord};
  };
  tagOsciPoint a{x1, y1}, b{x2, y2};
  if (above1) a = newerAt(T, m.T);
  if (below1) a = newerAt(B, m.B);
  if (above2) b = olderAt(T, m.T);
  if (below2) b = olderAt(B, m.B);
  dc.Line(a.x, a.y, b.x, b.y);
}

std::int32_t Sample(const std::int32_t* ring, std::int64_t i) { return OsciCellLoad(ring[Wrap(i)]); }

void LineMode(IOsciCanvas& dc, const tagCurveMap& m, const std::int32_t* ring, std::int64_t n, bool screenFull,
              bool ringsFull) {
  // Ages of the newer sample of each pair.
  std::int64_t first = 0, last;
  if (screenFull || ringsFull) {
    last = std::min<std::int64_t>(m.S, kRing - 1) - 1;
  } else {
    first = 1;  // nothing joins the newest sample while the rings fill
    last = n - 1;
  }
  const float dx = static_cast<float>(m.w) / static_cast<float>(m.S);
  for (std::int64_t a = first; a <= last; ++a) {
    const std::int32_t s1 = Sample(ring, n - a), s2 = Sample(ring, n - a - 1);
    if (s1 == kOsciNoSample || s2 == kOsciNoSample) continue;
    Segment(dc, m, m.X(a), m.Plotted(s1), m.X(a + 1), m.Plotted(s2), dx, screenFull);
  }
}

void ColumnMode(IOsciCanvas& dc, const tagCurveMap& m, int k, std::int64_t n, std::int64_t oldestAge,
                COLORREF colour) {
  const float q = static_cast<float>(m.h) / static_cast<float>(m.max - m.min);
  auto y = [&](std::int64_t p) { return static_cast<std::int32_t>(m.B - static_cast<std::int64_t>(static_cast<float>(p - m.min) * q)); };
  std::int64_t from = 0;  // the newest age of run c
  for (std::int64_t c = 0; from <= oldestAge; ++c) {
    const std::int64_t to = std::min((c + 1) * m.S / m.w, oldestAge);
    OsciPrefetchBlock(k, static_cast<std::int32_t>(Wrap(n - std::min((c + 4) * m.S / m.w, oldestAge))));
    if (to < from) continue;
    std::int32_t lo, hi;
    const bool any = OsciColumnRange(k, static_cast<std::int32_t>(Wrap(n - to)), static_cast<std::int32_t>(to - from + 1), &lo, &hi);
    from = to + 1;
    if (!any) continue;
    const std::int64_t plo = m.invert ? -static_cast<std::int64_t>(hi) : lo;
    const std::int64_t phi = m.invert ? -static_cast<std::int64_t>(lo) : hi;
    if (phi < m.min || plo > m.max) continue;
    const auto x = static_cast<std::int32_t>(m.R - c);
    const std::int32_t ylo = plo < m.min ? m.B : y(plo);
    const std::int32_t yhi = phi > m.max ? m.T : y(phi);
    dc.Line(x, ylo, x, yhi);
    if (m.Inside(plo) && m.Inside(phi)) {
      dc.SetPixel(x, ylo, colour);
      dc.SetPixel(x, yhi, colour);
    }
  }
}

void SerialPairs(IOsciCanvas& dc, const tagCurveMap& m, const std::int32_t* ring, std::int64_t n, bool screenFull,
                 bool ringsFull, bool steps) {
  std::int64_t a = 0, end;  // ages of k: from a while below end
  if (screenFull) {
    end = std::min(m.S, n - kPacket);  // k above both n - S and 64
  } else if (ringsFull) {
    end = std::min(m.S, kRing - kPacket);
  } else {
    a = 1;
    end = n - kPacket + 1;  // k = n - a above 63
  }
  const float dx = static_cast<float>(kPacket * m.w) / static_cast<float>(m.S);
  for (; a < end; a += kPacket) {
    const std::int32_t sNew = Sample(ring, n - a), sOld = Sample(ring, n - a - kPacket);
    if (sNew == kOsciNoSample || sOld == kOsciNoSample) continue;
    const std::int64_t pNew = m.Plotted(sNew), pOld = m.Plotted(sOld);
    if (!steps) {
      Segment(dc, m, m.X(a), pNew, m.X(a + kPacket), pOld, dx, screenFull && m.S >= m.w);
      continue;
    }
    // The samples between two polls are interpolated, so the pair is drawn as their staircase.
    const std::int32_t yNew = m.Y(pNew), yOld = m.Y(pOld);
    const float slope = static_cast<float>(yOld - yNew) / 63.0f;
    auto within = [&](std::int32_t x, std::int32_t yy) { return yy >= m.T && yy <= m.B && x >= m.L; };
    for (int j = 64; j >= 2; --j) {
      const std::int32_t xa = m.X(a + 64 - j), xb = m.X(a + 65 - j);
      const std::int32_t ya = yOld - static_cast<std::int32_t>(static_cast<float>(j - 1) * slope);
      const std::int32_t yb = yOld - static_cast<std::int32_t>(static_cast<float>(j - 2) * slope);
      if (within(xa, ya) && within(xb, yb)) dc.Line(xa, ya, xb, yb);
    }
    dc.Line(m.X(a + 63), yOld, m.X(a + 64), yOld);
  }
}

}  // namespace

void CTrendChart::DrawCurves(IOsciCanvas& dc) const {
  const CTrend::tagChartIndexes ix = m_trend.GetIndexes();
  if (ix.nFilled == 0) return;
  const tagOsciRect& p = m_plot.m_rcPlot;
  const std::int32_t w = p.right - p.left, h = p.bottom - p.top;
  const std::int64_t S = ix.nSamplesPerScreen;
  if (w <= 0 || S <= 0) return;
  const std::int64_t n = OsciNewestIndex(ix);
  const bool ringsFull = ix.nFilled == kOsciRingLength;
  COsciPenKeeper keep(dc);
  for (int k = 0; k < kOsciChannelSlots; ++k) {
    const tagOsciChannel& c = g_OsciStore.Channel[k];
    if (!c.bEnabled || !c.bShown || (c.nLinkType != 1 && c.nLinkType != 0) || !c.pRing) continue;
    const tagOsciRange range = OsciChannelRange(k, m_trend.m_bZoomed != 0);
    if (static_cast<std::int64_t>(range.nMax) - range.nMin < 1) continue;
    const tagCurveMap m{p.left, p.top, p.right, p.bottom, w, h, S, range.nMin, range.nMax, c.bInvert != 0};
    dc.SetPen({c.crColour, c.nPenWidth, c.nPenStyle});
    // The oldest age the window reaches.
    const std::int64_t oldest = (S < n + 1 || ringsFull) ? std::min<std::int64_t>(S, kRing - 1) : n;
    if (c.nLinkType == 1) {
      if (S < w)
        LineMode(dc, m, c.pRing, n, S < n + 1, ringsFull);
      else
        ColumnMode(dc, m, k, n, oldest, c.crColour);
    } else if (static_cast<float>(S) / static_cast<float>(w) < 64.0f) {
      SerialPairs(dc, m, c.pRing, n, S < n, ringsFull, S < n && S < w);
    } else {
      ColumnMode(dc, m, k, n, oldest, c.crColour);
    }
  }
}
