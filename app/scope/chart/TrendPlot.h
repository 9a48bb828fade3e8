#pragma once
// The plot side of the chart engine: the plot geometry, the two cursors, the mapping from pixel
// columns to ring indexes, the hover text, the box zoom and its undo, and every value text the
// chart, the read-out table and the channel list show of a channel. It works on one CTrend (the
// newest index, fill and samples per screen under its chart lock; the live flag, period and
// span) and on the channel records and zoom state of g_OsciStore. No Qt and no drawing: the
// read-out table comes out as rows, texts, colours and cells that the chart drawing paints.
//
// User-interface thread only. The receive thread moves the newest index and the fill while the
// user looks at the plot, so every operation reads them once (CTrend::GetIndexes) and the zoom
// writes newest index and samples per screen together under the chart lock.
#include "app/scope/chart/Trend.h"
#include "app/scope/osci_drive_texts.h"
#include "app/scope/osci_store.h"

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

struct tagOsciRect {
  std::int32_t left = 0;
  std::int32_t top = 0;
  std::int32_t right = 0;
  std::int32_t bottom = 0;
  bool operator==(const tagOsciRect&) const = default;
};

struct tagOsciPoint {
  std::int32_t x = 0;
  std::int32_t y = 0;
};

// The ring index shown e pixels left of the right plot edge of a plot w pixels wide, or -1:
// no width, a column right of the plot, before the oldest sample, or past the samples stored.
std::int32_t OsciColumnIndex(std::int64_t e, std::int32_t w, const CTrend::tagChartIndexes& ix, bool live);

// The newest index as a ring index: -1 stands for the last one, 1,279,999.
std::int64_t OsciNewestIndex(const CTrend::tagChartIndexes& ix);
// Age of the sample at ring index `index`: 0 for the newest, counting back over the ring's end.
std::int64_t OsciSampleAge(std::int32_t index, const CTrend::tagChartIndexes& ix);
// The column the sample at `index` is drawn in: R - age x w / S, raised to the left edge L.
std::int32_t OsciIndexToX(std::int32_t index, const CTrend::tagChartIndexes& ix, std::int32_t left,
                          std::int32_t right);

// The value range a channel is drawn in: its zoom range while the chart is zoomed, else its
// scale limits.
struct tagOsciRange {
  std::int32_t nMin;
  std::int32_t nMax;
};
tagOsciRange OsciChannelRange(int k, bool zoomed);
// The store's zoom state as before any zoom: no saved view, no zoom range.
void ResetOsciZoomState();

// The read-out table under a printed chart, as plain data for the drawing.
enum class enOsciAlign { Left, Centre };
enum enOsciReadoutColumn {
  kReadoutName,
  kReadoutColour,
  kReadoutLatest,
  kReadoutCursorA,
  kReadoutCursorB,
  kReadoutDelta,
  kReadoutTime,
  kReadoutMax,
  kReadoutMin,
  kReadoutUnit,
  kReadoutColumns
};
struct tagOsciReadoutColumn {
  std::string header;
  std::int32_t left = 0;
  std::int32_t width = 0;
  enOsciAlign align = enOsciAlign::Left;
};
struct tagOsciReadoutRow {
  int channel = 0;  // record index
  COLORREF crColour = 0;
  tagOsciRect rcColour;  // filled with crColour, outlined with the context's pen
  std::array<std::string, kReadoutColumns> texts;  // the colour column's stays empty
};
struct tagOsciReadout {
  std::int32_t x0 = 0;
  std::int32_t y0 = 0;
  std::int32_t lineHeight = 0;
  std::array<tagOsciReadoutColumn, kReadoutColumns> columns;
  std::vector<tagOsciReadoutRow> rows;
  // Each text is drawn into its cell with its column's alignment, top-aligned and clipped.
  tagOsciRect HeaderCell(int column) const;
  tagOsciRect Cell(int row, int column) const;
};
// Width of a text in the drawing context's current font, in logical units.
using OsciTextWidth = std::function<std::int32_t(const std::string&)>;

class CTrendPlot {
 public:
  explicit CTrendPlot(CTrend& trend, const IOsciDriveTexts& drives = ProjectOsciDriveTexts());
  CTrendPlot(const CTrendPlot&) = delete;
  CTrendPlot& operator=(const CTrendPlot&) = delete;

