// The plot geometry, the two cursors and the mapping of pixel columns to ring indexes.
#include "app/scope/chart/TrendPlot.h"

namespace {

constexpr std::int64_t kRing = kOsciRingLength;

}  // namespace

std::int64_t OsciNewestIndex(const CTrend::tagChartIndexes& ix) {
  return ix.nNewest < 0 ? ix.nNewest + kRing : ix.nNewest;
}

std::int32_t OsciColumnIndex(std::int64_t e, std::int32_t w, const CTrend::tagChartIndexes& ix, bool live) {
  // A column right of the plot would stand for samples newer than the newest.
  if (w <= 0 || e < 0) return -1;
  const std::int64_t n = OsciNewestIndex(ix);
  std::int64_t idx = n - e * ix.nSamplesPerScreen / w;
  if (ix.nFilled >= kRing) {
    // A live ring runs on over its end into the older samples; a shown recording starts at 0.
    if (idx < 0) idx = live && kRing - 1 - n >= -idx ? idx + kRing : -1;
  } else if (n == 0 || idx < 0) {
    idx = -1;
  }
  // Paging can leave the newest index one past the samples stored.
  return idx >= 0 && idx < kRing ? static_cast<std::int32_t>(idx) : -1;
}

std::int64_t OsciSampleAge(std::int32_t index, const CTrend::tagChartIndexes& ix) {
  return ((OsciNewestIndex(ix) - index) % kRing + kRing) % kRing;
}

std::int32_t OsciIndexToX(std::int32_t index, const CTrend::tagChartIndexes& ix, std::int32_t left,
                          std::int32_t right) {
  const std::int64_t age = OsciSampleAge(index, ix);
  // No samples across the plot: only the newest has a place, at the right edge.
  if (ix.nSamplesPerScreen <= 0) return age == 0 ? right : left;
  const std::int64_t x = right - age * (static_cast<std::int64_t>(right) - left) / ix.nSamplesPerScreen;
  return x < left ? left : static_cast<std::int32_t>(x);
}

CTrendPlot::CTrendPlot(CTrend& trend, const IOsciDriveTexts& drives) : m_trend(trend), m_drives(drives) {}

void CTrendPlot::SetPlotRect(std::int32_t l, std::int32_t t, std::int32_t r, std::int32_t b, std::int32_t ol,
                             std::int32_t ot, std::int32_t orr, std::int32_t ob) {
  if (r == l) {
    m_nCursorA = 0;
    m_nCursorB = 0;
    m_nPlotPoints = 0;
  } else {
    if (m_nPlotPoints == 0 || m_nPlotPoints == 1) {
      m_nCursorA = 0;
      m_nCursorB = 0;
    } else {
      const float w = static_cast<float>(r - l);
      m_nCursorA = static_cast<std::int32_t>(m_fCursorA * w);
      m_nCursorB = static_cast<std::int32_t>(w * m_fCursorB);
    }
    m_nPlotPoints = r - l + 1;
  }
  m_bCursorsMeet = static_cast<std::int64_t>(m_nCursorA) + m_nCursorB == static_cast<std::int64_t>(r) - l ? 1 : 0;
  m_rcPlot = {l, t, r, b};
  m_rcOuter = {ol, ot, orr, ob};
  m_rcCursorZoneA = {ol, t - 10, l - 3, b + 10};
  m_rcCursorZoneB = {r + 3, t - 10, orr, b + 10};
}

void CTrendPlot::SetCursors(std::int32_t a, std::int32_t b, bool update) {
  m_nCursorA = a;
  m_nCursorB = b;
  m_bCursorsMeet = static_cast<std::int64_t>(a) + b == PlotWidth() ? 1 : 0;
  if (!update) return;
  // Before the first layout there are no plot points either: no fraction to keep.
  const bool noWidth = m_nPlotPoints - 1 <= 0;
  const float w = static_cast<float>(m_nPlotPoints - 1);
  m_fCursorA = noWidth ? 0.0f : static_cast<float>(a) / w;
  m_fCursorB = noWidth ? 0.0f : static_cast<float>(b) / w;
  m_nCursorAIndex = GetCursorAIndex();
  m_nCursorBIndex = GetCursorBIndex();
}

std::int32_t CTrendPlot::ColumnIndex(std::int64_t e) const {
  return OsciColumnIndex(e, PlotWidth(), m_trend.GetIndexes(), m_trend.m_bLive.load() != 0);
}

std::int32_t CTrendPlot::GetCursorAIndex() const {
  return ColumnIndex(static_cast<std::int64_t>(PlotWidth()) - m_nCursorA);
}

std::int32_t CTrendPlot::GetCursorBIndex() const { return ColumnIndex(m_nCursorB); }

std::int32_t CTrendPlot::XToSample(std::int32_t dx) const {
  return ColumnIndex(static_cast<std::int64_t>(PlotWidth()) - dx);
}

bool CTrendPlot::CursorsCrossed() const {
  return static_cast<std::int64_t>(m_nCursorA) + m_nCursorB > PlotWidth();
}

std::int32_t CTrendPlot::LeftCursorIndex() {
  const bool crossed = CursorsCrossed();
  std::int32_t& stored = crossed ? m_nCursorBIndex : m_nCursorAIndex;
  if (!m_bCursorIndexFixed) stored = crossed ? GetCursorBIndex() : GetCursorAIndex();
  return stored;
}

std::int32_t CTrendPlot::RightCursorIndex() {
  const bool crossed = CursorsCrossed();
  std::int32_t& stored = crossed ? m_nCursorAIndex : m_nCursorBIndex;
  if (!m_bCursorIndexFixed) stored = crossed ? GetCursorAIndex() : GetCursorBIndex();
  return stored;
}
