// Parameter reads and writes end to end: values and WM_DRIVE_PARAM, the read-back of a write,
// a write the drive refuses, and the stored values never overwriting fresh ones.
#include "tests/app/model/links/links_fixture.h"

#include "app/model/model_tables.h"

#include <algorithm>

namespace links_test {
namespace {

bool Found(const std::vector<Frame>& frames, int function, int reg, int result) {
  return std::any_of(frames.begin(), frames.end(),
                     [&](const Frame& f) { return f.function == function && f.reg == reg && f.result == result; });
}

struct WriteCase {
  const char* name;
  int link;
  bool refused;  // the value lies beyond the parameter's maximum
};

class ParameterWrite : public LinkTest, public ::testing::WithParamInterface<WriteCase> {};

TEST_P(ParameterWrite, ReadsStoreValuesWritesReadBackOrRestore) {
  const WriteCase& c = GetParam();
  ASSERT_NO_FATAL_FAILURE(StartSim("ZQ150"));
  const std::string target = c.link == kLinkSerial ? "1" : "127.0.0.2";
  CMachine* drive = AddDrive("ZQ150", c.link, c.link == kLinkSerial ? 1 : kIp2);
  const Writable w = FindWritable("ZQ150", 1, 2);
  ASSERT_GE(w.group, 0);
  ASSERT_TRUE(Connect(*drive, c.link));
  ASSERT_TRUE(WaitPosted(drive, WM_DRIVE_MESSAGE, static_cast<LPARAM>(kDriveMsgOnline)));
  const int reg = drive->GetParaAddress(w.group, w.index);

  // A read of the group brings the simulator's value, saves it and announces it.
  const int fresh = w.minimum + 1;
  ASSERT_EQ(sim.Control(target + " set " + std::to_string(reg) + " " + std::to_string(fresh)), "ok");
  ASSERT_TRUE(drive->ReadGroup(w.group, 0));
  ASSERT_TRUE(WaitMessages([&](const auto&) {
    for (const LPARAM l : PostedOf(drive, WM_DRIVE_PARAM)) {
      if (DriveParamGroup(l) == w.group && DriveParamIndex(l) <= w.index &&
          w.index < DriveParamIndex(l) + DriveParamCount(l))
        return true;
    }
    return false;
  }));
  EXPECT_EQ(drive->m_paraValue[w.group][w.index], fresh);
  EXPECT_EQ(drive->m_pRecordStore.load()->GetConfig(w.group, w.index), fresh);

  // The view stores the value and queues its write.
  const int value = c.refused ? w.maximum + 1 : w.minimum;
  drive->StoreParaValue(w.group, w.index, static_cast<std::uint16_t>(value));
  ASSERT_TRUE(drive->WriteRegister(reg, static_cast<std::uint16_t>(value)));
  const int result = c.refused ? 3 : 0;
  ASSERT_TRUE(recorder->WaitFrames([&](const auto& f) { return Found(f, 6, reg, result); }, 5000))
      << Describe(recorder->Frames());
  if (c.refused) {
    // The old value is back, saved and announced; the failure is reported.
    ASSERT_TRUE(WaitPosted(drive, WM_DRIVE_MESSAGE, TaskFailedLParam(reg, 3)));
    EXPECT_EQ(drive->m_paraValue[w.group][w.index], fresh);
    EXPECT_EQ(drive->m_pRecordStore.load()->GetConfig(w.group, w.index), fresh);
    EXPECT_EQ(SimValue(target, reg), fresh);
  } else {
    // The drive's value is read back after the write.
    ASSERT_TRUE(recorder->WaitFrames(
        [&](const auto& frames) {
          auto write = std::find_if(frames.begin(), frames.end(), [&](const Frame& f) { return f.function == 6; });
          return std::any_of(write, frames.end(),
                             [&](const Frame& f) { return f.function == 3 && f.reg == reg && f.count == 1; });
        },
        5000));
    EXPECT_EQ(drive->m_paraValue[w.group][w.index], value);
    EXPECT_EQ(SimValue(target, reg), value);
    EXPECT_EQ(CountPosted(drive, WM_DRIVE_MESSAGE, TaskFailedLParam(reg, 3)), 0);
  }
  EXPECT_GE(CountPosted(drive, WM_DRIVE_PARAM, DriveParamLParam(w.group, w.index, 1)), c.refused ? 2 : 1);
  EXPECT_TRUE(drive->GetPendingWrites().empty());
}

INSTANTIATE_TEST_SUITE_P(Links, ParameterWrite,
                         ::testing::Values(WriteCase{"SerialAccepted", kLinkSerial, false},
                                           WriteCase{"SerialRefused", kLinkSerial, true},
                                           WriteCase{"UdpAccepted", kLinkEthernet, false},
                                           WriteCase{"UdpRefused", kLinkEthernet, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- The stored values and the first reads ----

class StoreBinding : public LinkTest, public ::testing::WithParamInterface<int> {};

TEST_P(StoreBinding, StoredValuesNeverOverwriteFreshOnes) {
  const int link = GetParam();
  ASSERT_NO_FATAL_FAILURE(StartSim("ZQ150"));
  const Writable w = FindWritable("ZQ150", 1, 2);
  CMachine* drive = AddDrive("ZQ150", link, link == kLinkSerial ? 1 : kIp2);
  // The store holds an older value of the parameter.
  CConverterFile* store = drive->m_pRecordStore;
  ASSERT_TRUE(store->SetConfigType("ZQ150_"));
  std::uint16_t group[100] = {};
  for (int g = 0; g < FUN_GROUP_COUNT; ++g) {
    drive->CopyGroup(g, group);
    if (g == w.group) group[w.index] = static_cast<std::uint16_t>(w.minimum);
    ASSERT_TRUE(store->SaveConfig(group, g));
  }
  const int fresh = w.minimum + 2;
  const int reg = drive->GetParaAddress(w.group, w.index);
  ASSERT_EQ(sim.Control((link == kLinkSerial ? "1" : "127.0.0.2") + std::string(" set ") + std::to_string(reg) + " " +
                        std::to_string(fresh)),
            "ok");
  // Connecting binds the store first: its values are in before any read is queued.
  ASSERT_TRUE(Connect(*drive, link));
  EXPECT_EQ(drive->m_paraValue[w.group][w.index], w.minimum);
  ASSERT_TRUE(WaitPosted(drive, WM_DRIVE_MESSAGE, static_cast<LPARAM>(kDriveMsgOnline)));
  ASSERT_TRUE(drive->ReadGroup(w.group, 0));
  ASSERT_TRUE(WaitMessages([&](const auto&) { return drive->m_paraValue[w.group][w.index] == fresh; }));
  // The project functions bind after connecting: the fresh value stays.
  drive->BindDataFile("ZQ150", "");
  EXPECT_EQ(drive->m_paraValue[w.group][w.index], fresh);
  EXPECT_EQ(store->GetConfig(w.group, w.index), fresh);
}

INSTANTIATE_TEST_SUITE_P(Links, StoreBinding, ::testing::Values(kLinkSerial, kLinkEthernet),
                         [](const auto& info) { return info.param == kLinkSerial ? "Serial" : "Udp"; });

}  // namespace
}  // namespace links_test
