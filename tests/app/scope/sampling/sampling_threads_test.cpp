// The receive thread storing stream packets while the user-interface thread runs the handshake,
// the ticks that renew the drive snapshot, pause and stop (the tsan preset checks for races).
#include "tests/app/scope/sampling/sampling_fixture.h"

#include <thread>

namespace sampling_test {
namespace {

TEST_F(SamplingTest, TheReceiveThreadStoresWhileTheControlChangesState) {
  CMachine* drive = AddDrive(kTestModel, kLinkEthernet, 0x7F000002, "Pump");
  AddChannel(0, 1, 0);
  AddChannel(0, 2, 1);
  std::atomic<bool> stop{false};
  std::thread receiver([&] {
    for (std::uint32_t seq = 1; !stop.load(); ++seq) Stream(drive, seq % 20000, {1, 2});
  });
  for (int round = 0; round < 6; ++round) {
    sampling->OnRun();
    Confirm(drive);
    Ticks(3);
    sampling->Pause();
    Ticks(1, COsciSampling::kTimerPlot);
    sampling->OnRun();
    sampling->StopAll();
    Reply(drive, 0x3213);
    drive->m_connState = round % 2 ? kConnOnline : kConnOffline;
    RefreshOsciDriveSnapshot();
    drive->m_connState = kConnOnline;
  }
  stop = true;
  receiver.join();
  EXPECT_FALSE(sampling->IsRunning());
  EXPECT_GT(sampling->PacketCount() + static_cast<std::int64_t>(sampling->ForeignDatagrams()), 0);
}

}  // namespace
}  // namespace sampling_test
