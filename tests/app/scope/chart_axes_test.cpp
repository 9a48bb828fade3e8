// The chart's surround on the recording canvas: grid, frame and ticks, title and time labels,
// value labels, and the cursors.
#include "tests/app/scope/chart_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using P = tagOsciPrimitive;

// With the fixture's 400 x 400 plot the grid lines fall every quarter of the width and every
// eighth of the height: x = 200, 300, 400 and y = 100, 150 up to 400. The upright lines are
// recorded first, so indexes 0 to 2 are columns and 3 to 9 are rows.
TEST_F(ChartTest, GridHasThreeColumnsAndSevenRowsOfDots) {
  CRecordingCanvas dc;
  chart->DrawGrid(dc);
  const auto lines = dc.Of(P::Line);
  ASSERT_EQ(lines.size(), 10u);
  for (int k = 0; k < 3; ++k) {
    EXPECT_EQ(lines[k].x1, L + (k + 1) * 100);
    EXPECT_EQ(lines[k].y1, T);
    EXPECT_EQ(lines[k].y2, B);
  }
  for (int k = 0; k < 7; ++k) {
    EXPECT_EQ(lines[3 + k].y1, T + (k + 1) * 50);
    EXPECT_EQ(lines[3 + k].x1, L);
    EXPECT_EQ(lines[3 + k].x2, R);
  }
  for (const auto& l : lines) EXPECT_EQ(l.pen, (tagOsciPen{g_crOsciGrid, 1, kPenDot}));
  // A recording canvas starts with a default pen, so equality here means DrawGrid restored what it
  // found.
  EXPECT_EQ(dc.GetPen(), tagOsciPen{}) << "the pen before the grid is put back";
}

// Every tick is counted by its two ends, so the test does not depend on drawing order. The frame
// lies 3 px outside the plot; long ticks reach 10 px out and short ones 6 px.
TEST_F(ChartTest, FrameHasEightDivisionsDownEachSideAndFourAlongTheBottom) {
  CRecordingCanvas dc;
  chart->DrawFrame(dc);
  const auto lines = dc.Of(P::Line);
  // 4 frame lines, 2 x (8 major + 32 minor + 1 last) side ticks, 4 + 16 + 1 bottom ticks.
  ASSERT_EQ(lines.size(), 4u + 82u + 21u);
  auto count = [&](auto pred) { return std::count_if(lines.begin(), lines.end(), pred); };
  // Eight divisions need nine long ticks, because the last one closes the scale at the bottom.
  EXPECT_EQ(count([](const P& l) { return l.x1 == L - 3 && l.x2 == L - 10; }), 9);
  // Four short ticks split each of the eight divisions into five parts, hence 32 a side.
  EXPECT_EQ(count([](const P& l) { return l.x1 == R + 3 && l.x2 == R + 6; }), 32);
  EXPECT_EQ(count([](const P& l) { return l.y1 == B + 3 && l.y2 == B + 10; }), 5);
  EXPECT_EQ(count([](const P& l) { return l.y1 == B + 3 && l.y2 == B + 6; }), 16);
  // H' = 401: the second major tick at 49 + 50.125, the first minor one 10.025 below the top.
  EXPECT_EQ(count([](const P& l) { return l.x2 == L - 10 && l.y1 == 99; }), 1);
  // 49 + 401 / 40 = 59.025, cut to 59.
  EXPECT_EQ(count([](const P& l) { return l.x2 == L - 6 && l.y1 == 59; }), 1);
  // The bottom frame line shares y1 = B + 3 with the bottom ticks; its two x ends tell it apart.
  EXPECT_EQ(count([](const P& l) { return l.x1 == L && l.x2 == R && l.y1 == B + 3; }), 1);
  for (const auto& l : lines) EXPECT_EQ(l.pen.crColour, g_crOsciRuler);
}

