// The value commit against drivesim over both links: the value reaches the drive and is read
// back, its modification record is on disk, and a write the drive refuses puts the old value
// back in the drive object and its store.
#include "tests/app/model/links/links_fixture.h"

#include "app/model/machine_list.h"
#include "app/model/modify_records.h"
#include "app/model/value_commit.h"
#include "filebase/ValueInfo.h"

#include <algorithm>

namespace links_test {
namespace {

class CommitOnDrive : public LinkTest, public ::testing::WithParamInterface<int> {};

TEST_P(CommitOnDrive, ValueReachesTheDriveOrComesBackWhenRefused) {
  const int link = GetParam();
  ASSERT_NO_FATAL_FAILURE(StartSim("ZQ150"));
  const std::string target = link == kLinkSerial ? "1" : "127.0.0.2";
  CMachine* drive = AddDrive("ZQ150", link, link == kLinkSerial ? 1 : kIp2);
  const Writable w = FindWritable("ZQ150", 10, 20);
  ASSERT_GE(w.group, 0);
  ASSERT_TRUE(Connect(*drive, link));
  ASSERT_TRUE(WaitPosted(drive, WM_DRIVE_MESSAGE, static_cast<LPARAM>(kDriveMsgOnline)));
  const int reg = drive->GetParaAddress(w.group, w.index);
  CConverterFile* store = drive->m_pRecordStore.load();

  // Accepted: written, read back, recorded.
  const int value = w.minimum + 10;
  const std::string text = drive->FormatValue(w.group, w.index, static_cast<std::uint16_t>(value));
  const std::string before = drive->FormatParaValue(w.group, w.index);
  ASSERT_NE(text, before);
  const tagCommitOutcome out = CommitValueText({drive, w.group, w.index, text, before});
  ASSERT_EQ(out.result, enCommitResult::Committed);
  EXPECT_EQ(out.raw, value);
  ASSERT_TRUE(recorder->WaitFrames(
      [&](const auto& frames) {
        auto write = std::find_if(frames.begin(), frames.end(),
                                  [&](const Frame& f) { return f.function == 6 && f.reg == reg && f.result == 0; });
        return std::any_of(write, frames.end(), [&](const Frame& f) {
          return f.function == 3 && f.reg == reg && f.result == 0 && !f.data.empty() && f.data[0] == value;
        });
      },
      5000))
      << Describe(recorder->Frames());
  EXPECT_EQ(SimValue(target, reg), value);
  EXPECT_EQ(drive->m_paraValue[w.group][w.index], value);
  EXPECT_EQ(store->GetConfig(w.group, w.index), value);
  ASSERT_EQ(store->GetModifyCount(), 1);
  auto record = store->GetModify(0);
  EXPECT_EQ(record->values[0], w.group << 16 | w.index);
  EXPECT_EQ(record->values[1], value);
  // Both magics and the one record of 34 bytes.
  EXPECT_EQ(std::filesystem::file_size(dir / "Drive1" / "modify.db"), 16u + 34u + 16u);

  // Refused by the drive: the value it replaced comes back; the record stays.
  recorder->Clear();
  ASSERT_EQ(sim.Control(target + " exception 4"), "ok");
  const std::string refused = drive->FormatValue(w.group, w.index, static_cast<std::uint16_t>(value + 5));
  ASSERT_EQ(CommitValueText({drive, w.group, w.index, refused, text}).result, enCommitResult::Committed);
  ASSERT_TRUE(WaitPosted(drive, WM_DRIVE_MESSAGE, TaskFailedLParam(reg, 4))) << Describe(recorder->Frames());
  ASSERT_EQ(sim.Control(target + " clear"), "ok");
  EXPECT_EQ(drive->m_paraValue[w.group][w.index], value);
  EXPECT_EQ(store->GetConfig(w.group, w.index), value);
  EXPECT_EQ(SimValue(target, reg), value);
  EXPECT_EQ(store->GetModifyCount(), 2);
  EXPECT_TRUE(drive->GetPendingWrites().empty());
}

INSTANTIATE_TEST_SUITE_P(Links, CommitOnDrive, ::testing::Values(kLinkSerial, kLinkEthernet),
                         [](const auto& info) { return info.param == kLinkSerial ? "Serial" : "Udp"; });

}  // namespace
}  // namespace links_test
