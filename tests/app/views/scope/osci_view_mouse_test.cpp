// The cursors dragged by their markers and nudged with the arrow keys, and the zoom band with
// its undo: each shown on the cached chart, the chart painted anew only once a zoom changed it.
#include "osci_view_fixture.h"

namespace {

TEST_F(OsciViewTest, CursorDragFollowsThePointerOnTheCachedChart) {
  Record(20'000);
  const int paints = view->FullPaintCount();
  const int L = PlotRect().left, R = PlotRect().right;
  EXPECT_TRUE(Overlaid(L, MidY()));  // cursor A starts at the left edge

  Press(MarkerA());
  EXPECT_EQ(view->m_bDragCursor, 1);
  for (int x = L; x <= L + 300; x += 20) Drag({x, MidY()});
  Paint();
  EXPECT_EQ(view->Plot().m_nCursorA, 300);
  EXPECT_TRUE(Overlaid(L + 300, MidY()));
  EXPECT_FALSE(Overlaid(L, MidY()));
  EXPECT_FALSE(Overlaid(L + 160, MidY()));
  // Outside the plot the cursor stays where it was.
  Drag({R + 40, MidY()});
  EXPECT_EQ(view->Plot().m_nCursorA, 300);
  Release({R + 40, MidY()});
  EXPECT_EQ(view->m_bDragCursor, 0);

  // Cursor B counts from the right edge; the pointer's column is where its line goes.
  Press(MarkerB());
  EXPECT_EQ(view->Plot().m_nMarkerStyleB, 1);
  EXPECT_EQ(view->Plot().m_nMarkerStyleA, 0);
  Drag({R - 250, MidY()});
  Drag({R, MidY()});
  Drag({R - 200, MidY()});
  Release({R - 200, MidY()});
  Paint();
  EXPECT_EQ(view->Plot().m_nCursorB, 200);
  EXPECT_TRUE(Overlaid(R - 200, MidY()));
  EXPECT_FALSE(Overlaid(R, MidY()));
  EXPECT_FALSE(Overlaid(R - 250, MidY()));
  EXPECT_EQ(view->FullPaintCount(), paints);
  EXPECT_GE(listBar.refreshes, 1);  // the cursor values follow the cursors

  // The window shows the composed picture.
  const QImage shown = view->grab().toImage();
  EXPECT_EQ(QColor(shown.pixel(R - 200, MidY())), QColor(view->Screen().Frame().pixel(R - 200, MidY())));
}

TEST_F(OsciViewTest, ArrowKeysNudgeTheSelectedCursorWithinThePlot) {
  Record(20'000);
  const int paints = view->FullPaintCount();
  const int width = PlotRect().right - PlotRect().left;
  struct Case {
    const char* name;
    bool selectA;
    int a, b;
    Qt::Key key;
    int expectA, expectB;
  };
  const Case cases[] = {
      {"A right", true, 10, 0, Qt::Key_Right, 11, 0},
      {"A left", true, 10, 0, Qt::Key_Left, 9, 0},
      {"A stays at the left edge", true, 0, 0, Qt::Key_Left, 0, 0},
      {"A stays at the right edge", true, width, 0, Qt::Key_Right, width, 0},
      {"B left: one more pixel from the right edge", false, 0, 10, Qt::Key_Left, 0, 11},
      {"B right", false, 0, 10, Qt::Key_Right, 0, 9},
      {"B stays at the right edge", false, 0, 0, Qt::Key_Right, 0, 0},
      {"other keys leave the cursors", true, 10, 10, Qt::Key_Up, 10, 10},
  };
  for (const Case& c : cases) {
    view->Plot().m_nMarkerStyleA = c.selectA ? 1 : 0;
    view->Plot().m_nMarkerStyleB = c.selectA ? 0 : 1;
    view->Plot().SetCursors(c.a, c.b, true);
    QTest::keyPress(view.get(), c.key);
    EXPECT_EQ(view->Plot().m_nCursorA, c.expectA) << c.name;
    EXPECT_EQ(view->Plot().m_nCursorB, c.expectB) << c.name;
    QTest::keyRelease(view.get(), c.key);
    EXPECT_EQ(view->m_bCursorMoved, 0) << c.name;
  }
  Paint();
  EXPECT_EQ(view->FullPaintCount(), paints);
  // The last move drew cursor A at 10 on the cached chart.
  view->Plot().m_nMarkerStyleA = 1;
  QTest::keyPress(view.get(), Qt::Key_Right);
  EXPECT_EQ(view->m_bCursorMoved, 1);
  Paint();
  EXPECT_TRUE(Overlaid(PlotRect().left + 11, MidY()));
  EXPECT_FALSE(Overlaid(PlotRect().left + 10, MidY()));
  EXPECT_EQ(view->m_bCursorMoved, 0);  // the paint redrew the cursors only
  EXPECT_EQ(view->FullPaintCount(), paints);
}

TEST_F(OsciViewTest, BandFollowsThePointerInsideThePlotAndZoomsOnRelease) {
  Record(20'000);
  const int paints = view->FullPaintCount();
  const tagOsciRect p = PlotRect();
  const QPoint down(p.left + 200, p.top + 100);
  Press(down);
  EXPECT_EQ(view->m_bDragBand, 1);
  Drag({p.left + 400, p.top + 300});
  Paint();
  EXPECT_EQ(view->m_rcBand.left, p.left + 400);
  EXPECT_EQ(view->m_rcBand.top, p.top + 300);
  EXPECT_EQ(view->m_rcBand.right, down.x());
  EXPECT_EQ(view->m_rcBand.bottom, down.y());
  EXPECT_TRUE(Overlaid(p.left + 300, p.top + 100));  // its top side
  EXPECT_FALSE(Overlaid(p.left + 300, p.top + 200));  // inside it
  // Outside the plot the band sticks to the plot's edge.
  SavePicture("osci_band.png");
  Drag({p.right + 50, p.bottom + 80});
  EXPECT_EQ(view->m_rcBand.left, p.right);
  EXPECT_EQ(view->m_rcBand.top, p.bottom);
  Paint();
  EXPECT_FALSE(Overlaid(p.left + 300, p.top + 300));  // where the band was before
  EXPECT_EQ(view->FullPaintCount(), paints);

  Release({p.left + 400, p.top + 300});
  Paint();
  EXPECT_EQ(view->m_bDragBand, 0);
  EXPECT_EQ(view->Trend().m_bZoomed, 1);
  EXPECT_LT(view->Trend().GetIndexes().nSamplesPerScreen, 20'000);
  EXPECT_EQ(view->FullPaintCount(), paints + 1);
  EXPECT_FALSE(Overlaid(p.left + 300, p.top + 100));  // the band is gone

  RightClick({p.left + 10, p.top + 10});
  EXPECT_EQ(view->Trend().m_bZoomed, 0);
  EXPECT_EQ(view->Trend().GetIndexes().nSamplesPerScreen, 20'000);
  EXPECT_EQ(view->Trend().GetIndexes().nNewest, 19'999);
}

TEST_F(OsciViewTest, BandZoomsTheSameBoxFromEitherCornerAndNothingWithoutArea) {
  Record(20'000);
  const tagOsciRect p = PlotRect();
  const QPoint topLeft(p.left + 150, p.top + 120), bottomRight(p.left + 500, p.top + 400);
  auto zoom = [&](QPoint from, QPoint to) {
    Press(from);
    Drag(to);
    Release(to);
    const CTrend::tagChartIndexes ix = view->Trend().GetIndexes();
    const tagOsciZoomRange range = g_OsciStore.ZoomRange[0];
    const bool zoomed = view->Trend().m_bZoomed != 0;
    view->UndoZoom();
    return std::tuple{zoomed, ix.nNewest, ix.nSamplesPerScreen, range.nMin, range.nMax};
  };
  const auto forwards = zoom(topLeft, bottomRight);
  EXPECT_TRUE(std::get<0>(forwards));
  EXPECT_EQ(zoom(bottomRight, topLeft), forwards);
  EXPECT_EQ(zoom({bottomRight.x(), topLeft.y()}, {topLeft.x(), bottomRight.y()}), forwards);

  EXPECT_FALSE(std::get<0>(zoom(topLeft, {bottomRight.x(), topLeft.y()})));  // no height
  EXPECT_FALSE(std::get<0>(zoom(topLeft, {topLeft.x(), bottomRight.y()})));  // no width
  // A click on the band's start point zooms nothing.
  Press(topLeft);
  Release(topLeft);
  EXPECT_EQ(view->Trend().m_bZoomed, 0);
  EXPECT_EQ(view->m_bDragBand, 0);
  // With box zoom off a press starts no band.
  view->m_bZoomMode = 0;
  Press(topLeft);
  EXPECT_EQ(view->m_bDragBand, 0);
  Release(bottomRight);
  EXPECT_EQ(view->Trend().m_bZoomed, 0);
  EXPECT_TRUE(boxes.empty());
}

TEST_F(OsciViewTest, TimerZeroFollowsTheZoomedSpanAndComesBackWithTheUndo) {
  Record(20'000);
  const tagOsciRect p = PlotRect();
  // A 600 s axis (timer 0 at 800 ms) on 2 s packets of 64 samples: 19,200 samples.
  view->m_fTimeSpan = 600.0f;
  view->Trend().m_fSpanSec = 600.0f;
  view->Trend().m_nPeriodMs = 2000;
  view->Trend().SetSamplesPerScreen(19'200);
  view->OnTimer(0);
  auto zoomTo = [&](int x1, int x2) {
    Press({x1, p.top + 50});
    Drag({x2, p.bottom - 50});
    Release({x2, p.bottom - 50});
  };
  zoomTo(p.left + 400, p.left + 600);  // a quarter of the plot: about 150 s
  ASSERT_EQ(view->Trend().m_bZoomed, 1);
  EXPECT_EQ(view->TimerPeriod(0), static_cast<int>(view->Trend().m_fSpanSec) + 200);
  view->UndoZoom();
  EXPECT_EQ(view->Trend().m_fSpanSec, 600.0f);
  EXPECT_EQ(view->TimerPeriod(0), 800);
  // A span of a second or less repaints every 200 ms.
  view->Trend().m_nPeriodMs = 32;
  view->Trend().m_fSpanSec = 10.0f;
  view->m_fTimeSpan = 10.0f;
  view->Trend().SetSamplesPerScreen(20'000);
  zoomTo(p.left + 700, p.left + 720);  // 500 samples: 0.25 s
  ASSERT_EQ(view->Trend().m_bZoomed, 1);
  EXPECT_EQ(view->TimerPeriod(0), 200);
}

TEST_F(OsciViewTest, HoverIsSetOnACurveOnlyWhileNotSampling) {
  Record(20'000);
  const tagOsciRect p = PlotRect();
  // The ramp's newest sample 19,999 reads 999 at the right edge, near the top of the plot.
  const int yTop = p.bottom - 999 * (p.bottom - p.top) / 1000;
  Hover({p.right, yTop});
  EXPECT_EQ(view->m_bHover, 1);
  Hover({p.right, p.bottom - 5});
  EXPECT_EQ(view->m_bHover, 0);
  sampling.running = true;
  Hover({p.right, yTop});
  EXPECT_EQ(view->m_bHover, 0);
}

}  // namespace
