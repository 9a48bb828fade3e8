// Several drives on one serial line and several UDP drives on one manager: each sees only its
// own replies, and a reply from a wrong address reaches nobody.
#include "tests/app/model/links/links_fixture.h"

#include "app/model/model_tables.h"

#include <algorithm>

namespace links_test {
namespace {

struct SharedCase {
  const char* name;
  int link;
  const char* stations;  // drivesim --station
  const char* udp;       // drivesim --udp
  std::uint32_t devices[2];
  const char* targets[2];
  const char* wrongAddress;
};

class SharedLink : public LinkTest, public ::testing::WithParamInterface<SharedCase> {};

TEST_P(SharedLink, EachDriveSeesOnlyItsOwnReplies) {
  const SharedCase& c = GetParam();
  ASSERT_NO_FATAL_FAILURE(StartSim("ZQ150", c.stations, c.udp));
  CMachine* d[2] = {AddDrive("ZQ150", c.link, c.devices[0]), AddDrive("ZQ150", c.link, c.devices[1])};
  for (CMachine* drive : d) ASSERT_TRUE(Connect(*drive, c.link));
  ASSERT_NE(d[0]->m_pManager, nullptr);
  EXPECT_EQ(d[0]->m_pManager, d[1]->m_pManager);
  for (CMachine* drive : d) ASSERT_TRUE(WaitPosted(drive, WM_DRIVE_MESSAGE, static_cast<LPARAM>(kDriveMsgOnline)));

  // Values: each drive reads its own.
  const tagFunCode& code = FindModelTables("ZQ150", "")->groups[0].entries[0];
  const int reg = d[0]->GetParaAddress(0, 0);
  const int values[2] = {code.minimum, code.minimum + 1};
  for (int k = 0; k < 2; ++k) {
    ASSERT_EQ(sim.Control(std::string(c.targets[k]) + " set " + std::to_string(reg) + " " + std::to_string(values[k])),
              "ok");
  }
  for (CMachine* drive : d) ASSERT_TRUE(drive->ReadGroup(0, 0));
  ASSERT_TRUE(WaitMessages([&](const auto&) {
    return d[0]->m_paraValue[0][0] == values[0] && d[1]->m_paraValue[0][0] == values[1];
  }));

  // Faults: only the tripped drive.
  ASSERT_EQ(sim.Control(std::string(c.targets[1]) + " trip 9"), "ok");
  ASSERT_TRUE(WaitMessages([&](const auto&) { return CountPosted(d[1], WM_DRIVE_FAULT, 1) >= 2; }, 8000));
  EXPECT_EQ(d[1]->m_faultCode[0], 9);
  EXPECT_EQ(d[0]->m_faultCode[0], 0);
  EXPECT_EQ(PostedOf(d[0], WM_DRIVE_FAULT).size(), 0u);
  EXPECT_NE(d[0]->m_statusValue[0], 4);
  EXPECT_EQ(d[0]->m_pRecordStore.load()->GetFaultCount(), 0);

  // Replies from a wrong address are ignored: the first drive's reads time out and its value
  // stays; the other drive keeps being served.
  ASSERT_EQ(sim.Control(std::string(c.targets[0]) + " address " + c.wrongAddress), "ok");
  ASSERT_EQ(sim.Control(std::string(c.targets[0]) + " set " + std::to_string(reg) + " " + std::to_string(values[1])),
            "ok");
  recorder->Clear();
  ASSERT_TRUE(d[0]->AddReadTask(1, reg, 0));
  ASSERT_TRUE(recorder->WaitFrames(
      [&](const auto& frames) {
        return std::any_of(frames.begin(), frames.end(), [&](const Frame& f) {
          return f.device == c.devices[0] && f.reg == reg && f.count == 1 && f.result == kTaskResultTimeOut;
        });
      },
      5000))
      << Describe(recorder->Frames());
  EXPECT_EQ(d[0]->m_paraValue[0][0], values[0]);
  EXPECT_EQ(d[0]->m_connState, kConnOffline);  // RETRY-CONNECT is on
  for (const Frame& f : recorder->Frames()) {
    if (f.device == c.devices[0]) {
      EXPECT_NE(f.result, 0) << Describe(recorder->Frames());
    }
  }
  const std::size_t before = PostedOf(d[1], WM_DRIVE_STATUS).size();
  ASSERT_TRUE(WaitMessages([&](const auto&) { return PostedOf(d[1], WM_DRIVE_STATUS).size() > before + 1; }));
  EXPECT_EQ(d[1]->m_connState, kConnOnline);
}

INSTANTIATE_TEST_SUITE_P(
    Links, SharedLink,
    ::testing::Values(SharedCase{"SerialLine", kLinkSerial, "1-2", "127.0.0.2", {1, 2}, {"1", "2"}, "5"},
                      SharedCase{"UdpManager", kLinkEthernet, "1", "127.0.0.2-127.0.0.3", {kIp2, kIp3},
                                 {"127.0.0.2", "127.0.0.3"}, "127.0.0.9"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace links_test
