#pragma once
// The chart drawing: the title and time labels, the frame with its ticks, the channels' value
// labels, the dotted grid, the curves and the two cursors, painted onto any IOsciCanvas from one
// CTrend (indexes, span, live flag, period, start time) and its CTrendPlot (plot geometry and
// cursors). Column mode reads the per-column minimum and maximum from the rings' block summary,
// so a paint costs what the plot's width shows, not the samples in the span.
//
// User-interface thread only; the rings are read outside the chart lock, so a curve may show
// samples stored while it is drawn.
#include "app/scope/chart/Trend.h"
#include "app/scope/chart/TrendPlot.h"
#include "app/scope/chart/osci_canvas.h"
#include "platform/clock.h"

#include <functional>
#include <string>

class CTrendChart {
 public:
  using Clock = std::function<platform::LocalTime()>;
  CTrendChart(CTrend& trend, CTrendPlot& plot, Clock now = platform::LocalNow);

  void DrawTimeAxis(IOsciCanvas& dc) const;
  void DrawFrame(IOsciCanvas& dc) const;
  void DrawValueAxis(IOsciCanvas& dc) const;
  void DrawGrid(IOsciCanvas& dc) const;
  void DrawCurves(IOsciCanvas& dc) const;
  // fresh: first drawing on a new background; else the lines last drawn are erased first.
  void DrawCursors(IOsciCanvas& dc, bool fresh);
  // The read-out table under a printed chart whose area ends at y.
  void DrawReadout(IOsciCanvas& dc, std::int32_t y);
  static std::string FormatSpan(float seconds);

  // Copies of the user colours (0x00BBGGRR).
  COLORREF m_crFont;
  COLORREF m_crRuler;
  COLORREF m_crGrid;

 private:
  CTrend& m_trend;
  CTrendPlot& m_plot;
  Clock m_now;
};

// The screen's paint on a back buffer of the client area: surround, time axis, frame, value
// labels, the plot's background (one unit wider and two taller), grid, curves, then the cursors
// fresh.
void PaintOsciScreen(IOsciCanvas& dc, CTrendChart& chart, const CTrendPlot& plot, const tagOsciRect& client);
// The same picture without the cursors: what the screen keeps to compose cursor drags and the
// zoom band on.
void PaintOsciChart(IOsciCanvas& dc, const CTrendChart& chart, const CTrendPlot& plot, const tagOsciRect& client);

// The axis font: 15 units high, weight 500.
tagOsciFont OsciAxisFont();
