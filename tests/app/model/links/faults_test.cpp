// A drive that trips: the fault words, the fault record read and appended, WM_DRIVE_FAULT; a
// reset clears the fault words with the cleared-fault event.
#include "tests/app/model/links/links_fixture.h"

#include "app/model/model_tables.h"
#include "app/model/param_values.h"
#include "filebase/ValueInfo.h"

namespace links_test {
namespace {

struct FaultCase {
  const char* name;
  const char* model;
  int link;
  int code;
};

class Faults : public LinkTest, public ::testing::WithParamInterface<FaultCase> {};

TEST_P(Faults, TripRecordsTheFaultAndResetClearsIt) {
  const FaultCase& c = GetParam();
  const bool zq5500 = std::string(c.model) == "ZQ5500";
  ASSERT_NO_FATAL_FAILURE(StartSim(c.model));
  const std::string target = c.link == kLinkSerial ? "1" : "127.0.0.2";
  CMachine* drive = AddDrive(c.model, c.link, c.link == kLinkSerial ? 1 : kIp2);
  ASSERT_TRUE(Connect(*drive, c.link));
  ASSERT_TRUE(WaitPosted(drive, WM_DRIVE_MESSAGE, static_cast<LPARAM>(kDriveMsgOnline)));
  CConverterFile* store = drive->m_pRecordStore;
  EXPECT_EQ(store->GetFaultCount(), 0);

  ASSERT_EQ(sim.Control(target + " trip " + std::to_string(c.code)), "ok");
  // The new fault, then its record.
  ASSERT_TRUE(WaitMessages([&](const auto&) { return CountPosted(drive, WM_DRIVE_FAULT, 1) >= 2; }, 8000));
  EXPECT_EQ(drive->m_statusValue[0], 4);
  EXPECT_EQ(drive->m_faultCode[0], c.code);
  if (zq5500) {
    EXPECT_EQ(drive->m_faultCode[1], 0);
    EXPECT_EQ(drive->m_faultCode[2], 0);
  }
  EXPECT_TRUE(EndsWith(drive->GetEventText(), " Fault")) << drive->GetEventText();
  ASSERT_EQ(store->GetFaultCount(), 1);
  const auto record = store->GetFault(0);
  ASSERT_NE(record, nullptr);
  const int words = zq5500 ? 3 : 1;
  const int length = FindMachineListItem(c.model)->faultRecordLength;
  ASSERT_EQ(record->nValues, 1 + words + length);
  EXPECT_EQ(record->values[1], c.code);
  int group = 0, index = 0;
  DecodeCodedParameter(FindMachineListItem(c.model)->faultRecordPara, zq5500, group, index);
  for (int k = 0; k < length; ++k) {
    const auto v = static_cast<std::uint32_t>(record->values[1 + words + k]);
    EXPECT_EQ(v >> 16, static_cast<std::uint32_t>(group * 256 + index + k)) << k;
    EXPECT_EQ(v & 0xFFFF, drive->m_paraValue[group][index + k]) << k;
  }

  // A reset: the next status reply shows the drive stopped and clears the fault words; the
  // status message is all that is posted for it.
  ASSERT_EQ(sim.Control(target + " reset"), "ok");
  ASSERT_TRUE(WaitMessages([&](const auto&) { return drive->m_faultCode[0] == 0; }, 5000));
  EXPECT_NE(drive->m_statusValue[0], 4);
  EXPECT_TRUE(EndsWith(drive->GetEventText(), " Fault cleared")) << drive->GetEventText();
  EXPECT_EQ(CountPosted(drive, WM_DRIVE_FAULT, 0), 0);
  EXPECT_EQ(store->GetFaultCount(), 1);
}

INSTANTIATE_TEST_SUITE_P(Links, Faults,
                         ::testing::Values(FaultCase{"Zq150Serial", "ZQ150", kLinkSerial, 7},
                                           FaultCase{"Zq150Udp", "ZQ150", kLinkEthernet, 12},
                                           FaultCase{"Zq5500Udp", "ZQ5500", kLinkEthernet, 33}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace links_test
