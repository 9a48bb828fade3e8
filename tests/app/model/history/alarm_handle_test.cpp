// The alarm-handling view's row texts and the control panel's alarm label.
#include "app/model/alarm_handle.h"
#include "app/model/day_records.h"
#include "tests/app/model/history/alarm_handle_fixture.h"

namespace history_test {
namespace {

using AlarmHandleTest = AlarmHandleFixture;

// The code alone decides which value of the record is the alarm mask and which ALARM row its bit 0
// stands for. Codes 1 and 36 are the ends of one range that shares row 104; 0, 98 and 99 have
// first rows of their own.
TEST(AlarmHandleRowsTest, CodesSelectAMaskAndItsRows) {
  struct Case {
    int code;
    bool selects;
    int mask, first;
  };
  const Case cases[] = {{0, true, 3, 58},   {1, true, 3, 104},  {36, true, 3, 104}, {37, false, 0, 0},
                        {98, true, 3, 64},  {99, true, 4, 76},  {50, false, 0, 0},  {-1, false, 0, 0},
                        {100, false, 0, 0}};
  for (const Case& c : cases) {
    const auto rows = AlarmHandleRows(c.code);
    ASSERT_EQ(rows.has_value(), c.selects) << c.code;
    if (!rows) continue;
    EXPECT_EQ(rows->maskValue, c.mask) << c.code;
    EXPECT_EQ(rows->firstRow, c.first) << c.code;
  }
}

TEST_F(AlarmHandleTest, HandlingTexts) {
  struct Case {
    const char* name;
    tagValueInfo record;
    const char* text;
  };
  // Each set bit b gives its number and the text of row first + b, joined with semicolons: code 0
  // starts at row 58, so 0b1001 gives rows 58 and 61, and code 99 gives row 76 + 4 = 80. A first
  // register of 0 empties the text whatever the mask holds.
  const Case cases[] = {
      {"code 0, bits 0 and 3", HandleRecord(0, 1, 0, 0b1001, 0), "0 R58;3 R61"},
      {"code 1, bit 15", HandleRecord(0, 1, 1, 0x8000, 0), "15 R119"},
      {"code 36, bits 0 and 1", HandleRecord(0, 1, 36, 3, 0xFFFF), "0 R104;1 R105"},
      {"code 98, bit 2", HandleRecord(0, 1, 98, 4, 0), "2 R66"},
      {"code 99 reads the second mask", HandleRecord(0, 1, 99, 0xFFFF, 1 << 4), "4 R80"},
      {"bits above 15 are no alarms", HandleRecord(0, 1, 0, 0x10000, 0), ""},
      {"code 50 names nothing", HandleRecord(0, 1, 50, 0xFFFF, 0xFFFF), ""},
      {"value 0: handling idle", HandleRecord(0, 0, 0, 0xFFFF, 0), ""},
  };
  CMachine* drive = MakeDrive("ZQ5500");
  const tagHistoryDate day{2026, 12, 26};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(AlarmHandleRowTexts(*drive, c.record, day), (std::vector<std::string>{"2026-12-26 00:00:00", c.text}));
  }

  // Rows beyond a shorter table show the fallback text.
  GetModelTables("ZQ5500", "")->alarms->count = 105;
  // Code 7 starts at row 104, the last of 105, so bits 1 and 2 point past the end but keep their
  // numbers in the text.
  EXPECT_EQ(AlarmHandleRowTexts(*drive, HandleRecord(0, 1, 7, 0b111, 0), day)[1], "0 R104;1 --;2 --");
  // Other models show no alarms; a record of fewer values reads the missing ones as 0.
  EXPECT_EQ(AlarmHandleRowTexts(*MakeDrive(kTestModel, "Small"), HandleRecord(0, 1, 0, 1, 0), day)[1], "");
  tagValueInfo shortRecord = HandleRecord(0, 1, 0, 1, 0);
  // Values 0 to 2 remain, so the mask bit still stored at index 3 must not be read.
  shortRecord.nValues = 3;
  EXPECT_EQ(AlarmHandleRowTexts(*drive, shortRecord, day)[1], "");
}

TEST_F(AlarmHandleTest, TimeTextFromMillisecondsSinceMidnight) {
  // 3'723'456 ms is 1 h, 2 min, 3 s and 456 ms. The part below a second is cut and not rounded, so
  // 86'399'999 stays on its day.
  const std::pair<std::int32_t, const char*> cases[] = {
      {0, "2026-03-04 00:00:00"},
      {999, "2026-03-04 00:00:00"},
      {3'723'456, "2026-03-04 01:02:03"},
      {86'399'999, "2026-03-04 23:59:59"},
  };
  CMachine* drive = MakeDrive("ZQ5500");
  for (const auto& [ms, text] : cases)
    EXPECT_EQ(AlarmHandleRowTexts(*drive, HandleRecord(ms, 0, 0, 0, 0), {2026, 3, 4})[0], text) << ms;
}

TEST_F(AlarmHandleTest, PanelLabel) {
  CMachine* drive = MakeDrive("ZQ5500");
  const tagAlarmLabel idle = AlarmHandleLabel(*drive);
  EXPECT_EQ(idle.text, "Idle");
  EXPECT_FALSE(idle.alarm);
  // A nonzero first element is enough to switch both the text and the alarm flag.
  drive->m_alarmHandle[0] = 3;
  const tagAlarmLabel handling = AlarmHandleLabel(*drive);
  EXPECT_EQ(handling.text, "Handling");
  EXPECT_TRUE(handling.alarm);
}

}  // namespace
}  // namespace history_test