  // ---- Geometry and cursors ----
  // The plot and outer rectangles and the two cursor grab zones; the cursors keep their
  // fractions of the width (both at the edges on the first layout).
  void SetPlotRect(std::int32_t l, std::int32_t t, std::int32_t r, std::int32_t b, std::int32_t ol, std::int32_t ot,
                   std::int32_t orr, std::int32_t ob);
  // Cursor A a pixels from the left edge, cursor B b pixels from the right edge; with update
  // also their fractions of the width and the ring indexes under them.
  void SetCursors(std::int32_t a, std::int32_t b, bool update);
  std::int32_t GetCursorAIndex() const;
  std::int32_t GetCursorBIndex() const;
  // The ring index under the column dx pixels from the left plot edge, or -1.
  std::int32_t XToSample(std::int32_t dx) const;

  // ---- Hover and box zoom ----
  // The value of channel k when (x, y) lies on its curve or at most 2 pixels above it; else empty.
  std::string GetValueTextAt(int k, std::int32_t x, std::int32_t y) const;
  // Zooms to the box (left, top, right, bottom in pixels; the box is kept inside the plot, as
  // the band the user drew is). 1 when applied; 0 when nothing changed (a box under 3 sample
  // steps also puts up IDS_CTrend_str10).
  int ZoomToBox(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2);
  // Back to the view before the first zoom of the series.
  void UndoZoom();

  // ---- Value texts of channel record k (0..19); empty where there is no value ----
  // The left-most and right-most cursor: the stored indexes while m_bCursorIndexFixed is set,
  // else recomputed and stored back.
  std::string GetValueAtCursorA(int k);
  std::string GetValueAtCursorB(int k);
  std::string GetCursorDelta(int k);
  std::string GetLatestValue(int k) const;
  std::string GetMaxValue(int k) const;
  std::string GetMinValue(int k) const;
  std::string GetCursorTimeSpan() const;
  std::string GetUnitText(int k) const;
  // Live: drive name, "\", signal name (and for a bit signal "\" and its parameter's option
  // text), written into szName. A shown recording keeps the stored name.
  std::string GetChannelName(int k);
  std::string GetLinkStateText(int k) const;
  std::string GetRunStateText(int k) const;
  // The axis label of raw value r of channel k.
  std::string GetAxisValueText(int k, std::int64_t r) const;

  // The read-out table below a chart whose area ends at y, for a font of line height
  // lineHeight (height plus internal leading). Refreshes the stored names of the enabled rows.
  tagOsciReadout BuildReadout(std::int32_t y, std::int32_t lineHeight, const OsciTextWidth& textWidth);

  // ---- Fields (the design's names) ----
  tagOsciRect m_rcPlot;
  tagOsciRect m_rcOuter;
  tagOsciRect m_rcCursorZoneA;
  tagOsciRect m_rcCursorZoneB;
  std::array<tagOsciPoint, 4> m_ptCursorLines{};  // the cursor lines as last drawn
  std::int32_t m_nCursorB = -1;  // pixels from the right plot edge; -1 not placed
  std::int32_t m_nCursorA = -1;  // pixels from the left plot edge; -1 not placed
  std::int32_t m_nMarkerStyleB = 0;  // 1 white, 0 cyan
  std::int32_t m_nMarkerStyleA = 1;
  std::int32_t m_nCursorAIndex = -1;
  std::int32_t m_nCursorBIndex = -1;
  float m_fCursorA = 0.0f;
  float m_fCursorB = 0.0f;
  std::int32_t m_bCursorIndexFixed = 0;
  std::int32_t m_nPlotPoints = 0;  // plot width + 1; 0 before the first layout
  std::int32_t m_bCursorsMeet = 0;

 private:
  std::int32_t PlotWidth() const { return m_rcPlot.right - m_rcPlot.left; }
  std::int32_t ColumnIndex(std::int64_t e) const;
  bool CursorsCrossed() const;
  // The index of the left-most / right-most cursor, recomputed and stored unless fixed.
  std::int32_t LeftCursorIndex();
  std::int32_t RightCursorIndex();
  std::string SampleText(int k, std::int32_t index) const;

  CTrend& m_trend;
  const IOsciDriveTexts& m_drives;
};
