// The rows of the drive status view against drives whose fields are set by hand.
#include "tests/app/model/status/status_fixture.h"

#include "app/model/status_rows.h"

namespace status_test {
namespace {

// "name|state|fault|causes|remedies|colour" per row, colour R red, W white, - none.
std::vector<std::string> Dump(const CStatusRows& rows) {
  std::vector<std::string> out;
  for (const tagStatusViewRow& r : rows.Rows()) {
    std::string line;
    for (const std::string& t : r.text) line += t + "|";
    line += r.stateBk == kStatusRed ? "R" : r.stateBk == kStatusWhite ? "W" : "-";
    out.push_back(line);
  }
  return out;
}

using Lines = std::vector<std::string>;

class StatusRowsTest : public StatusTest {};

TEST_F(StatusRowsTest, WithoutAListThereAreNoRowsAndUpdatesDoNothing) {
  CMachine* pump = AddDrive(kTestModel, "Pump");
  CStatusRows rows;
  rows.SetMachineList(nullptr);
  Trip(*pump, 10);
  rows.UpdateLinkState(pump, kConnOffline);
  rows.UpdateRunState(pump);
  rows.UpdateFaults(pump);
  EXPECT_TRUE(rows.Rows().empty());
  const std::vector<CMachine*> empty;
  rows.SetMachineList(&empty);
  rows.UpdateFaults(pump);
  EXPECT_TRUE(rows.Rows().empty());
}

TEST_F(StatusRowsTest, ListRowsShowNameAndStateInListOrder) {
  AddDrive(kTestModel, "Pump");
  CMachine* fan = AddDrive(kTestModel, "Fan");
  fan->m_connState = kConnInitial;
  CStatusRows rows;
  rows.SetMachineList(&list);
  EXPECT_EQ(Dump(rows), (Lines{"Pump|Stopped||||W", "Fan|Stopped||||W"}));
  // A drive that is not in the list is ignored.
  CMachine* other = AddDrive(kTestModel, "Other");
  rows.UpdateLinkState(other, kConnOffline);
  rows.UpdateFaults(other);
  EXPECT_EQ(rows.Rows().size(), 2u);
  // A drive added shows its name only until its next message.
  rows.AddMachine(other);
  EXPECT_EQ(Dump(rows).back(), "Other|||||-");
  rows.UpdateRunState(other);
  EXPECT_EQ(Dump(rows).back(), "Other|Stopped|No fault|||W");
}

// Columns 2 to 4 of a fault come from the entry whose code matches, on a fault message and on
// a link-state update alike; no entry: the fallback text and no explanations.
TEST_F(StatusRowsTest, FaultTextsAreFoundByCode) {
  struct Case {
    int code;
    const char* afterFault;      // the row after UpdateFaults
    const char* afterLinkState;  // then after UpdateLinkState(online)
  };
  const Case cases[] = {
      {20, "|Stopped|Fault 20|Cause 20|Remedy 20|W", "|Fault|Fault 20|Cause 20|Remedy 20|W"},
      {2, "|Stopped|--|||W", "|Fault|--|||W"},       // position 2, but no code 2
      {0, "|Stopped|No fault|||W", "|Fault|No fault|||W"},  // left as they are
      {-1, "|Stopped||||W", "|Fault||||W"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    list.clear();
    CMachine* pump = AddDrive(kTestModel, "Pump" + std::to_string(drives.size()));
    CStatusRows rows;
    rows.SetMachineList(&list);
    Trip(*pump, c.code);
    rows.UpdateFaults(pump);
    const std::string name = DriveNameOf(*pump);
    EXPECT_EQ(Dump(rows), Lines{name + c.afterFault});
    rows.UpdateLinkState(pump, kConnOnline);
    EXPECT_EQ(Dump(rows), Lines{name + c.afterLinkState});
  }
}

TEST_F(StatusRowsTest, RunStateOutsideTheFaultShowsNoFault) {
  CMachine* pump = AddDrive(kTestModel, "Pump");
  CStatusRows rows;
  rows.SetMachineList(&list);
  Trip(*pump, 30);
  rows.UpdateFaults(pump);
  rows.UpdateRunState(pump);  // in fault: the fault columns stay
  EXPECT_EQ(Dump(rows), Lines{"Pump|Fault|Fault 30|Cause 30|Remedy 30|W"});
  pump->m_statusValue[0] = 3;
  rows.UpdateRunState(pump);
  EXPECT_EQ(Dump(rows), Lines{"Pump|Stopped|No fault|||W"});
  // A fault message outside the fault state changes nothing.
  pump->m_faultCode[0] = 10;
  rows.UpdateFaults(pump);
  EXPECT_EQ(Dump(rows), Lines{"Pump|Stopped|No fault|||W"});
}

TEST_F(StatusRowsTest, OfflineAndConnectingTurnTheStateRed) {
  CMachine* pump = AddDrive(kTestModel, "Pump");
  CMachine* mill = AddDrive("ZQ5500", "Mill");
  Trip(*mill, 1 << 3, 0, 1);
  Trip(*pump, 10);
  CStatusRows rows;
  rows.SetMachineList(&list);
  rows.UpdateFaults(pump);
  EXPECT_EQ(Dump(rows), (Lines{"Pump|Fault|Fault 10|Cause 10|Remedy 10|W", "Mill|Fault|A3|C3|R3|R",
                               "Mill|Fault|A44|C44|R44|R"}));
  rows.UpdateLinkState(pump, kConnConnecting);
  rows.UpdateLinkState(mill, kConnConnecting);
  EXPECT_EQ(Dump(rows), (Lines{"Pump|Connecting||Cause 10|Remedy 10|R", "Mill|Connecting||C3|R3|R",
                               "Mill|Connecting||C44|R44|R"}));
  rows.UpdateLinkState(pump, kConnOffline);
  rows.UpdateLinkState(mill, kConnOffline);
  EXPECT_EQ(Dump(rows), (Lines{"Pump|Offline||||R", "Mill|Offline||||R", "Mill|Offline||||R"}));
}

TEST_F(StatusRowsTest, ZQ5500RowsFollowTheFaultBits) {
  CMachine* mill = AddDrive("ZQ5500", "Mill");
  AddDrive(kTestModel, "Pump");
  CStatusRows rows;
  // Unread words: one row; all zero after going online: still one.
  mill->m_faultCode[0] = mill->m_faultCode[1] = mill->m_faultCode[2] = -1;
  rows.SetMachineList(&list);
  EXPECT_EQ(Dump(rows), (Lines{"Mill|Stopped||||-", "Pump|Stopped||||W"}));
  mill->m_faultCode[0] = mill->m_faultCode[1] = mill->m_faultCode[2] = 0;
  rows.UpdateLinkState(mill, kConnOnline);
  EXPECT_EQ(rows.Rows().size(), 2u);

  // Bits 3 of the first word and 0 of the third: ALARM rows 3 and 44, moved behind the others.
  Trip(*mill, 1 << 3, 0, 1);
  rows.UpdateFaults(mill);
  EXPECT_EQ(Dump(rows), (Lines{"Pump|Stopped||||W", "Mill|Fault|A3|C3|R3|R", "Mill|Fault|A44|C44|R44|R"}));

  // Bit 31 of the second word is row 47; rows beyond the table show the fallback text.
  Trip(*mill, 0, static_cast<int>(0x80000000u), 1 << 15);
  rows.UpdateFaults(mill);
  EXPECT_EQ(Dump(rows), (Lines{"Pump|Stopped||||W", "Mill|Fault|A47|C47|R47|R", "Mill|Fault|--|||R"}));

  // Leaving the fault keeps the rows: the run state, white and no fault in every one.
  mill->m_statusValue[0] = 3;
  rows.UpdateRunState(mill);
  EXPECT_EQ(Dump(rows), (Lines{"Pump|Stopped||||W", "Mill|Stopped|No fault|||W", "Mill|Stopped|No fault|||W"}));
  rows.UpdateFaults(mill);
  EXPECT_EQ(rows.Rows().size(), 3u) << "a fault message outside the fault lays nothing out";
  rows.SetMachineList(&list);
  EXPECT_EQ(rows.Rows().size(), 3u) << "the words still name two bits";
}

// A ZQ5500 whose fault words went to 0 while it is still in the fault state keeps one row, and
// the link-state refresh shows no texts of the fault that row showed before.
TEST_F(StatusRowsTest, ZQ5500FaultClearedInTheFaultStateLeavesOnePlainRow) {
  CMachine* mill = AddDrive("ZQ5500", "Mill");
  CStatusRows rows;
  rows.SetMachineList(&list);
  Trip(*mill, 1 << 2 | 1 << 4);
  rows.UpdateFaults(mill);
  ASSERT_EQ(Dump(rows), (Lines{"Mill|Fault|A2|C2|R2|R", "Mill|Fault|A4|C4|R4|R"}));
  Trip(*mill, 0);
  rows.UpdateFaults(mill);
  EXPECT_EQ(Dump(rows), Lines{"Mill|Fault||||R"});
}

TEST_F(StatusRowsTest, ZQ5500OfflineOrConnectingResetsTheUnitViews) {
  CMachine* mill = AddDrive("ZQ5500", "Mill");
  CMachine* pump = AddDrive(kTestModel, "Pump");
  CStatusRows rows;
  rows.SetMachineList(&list);
  rows.UpdateLinkState(pump, kConnOffline);
  rows.UpdateLinkState(mill, kConnOffline);  // no view exists: nothing to reach
  {
    FakeUnit unit(log);
    FakeControl control(log);
    rows.UpdateLinkState(pump, kConnOffline);
    EXPECT_TRUE(log.empty());
    rows.UpdateLinkState(mill, kConnConnecting);
    EXPECT_EQ(log, (Lines{"Unit.DeleteAllRows", "1216=Running state:", "1217=Units unknown", "1218=Alarms unknown"}));
    log.clear();
    rows.UpdateLinkState(mill, kConnOnline);
    EXPECT_TRUE(log.empty());
  }
  rows.UpdateLinkState(mill, kConnOffline);
  EXPECT_TRUE(log.empty());
}

}  // namespace
}  // namespace status_test