// The right edge stands for the start time and each label to the left is a quarter of the span,
// 2.5 s, earlier. One second past the hour less 2.5 s is -1.5 s, which has to show as 59:58:500
// and not as a negative time.
TEST_F(ChartTest, TimeLabelsWrapWithinTheHour) {
  trend->m_fSpanSec = 10.0f;
  trend->m_nPeriodMs = 0;
  platform::LocalTime start;
  start.second = 1;
  trend->SetStartTime(start);
  View(-1, kOsciRingLength, 1000);
  CRecordingCanvas dc;
  chart->DrawTimeAxis(dc);
  const auto texts = dc.Of(P::Text);
  ASSERT_EQ(texts.size(), 6u);
  // Text 0 is the title, which ends with the formatted span; the five time labels follow from
  // right to left.
  EXPECT_EQ(texts[0].x1, (L + R) / 2 - 295);
  EXPECT_EQ(texts[0].y1, T - 29);
  EXPECT_EQ(texts[0].align, enOsciTextAlign::Centre);
  EXPECT_TRUE(texts[0].text.ends_with("00:10:000")) << texts[0].text;
  const char* want[] = {"00:01:000", "59:58:500", "59:56:000", "59:53:500", "59:51:000"};
  const std::int32_t xs[] = {R, 400, 300, 200, L};
  for (int k = 0; k < 5; ++k) {
    EXPECT_EQ(texts[1 + k].text, want[k]);
    EXPECT_EQ(texts[1 + k].x1, xs[k] - 25);
    EXPECT_EQ(texts[1 + k].y1, B + 9);
    EXPECT_EQ(texts[1 + k].crColour, g_crOsciFont);
    EXPECT_EQ(texts[1 + k].font, OsciAxisFont());
  }
}

TEST_F(ChartTest, LiveTimeLabelsFollowTheClock) {
  platform::LocalTime now;
  now.minute = 12;
  now.second = 34;
  now.millisecond = 567;
  // The clock is handed over in the constructor, so the fixture's chart is replaced by one whose
  // clock stands at 12:34:567.
  chart = std::make_unique<CTrendChart>(*trend, *plot, [now] { return now; });
  trend->m_bLive = 1;
  trend->m_fSpanSec = 4.0f;
  CRecordingCanvas dc;
  chart->DrawTimeAxis(dc);
  EXPECT_EQ(dc.Of(P::Text)[1].text, "12:34:567");
  // The left edge is one whole span, 4 s, before the clock.
  EXPECT_EQ(dc.Of(P::Text)[5].text, "12:30:567");
}

// 2.3f is stored slightly below 2.3, so cutting its exact value to whole milliseconds would give
// 299; the expected text is 300.
TEST(ChartSpan, FormatsMinutesSecondsMilliseconds) {
  const std::pair<float, const char*> cases[] = {{2.3f, "00:02:300"}, {75.5f, "01:15:500"}, {0.0f, "00:00:000"},
                                                 {600.0f, "10:00:000"}};
  for (const auto& [s, text] : cases) EXPECT_EQ(CTrendChart::FormatSpan(s), text) << s;
}

// Channels are taken by nOrder, not by record index, and a gap in the order uses up no label
// place. Sides alternate over the channels found: record 2 at position 2 is the second one found
// and so goes right.
TEST_F(ChartTest, ValueLabelsOfTheFirstFourChannelsInDisplayOrder) {
  // Five shown channels; display position 1 has no channel.
  const int orders[] = {4, 0, 2, 3, 5};
  for (int k = 0; k < 5; ++k) {
    tagOsciChannel& c = Word(k, 0, 100);
    c.nOrder = orders[k];
    // A colour of its own for each record lets the texts be traced back to their channel.
    c.crColour = 0x10 + k;
  }
  CRecordingCanvas dc;
  chart->DrawValueAxis(dc);
  const auto texts = dc.Of(P::Text);
  ASSERT_EQ(texts.size(), 12u);
  // Labelled: record 1 (left), 2 (right), 3 (left), 0 (right); record 4 at position 5 is not.
  const COLORREF colours[] = {0x11, 0x12, 0x13, 0x10};
  // Each channel adds three texts in a row: minimum, middle, maximum. Channel n therefore starts
  // at index 3n.
  for (int n = 0; n < 4; ++n)
    for (int j = 0; j < 3; ++j) EXPECT_EQ(texts[n * 3 + j].crColour, colours[n]);
  EXPECT_EQ(texts[0].x1, L - 130);
  EXPECT_EQ(texts[0].align, enOsciTextAlign::Right);
  EXPECT_EQ(texts[3].x1, R + 15);
  EXPECT_EQ(texts[3].align, enOsciTextAlign::Left);
  // N = 5: u = 2 on both sides. The first left channel's minimum at the bottom, its maximum at
  // the top; the second one a line further in.
  EXPECT_EQ(texts[0].y1, static_cast<int>(B - 7.5f));
  // The maxima stack in 15-px lines as the minima do, the first channel below the second: 57 here
  // against 42 for texts[8].
  EXPECT_EQ(texts[2].y1, static_cast<int>(T + 15 - 7.5f));
  EXPECT_EQ(texts[6].y1, static_cast<int>(B - 15 - 7.5f));
  EXPECT_EQ(texts[8].y1, static_cast<int>(T - 7.5f));
  EXPECT_EQ(texts[1].text, "50");
  EXPECT_EQ(texts[0].text, "0");
  EXPECT_EQ(texts[2].text, "100");
}

