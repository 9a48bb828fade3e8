// The oscilloscope window against drivesim over UDP: a run's handshake, the chart moving with
// the stream, the stop halting the drive, and the watchdog ending a run whose stream fell
// silent.
#include "osci_window_sim_fixture.h"

#include "app/scope/chart/TrendPlot.h"

namespace links_test {
namespace {

TEST_F(OsciWindowSim, RunMovesTheChartAndStopHaltsTheDrive) {
  ASSERT_NO_FATAL_FAILURE(OpenWindow(2));
  EXPECT_EQ(g_pOsciView, view);
  ASSERT_NO_FATAL_FAILURE(Run());
  EXPECT_EQ(drive->m_bOsciSampling, 1);
  EXPECT_EQ(g_nEthTimeOut, 1000);
  EXPECT_NE(SimState().find("scope streaming"), std::string::npos) << SimState();

  view->OnTimer(CFormviewOsciView::kTimerPlot);
  PaintEvents();
  const std::int64_t newest = OsciNewestIndex(view->Trend().GetIndexes());
  const int paints = view->FullPaintCount();
  const QImage before = view->Screen().Chart().copy();
  const std::uint32_t first = Newest(0);
  ASSERT_TRUE(Pump(
      [&] {
        view->OnTimer(CFormviewOsciView::kTimerWatch);
        return Newest(0) >= first + 30;
      },
      20000));
  EXPECT_TRUE(view->IsRunning()) << "the watchdog saw packets";
  // The view draws the controller's chart: what the stream stored shows at timer 0.
  EXPECT_GE(OsciNewestIndex(view->Trend().GetIndexes()), newest + 25 * 64);
  view->OnTimer(CFormviewOsciView::kTimerPlot);
  PaintEvents();
  EXPECT_GT(view->FullPaintCount(), paints);
  EXPECT_NE(view->Screen().Chart(), before);
  for (int k = 0; k < 2; ++k) EXPECT_EQ(MissingPackets(k, Newest(k)), 0u) << "channel " << k;

  view->StopAll();
  ASSERT_TRUE(Pump([&] { return !view->IsRunning(); })) << Describe(recorder->Frames());
  EXPECT_EQ(drive->m_bOsciSampling, 0);
  EXPECT_EQ(g_nEthTimeOut, 150);
  EXPECT_NE(SimState().find("scope idle"), std::string::npos) << SimState();
}

TEST_F(OsciWindowSim, WatchdogStopsTheRunFifteenTicksAfterTheLastPacket) {
  ASSERT_NO_FATAL_FAILURE(OpenWindow(1));
  ASSERT_NO_FATAL_FAILURE(Run());
  ASSERT_TRUE(Pump([&] { return Newest(0) >= RunStart(0) + 5; }, 20000));
  ASSERT_EQ(sim.Control("127.0.0.2 silent").rfind("ok", 0), 0u);

  // Timer 2 by hand, 200 ms of the watch each: a packet that was still on its way when the drive
  // fell silent restarts the count, so the stop comes 15 ticks after the last tick that saw one
  // (16 when it landed between that tick and the test's look).
  view->OnTimer(CFormviewOsciView::kTimerWatch);
  std::int32_t count = view->Controller().PacketCount();
  int ticks = 0, lastMoved = 0;
  while (view->Controller().DriveState(drive) == enOsciDriveState::Sampling && ticks < 100) {
    Dispatch();
    view->OnTimer(CFormviewOsciView::kTimerWatch);
    ++ticks;
    if (view->Controller().PacketCount() != count) {
      count = view->Controller().PacketCount();
      lastMoved = ticks;
    }
  }
  EXPECT_EQ(view->Controller().DriveState(drive), enOsciDriveState::Stopping);
  EXPECT_GE(ticks - lastMoved, COsciSampling::kWatchdogTicks);
  EXPECT_LE(ticks - lastMoved, COsciSampling::kWatchdogTicks + 1);

  // The halt is repeated until the drive answers again; then the run is over.
  ASSERT_EQ(sim.Control("127.0.0.2 silent off").rfind("ok", 0), 0u);
  ASSERT_TRUE(Pump([&] { return !view->IsRunning(); }, 20000)) << Describe(recorder->Frames());
  EXPECT_EQ(drive->m_bOsciSampling, 0);
  EXPECT_NE(SimState().find("scope idle"), std::string::npos) << SimState();
}

}  // namespace
}  // namespace links_test
