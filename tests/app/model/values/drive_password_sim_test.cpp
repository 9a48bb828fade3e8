// The drive password against drivesim over both links, with the model-list row naming P07.00
// and, on a second row, another code: the number lands in the named register, is neither
// stored, recorded nor read back, and the answer comes after the reply.
#include "tests/app/model/links/links_fixture.h"

#include "app/model/drive_password.h"
#include "app/model/language_text.h"
#include "app/model/view_services.h"

#include <algorithm>
#include <deque>
#include <mutex>

namespace links_test {
namespace {

// The parameter pairs a link kind with a password code. Work posted for the UI is collected here
// and runs only when the test calls DrainUi, on the test's own thread.
class PasswordOnDrive : public LinkTest, public ::testing::WithParamInterface<std::tuple<int, int>> {
 protected:
  void SetUp() override {
    LinkTest::SetUp();
    SetUiPoster([this](std::function<void()> work) {
      // The link's threads may post while the test drains, so both sides take the mutex.
      std::lock_guard lock(m_uiMutex);
      m_ui.push_back(std::move(work));
    });
  }
  void TearDown() override {
    // The poster holds a pointer to this fixture, so it is removed before the fixture goes.
    SetUiPoster(nullptr);
    LinkTest::TearDown();
  }
  void DrainUi() {
    for (;;) {
      std::function<void()> work;
      {
        std::lock_guard lock(m_uiMutex);
        if (m_ui.empty()) return;
        work = std::move(m_ui.front());
        m_ui.pop_front();
      }
      // Runs with the mutex released: work that posts more work would otherwise lock it twice.
      // Whatever it adds is picked up by the same loop.
      work();
    }
  }
  std::mutex m_uiMutex;
  std::deque<std::function<void()>> m_ui;
};

TEST_P(PasswordOnDrive, ReachesTheNamedRegisterOnly) {
  const auto [link, code] = GetParam();
  ASSERT_NO_FATAL_FAILURE(StartSim("ZQ150"));
  const std::string target = link == kLinkSerial ? "1" : "127.0.0.2";
  CMachine* drive = AddDrive("ZQ150", link, link == kLinkSerial ? 1 : kIp2);
  // The row is replaced before the link's threads see the drive.
  tagMachineListItem row = *drive->m_pListItem;
  // Changes a copy, so the row the drive pointed to keeps its own code.
  row.passwordPara = code;
  drive->m_pListItem = &row;
  ASSERT_TRUE(Connect(*drive, link));
  ASSERT_TRUE(WaitPosted(drive, WM_DRIVE_MESSAGE, static_cast<LPARAM>(kDriveMsgOnline)));
  // The group is in the high byte and the index in the low one: 7 << 8 | 1 gives group 7, index 1.
  const int group = code >> 8, index = code & 0xFF;
  const int reg = drive->GetParaAddress(group, index);
  ASSERT_EQ(DrivePasswordRegister(*drive), reg);
  // The neighbour, P07.01 when the code is P07.00 and otherwise P07.00, shows a write that lands
  // in the wrong register.
  const int other = drive->GetParaAddress(7, code == (7 << 8) ? 1 : 0);
  const int otherBefore = SimValue(target, other);
  const std::uint16_t stored = drive->m_paraValue[group][index];
  // If the simulator already held 4321, finding it there later would prove nothing.
  ASSERT_NE(SimValue(target, reg), 4321);

  ASSERT_EQ(WriteDrivePassword(*drive, 4321), enPasswordWrite::Queued);
  ASSERT_TRUE(recorder->WaitFrames(
      [&](const auto& frames) {
        // Function 6 writes a single register; result 0 means the write succeeded.
        return std::any_of(frames.begin(), frames.end(),
                           [&](const Frame& f) { return f.function == 6 && f.reg == reg && f.result == 0; });
      },
      5000))
      << Describe(recorder->Frames());
  // A read queued after the reply completes only once the reply's handling is over.
  const int marker = drive->GetParaAddress(0, 0);
  // Without this wait, the checks below for things that must not happen could pass merely by
  // running too early.
  ASSERT_TRUE(drive->AddReadTask(1, marker, 0));
  ASSERT_TRUE(recorder->WaitFrames(
      [&](const auto& frames) {
        return std::any_of(frames.begin(), frames.end(),
                           [&](const Frame& f) { return f.function == 3 && f.reg == marker && f.count == 1; });
      },
      5000));

  EXPECT_EQ(SimValue(target, reg), 4321);
  EXPECT_EQ(SimValue(target, other), otherBefore);
  EXPECT_EQ(drive->m_paraValue[group][index], stored);
  EXPECT_EQ(drive->m_pRecordStore.load()->GetModifyCount(), 0);
  EXPECT_TRUE(drive->GetPendingWrites().empty());
  const std::vector<Frame> queued = recorder->Queued();
  // Only a read of exactly this one register counts as reading back; a block read that happens to
  // cover it does not.
  EXPECT_FALSE(std::any_of(queued.begin(), queued.end(),
                           [&](const Frame& f) { return f.function == 3 && f.reg == reg && f.count == 1; }))
      << "the password was read back";
  // The answer is still waiting in the queue, so it must be run before the boxes are compared.
  // Exactly one box is expected.
  DrainUi();
  EXPECT_EQ(boxes, std::vector<std::string>{GetLangText("IDS_CDlgSetPassWord_str3")});
}

INSTANTIATE_TEST_SUITE_P(
    Links, PasswordOnDrive,
    ::testing::Combine(::testing::Values(kLinkSerial, kLinkEthernet), ::testing::Values(7 << 8, 7 << 8 | 1)),
    [](const auto& info) {
      // Test names must be unique and free of punctuation, hence forms such as SerialP0700 and
      // UdpP0701.
      return std::string(std::get<0>(info.param) == kLinkSerial ? "Serial" : "Udp") +
             (std::get<1>(info.param) == (7 << 8) ? "P0700" : "P0701");
    });

}  // namespace
}  // namespace links_test
