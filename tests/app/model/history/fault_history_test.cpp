// The fault history's headers, columns and row texts, and the day lists it reads.
#include "app/model/day_records.h"
#include "app/model/fault_history.h"
#include "tests/app/model/history/history_fixture.h"

namespace history_test {
namespace {

// In English the first phrase found is cut out, a leading blank goes and the first letter becomes
// a capital. The unit follows in brackets unless it is "-"; the blank in "frequency (Hz)" is the
// one left in front of the removed phrase. German names just get the unit.
TEST(FaultHeaderTest, RulesPerLanguage) {
  struct Case {
    const char* language;
    const char* name;
    const char* unit;
    bool zq5500;
    int i, n;
    const char* header;
  };
  // The CN rows lose their leading characters after the unit is added: "ab" with V becomes
  // "ab(V)", and cutting four leaves ")". The cut counts characters, not bytes. It is four, except
  // for the ZQ5500's parameters 0, 2 and 5, which lose two.
  const Case cases[] = {
      {"EN", "Output frequency at the current fault", "Hz", false, 0, 6, "Output frequency (Hz)"},
      {"EN", "Bus voltage at current fault", "V", false, 1, 6, "Bus voltage (V)"},
      {"EN", "Bus voltageat current fault", "V", false, 1, 6, "Bus voltage(V)"},
      {"EN", "Current fault type", "-", false, 2, 6, "Type"},
      {"EN", " speed", "rpm", false, 3, 6, "Speed(rpm)"},
      // The first phrase found goes wherever it stands; the others stay.
      {"EN", "Current fault: current at the current fault", "A", false, 0, 6, "Current fault: current (A)"},
      {"EN", "Terminal state", "-", false, 5, 6, "Terminal state"},
      {"EN", "", "-", false, 0, 6, ""},
      {"DE", "Frequenz at the current fault", "Hz", false, 0, 6, "Frequenz at the current fault(Hz)"},
      {"CN", "\xe6\x95\x85\xe9\x9a\x9c\xe6\x97\xb6\xe9\xa2\x91\xe7\x8e\x87", "Hz", false, 0, 6,
       "\xe7\x8e\x87(Hz)"},
      {"CN", "abc", "-", false, 0, 6, ""},
      {"CN", "ab", "V", false, 0, 6, ")"},
      {"CN", "abcdef", "-", true, 0, 6, "cdef"},
      {"CN", "abcdef", "-", true, 2, 6, "cdef"},
      {"CN", "abcdef", "-", true, 3, 6, "ef"},
      {"CN", "abcdef", "-", true, 4, 6, "ef"},
      {"CN", "abcdef", "-", true, 5, 6, "cdef"},
      {"CN", "abcdef", "-", false, 5, 6, "ef"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.language) + " " + c.name);
    EXPECT_EQ(FaultParamHeader(c.name, c.unit, c.language, c.zq5500, c.i, c.n), c.header);
  }
}

TEST(FaultHeaderTest, PowerCellNumbers) {
  // Cells 1 to 36 fall into three letters of twelve: for 14, (14 - 1) / 12 = 1 gives B and (14 -
  // 1) % 12 + 1 = 2 gives B2. Numbers outside the range stay plain.
  const std::pair<int, const char*> cases[] = {{1, "A1"},  {12, "A12"}, {13, "B1"}, {14, "B2"}, {24, "B12"},
                                               {25, "C1"}, {36, "C12"}, {0, "0"},   {37, "37"}};
  for (const auto& [cell, text] : cases) EXPECT_EQ(PowerCellText(cell), text) << cell;
}

using FaultHistoryTest = HistoryTest;

std::vector<std::string> Headers(const std::vector<tagFaultColumn>& columns) {
  std::vector<std::string> out;
  for (const tagFaultColumn& c : columns) out.push_back(c.header);
  return out;
}

TEST_F(FaultHistoryTest, ColumnsPerModel) {
  using V = std::vector<std::string>;
  const V zq150 = Headers(FaultHistoryColumns(*MakeDrive(kTestModel, "A")));
  EXPECT_EQ(zq150, (V{"Time", "Fault", "Output frequency (Hz)", "Bus voltage (V)", "Type", "Output current (A)",
                      "Running time(h)", "Input terminals"}));
  const std::vector<tagFaultColumn> rect = FaultHistoryColumns(*MakeDrive(kRectifier, "B"));
  EXPECT_EQ(Headers(rect), (V{"Time", "Fault", "Output frequency (Hz)", "Bus voltage (V)", "Type", "Output current (A)",
                              "Running time(h)", "Heatsink temperature (C)"}));
  // The rectifier records eight parameters but shows six, leaving out 5 and 6. The column has to
  // carry its parameter's index because its position does not give it.
  EXPECT_EQ(rect.back().param, 7);
  const std::vector<tagFaultColumn> zq5500 = FaultHistoryColumns(*MakeDrive("ZQ5500", "C"));
  ASSERT_EQ(zq5500.size(), 8u);
  EXPECT_EQ(zq5500[0].width, 130);
  EXPECT_EQ(zq5500[0].format, 2);
  EXPECT_EQ(zq5500[1].width, 100);
  EXPECT_EQ(zq5500[2].width, 120);
  EXPECT_EQ(zq150.size(), 8u);
  EXPECT_EQ(FaultHistoryColumns(*drives.front())[2].width, -1);
  // Without a link kind the drive has no register for its first record parameter.
  CMachine bare(kTestModel, "", false);
  EXPECT_EQ(Headers(FaultHistoryColumns(bare)), (V{"Time", "Fault"}));
}

TEST_F(FaultHistoryTest, RowTexts) {
  const tagHistoryDate day{2026, 12, 25};
  CMachine& zq150 = *MakeDrive(kTestModel, "A");
  const auto columns = FaultHistoryColumns(zq150);
  using V = std::vector<std::string>;
  const std::int32_t ms = ((1 * 60 + 2) * 60 + 3) * 1000 + 999;  // 01:02:03.999
  // FaultRecord puts the parameter's code in the upper half of each value and the raw number in
  // the lower. The scale sets the decimals: 5000 at 100 is 50.00 and 123 at 10 is 12.3. The
  // terminal word appears as four hexadecimal digits.
  EXPECT_EQ(FaultRowTexts(zq150, columns, FaultRecord(ms, 2, {5000, 540, 7, 123, 9, 0x1F}), day),
            (V{"2026-12-25 01:02:03", "Over-voltage", "50.00", "540", "7", "12.3", "9", "0x001F"}));
  // A fault number beyond the ALARM table, a record shorter than the model's.
  EXPECT_EQ(FaultRowTexts(zq150, columns, FaultRecord(86'399'999, 3, {1, 2}), day),
            (V{"2026-12-25 23:59:59", "--", "0.01", "2", "--", "--", "--", "--"}));
  // A record the drive could not read its parameters for carries one text.
  tagValueInfo locked = FaultRecord(0, 1, {});
  // The one string fills every parameter column, while time and fault still come from the values.
  locked.nStrings = 1;
  locked.strings[0] = "????";
  EXPECT_EQ(FaultRowTexts(zq150, columns, locked, day),
            (V{"2026-12-25 00:00:00", "Over-current", "????", "????", "????", "????", "????", "????"}));

  // The rectifier's column 7 shows the value of its parameter 7, not of parameter 5.
  CMachine& rect = *MakeDrive(kRectifier, "B");
  const auto rectColumns = FaultHistoryColumns(rect);
  // 815 at scale 10 gives 81.5; going by column position, 7 - 2 = 5, would find the raw value 6
  // instead.
  EXPECT_EQ(FaultRowTexts(rect, rectColumns, FaultRecord(0, 1, {1, 2, 3, 4, 5, 6, 7, 815}), day).back(), "81.5");
}

TEST_F(FaultHistoryTest, ZQ5500Rows) {
  const tagHistoryDate day{2026, 12, 25};
  CMachine& drive = *MakeDrive("ZQ5500");
  const auto columns = FaultHistoryColumns(drive);
  // A ZQ5500 record has three fault masks after the time, so its parameters start at index 4 and
  // not at 2.
  tagValueInfo r;
  r.nStrings = 0;
  r.values[0] = 0;
  r.values[1] = 0b1010;                 // rows 1 and 3
  // This mask continues after the first one's sixteen rows and uses all 32 bits: bit 31 is row 16
  // + 31 = 47.
  r.values[2] = static_cast<std::int32_t>(0x80000001u);  // rows 16 and 47
  // The bit number is not simply added to 48 here: bit 15 is row 59, the last of the table, and
  // not 63.
  r.values[3] = 1 << 15;                // row 59
  r.values[4] = 0x02000000 | 14;        // power cell 14
  r.values[5] = 0x02010000 | 540;
  // Time, three masks and two parameters, so the third parameter column has no value and shows
  // "--".
  r.nValues = 6;
  const std::vector<std::string> cells = FaultRowTexts(drive, columns, r, day);
  ASSERT_EQ(cells.size(), 8u);
  EXPECT_EQ(cells[1], "F1,F3,F16,F47,F59");
  EXPECT_EQ(cells[2], "B2");
  EXPECT_EQ(cells[3], "540");
  EXPECT_EQ(cells[4], "--");
  r.values[1] = r.values[2] = r.values[3] = 0;
  EXPECT_EQ(ZQ5500FaultText(drive, r), "No fault");
  // Bits whose rows lie beyond the table show the fallback text.
  GetModelTables("ZQ5500", "")->alarms->count = 17;
  // Row 16 is the last of the 17; bit 1 asks for row 17, which is still listed as a fault but
  // without a name.
  r.values[2] = 0x3;
  EXPECT_EQ(ZQ5500FaultText(drive, r), "F16,--");
}

TEST_F(FaultHistoryTest, DayListsLeaveNoFileBehind) {
  // The clock's day decides under which day AddFault files a record, so moving it from the 24th to
  // the 26th leaves the 25th without any.
  platform::ManualClock clock(NoonOf({2026, 12, 24}));
  CMachine& drive = *MakeDrive(kTestModel);
  CConverterFile& store = *drive.m_pRecordStore.load();
  ASSERT_TRUE(store.AddFault(FaultRecord(1000, 1, {1})));
  clock.SetWall(NoonOf({2026, 12, 26}));
  ASSERT_TRUE(store.AddFault(FaultRecord(2000, 2, {2})));

  // A day without records gives an empty list, not null, and asking for it must not create its
  // file. The same holds for a month that has no folder yet, as the March request below checks.
  const auto yesterday = HistoryDayRecords(store, CConverterFile::DAY_FAULT, {2026, 12, 25});
  ASSERT_NE(yesterday, nullptr);
  EXPECT_TRUE(yesterday->empty());
  EXPECT_FALSE(std::filesystem::exists(dir / "Drive1/12/fault_25.db"));
  const auto before = HistoryDayRecords(store, CConverterFile::DAY_FAULT, {2026, 12, 24});
  ASSERT_NE(before, nullptr);
  ASSERT_EQ(before->size(), 1u);
  EXPECT_EQ((*before)[0]->values[1], 1);
  const auto today = HistoryDayRecords(store, CConverterFile::DAY_FAULT, {2026, 12, 26});
  ASSERT_NE(today, nullptr);
  ASSERT_EQ(today->size(), 1u);
  // A snapshot stays as it was while the drive appends.
  ASSERT_TRUE(store.AddFault(FaultRecord(3000, 1, {3})));
  EXPECT_EQ(today->size(), 1u);
  EXPECT_EQ(HistoryDayRecords(store, CConverterFile::DAY_FAULT, {2026, 12, 26})->size(), 2u);
  EXPECT_FALSE(std::filesystem::exists(dir / "Drive1/3"));
  EXPECT_NE(HistoryDayRecords(store, CConverterFile::DAY_FAULT, {2026, 3, 1}), nullptr);
  EXPECT_FALSE(std::filesystem::exists(dir / "Drive1/3"));
  // After Close() even a day with two records gives null, so a caller has to test the pointer
  // before using the list.
  store.Close();
  EXPECT_EQ(HistoryDayRecords(store, CConverterFile::DAY_FAULT, {2026, 12, 26}), nullptr);
}

}  // namespace
}  // namespace history_test
