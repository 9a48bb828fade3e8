#pragma once
// The oscilloscope's picture: the whole chart painted into a cached image, and the overlay the
// user moves (the two cursors, the zoom band) composed onto a copy of it. Moving a cursor or the
// band restores the few pixels the old overlay covered from the cache and draws the new one, so
// it costs the overlay's pixels, never a paint of the chart.
#include "app/scope/chart/TrendChart.h"

#include <QImage>
#include <QRegion>
#include <QSize>

#include <optional>
#include <vector>

class COsciScreen {
 public:
  COsciScreen(CTrendChart& chart, CTrendPlot& plot);

  // Paints the chart anew for a client area of `size` and composes the overlay on it.
  void Render(const QSize& size);
  // Composes the overlay again on the cached chart; the area that changed on screen.
  QRegion ComposeOverlay();
  // The zoom band (a NOT-XOR rectangle between two corners, in any order), or none.
  void SetBand(const std::optional<tagOsciRect>& band) { m_band = band; }
  const std::optional<tagOsciRect>& Band() const { return m_band; }

  bool HasPicture() const { return !m_imgFrame.isNull(); }
  // The chart with its overlay, as the window shows it.
  const QImage& Frame() const { return m_imgFrame; }
  // The chart alone.
  const QImage& Chart() const { return m_imgChart; }

 private:
  // The pixels the overlay covers now: the marker strip, both cursor lines, the band's sides.
  std::vector<QRect> OverlayRects() const;
  void DrawOverlay();

  CTrendChart& m_drawing;
  CTrendPlot& m_plot;
  std::optional<tagOsciRect> m_band;
  QImage m_imgChart;
  QImage m_imgFrame;
  std::vector<QRect> m_drawn;  // what the overlay covered when it was last composed
};

// The band pen's colour: a 1-pixel solid line drawn NOT-XOR.
inline constexpr COLORREF kOsciBandColour = 0x787878;
