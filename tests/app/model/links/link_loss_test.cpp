// A drive that falls silent goes offline (or, with RETRY-CONNECT off, is reported lost); the
// reconnect probe brings it back once it answers again.
#include "tests/app/model/links/links_fixture.h"

#include <algorithm>

namespace links_test {
namespace {

struct LossCase {
  const char* name;
  int link;
  bool retryConnect;
};

class LinkLoss : public LinkTest, public ::testing::WithParamInterface<LossCase> {};

TEST_P(LinkLoss, SilenceTakesTheDriveOfflineAndTheProbeBringsItBack) {
  const LossCase& c = GetParam();
  g_bRetryConnect = c.retryConnect;
  ASSERT_NO_FATAL_FAILURE(StartSim("ZQ150"));
  const std::string target = c.link == kLinkSerial ? "1" : "127.0.0.2";
  CMachine* drive = AddDrive("ZQ150", c.link, c.link == kLinkSerial ? 1 : kIp2, /*threads=*/true);
  ASSERT_TRUE(Connect(*drive, c.link));
  ASSERT_TRUE(WaitPosted(drive, WM_DRIVE_MESSAGE, static_cast<LPARAM>(kDriveMsgOnline)));

  ASSERT_EQ(sim.Control(target + " offline"), "ok");
  // Alone on its manager, the first time-out takes it offline either way.
  ASSERT_TRUE(WaitPosted(drive, WM_DRIVE_LINK_STATE, kConnOffline));
  EXPECT_EQ(drive->m_connState, kConnOffline);
  EXPECT_TRUE(EndsWith(drive->GetEventText(), " Link lost")) << drive->GetEventText();
  if (!c.retryConnect) {
    // The main frame is told, and disconnects the drive.
    ASSERT_TRUE(WaitPosted(drive, WM_DRIVE_LINK_LOST, 0));
    drive->Disconnect();
    EXPECT_EQ(drive->m_pManager, nullptr);
    EXPECT_EQ(CountPosted(drive, WM_DRIVE_MESSAGE, static_cast<LPARAM>(kDriveMsgDisconnected)), 0);
    return;
  }
  EXPECT_EQ(CountPosted(drive, WM_DRIVE_LINK_LOST, 0), 0);
  const std::size_t lost = recorder->Frames().size();

  // The probe knocks while the drive is silent and brings it back when it answers.
  ASSERT_TRUE(recorder->WaitFrames(
      [&](const auto& frames) {
        return std::count_if(frames.begin() + static_cast<long>(lost), frames.end(),
                             [](const Frame& f) { return f.function == 6 && f.reg == kProbeRegister; }) >= 2;
      },
      5000));
  ASSERT_EQ(sim.Control(target + " online"), "ok");
  ASSERT_TRUE(WaitMessages(
      [&](const auto&) {
        const auto states = PostedOf(drive, WM_DRIVE_LINK_STATE);
        return !states.empty() && states.back() == kConnOnline &&
               std::find(states.begin(), states.end(), kConnOffline) != states.end();
      },
      5000));
  const std::size_t back = recorder->Frames().size();
  // Its suspended status reads run again.
  ASSERT_TRUE(recorder->WaitFrames(
      [&](const auto& frames) {
        return std::any_of(frames.begin() + static_cast<long>(back), frames.end(),
                           [](const Frame& f) { return f.function == 3 && f.reg == 0x7000 && f.result == 0; });
      },
      5000));
  EXPECT_EQ(drive->m_connState, kConnOnline);
}

INSTANTIATE_TEST_SUITE_P(Links, LinkLoss,
                         ::testing::Values(LossCase{"SerialRetry", kLinkSerial, true},
                                           LossCase{"SerialNoRetry", kLinkSerial, false},
                                           LossCase{"UdpRetry", kLinkEthernet, true},
                                           LossCase{"UdpNoRetry", kLinkEthernet, false}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace links_test
