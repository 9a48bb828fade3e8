// Pixel columns to ring indexes at the edges, the plot geometry, cursor placement across
// resizes, and the values and time read at the cursors.
#include "tests/app/scope/plot_fixture.h"

namespace {

constexpr std::int32_t kRing = kOsciRingLength;

TEST(OsciColumnIndex, MapsColumnsToRingIndexes) {
  struct Case {
    const char* what;
    // Columns counted leftwards from the right edge of the plot, so 0 is the newest sample's
    // column and w the left edge.
    std::int64_t e;
    std::int32_t w, newest, filled, samples;
    bool live;
    std::int32_t index;
  };
  // The index is newest - e * samples / w. For the first row 600 * 20000 / 800 = 15000 samples
  // back gives 84999. Live, a full ring wraps: 100 - 10000 = -9900 becomes 1270100, while a
  // recording has nothing before index 0 and gives -1. Going back a whole ring would meet the
  // newest sample again, so that gives -1 too.
  const Case cases[] = {
      {"cursor A 200 from the left", 600, 800, 99'999, 100'000, 20'000, true, 84'999},
      {"right edge", 0, 800, 99'999, 100'000, 20'000, true, 99'999},
      {"left edge", 800, 800, 99'999, 100'000, 20'000, true, 79'999},
      {"before the first sample", 800, 800, 999, 1000, 20'000, true, -1},
      {"no sample yet", 0, 800, 0, 0, 20'000, true, -1},
      {"no width", 0, 0, 99'999, 100'000, 20'000, true, -1},
      {"right of the plot", -1, 800, 99'999, 100'000, 20'000, true, -1},
      {"full, live, over the ring's end", 400, 800, 100, kRing, 20'000, true, 1'270'100},
      {"full, recording", 400, 800, 100, kRing, 20'000, false, -1},
      {"full, live, the oldest sample", 1, 1, 100, kRing, 1'279'999, true, 101},
      {"full, live, one before the oldest", 1, 1, 100, kRing, 1'280'000, true, -1},
      {"newest -1 is the last index", 0, 800, -1, kRing, 20'000, true, kRing - 1},
      {"newest paged one past the ring", 0, 800, kRing, kRing, 800, true, -1},
      {"newest paged one past the ring, a column back", 1, 800, kRing, kRing, 800, true, kRing - 1},
      {"products beyond 32 bits", 2'000'000'000, 2'000'000'000, 1'279'999, kRing, 1'280'000, false, -1},
      {"products beyond 32 bits, inside", 1'000'000'000, 2'000'000'000, 1'279'999, kRing, 1'280'000, false,
       639'999},
  };
  for (const Case& t : cases) {
    SCOPED_TRACE(t.what);
    EXPECT_EQ(OsciColumnIndex(t.e, t.w, {t.newest, t.filled, t.samples}, t.live), t.index);
  }
}

// Column -> index -> column comes back to the column, or as far right as one sample is wide
// when the plot has more columns than samples.
TEST(OsciColumnIndex, RoundTripsToTheColumnAtTheEdges) {
  struct Case {
    const char* what;
    std::int32_t newest, filled, samples;
    bool live;
    std::int32_t slack;  // pixels a sample may lie right of the column it was taken from
  };
  // The slack comes from whole samples. With 200 samples over 800 columns, column 1 is 799 * 200 /
  // 800 = 199.75 samples back, taken as 199; that sample is drawn 796 columns left of R, at x 104,
  // which is 3 right of the column asked for.
  const Case cases[] = {
      {"ten samples a column", 99'999, 100'000, 8000, true, 0},
      {"one sample a column", 99'999, 100'000, 800, true, 0},
      {"3.75 samples a column", 99'999, 100'000, 3000, true, 1},
      {"four columns a sample", 99'999, 100'000, 200, true, 4},
      {"over the ring's end", 100, kRing, 8000, true, 0},
      {"newest is -1", -1, kRing, 8000, false, 0},
  };
  constexpr std::int32_t L = 100, R = 900, w = R - L;
  for (const Case& t : cases) {
    const CTrend::tagChartIndexes ix{t.newest, t.filled, t.samples};
    for (std::int32_t dx : {0, 1, w / 2, w - 1, w}) {
      SCOPED_TRACE(std::string(t.what) + ", column " + std::to_string(dx));
      const std::int32_t index = OsciColumnIndex(w - dx, w, ix, t.live);
      // A newest of -1 counts as the last ring index before going back, so the recording row still
      // yields valid indexes.
      ASSERT_GE(index, 0);
      const std::int32_t x = OsciIndexToX(index, ix, L, R);
      EXPECT_GE(x, L + dx);
      EXPECT_LE(x, L + dx + t.slack);
    }
  }
  const CTrend::tagChartIndexes ix{99'999, 100'000, 8000};
  EXPECT_EQ(OsciSampleAge(99'999, ix), 0);
  EXPECT_EQ(OsciIndexToX(0, ix, L, R), L);  // older than the screen: at the left edge
  // Newest -1 stands for kRing - 1, and from there back to index 5 is kRing - 6 samples.
  EXPECT_EQ(OsciSampleAge(5, {-1, kRing, 8000}), kRing - 6);
  // With no samples across there is nothing to divide by: the newest sample goes to the right edge
  // and an older one to the left.
  EXPECT_EQ(OsciIndexToX(99'999, {99'999, 100'000, 0}, L, R), R);  // no samples across
  EXPECT_EQ(OsciIndexToX(99'998, {99'999, 100'000, 0}, L, R), L);
}

TEST_F(PlotTest, PlotRectPlacesGrabZonesAndKeepsCursorFractions) {
  plot->SetCursors(30, 40, true);  // before the first layout
  EXPECT_EQ(plot->m_fCursorA, 0.0f);
  EXPECT_EQ(plot->m_fCursorB, 0.0f);
  plot->SetPlotRect(100, 31, 900, 400, 0, 0, 1000, 426);
  // Both edge columns count, so a width of 800 has 801 points.
  EXPECT_EQ(plot->m_nPlotPoints, 801);
  EXPECT_EQ(plot->m_nCursorA, 0);  // first layout: both at their edges
  EXPECT_EQ(plot->m_nCursorB, 0);
  EXPECT_EQ(plot->m_bCursorsMeet, 0);
  // Each zone runs from the outer edge to 3 pixels short of the plot and reaches 10 pixels above
  // and below it: 100 - 3 = 97, 900 + 3 = 903, 31 - 10 = 21, 400 + 10 = 410.
  const tagOsciRect a = plot->m_rcCursorZoneA, b = plot->m_rcCursorZoneB;
  EXPECT_EQ((std::array{a.left, a.top, a.right, a.bottom}), (std::array{0, 21, 97, 410}));
  EXPECT_EQ((std::array{b.left, b.top, b.right, b.bottom}), (std::array{903, 21, 1000, 410}));

  // Cursor A is measured from the left edge and B from the right, each kept as a fraction of the
  // width: 200 / 800 and 100 / 800. The next layout multiplies them by its own width of 400,
  // giving 100 and 50.
  plot->SetCursors(200, 100, true);
  EXPECT_FLOAT_EQ(plot->m_fCursorA, 0.25f);
  EXPECT_FLOAT_EQ(plot->m_fCursorB, 0.125f);
  plot->SetPlotRect(100, 31, 500, 400, 0, 0, 600, 426);  // half as wide
  EXPECT_EQ(plot->m_nCursorA, 100);
  EXPECT_EQ(plot->m_nCursorB, 50);
  EXPECT_EQ(plot->m_nPlotPoints, 401);

  // The cursors meet when A + B equals the width: 150 + 250 = 400.
  plot->SetCursors(150, 250, false);  // on one column
  EXPECT_EQ(plot->m_bCursorsMeet, 1);
  EXPECT_FLOAT_EQ(plot->m_fCursorA, 0.25f);  // fractions only move with the update flag

  plot->SetPlotRect(100, 31, 100, 400, 0, 0, 200, 426);  // minimised: no width
  EXPECT_EQ(plot->m_nCursorA, 0);
  EXPECT_EQ(plot->m_nCursorB, 0);
  EXPECT_EQ(plot->m_nPlotPoints, 0);
  EXPECT_EQ(plot->m_bCursorsMeet, 1);
  // With no width there is no fraction to compute, so it becomes 0 and the cursor has no index.
  plot->SetCursors(0, 0, true);
  EXPECT_EQ(plot->m_fCursorA, 0.0f);
  EXPECT_EQ(plot->m_nCursorAIndex, -1);
}

class CursorTest : public PlotTest {
 protected:
  void SetUp() override {
    PlotTest::SetUp();
    Word(0, 0, 1000);
    // 20000 samples over 800 columns make 25 a column. The samples put below therefore lie at
    // columns 200, 700 and 800 from the left; the columns between them have none.
    View(99'999, 100'000, 20'000);
    trend->m_bLive = 1;
    trend->m_nPeriodMs = 32;
    plot->SetPlotRect(100, 31, 900, 400, 0, 0, 1000, 426);
    Put(0, 84'999, 10);
    Put(0, 97'499, 50);
    Put(0, 99'999, 30);
  }
};

TEST_F(CursorTest, ValuesAtTheCursorsAndTheirDifference) {
  plot->SetCursors(200, 0, true);
  EXPECT_EQ(plot->m_nCursorAIndex, 84'999);
  EXPECT_EQ(plot->m_nCursorBIndex, 99'999);
  EXPECT_EQ(plot->GetValueAtCursorA(0), "10");
  EXPECT_EQ(plot->GetValueAtCursorB(0), "30");
  EXPECT_EQ(plot->GetCursorDelta(0), "20");
  // The 0.75 is the part of the width between the cursors, (800 - 200 - 0) / 800, and the product
  // is 7500 ms.
  EXPECT_EQ(plot->GetCursorTimeSpan(), "00:07:500");  // 32 x 312.5 x 0.75

  // Crossed: A + B above the width, so cursor B stands on the left.
  plot->SetCursors(700, 600, false);
  // The texts follow position, not the cursor's name: A's text is that of the left cursor, here B
  // at column 800 - 600 = 200. The stored indexes stay with their own cursors.
  EXPECT_EQ(plot->GetValueAtCursorA(0), "10");
  EXPECT_EQ(plot->GetValueAtCursorB(0), "50");
  EXPECT_EQ(plot->GetCursorDelta(0), "40");  // still right minus left
  EXPECT_EQ(plot->m_nCursorBIndex, 84'999);  // recomputed and stored back
  EXPECT_EQ(plot->m_nCursorAIndex, 97'499);
}

TEST_F(CursorTest, FixedIndexesAreUsedAsStored) {
  plot->SetCursors(200, 0, true);
  plot->m_bCursorIndexFixed = 1;
  plot->m_nCursorAIndex = 99'999;
  // Without the fixed flag this would move A to the left edge, index 79999, where there is no
  // sample.
  plot->SetCursors(0, 0, false);
  EXPECT_EQ(plot->GetValueAtCursorA(0), "30");
  EXPECT_EQ(plot->m_nCursorAIndex, 99'999);
}

TEST_F(CursorTest, NoValueWithoutASampleUnderACursor) {
  // Column 1 is 799 * 25 = 19975 samples back, index 80024, an empty cell. The difference needs
  // both values, so it is empty too.
  plot->SetCursors(1, 0, true);  // a column without a sample
  EXPECT_EQ(plot->GetValueAtCursorA(0), "");
  EXPECT_EQ(plot->GetCursorDelta(0), "");
  EXPECT_EQ(plot->GetValueAtCursorB(0), "30");
  View(0, 0, 20'000);  // nothing stored
  EXPECT_EQ(plot->GetValueAtCursorB(0), "");
  EXPECT_EQ(plot->m_nCursorBIndex, -1);
  EXPECT_EQ(plot->GetValueAtCursorA(20), "");
  EXPECT_EQ(plot->GetValueAtCursorA(-1), "");
}

TEST_F(CursorTest, TimeSpanNeedsAPlotWidth) {
  plot->SetCursors(200, 200, true);
  EXPECT_EQ(plot->GetCursorTimeSpan(), "00:05:000");
  plot->SetPlotRect(100, 31, 100, 400, 0, 0, 200, 426);
  EXPECT_EQ(plot->GetCursorTimeSpan(), "");
}

TEST_F(CursorTest, NewestMaximumAndMinimum) {
  tagOsciChannel& c = g_OsciStore.Channel[0];
  c.nScaleKind = 1;
  // The raw value is scaled by fFactor / nFullScale: 4096 gives 50 and -2048 gives -25. Precision
  // 100 shows two decimals.
  c.fFactor = 50.0f;
  c.nFullScale = 4096;
  c.nPrecision = 100;
  c.nMax = 4096;
  c.nMin = -2048;
  EXPECT_EQ(plot->GetMaxValue(0), "50.00");
  EXPECT_EQ(plot->GetMinValue(0), "-25.00");
  // A scale kind the conversion does not know gives an empty text, not a raw number.
  c.nScaleKind = 9;
  EXPECT_EQ(plot->GetMaxValue(0), "");
  // Back to unscaled values, so the texts below are the cell values themselves.
  c.nScaleKind = 0;

  struct Case {
    std::int32_t newest;
    bool recording;
    const char* text;
  };
  Put(0, 0, 7);
  Put(0, kRing - 1, 9);
  // Cells 0 and kRing - 1 both hold samples, so the empty texts come from the index. Index 0
  // counts as a newest sample only in a recording, and -1 is not taken as the last cell here,
  // unlike in OsciColumnIndex. Index 5 has no sample.
  const Case cases[] = {
      {99'999, false, "30"}, {0, false, ""}, {-1, false, ""}, {0, true, "7"}, {-1, true, ""}, {5, false, ""},
  };
  for (const Case& t : cases) {
    SCOPED_TRACE(std::to_string(t.newest) + (t.recording ? " recording" : " live"));
    View(t.newest, kRing, 20'000);
    // The last row is live, so the loop leaves this global flag at 0 for the tests that follow.
    g_bOsciHistoryShown = t.recording ? 1 : 0;
    EXPECT_EQ(plot->GetLatestValue(0), t.text);
  }
}

}  // namespace
