// The user zooms, undoes, pages and reads values while the receive thread stores packets with
// the rings wrapping: the zoom moves newest index and samples per screen but never the fill, and
// under the tsan preset the reads and writes are free of data races.
#include "tests/app/scope/plot_fixture.h"

#include <atomic>
#include <thread>

namespace {

constexpr std::uint32_t kPackets = 21'000;  // the rings wrap once

TEST_F(PlotTest, ZoomingWhileTheReceiveThreadStores) {
  Word(0, 0, 2000);
  trend->SetSamplesPerScreen(20'000);
  trend->m_nPeriodMs = 32;
  trend->m_fSpanSec = 10.0f;
  trend->m_bLive = 1;
  plot->SetPlotRect(0, 0, 800, 400, 0, 0, 800, 400);

  std::atomic<bool> done{false};
  std::thread writer([&] {
    for (std::uint32_t s = 0; s < kPackets; ++s) trend->AddPacket(Body(0, static_cast<std::uint16_t>(s % 1000)), s);
    done = true;
  });
  while (!done.load()) {
    (void)plot->ZoomToBox(100, 0, 700, 400);
    (void)plot->GetValueTextAt(0, 400, 200);
    plot->SetCursors(200, 200, true);
    (void)plot->GetCursorDelta(0);
    (void)plot->GetLatestValue(0);
    if (trend->m_bZoomed) plot->UndoZoom();
    trend->PageNewest(false);
    trend->PageNewest(true);
    (void)TakeBoxes();
  }
  writer.join();
  EXPECT_EQ(trend->GetIndexes().nFilled, kOsciRingLength);
  trend->ClearData();
}

}  // namespace