// The middle of 0..1 is 0.5, not a whole number. The text is still recorded, only empty, so the
// maximum keeps index 2.
TEST_F(ChartTest, MiddleLabelOfANarrowPlainRangeIsEmpty) {
  Word(0, 0, 1);
  CRecordingCanvas dc;
  chart->DrawValueAxis(dc);
  EXPECT_EQ(dc.Of(P::Text)[1].text, "");
}

// Cursor A is measured from the left edge and B from the right. The chart remembers the lines it
// drew, so the three paints must run in this order on one chart, though each has its own canvas.
// The flag true starts afresh, with nothing to erase.
TEST_F(ChartTest, CursorsDrawMarkersAndTwoLinesOrOneWhereTheyMeet) {
  plot->SetCursors(100, 50, true);
  CRecordingCanvas dc;
  chart->DrawCursors(dc, true);
  const auto ellipses = dc.Of(P::Ellipse);
  ASSERT_EQ(ellipses.size(), 2u);
  EXPECT_EQ(ellipses[0].x1, L + 100 - 4);
  EXPECT_EQ(ellipses[0].crColour, 0xFFFFFFu) << "marker A highlighted by default";
  EXPECT_EQ(ellipses[1].x1, R - 50 - 4);
  EXPECT_EQ(ellipses[1].crColour, 0xFFFF00u);
  auto lines = dc.Of(P::NotXorLine);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].x1, L + 100);
  EXPECT_EQ(lines[0].y2, B + 2);
  EXPECT_EQ(lines[1].x1, R - 50);
  EXPECT_EQ(lines[0].crColour, 0x00FFFFu);

  // Moved: the old lines again (erasing them), then B and A at their new places.
  plot->SetCursors(200, 200, true);
  // 200 from either edge of a 400-px plot is the same column, x = 300.
  ASSERT_TRUE(plot->m_bCursorsMeet);
  CRecordingCanvas moved;
  chart->DrawCursors(moved, false);
  lines = moved.Of(P::NotXorLine);
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0].x1, L + 100);
  EXPECT_EQ(lines[1].x1, R - 50);
  EXPECT_EQ(lines[2].x1, L + 200) << "meeting cursors draw one line";

  // The remembered lines share a column: erased once.
  CRecordingCanvas again;
  chart->DrawCursors(again, false);
  // One line erases and one draws. A NOTXOR line drawn twice in a column restores it, so erasing
  // twice would leave the old line standing.
  EXPECT_EQ(again.Of(P::NotXorLine).size(), 2u);
}

// The hidden channel gets no row. The one row has a text less than the header because its colour
// column is a rectangle.
TEST_F(ChartTest, ReadoutDrawsHeadersRowsAndColourRectangles) {
  Word(0, 0, 100).crColour = 0x123456;
  Word(1, 0, 100).bShown = 0;
  g_OsciStore.nChannels = 2;
  CRecordingCanvas dc;
  chart->DrawReadout(dc, 600);
  const auto texts = dc.Of(P::Text);
  ASSERT_EQ(texts.size(), static_cast<std::size_t>(kReadoutColumns + kReadoutColumns - 1));
  EXPECT_EQ(texts[0].y1, 610);
  const auto rects = dc.Of(P::Rectangle);
  ASSERT_EQ(rects.size(), 1u);
  EXPECT_EQ(rects[0].crColour, 0x123456u);
  EXPECT_EQ(rects[0].y1, 610 + 15 + 5);
}

}  // namespace
