// The oscilloscope view's layout, its timers and routed commands, paging through a recording,
// and when it paints the chart anew.
#include "osci_view_fixture.h"

#include "app/scope/chart/osci_view_rules.h"

namespace {

// The chart spans the second to ninth tenth of the width: 1000 pixels give 100 to 900. Its bottom
// edge keeps 26 pixels free for the time labels at either height tried, since a height of 400
// gives 374.
TEST_F(OsciViewTest, PlotTakesTheMiddleEightTenthsBelowTheTitleAndAboveTheTimeLabels) {
  EXPECT_EQ(view->m_rcChart.left, 100);
  EXPECT_EQ(view->m_rcChart.right, 900);
  EXPECT_EQ(view->m_rcChart.top, 31);
  EXPECT_EQ(view->m_rcChart.bottom, 574);
  EXPECT_EQ(PlotRect().left, 100);
  EXPECT_EQ(PlotRect().bottom, 574);
  EXPECT_EQ(view->Plot().m_rcOuter.right, 1000);
  // Truncated tenths of an odd width.
  view->resize(1005, 400);
  Paint();
  EXPECT_EQ(view->m_rcChart.left, 100);
  // 1005 * 9 / 10 is 904.5 and is cut to 904, just as the left edge's 100.5 is cut to 100.
  EXPECT_EQ(view->m_rcChart.right, 904);
  EXPECT_EQ(view->m_rcChart.bottom, 374);
  EXPECT_EQ(view->Screen().Frame().size(), QSize(1005, 400));
}

TEST_F(OsciViewTest, TimersStartAt200MsAndStopWithTheView) {
  // A view of its own shows the timers as the constructor leaves them, whatever has been done to
  // the fixture's view.
  CFormviewOsciView other;
  for (int id = 0; id < CFormviewOsciView::kTimers; ++id) {
    EXPECT_TRUE(other.TimerActive(id)) << id;
    EXPECT_EQ(other.TimerPeriod(id), 200) << id;
  }
  other.StopTimers();
  for (int id = 0; id < CFormviewOsciView::kTimers; ++id) EXPECT_FALSE(other.TimerActive(id)) << id;
}

TEST_F(OsciViewTest, TimerTicksFollowTheSamplingState) {
  // Paints are compared as differences from here, because the count already holds those made
  // before the test began.
  const int paints = view->FullPaintCount();
  // Not running and nothing recorded: nothing to repaint, no values to refresh.
  view->OnTimer(0);
  view->OnTimer(1);
  Paint();
  EXPECT_EQ(view->FullPaintCount(), paints);
  EXPECT_EQ(listBar.refreshes, 0);

  sampling.running = true;
  // With sampling running each timer has its own job: 0 repaints the plot, 1 refreshes the list
  // bar's values and 2 ticks the watchdog. One tick of each therefore moves each counter by
  // exactly one.
  view->OnTimer(0);
  view->OnTimer(1);
  view->OnTimer(2);
  Paint();
  EXPECT_EQ(view->FullPaintCount(), paints + 1);
  EXPECT_EQ(listBar.refreshes, 1);
  EXPECT_EQ(sampling.watchdogTicks, 1);

  // While the drive list changes no timer does anything.
  g_bMachineListChanging = 1;
  // The axis mark is set while the ticks are blocked. It must still be 1 afterwards, so that the
  // repaint is postponed and not lost.
  g_bOsciAxisDirty = 1;
  for (int id = 0; id < CFormviewOsciView::kTimers; ++id) view->OnTimer(id);
  Paint();
  EXPECT_EQ(view->FullPaintCount(), paints + 1);
  EXPECT_EQ(listBar.refreshes, 1);
  EXPECT_EQ(sampling.watchdogTicks, 1);
  EXPECT_EQ(g_bOsciAxisDirty, 1);
  g_bMachineListChanging = 0;

  // Any timer repaints the value axes that were marked, once.
  sampling.running = false;
  // Timer 2 paints nothing of its own, so the extra paint can come only from the mark left above.
  view->OnTimer(2);
  Paint();
  EXPECT_EQ(g_bOsciAxisDirty, 0);
  EXPECT_EQ(view->FullPaintCount(), paints + 2);

  // A shown recording keeps its values refreshed while nothing samples.
  Record(1000);
  g_bOsciHistoryShown = 1;
  view->OnTimer(1);
  EXPECT_EQ(listBar.refreshes, 2);
}

TEST_F(OsciViewTest, LiveChartMovesWithTheStreamAtTimerZero) {
  Record(20'000);
  sampling.running = true;
  // copy() takes the pixels now, so later painting cannot alter the picture the test compares
  // with.
  const QImage before = view->Screen().Chart().copy();
  // What the receive thread does: new samples at the high end, the newest index moved on.
  for (std::int32_t i = 20'000; i < 30'000; ++i) g_OsciStore.Channel[0].pRing[i] = 990;
  RebuildOsciBlocks(0);
  // The first argument is an index and the second a count: 30,000 samples filled from index 0 have
  // their newest at 29,999.
  view->Trend().SetIndexes(29'999, 30'000);
  // A paint alone reuses the chart image already drawn, although the ring and the indexes have
  // moved on. The picture may change only after timer 0 has ticked.
  Paint();
  EXPECT_EQ(view->Screen().Chart(), before);
  view->OnTimer(0);
  Paint();
  EXPECT_NE(view->Screen().Chart(), before);
}

TEST_F(OsciViewTest, RoutedCommandsReachTheControllerAndTheListBar) {
  EXPECT_TRUE(view->OnCommand(CFormviewOsciView::ID_OSC_RUN));
  EXPECT_EQ(sampling.registered, 1);
  // The list bar reports zoom as off, and the view's own mode has to end up the same after the
  // command.
  listBar.zoom = false;
  EXPECT_TRUE(view->OnCommand(CFormviewOsciView::ID_OSC_BOX_ZOOM));
  EXPECT_EQ(view->m_bZoomMode, 0);
  EXPECT_EQ(listBar.renumbers, 1);
  EXPECT_FALSE(view->OnCommand(32799));
  // The view stands in g_pOsciView and hands the sampling entry points on.
  EXPECT_EQ(g_pOsciView, view.get());
  sampling.running = true;
  EXPECT_TRUE(g_pOsciView->IsRunning());
  // The global is cleared with the view, so code that goes through g_pOsciView has to expect null
  // once the window is gone.
  view.reset();
  EXPECT_EQ(g_pOsciView, nullptr);
}

TEST_F(OsciViewTest, ChannelChangesSaveTheChannelSetOnlyForLiveChannels) {
  struct CountingFiles : IOsciViewFiles {
    void SaveChannelFile() override { ++saves; }
    int saves = 0;
  } files;
  view->SetFiles(&files);
  g_OsciStore.nChannels = 3;
  view->OnChannelsChanged();
  EXPECT_EQ(view->Trend().m_nChannels, 3);
  EXPECT_EQ(files.saves, 1);
  // Either flag alone must prevent the save, so each is raised and lowered in turn. The channels
  // then belong to a recording or a fault upload, and the save count stays at the 1 from the live
  // change.
  for (std::atomic<std::int32_t>* flag : {&g_bOsciHistoryShown, &g_bOsciFaultUpload}) {
    *flag = 1;
    view->OnChannelsChanged();
    *flag = 0;
  }
  EXPECT_EQ(files.saves, 1);
  // files is local to this test while the view belongs to the fixture, so the pointer is taken
  // back before files goes out of scope.
  view->SetFiles(nullptr);
}

TEST_F(OsciViewTest, ResetCursorsSelectsAAndPutsBothAtThePlotEdges) {
  Record(20'000);
  // B starts selected and both cursors stand away from the edges, so a reset that does nothing
  // fails the checks.
  view->Plot().m_nMarkerStyleA = 0;
  view->Plot().m_nMarkerStyleB = 1;
  view->Plot().SetCursors(120, 80, true);
  view->ResetCursors();
  Paint();
  EXPECT_EQ(view->Plot().m_nCursorA, 0);
  EXPECT_EQ(view->Plot().m_nCursorB, 0);
  EXPECT_EQ(view->Plot().m_nMarkerStyleA, 1);
  // Cursor A's position counts from the plot's left edge: 0 draws it on the edge itself, and the
  // line at 120 must be gone.
  EXPECT_TRUE(Overlaid(PlotRect().left, MidY()));
  EXPECT_FALSE(Overlaid(PlotRect().left + 120, MidY()));
}

TEST_F(OsciViewTest, PagingMovesAQuarterScreenAndStopsAtTheLastSample) {
  struct Case {
    const char* name;
    std::int32_t newest, filled, S;
    int command;
    bool running;
    std::int32_t expected;
  };
  const int back = CFormviewOsciView::ID_OSC_PAGE_BACK, forward = CFormviewOsciView::ID_OSC_PAGE_FORWARD;
  // With 20,000 samples per screen a page is 5,000: back from 99,999 gives 94,999. Going back
  // needs a full screen before the newest index, so 15,000 stays. A newest index of -1 in a full
  // ring stands for its last index, kOsciRingLength - 1. Forward from 97,000 would reach 102,000
  // and is held at the last sample, 99,999.
  const Case cases[] = {
      {"back a quarter", 99'999, 100'000, 20'000, back, false, 94'999},
      {"back with less than a screen before", 15'000, 100'000, 20'000, back, false, 15'000},
      {"back from a full ring's last index", -1, kOsciRingLength, 20'000, back, false, kOsciRingLength - 1 - 5'000},
      {"forward a quarter", 50'000, 100'000, 20'000, forward, false, 55'000},
      {"forward near the end", 97'000, 100'000, 20'000, forward, false, 99'999},
      {"forward at the end", 99'999, 100'000, 20'000, forward, false, 99'999},
      {"not while sampling", 99'999, 100'000, 20'000, back, true, 99'999},
  };
  // The cases set indexes far beyond these 1000 samples, which does no harm because only the index
  // arithmetic is checked.
  Record(1000);
  for (const Case& c : cases) {
    view->Trend().SetIndexes(c.newest, c.filled);
    view->Trend().SetSamplesPerScreen(c.S);
    sampling.running = c.running;
    view->OnCommand(c.command);
    EXPECT_EQ(view->Trend().GetIndexes().nNewest, c.expected) << c.name;
  }
}

TEST_F(OsciViewTest, NothingIsPaintedWhileARecordingLoadsOrTheDriveListChanges) {
  Record(1000);
  const int paints = view->FullPaintCount();
  for (std::atomic<std::int32_t>* flag : {&g_bOsciLoading, &g_bMachineListChanging}) {
    *flag = 1;
    view->InvalidatePlot();
    view->repaint();
    EXPECT_EQ(view->FullPaintCount(), paints);
    *flag = 0;
  }
  // No new InvalidatePlot() is needed here: the mark set while painting was blocked is still
  // pending and yields exactly one full paint.
  view->repaint();
  EXPECT_EQ(view->FullPaintCount(), paints + 1);
}

}  // namespace
