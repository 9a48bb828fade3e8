// The two cursors (markers above the plot, NOT-XOR lines through it) and the read-out table
// under a printed chart.
#include "app/scope/chart/TrendChart.h"

namespace {

// A COLORREF holds its bytes as 0x00BBGGRR, so 0xFFFF00 is full blue and green, which is cyan, and
// 0x00FFFF below is yellow.
constexpr COLORREF kMarkerCyan = 0xFFFF00;
constexpr COLORREF kMarkerWhite = 0xFFFFFF;
constexpr COLORREF kCursorYellow = 0x00FFFF;

void CursorLine(IOsciCanvas& dc, tagOsciPoint top, tagOsciPoint bottom) {
  dc.NotXorLine(top.x, top.y, bottom.x, bottom.y, kCursorYellow);
}

}  // namespace

// Drawing a NOT-XOR line a second time restores the pixels under it, so a cursor moves without
// repainting the curves. Pass fresh as true only when the plot has just been repainted and holds
// no cursor lines; otherwise the lines at the stored end points are erased first.
void CTrendChart::DrawCursors(IOsciCanvas& dc, bool fresh) {
  const tagOsciRect& p = m_plot.m_rcPlot;
  const std::int32_t L = p.left, T = p.top, R = p.right, B = p.bottom;
  const std::int32_t A = m_plot.m_nCursorA, Bc = m_plot.m_nCursorB;
  // The markers are painted opaquely, so their strip is cleared instead. It reaches 4 pixels past
  // both edges to cover a marker centred on an edge.
  dc.FillRect({L - 4, T - 12, R + 4, T - 1}, g_crOsciSurround);
  dc.Ellipse({L + A - 4, T - 12, L + A + 4, T}, m_plot.m_nMarkerStyleA ? kMarkerWhite : kMarkerCyan);
  // Cursor B is counted leftwards from the right edge: with L = 100, R = 500, A = 50 and Bc = 80
  // the markers centre on 150 and 420.
  dc.Ellipse({R - Bc - 4, T - 12, R - Bc + 4, T}, m_plot.m_nMarkerStyleB ? kMarkerWhite : kMarkerCyan);

  const bool meet = m_plot.m_bCursorsMeet != 0;
  auto& lines = m_plot.m_ptCursorLines;  // A top, A bottom, B top, B bottom
  if (!fresh) {
    CursorLine(dc, lines[0], lines[1]);
    // This asks the old points, not meet, which already describes the new position. Where both old
    // lines shared a column only the first was drawn, and a second pass would bring it back.
    if (lines[2].x != lines[0].x) CursorLine(dc, lines[2], lines[3]);
  }
  lines = {tagOsciPoint{L + A, T}, tagOsciPoint{L + A, B + 2}, tagOsciPoint{R - Bc, T}, tagOsciPoint{R - Bc, B + 2}};
  // Both lines on one column would cancel out, so only one is drawn there.
  if (fresh) {
    CursorLine(dc, lines[0], lines[1]);
    if (!meet) CursorLine(dc, lines[2], lines[3]);
  } else {
    if (!meet) CursorLine(dc, lines[2], lines[3]);
    CursorLine(dc, lines[0], lines[1]);
  }
}

void CTrendChart::DrawReadout(IOsciCanvas& dc, std::int32_t y) {
  const tagOsciReadout t =
      m_plot.BuildReadout(y, dc.LineHeight(), [&dc](const std::string& s) { return dc.TextWidth(s); });
  auto align = [](enOsciAlign a) { return a == enOsciAlign::Centre ? enOsciTextAlign::Centre : enOsciTextAlign::Left; };
  constexpr COLORREF kText = 0x000000;
  for (int col = 0; col < kReadoutColumns; ++col)
    dc.Text(t.HeaderCell(col), t.columns[col].header, kText, align(t.columns[col].align));
  for (std::size_t r = 0; r < t.rows.size(); ++r) {
    const tagOsciReadoutRow& row = t.rows[r];
    for (int col = 0; col < kReadoutColumns; ++col) {
      // The colour column has no text; its swatch is drawn after the row's texts.
      if (col == kReadoutColour) continue;
      dc.Text(t.Cell(static_cast<int>(r), col), row.texts[col], kText, align(t.columns[col].align));
    }
    dc.Rectangle(row.rcColour, row.crColour);
  }
}

void PaintOsciChart(IOsciCanvas& dc, const CTrendChart& chart, const CTrendPlot& plot, const tagOsciRect& client) {
  dc.FillRect(client, g_crOsciSurround);
  chart.DrawTimeAxis(dc);
  chart.DrawFrame(dc);
  chart.DrawValueAxis(dc);
  const tagOsciRect& p = plot.m_rcPlot;
  dc.FillRect({p.left, p.top, p.right + 1, p.bottom + 2}, g_crOsciBackground);
  chart.DrawGrid(dc);
  chart.DrawCurves(dc);
}

// The chart must come first: its background fill wipes the old cursor lines, which is why the
// cursors are then drawn as fresh.
void PaintOsciScreen(IOsciCanvas& dc, CTrendChart& chart, const CTrendPlot& plot, const tagOsciRect& client) {
  PaintOsciChart(dc, chart, plot, client);
  chart.DrawCursors(dc, true);
}
