// A long run of the oscilloscope window: ten channels streamed by drivesim at 32 ms, auto-save
// on, the view at a 600 s span and its own timers running in the event loop. The run must keep
// every packet and never be stopped by the watchdog; the figures it prints are for reading.
#include "osci_window_sim_fixture.h"
#include "osci_stream_run.h"

#include <cstdlib>
#include <filesystem>

namespace links_test {
namespace {

class OsciWindowSoak : public OsciWindowSim {
 protected:
  void RunFor(int seconds) {
    ASSERT_NO_FATAL_FAILURE(OpenWindow(10, true));
    // After the window read the colour settings, which hold the auto-save switch and folder.
    const std::filesystem::path autoDir = dir / "auto";
    std::filesystem::create_directories(autoDir);
    g_strOsciAutoSaveDir = autoDir.string();
    g_bOsciAutoSave = 1;
    view->SetTimeSpan(600.0f);
    EXPECT_EQ(view->TimerPeriod(CFormviewOsciView::kTimerPlot), 800);
    ASSERT_NO_FATAL_FAILURE(Run());

    const osci_check::tagStreamFigures f = osci_check::RunStream(*view, seconds, 10, [this] { Dispatch(); });
    const long sent = osci_check::SimSequence(SimState());
    EXPECT_TRUE(f.running) << "the watchdog stopped the run";
    EXPECT_EQ(view->Controller().DriveState(drive), enOsciDriveState::Sampling);
    EXPECT_EQ(f.missing, 0u);
    EXPECT_GT(f.received, static_cast<std::uint32_t>(seconds * 1000 / 32 / 2));

    view->StopAll();
    ASSERT_TRUE(Pump([&] { return !view->IsRunning(); })) << Describe(recorder->Frames());
    COsciSegmentWriter& writer = view->Controller().SegmentWriter();
    writer.WaitIdle();
    // A segment is about 42 MB: a full disk fails it like any write.
    EXPECT_EQ(writer.FailedCount(), 0) << std::filesystem::space(autoDir).available / 1'000'000
                                       << " MB free on the auto-save folder's disk now";
    EXPECT_GE(writer.WrittenCount(), 1);
    int files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(autoDir)) files += entry.path().extension() == ".osc";
    EXPECT_EQ(files, writer.WrittenCount());
    osci_check::PrintStreamFigures(f, sent);
    std::printf("auto-save: %d segments written, %d failed\n", writer.WrittenCount(), writer.FailedCount());
  }
};

TEST_F(OsciWindowSoak, ThirtySecondsOfTenChannelsKeepEveryPacket) { RunFor(30); }

// Not a CI test: the same for KV_SOAK_SECONDS (default 600). Run it with
// --gtest_also_run_disabled_tests --gtest_filter=*Soak*TenMinutes*.
TEST_F(OsciWindowSoak, DISABLED_TenMinutesOfTenChannelsKeepEveryPacket) {
  const char* env = std::getenv("KV_SOAK_SECONDS");
  RunFor(env ? std::atoi(env) : 600);
}

}  // namespace
}  // namespace links_test
