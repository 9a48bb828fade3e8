#include "app/views/scope/osci_screen.h"

#include "app/controls/treelist/TreeListColor.h"
#include "app/scope/chart/osci_view_rules.h"
#include "app/scope/ui/qimage_canvas.h"

#include <QPainter>

#include <algorithm>
#include <cstring>

namespace {

// The four sides of a band one pixel wide, apart, so that no pixel is inverted twice.
std::vector<QRect> BandSides(const tagOsciRect& band) {
  const tagOsciRect r = OsciOrderedRect(band.left, band.top, band.right, band.bottom);
  const int w = r.right - r.left, h = r.bottom - r.top;
  if (w <= 0 || h <= 0) return {};
  std::vector<QRect> sides{QRect(r.left, r.top, w, 1)};
  if (h > 1) sides.emplace_back(r.left, r.bottom - 1, w, 1);
  if (h > 2) {
    sides.emplace_back(r.left, r.top + 1, 1, h - 2);
    if (w > 1) sides.emplace_back(r.right - 1, r.top + 1, 1, h - 2);
  }
  return sides;
}

// Copies the pixels of r from one 32-bit image into another of the same size.
void CopyPixels(const QImage& from, QImage& to, const QRect& r) {
  const QRect c = r.intersected(to.rect());
  if (c.isEmpty()) return;
  const std::size_t bytes = static_cast<std::size_t>(c.width()) * sizeof(QRgb);
  for (int y = c.top(); y <= c.bottom(); ++y) {
    std::memcpy(reinterpret_cast<QRgb*>(to.scanLine(y)) + c.left(),
                reinterpret_cast<const QRgb*>(from.constScanLine(y)) + c.left(), bytes);
  }
}

}  // namespace

COsciScreen::COsciScreen(CTrendChart& chart, CTrendPlot& plot) : m_drawing(chart), m_plot(plot) {}

void COsciScreen::Render(const QSize& size) {
  if (m_imgChart.size() != size) m_imgChart = QImage(size, QImage::Format_RGB32);
  {
    CQImageCanvas dc(m_imgChart);
    PaintOsciChart(dc, m_drawing, m_plot, {0, 0, size.width(), size.height()});
  }
  // The frame keeps its buffer from paint to paint: a copy a paint would allocate megabytes.
  if (m_imgFrame.size() != size) m_imgFrame = QImage(size, QImage::Format_RGB32);
  std::memcpy(m_imgFrame.bits(), m_imgChart.constBits(), static_cast<std::size_t>(m_imgChart.sizeInBytes()));
  m_drawn.clear();
  DrawOverlay();
}

QRegion COsciScreen::ComposeOverlay() {
  if (m_imgFrame.isNull()) return {};
  QRegion changed;
  for (const QRect& r : m_drawn) {
    CopyPixels(m_imgChart, m_imgFrame, r);
    changed += r;
  }
  DrawOverlay();
  for (const QRect& r : m_drawn) changed += r;
  return changed.intersected(m_imgFrame.rect());
}

std::vector<QRect> COsciScreen::OverlayRects() const {
  const tagOsciRect& p = m_plot.m_rcPlot;
  // The marker strip with its two markers, and each cursor line from the plot's top to two
  // pixels below its bottom, with a pixel to spare around them.
  std::vector<QRect> rects{QRect(QPoint(p.left - 6, p.top - 13), QPoint(p.right + 6, p.top + 1))};
  for (std::int32_t x : {p.left + m_plot.m_nCursorA, p.right - m_plot.m_nCursorB})
    rects.emplace_back(QPoint(x - 1, p.top - 1), QPoint(x + 1, p.bottom + 3));
  if (m_band) {
    const std::vector<QRect> sides = BandSides(*m_band);
    rects.insert(rects.end(), sides.begin(), sides.end());
  }
  return rects;
}

void COsciScreen::DrawOverlay() {
  {
    CQImageCanvas dc(m_imgFrame);
    m_drawing.DrawCursors(dc, true);
  }
  if (m_band) {
    QPainter painter(&m_imgFrame);
    painter.setCompositionMode(QPainter::RasterOp_NotSourceXorDestination);
    for (const QRect& side : BandSides(*m_band)) painter.fillRect(side, ColorRefToQColor(kOsciBandColour));
  }
  m_drawn = OverlayRects();
}
