// The curves on the recording canvas: line mode, clipping, missing samples, column mode on a ramp
// and on noise (against a plain scan of every column), serial staircases and segments, ranges.
#include "tests/app/scope/chart_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

namespace {

using P = tagOsciPrimitive;
constexpr COLORREF kRed = 0x0000FF;

class ChartCurvesTest : public ChartTest {
 protected:
  tagOsciChannel& Channel(int k, std::int32_t lo, std::int32_t hi, int link = 1) {
    tagOsciChannel& c = Word(k, lo, hi);
    c.crColour = kRed + k;
    c.nPenWidth = 1;
    c.nLinkType = link;
    return c;
  }
};

TEST_F(ChartCurvesTest, EmptyChartDrawsNoCurve) {
  Channel(0, 0, 400);
  View(0, 0, 100);
  EXPECT_TRUE(Curves().primitives.empty());
  // No samples per screen (a packet period of 0) would divide by zero: no curve either.
  Fill(0, 1000, [](std::int32_t) { return 10; });
  View(999, 1000, 0);
  EXPECT_TRUE(Curves().primitives.empty());
}

TEST_F(ChartCurvesTest, LineModeJoinsNeighboursAcrossTheScreen) {
  Channel(0, 0, 400);
  Fill(0, 1000, [](std::int32_t i) { return i % 400; });
  View(999, 1000, 100);  // 4 px a sample
  const auto lines = Curves().LinesIn(kRed);
  ASSERT_EQ(lines.size(), 100u);
  EXPECT_EQ(lines[0].x1, R);
  EXPECT_EQ(lines[0].y1, B - 199);  // 999 % 400
  EXPECT_EQ(lines[0].x2, R - 4);
  EXPECT_EQ(lines[0].y2, B - 198);
  EXPECT_EQ(lines[99].x2, L);
}

TEST_F(ChartCurvesTest, InvertedChannelPlotsTheNegatedValue) {
  Channel(0, -400, 0).bInvert = 1;
  Fill(0, 1000, [](std::int32_t) { return 100; });
  View(999, 1000, 100);
  EXPECT_EQ(Curves().LinesIn(kRed)[0].y1, B - 300);
}

TEST_F(ChartCurvesTest, MissingSamplesBreakTheLine) {
  Channel(0, 0, 400);
  Fill(0, 1000, [](std::int32_t i) { return i == 990 ? kOsciNoSample : 10; });
  View(999, 1000, 100);
  const auto lines = Curves().LinesIn(kRed);
  ASSERT_EQ(lines.size(), 98u);
  for (const auto& l : lines) EXPECT_TRUE(l.x1 <= R - 40 || l.x2 >= R - 36) << l.x1;
}

TEST_F(ChartCurvesTest, SegmentsLeavingTheRangeAreCutAtTheBorderWhenTheScreenIsFull) {
  struct Case {
    std::int32_t newer, older;
    bool drawn;
    std::int32_t x1, y1, x2, y2;
  };
  // Range 0..400 over 400 px, 4 px a sample: the newer sample at R, the older at R - 4.
  const Case cases[] = {
      {100, 200, true, R, B - 100, R - 4, B - 200},
      {500, 600, false, 0, 0, 0, 0},
      {-50, -10, false, 0, 0, 0, 0},
      {200, 600, true, R, B - 200, R - 4 + 2, T},   // older above: 4 x (-150 - 50) / (-350 + 150)... to the top
      {200, -200, true, R, B - 200, R - 4 + 2, B},  // older below
      {600, 200, true, R - 2, T, R - 4, B - 200},   // newer above
      {-200, 200, true, R - 2, B, R - 4, B - 200},  // newer below
      {600, -200, true, R - 1, T, R - 4 + 1, B},    // newer above, older below
      {-200, 600, true, R - 1, B, R - 4 + 1, T},    // newer below, older above
  };
  for (const Case& c : cases) {
    Fresh();
    SetUp();
    Channel(0, 0, 400);
    Fill(0, 1000, [](std::int32_t) { return 300; });
    Put(0, 999, c.newer);
    Put(0, 998, c.older);
    View(999, 1000, 100);
    const auto lines = Curves().LinesIn(kRed);
    const bool first = !lines.empty() && lines[0].x1 >= R - 2;
    ASSERT_EQ(first, c.drawn) << c.newer << " " << c.older;
    if (!c.drawn) continue;
    EXPECT_EQ(lines[0].x1, c.x1) << c.newer << " " << c.older;
    EXPECT_EQ(lines[0].y1, c.y1) << c.newer << " " << c.older;
    EXPECT_EQ(lines[0].x2, c.x2) << c.newer << " " << c.older;
    EXPECT_EQ(lines[0].y2, c.y2) << c.newer << " " << c.older;
  }
}

TEST_F(ChartCurvesTest, WhileTheRingsFillSegmentsWithAnEndOutsideAreLeftOut) {
  Channel(0, 0, 400);
  Fill(0, 50, [](std::int32_t i) { return i == 20 ? 1000 : 100; });
  View(49, 50, 100);
  const auto lines = Curves().LinesIn(kRed);
  // Pairs from the sample before the newest down to index 0: 48, less the two touching 20.
  EXPECT_EQ(lines.size(), 46u);
  EXPECT_EQ(lines[0].x1, R - 4) << "nothing joins the newest sample";
}

TEST_F(ChartCurvesTest, FullRingsContinueAcrossTheRingsEnd) {
  Channel(0, 0, 400);
  Fill(0, kOsciRingLength, [](std::int32_t) { return 100; });
  View(10, kOsciRingLength, 100);
  EXPECT_EQ(Curves().LinesIn(kRed).size(), 100u);
}

TEST_F(ChartCurvesTest, ColumnModeOnARampDrawsOneLinePerColumnWithItsEnds) {
  Channel(0, 0, 4000);
  Fill(0, 8000, [](std::int32_t i) { return i % 4000; });
  View(7999, 8000, 4000);  // 10 samples a column
  const auto dc = Curves();
  const auto lines = dc.LinesIn(kRed);
  ASSERT_EQ(lines.size(), 400u);
  // Column 0: the newest run, ages 0..10, values 3989..3999.
  EXPECT_EQ(lines[0].x1, R);
  EXPECT_EQ(lines[0].y1, B - 398);
  EXPECT_EQ(lines[0].y2, B - 399);
  EXPECT_EQ(lines[399].x1, R - 399);
  EXPECT_EQ(dc.Of(P::Pixel).size(), 800u);
}

TEST_F(ChartCurvesTest, ColumnModeClampsToTheBordersAndShowsTheMinimumAsADot) {
  Channel(0, 100, 200);
  Fill(0, 8000, [](std::int32_t i) { return i >= 7990 ? (i % 2 ? 0 : 300) : i >= 7900 ? 100 : 500; });
  View(7999, 8000, 4000);
  const auto dc = Curves();
  const auto lines = dc.LinesIn(kRed);
  // Column 0 spans the range: bottom to top, no end pixels; columns 1..8 the minimum as a dot;
  // column 9 reaches the first sample above the range; older columns stay blank.
  ASSERT_EQ(lines.size(), 10u);
  for (int c = 0; c < 10; ++c) {
    EXPECT_EQ(lines[c].x1, R - c);
    EXPECT_EQ(lines[c].y1, B);
    EXPECT_EQ(lines[c].y2, c == 0 || c == 9 ? T : B) << c;
  }
  EXPECT_EQ(dc.Of(P::Pixel).size(), 16u);
}

// Column c of a plain scan: the smallest and largest valid sample of its run.
struct tagColumn {
  bool any = false;
  std::int32_t lo = 0, hi = 0;
};
std::vector<tagColumn> PlainColumns(const std::int32_t* ring, std::int64_t n, std::int64_t S, std::int64_t w,
                                    std::int64_t oldest) {
  std::vector<tagColumn> out;
  std::int64_t from = 0;
  for (std::int64_t c = 0; from <= oldest; ++c) {
    const std::int64_t to = std::min((c + 1) * S / w, oldest);
    tagColumn col;
    for (std::int64_t a = from; a <= to; ++a) {
      const std::int32_t v = ring[((n - a) % kOsciRingLength + kOsciRingLength) % kOsciRingLength];
      if (v == kOsciNoSample) continue;
      col.lo = col.any ? std::min(col.lo, v) : v;
      col.hi = col.any ? std::max(col.hi, v) : v;
      col.any = true;
    }
    out.push_back(col);
    from = std::max(from, to + 1);
  }
  return out;
}

TEST_F(ChartCurvesTest, ColumnsFromTheSummaryEqualAPlainScanOverSeeds) {
  Channel(0, -40000, 40000);
  std::mt19937 rng(7);
  std::uniform_int_distribution<std::int32_t> value(-30000, 30000);
  Fill(0, kOsciRingLength, [&](std::int32_t i) { return i % 997 == 0 ? kOsciNoSample : value(rng); });
  for (unsigned seed = 1; seed <= 40; ++seed) {
    std::mt19937 r(seed);
    const std::int32_t w = std::uniform_int_distribution<std::int32_t>(1, 1600)(r);
    const std::int32_t S = std::uniform_int_distribution<std::int32_t>(w, kOsciRingLength - 1)(r);
    const std::int32_t n = std::uniform_int_distribution<std::int32_t>(0, kOsciRingLength - 1)(r);
    plot->SetPlotRect(L, T, L + w, B, 0, 0, L + w + 100, B + 50);
    View(n, kOsciRingLength, S);
    const auto lines = Curves().LinesIn(kRed);
    const auto want = PlainColumns(g_OsciStore.Ring[0], n, S, w, S);
    const float q = 400.0f / 80000.0f;
    auto y = [&](std::int64_t v) { return static_cast<std::int32_t>(B - static_cast<std::int64_t>(static_cast<float>(v + 40000) * q)); };
    std::size_t li = 0;
    for (std::size_t c = 0; c < want.size(); ++c) {
      if (!want[c].any) continue;
      ASSERT_LT(li, lines.size()) << "seed " << seed;
      EXPECT_EQ(lines[li].x1, L + w - static_cast<std::int32_t>(c)) << "seed " << seed;
      EXPECT_EQ(lines[li].y1, y(want[c].lo)) << "seed " << seed << " column " << c;
      EXPECT_EQ(lines[li].y2, y(want[c].hi)) << "seed " << seed << " column " << c;
      ++li;
    }
    EXPECT_EQ(li, lines.size()) << "seed " << seed;
  }
}

TEST_F(ChartCurvesTest, SerialPairsDrawAStaircaseOfSixtyFourSteps) {
  Channel(0, 0, 6400, 0);
  Fill(0, 2000, [](std::int32_t i) { return i < 1936 ? 0 : 6300; });
  View(1999, 2000, 128);  // 400 px over 128 samples; the pair (1999, 1935) rises by 394 px
  const auto lines = Curves().LinesIn(kRed);
  // Two pairs (k = 1999, 1935) of 63 slope steps and a flat one each.
  ASSERT_EQ(lines.size(), 128u);
  EXPECT_EQ(lines[0].x1, R);
  EXPECT_EQ(lines[0].y1, B - 393);
  EXPECT_EQ(lines[0].x2, R - 3);
  EXPECT_EQ(lines[62].y1, B - 6);
  EXPECT_EQ(lines[62].y2, B);
  EXPECT_EQ(lines[63].x1, R - 196);
  EXPECT_EQ(lines[63].y1, B) << "the flat last step at the older value";
  EXPECT_EQ(lines[63].x2, R - 200);
  for (const auto& l : lines) EXPECT_GE(l.x1, L);
}

TEST_F(ChartCurvesTest, SerialPairsAsOneSegmentEachWhenManySamplesFallOnAPixel) {
  Channel(0, 0, 6400, 0);
  Fill(0, 20000, [](std::int32_t i) { return i / 64; });
  View(19999, 20000, 6400);  // 16 samples a pixel: one segment a packet
  const auto lines = Curves().LinesIn(kRed);
  ASSERT_EQ(lines.size(), 100u);
  EXPECT_EQ(lines[0].x1, R);
  EXPECT_EQ(lines[0].x2, R - 4);
  // 64 samples a pixel and more: column mode.
  View(19999, 20000, 30000);
  EXPECT_FALSE(Curves().Of(P::Pixel).empty());
}

TEST_F(ChartCurvesTest, ABadRangeSkipsOnlyItsOwnCurve) {
  Channel(0, 0, 400);
  Channel(1, 5, 5);
  Channel(2, 0, 400);
  Channel(3, 0, 400, 3);
  for (int k : {0, 1, 2, 3}) Fill(k, 1000, [](std::int32_t) { return 10; });
  View(999, 1000, 100);
  const auto dc = Curves();
  EXPECT_EQ(dc.LinesIn(kRed).size(), 100u);
  EXPECT_TRUE(dc.LinesIn(kRed + 1).empty());
  EXPECT_EQ(dc.LinesIn(kRed + 2).size(), 100u);
  EXPECT_TRUE(dc.LinesIn(kRed + 3).empty()) << "no link type: not drawn";
}

}  // namespace
