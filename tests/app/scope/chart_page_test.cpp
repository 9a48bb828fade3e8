// The printed page: its layout (the right edge limited, room for the read-out) and its chart
// part on the recording canvas.
#include "app/scope/chart/osci_page.h"
#include "tests/app/scope/chart_fixture.h"

#include <algorithm>

namespace {

// The print area, channel count and line height go in; the right edge, chart bottom and plot are
// the expected results.
struct PageCase {
  const char* name;
  tagOsciRect print;
  int channels;
  std::int32_t lineHeight;
  std::int32_t right;
  std::int32_t chartBottom;
  tagOsciRect plot;
};

TEST(OsciPageLayout, RightEdgeLimitedAndRoomLeftForTheReadout) {
  const PageCase cases[] = {
      {"A4 landscape at 96 dpi", {0, 0, 1123, 794}, 3, 15, 1090, 794 - 5 * 15 - 10, {109, 31, 981, 709 - 26}},
      {"exactly at the limit", {0, 0, 1090, 800}, 1, 20, 1090, 730, {109, 31, 981, 704}},
      {"narrower paper keeps its edge", {0, 0, 1005, 700}, 0, 16, 1005, 658, {100, 31, 904, 632}},
      {"a page starting lower", {0, 20, 1000, 720}, 2, 10, 1000, 670, {100, 31, 900, 624}},
  };
  for (const PageCase& c : cases) {
    SCOPED_TRACE(c.name);
    // The read-out takes two lines more than there are channels, plus 10 px: three channels at 15
    // px need 5 x 15 + 10 = 85, so the chart ends at 794 - 85 = 709.
    const std::int32_t b = OsciReadoutTop(c.print, c.channels, c.lineHeight);
    EXPECT_EQ(b, c.chartBottom);
    const tagOsciPageLayout page = OsciPageLayout(c.print, b);
    // Paper wider than 1090 is cut to 1090 and narrower paper keeps its width. The plot's sides
    // follow from this edge: 1005 gives 100 and 904, fractions dropped.
    EXPECT_EQ(page.rcDraw.right, c.right);
    EXPECT_EQ(page.rcDraw.bottom, c.print.bottom);
    EXPECT_EQ(page.nChartBottom, b);
    EXPECT_EQ(page.rcPlot, c.plot);
  }
}

class PageChartTest : public ChartTest {};

// Records 0 and 3 count; 1 is hidden and 2 disabled.
TEST_F(PageChartTest, PrintedChannelsAreThoseEnabledAndShown) {
  Word(0, 0, 100);
  Word(1, 0, 100).bShown = 0;
  Word(2, 0, 100).bEnabled = 0;
  Word(3, 0, 100);
  g_OsciStore.nChannels = 4;
  EXPECT_EQ(OsciPrintedChannels(), 2);
  // The channel count bounds the scan: the records are still filled in, yet none is counted.
  g_OsciStore.nChannels = 0;
  EXPECT_EQ(OsciPrintedChannels(), 0);
}

// Painting the page moves the shared plot itself to the page's rectangles. Cursors keep their
// share of the width, not their pixels: the plot grows from 400 to 872 px, so 100 becomes 218 and
// 40 becomes 87.2, cut to 87.
TEST_F(PageChartTest, ChartPartFillsTheAreaAboveTheReadoutAndKeepsTheCursorFractions) {
  Word(0, 0, 400).crColour = 0x0000FF;
  Fill(0, 1000, [](std::int32_t i) { return i % 400; });
  View(999, 1000, 1000);
  plot->SetCursors(100, 40, true);  // a quarter and a tenth of the 400-px screen plot

  const tagOsciPageLayout page = OsciPageLayout({0, 0, 1123, 794}, 700);
  CRecordingCanvas dc;
  PaintOsciPageChart(dc, *chart, *plot, page);

  EXPECT_EQ(plot->m_rcPlot, page.rcPlot);
  EXPECT_EQ(plot->m_rcOuter, page.rcDraw);
  EXPECT_EQ(plot->m_nCursorA, 872 / 4);
  EXPECT_EQ(plot->m_nCursorB, 87);

  const auto fills = dc.Of(tagOsciPrimitive::Fill);
  ASSERT_GE(fills.size(), 2u);
  // The surround stops at the chart's bottom, 700, leaving the read-out's area unfilled. It comes
  // first because the plot background is laid over it.
  EXPECT_EQ((tagOsciRect{fills[0].x1, fills[0].y1, fills[0].x2, fills[0].y2}), (tagOsciRect{0, 0, 1090, 700}));
  EXPECT_EQ(fills[0].crColour, g_crOsciSurround);
  EXPECT_EQ((tagOsciRect{fills[1].x1, fills[1].y1, fills[1].x2, fills[1].y2}), page.rcPlot);
  EXPECT_EQ(fills[1].crColour, g_crOsciBackground);

  // The curve stays within the page's plot; both cursors are drawn fresh, once each.
  const auto curve = dc.LinesIn(0x0000FF);
  ASSERT_FALSE(curve.empty());
  for (const tagOsciPrimitive& l : curve) {
    // Curve segments run from newer to older samples, right to left, so the ends are sorted before
    // comparing.
    EXPECT_GE(std::min(l.x1, l.x2), page.rcPlot.left);
    EXPECT_LE(std::max(l.x1, l.x2), page.rcPlot.right);
    EXPECT_GE(std::min(l.y1, l.y2), page.rcPlot.top);
    EXPECT_LE(std::max(l.y1, l.y2), page.rcPlot.bottom);
  }
  const auto cursors = dc.Of(tagOsciPrimitive::NotXorLine);
  ASSERT_EQ(cursors.size(), 2u);
  EXPECT_EQ(cursors[0].x1, page.rcPlot.left + 218);
  // B keeps its distance from the right edge: 981 - 87 = 894.
  EXPECT_EQ(cursors[1].x1, page.rcPlot.right - 87);
}

}  // namespace
