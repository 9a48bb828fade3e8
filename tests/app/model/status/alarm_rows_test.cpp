// The rows of the live alarm view against drives whose fields are set by hand.
#include "tests/app/model/status/status_fixture.h"

#include "app/model/alarm_rows.h"

namespace status_test {
namespace {

using Lines = std::vector<std::string>;

// "slot:col0|col1|col2" per existing slot.
Lines Dump(const CAlarmRows& rows, int from = 0, int to = kAlarmSlots) {
  // The range is half open and slots without a row are left out, so a gap in the layout shows up
  // as a jump in the slot numbers.
  Lines out;
  for (int s = from; s < to; ++s) {
    const tagAlarmSlot& slot = rows.Slots()[static_cast<std::size_t>(s)];
    if (slot.exists) out.push_back(std::to_string(s) + ":" + slot.text[0] + "|" + slot.text[1] + "|" + slot.text[2]);
  }
  return out;
}
std::string Value(const CAlarmRows& rows, int slot) { return rows.Slots()[static_cast<std::size_t>(slot)].text[1]; }

class AlarmRowsTest : public StatusTest {
 protected:
  // Group 2 is where the fixture puts the record parameters: raw 15 reads as 1.5, raw 1 as 1:Run
  // and parameter i from 2 on as 100 + i, so a value in the wrong row is recognisable. The drive
  // stays stopped, as AddDrive leaves it; a test has to set state 4 before a refresh shows these
  // values.
  CMachine* Bound(const std::string& model, const std::string& name) {
    CMachine* drive = AddDrive(model, name);
    drive->SetEventText("12:00:00 Fault");
    drive->m_paraValue[2][0] = 15;
    drive->m_paraValue[2][1] = 1;
    for (int i = 2; i < kRecordLength; ++i) drive->m_paraValue[2][i] = static_cast<std::uint16_t>(100 + i);
    rows.SetMachine(drive);
    return drive;
  }
  CAlarmRows rows;
};

TEST_F(AlarmRowsTest, RowsOfAModelWithAFaultCodeParameter) {
  // Slot 0 is the event, 1 the fault, 2 to 11 the ten record parameters. The value column is empty
  // although the event text is already set, because binding lays out captions and units and leaves
  // the values to the updates.
  Bound(kTestModel, "Pump");
  Lines expected = {"0:Time||", "1:Fault||"};
  for (int i = 0; i < kRecordLength; ++i) expected.push_back(std::to_string(2 + i) + ":Record " + std::to_string(i) + "||Hz");
  expected.push_back("12:Causes||");
  expected.push_back("13:Remedies||");
  EXPECT_EQ(Dump(rows), expected);

  // Without a fault-code parameter only the event row; a refresh writes just that.
  CMachine* fan = AddDrive(kTestModel, "Fan");
  fan->m_faultCodePara = 0x3163;
  fan->SetEventText("12:00:01 Online");
  rows.SetMachine(fan);
  EXPECT_EQ(Dump(rows), Lines{"0:Time||"});
  // The event text set above stays out of the row here and arrives only with the link-state update
  // below.
  rows.UpdateFaults();
  EXPECT_EQ(Dump(rows), Lines{"0:Time||"});
  rows.UpdateLinkState(kConnOnline);
  EXPECT_EQ(Dump(rows), Lines{"0:Time|12:00:01 Online|"});
  rows.SetMachine(nullptr);
  EXPECT_EQ(Dump(rows), Lines{});
}

TEST_F(AlarmRowsTest, FaultRecordAndExplanationsFollowTheFault) {
  struct Case {
    const char* name;
    int state, code;
    bool refused;
    const char* fault;
    Lines values;  // slots 2, 3, 4
    const char* causes;
  };
  // State 4 is the fault state and 3 is stopped; the ZQ150 table knows codes 10, 20 and 30. Code 7
  // therefore gets the fallback name but still shows its record, whereas code 0, or code 20 in
  // state 3, leaves record and causes blank.
  const Case cases[] = {
      {"in fault", 4, 20, false, "Fault 20", {"1.5", "1:Run", "102"}, "Cause 20"},
      {"read refused", 4, 30, true, "Fault 30", {"????", "????", "????"}, "Cause 30"},
      {"code without entry", 4, 7, false, "--", {"1.5", "1:Run", "102"}, ""},
      {"fault number 0", 4, 0, false, "No fault", {"", "", ""}, ""},
      {"not in fault", 3, 20, false, "No fault", {"", "", ""}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // drives.size() grows by one per case, which gives each drive, and the record store opened
    // under its name, a name of its own.
    CMachine* drive = Bound(kTestModel, std::string("Drive") + std::to_string(drives.size()));
    drive->m_statusValue[0] = static_cast<std::uint16_t>(c.state);
    drive->m_faultCode[0] = c.code;
    drive->m_bParaLocked = c.refused ? 1 : 0;
    rows.UpdateFaults();
    EXPECT_EQ(Value(rows, 0), "12:00:00 Fault");
    EXPECT_EQ(Value(rows, 1), c.fault);
    EXPECT_EQ((Lines{Value(rows, 2), Value(rows, 3), Value(rows, 4)}), c.values);
    EXPECT_EQ(Value(rows, 12), c.causes);
  }
}

TEST_F(AlarmRowsTest, ZQ5500ShowsOneRowPerFaultWordAndTwoDetailRowsPerBit) {
  CMachine* mill = Bound("ZQ5500", "Mill");
  // Three fault words need slots 1 to 3, so the record starts at slot 4 instead of 2 and the
  // detail rows begin at 4 + 10 = 14.
  EXPECT_EQ(Dump(rows, 0, 5), (Lines{"0:Time||", "1:DSP fault||", "2:ARM fault||", "3:Third word||", "4:Record 0||Hz"}));
  Trip(*mill, 1 << 0 | 1 << 2);
  rows.UpdateFaults();
  EXPECT_EQ(Value(rows, 1), "A0,A2");
  EXPECT_EQ(Value(rows, 2), "No fault");
  EXPECT_EQ(Value(rows, 3), "No fault");
  EXPECT_EQ(Value(rows, 4), "1.5");
  const int detail = 4 + kRecordLength;
  const Lines details = {std::to_string(detail) + ":DSP A0 Causes|C0|", std::to_string(detail + 1) + ":DSP A0 Remedies|R0|",
                         std::to_string(detail + 2) + ":DSP A2 Causes|C2|", std::to_string(detail + 3) + ":DSP A2 Remedies|R2|"};
  EXPECT_EQ(Dump(rows, detail), details);
  rows.UpdateFaults();
  EXPECT_EQ(Dump(rows, detail), details) << "unchanged words keep the same four rows";

  // A bit of the third word selects row 44 + bit; the second word's bit 31 row 47; a row beyond
  // the table shows the fallback text.
  Trip(*mill, 0, static_cast<int>(0x80000000u), 1 << 1 | 1 << 15);
  rows.UpdateFaults();
  EXPECT_EQ(Value(rows, 1), "No fault");
  EXPECT_EQ(Value(rows, 2), "A47");
  // Bit 15 gives row 44 + 15 = 59, past the 50 entries of the fixture's table, hence the -- after
  // A45.
  EXPECT_EQ(Value(rows, 3), "A45,--");
  EXPECT_EQ(Dump(rows, detail, detail + 3),
            (Lines{std::to_string(detail) + ":ARM A47 Causes|C47|", std::to_string(detail + 1) + ":ARM A47 Remedies|R47|",
                   std::to_string(detail + 2) + ":A45 Causes|C45|"}));
  EXPECT_EQ(Dump(rows, detail + 4), (Lines{std::to_string(detail + 4) + ":-- Causes||",
                                          std::to_string(detail + 5) + ":-- Remedies||"}));

  // Out of the fault: no fault in the three rows and no record values; the detail rows go with
  // the changed words.
  mill->m_statusValue[0] = 3;
  rows.UpdateFaults();
  EXPECT_EQ((Lines{Value(rows, 1), Value(rows, 2), Value(rows, 3), Value(rows, 4)}),
            (Lines{"No fault", "No fault", "No fault", ""}));
  // Three set bits give 3 * 2 = 6 detail rows. They depend on the words and not on the state, so
  // they outlast the fault until the words become 0 below.
  EXPECT_EQ(Dump(rows, detail).size(), 6u) << "the words are the same";
  mill->m_faultCode[0] = mill->m_faultCode[1] = mill->m_faultCode[2] = 0;
  rows.UpdateFaults();
  EXPECT_EQ(Dump(rows, detail), Lines{});

  // Words never read: the record values are emptied and nothing else is written.
  mill->m_faultCode[0] = -1;
  mill->m_statusValue[0] = 4;
  rows.UpdateFaults();
  EXPECT_EQ(Value(rows, 4), "");
}

TEST_F(AlarmRowsTest, FaultCaptionIsLowerCasedOnlyInEnglish) {
  // Both passes load the same en.ini texts; only the language index differs, so a difference in
  // the captions comes from that index.
  for (const char* code : {"EN", "DE"}) {
    SCOPED_TRACE(code);
    Write("Language/language.ini", std::string("[LNAGUAGE]\nCOUNT=1\nLAN_1_NAME=One\nLAN_1_FILE=en.ini\nLAN_1_INDEX=") +
                                       code + "\n");
    LoadLanguageList();
    SelectLanguage("");
    CAlarmRows fresh;
    fresh.SetMachine(AddDrive("ZQ5500", std::string("Mill") + code));
    const std::string fault = std::string(code) == "EN" ? "fault" : "Fault";
    EXPECT_EQ(Dump(fresh, 1, 3), (Lines{"1:DSP " + fault + "||", "2:ARM " + fault + "||"}));
    CAlarmRows plain;
    plain.SetMachine(AddDrive(kTestModel, std::string("Pump") + code));
    EXPECT_EQ(Dump(plain, 1, 2), Lines{"1:Fault||"});
  }
}

TEST_F(AlarmRowsTest, LinkStateWritesTheFallbackBelowTheFaultRow) {
  Bound(kTestModel, "Pump");
  Trip(*list.back(), 20);
  // Real texts are put in first, so the fallback has to replace them and not merely fill empty
  // rows.
  rows.UpdateFaults();
  rows.UpdateLinkState(kConnOffline);
  EXPECT_EQ(Value(rows, 0), "12:00:00 Fault");
  EXPECT_EQ(Value(rows, 1), "--");
  for (int s = 2; s <= kRecordLength + 3; ++s) EXPECT_EQ(Value(rows, s), "--") << s;
  rows.UpdateLinkState(kConnConnecting);
  EXPECT_EQ(Value(rows, 1), "Connecting");
  rows.UpdateLinkState(kConnOnline);
  EXPECT_EQ(Value(rows, 1), "Online");
  EXPECT_EQ(Value(rows, 2), "--") << "until the next refresh";
  rows.UpdateFaults();
  EXPECT_EQ(Value(rows, 1), "Fault 20");
  EXPECT_EQ(Value(rows, 2), "1.5");
}

// The ZQ3500RECTIFIER's record registers 5 and 6 have no row, register 7 takes the row of 5,
// and each row's value is that of its own parameter.
TEST_F(AlarmRowsTest, RectifierRecordRowsKeepTheirOwnParameter) {
  CMachine* drive = Bound("ZQ3500RECTIFIER", "Rectifier");
  // A record register i normally sits at slot 2 + i. Register 7 moves from slot 9 to slot 7, the
  // place of register 5, which leaves slots 8 and 9 without a row, while register 8 stays at slot
  // 10.
  EXPECT_EQ(Dump(rows, 6, 11), (Lines{"6:Record 4||Hz", "7:Record 7||Hz", "10:Record 8||Hz"}));
  Trip(*drive, 10);
  rows.UpdateFaults();
  // 107 is the 100 + 7 that Bound stored; 105 here would mean the value was picked by slot
  // position instead of by the row's parameter.
  EXPECT_EQ(Value(rows, 7), "107");
  EXPECT_EQ(Value(rows, 10), "108");
}

}  // namespace
}  // namespace status_test
