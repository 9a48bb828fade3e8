// The value under the pointer, the box zoom and its undo.
#include "tests/app/scope/plot_fixture.h"

namespace {

constexpr std::int32_t kRing = kOsciRingLength;

// Plot (100, 50)-(900, 450): 800 x 400 pixels; 800 samples across it, the newest at 799, so the
// column dx from the left edge shows index dx - 1.
class HoverTest : public PlotTest {
 protected:
  void SetUp() override {
    PlotTest::SetUp();
    Word(0, 0, 400);
    View(799, 800, 800);
    plot->SetPlotRect(100, 50, 900, 450, 0, 0, 1000, 500);
    Put(0, 399, 100);  // at x = 500, drawn at y = 350
  }
};

TEST_F(HoverTest, TextOnTheCurveOrJustAboveIt) {
  struct Case {
    std::int32_t x, y;
    const char* text;
  };
  const Case cases[] = {
      {500, 350, "100"}, {500, 348, "100"}, {500, 347, ""}, {500, 351, ""},
      {501, 350, ""},    // no sample in that column
      {99, 350, ""},     // left of the plot
      {500, 451, ""},    // below it
      {100, 450, ""},    // the left edge is inside, but before the first sample
  };
  for (const Case& t : cases) {
    SCOPED_TRACE(std::to_string(t.x) + "," + std::to_string(t.y));
    EXPECT_EQ(plot->GetValueTextAt(0, t.x, t.y), t.text);
  }
}

TEST_F(HoverTest, FollowsInversionZoomAndVisibility) {
  tagOsciChannel& c = g_OsciStore.Channel[0];
  c.bInvert = 1;
  c.nScaleMin = -400;
  c.nScaleMax = 0;
  EXPECT_EQ(plot->GetValueTextAt(0, 500, 150), "100");  // -100 drawn at 450 - 300
  c.bInvert = 0;
  c.nScaleMin = 0;
  c.nScaleMax = 400;

  g_OsciStore.ZoomRange[0] = {200, 0, 1};
  trend->m_bZoomed = 1;
  EXPECT_EQ(plot->GetValueTextAt(0, 500, 250), "100");
  EXPECT_EQ(plot->GetValueTextAt(0, 500, 350), "");
  trend->m_bZoomed = 0;

  c.nScaleMax = 0;  // empty range
  EXPECT_EQ(plot->GetValueTextAt(0, 500, 450), "");
  c.nScaleMax = 400;
  c.bShown = 0;
  EXPECT_EQ(plot->GetValueTextAt(0, 500, 350), "");
  c.bShown = 1;
  c.bEnabled = 0;
  EXPECT_EQ(plot->GetValueTextAt(0, 500, 350), "");
  EXPECT_EQ(plot->GetValueTextAt(20, 500, 350), "");
}

// Plot (0, 0)-(800, 400). 8,000 samples across it, newest 7,999: column dx shows 10 dx - 1.
// Word channel 0 ranges 0..400 and holds 200 at 3,000..3,999, 0 elsewhere; bit channel 1 0..1.
class ZoomTest : public PlotTest {
 protected:
  void SetUp() override {
    PlotTest::SetUp();
    Word(0, 0, 400);
    tagOsciChannel& bit = Use(1, 1, 1, 0x7100, 3);
    bit.nScaleMin = 0;
    bit.nScaleMax = 1;
    for (std::int32_t i = 0; i < 8000; ++i) Put(0, i, i >= 3000 && i < 4000 ? 200 : 0);
    View(7999, 8000, 8000);
    trend->m_nPeriodMs = 32;
    trend->m_fSpanSec = 4.0f;
    trend->m_bLive = 0;
    plot->SetPlotRect(0, 0, 800, 400, 0, 0, 800, 400);
  }
  void ExpectView(std::int32_t newest, std::int32_t samples, float span) {
    const CTrend::tagChartIndexes x = trend->GetIndexes();
    EXPECT_EQ(x.nNewest, newest);
    EXPECT_EQ(x.nSamplesPerScreen, samples);
    EXPECT_EQ(x.nFilled, 8000);
    EXPECT_FLOAT_EQ(trend->m_fSpanSec, span);
  }
};

TEST_F(ZoomTest, TwoZoomsAndOneUndoReturnToTheFirstView) {
  // Columns 200..600 are indexes 1,999..5,999; values 100..300. The first sample in the band is
  // at 3,000, so the window runs 3,000..5,999.
  ASSERT_EQ(plot->ZoomToBox(200, 100, 600, 300), 1);
  ExpectView(5999, 2999, 32.0f * 2999 / 64000);
  EXPECT_EQ(trend->m_bZoomed, 1);
  EXPECT_EQ(g_OsciStore.ZoomRange[0].nMax, 300);
  EXPECT_EQ(g_OsciStore.ZoomRange[0].nMin, 100);
  EXPECT_EQ(g_OsciStore.ZoomRange[1].nMax, 1);  // bit channels keep their full range
  EXPECT_EQ(g_OsciStore.ZoomRange[1].nMin, 0);
  EXPECT_EQ(g_OsciStore.ZoomRange[1].bActive, 1);
  EXPECT_EQ(g_OsciStore.nZoomActive, 2);
  EXPECT_EQ(g_OsciStore.nZoomSavedNewest, 7999);
  EXPECT_FLOAT_EQ(g_OsciStore.fZoomSavedSpan, 4.0f);
  EXPECT_EQ(g_OsciStore.bZoomFirst, 0);
  EXPECT_EQ(g_OsciStore.bZoomApplied, 1);

  // The second box narrows the values from the zoom range: upper half of 100..300.
  ASSERT_EQ(plot->ZoomToBox(0, 0, 800, 200), 1);
  ExpectView(5999, 2999, 32.0f * 2999 / 64000);
  EXPECT_EQ(g_OsciStore.ZoomRange[0].nMax, 300);
  EXPECT_EQ(g_OsciStore.ZoomRange[0].nMin, 200);
  EXPECT_EQ(g_OsciStore.nZoomActive, 4);
  EXPECT_EQ(g_OsciStore.nZoomSavedNewest, 7999);  // only the first zoom saves the view

  plot->UndoZoom();
  ExpectView(7999, 8000, 4.0f);
  EXPECT_EQ(trend->m_bZoomed, 0);
  EXPECT_EQ(g_OsciStore.bZoomFirst, 1);
  EXPECT_EQ(g_OsciStore.bZoomApplied, 0);
  EXPECT_EQ(g_OsciStore.nZoomActive, 0);
  EXPECT_EQ(g_OsciStore.nZoomSavedNewest, 0);
  EXPECT_EQ(g_OsciStore.fZoomSavedSpan, 0.0f);
  EXPECT_EQ(g_OsciStore.ZoomRange[0].bActive, 0);

  plot->UndoZoom();  // nothing saved: the view stays
  ExpectView(7999, 8000, 4.0f);
  EXPECT_TRUE(TakeBoxes().empty());
}

TEST_F(ZoomTest, BoxesThatChangeNothing) {
  struct Case {
    const char* what;
    std::int32_t x1, y1, x2, y2;
    bool message;
  };
  View(7999, 8000, 800);  // column dx shows 7,199 + dx
  const Case cases[] = {
      {"two sample steps", 100, 0, 102, 400, true},
      {"one column", 100, 0, 100, 400, true},
      {"no value in the band", 700, 0, 790, 100, false},  // 7,899..7,989 all 0, band 300..400
  };
  for (const Case& t : cases) {
    SCOPED_TRACE(t.what);
    EXPECT_EQ(plot->ZoomToBox(t.x1, t.y1, t.x2, t.y2), 0);
    EXPECT_EQ(TakeBoxes(), t.message ? std::vector<std::string>{"IDS_CTrend_str10"} : std::vector<std::string>{});
    ExpectView(7999, 800, 4.0f);
    EXPECT_EQ(trend->m_bZoomed, 0);
    EXPECT_EQ(g_OsciStore.bZoomFirst, 1);
    EXPECT_EQ(g_OsciStore.nZoomActive, 0);
  }
  View(0, 0, 800);  // nothing under the right edge
  EXPECT_EQ(plot->ZoomToBox(100, 0, 700, 400), 0);
  EXPECT_TRUE(TakeBoxes().empty());
}

TEST_F(ZoomTest, ThreeStepsAndNoWordChannelStillZoomTime) {
  View(7999, 8000, 800);
  g_OsciStore.Channel[0].bEnabled = 0;  // only the bit channel: nothing to search
  ASSERT_EQ(plot->ZoomToBox(100, 0, 103, 400), 1);
  EXPECT_EQ(trend->GetIndexes().nNewest, 7302);
  EXPECT_EQ(trend->GetIndexes().nSamplesPerScreen, 3);
  EXPECT_EQ(g_OsciStore.nZoomActive, 1);
  g_OsciStore.Channel[0].bEnabled = 1;
}

TEST_F(ZoomTest, ABoxBeyondThePlotIsTheBandTheUserSaw) {
  // Released right of and below the plot: the band stuck to the plot's edges.
  // Values 0..300 from column 200 (index 1,999) to the right edge: the zeros are inside already.
  ASSERT_EQ(plot->ZoomToBox(200, 100, 1200, 900), 1);
  ExpectView(7999, 6000, 3.0f);
  EXPECT_EQ(g_OsciStore.ZoomRange[0].nMin, 0);
  EXPECT_EQ(g_OsciStore.ZoomRange[0].nMax, 300);
}

TEST_F(ZoomTest, MissingSamplesAreNoValues) {
  // 0x10000 lies inside a range that reaches above it; it is still no sample.
  g_OsciStore.Channel[0].nScaleMax = 100'000;
  for (std::int32_t i = 1999; i < 3000; ++i) Put(0, i, kOsciNoSample);
  ASSERT_EQ(plot->ZoomToBox(200, 0, 600, 400), 1);
  EXPECT_EQ(trend->GetIndexes().nSamplesPerScreen, 5999 - 3000);
}

// Full rings, live, newest 100, 800 samples across: column dx shows dx - 700 (over the end).
class RingZoomTest : public PlotTest {
 protected:
  void SetUp() override {
    PlotTest::SetUp();
    Word(0, 0, 400);
    View(100, kRing, 800);
    trend->m_bLive = 1;
    trend->m_nPeriodMs = 32;
    plot->SetPlotRect(0, 0, 800, 400, 0, 0, 800, 400);
  }
};

TEST_F(RingZoomTest, ABoxOverTheRingsEnd) {
  Put(0, 1'279'950, 200);
  ASSERT_EQ(plot->ZoomToBox(600, 0, 800, 400), 1);  // 1,279,900 .. 100
  EXPECT_EQ(trend->GetIndexes().nNewest, 100);
  EXPECT_EQ(trend->GetIndexes().nSamplesPerScreen, 150);
  EXPECT_EQ(trend->GetIndexes().nFilled, kRing);
}

TEST_F(RingZoomTest, LengthOverTheRingsEndCountsOneMore) {
  Put(0, 1'279'999, 200);
  // 1,279,999 .. 0 is one step, counted 2: refused.
  EXPECT_EQ(plot->ZoomToBox(699, 0, 700, 400), 0);
  EXPECT_EQ(TakeBoxes(), std::vector<std::string>{"IDS_CTrend_str10"});
  // 1,279,999 .. 1, two steps counted 3: taken, and the window is those two steps.
  ASSERT_EQ(plot->ZoomToBox(699, 0, 701, 400), 1);
  EXPECT_EQ(trend->GetIndexes().nSamplesPerScreen, 2);
  EXPECT_EQ(trend->GetIndexes().nNewest, 1);
}

TEST_F(RingZoomTest, ABoxReachingBeforeTheDataStartsAtTheOldestSample) {
  View(100, kRing, 2'000'000);  // more than a ring across the plot
  Put(0, 101, 200);             // the oldest sample
  Put(0, 1'279'899, 200);
  ASSERT_EQ(plot->ZoomToBox(0, 0, 800, 400), 1);
  EXPECT_EQ(trend->GetIndexes().nSamplesPerScreen, kRing - 1);  // 101 .. 100 over the end
  EXPECT_EQ(trend->GetIndexes().nNewest, 100);
}

}  // namespace
