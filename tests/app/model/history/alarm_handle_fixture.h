#pragma once
// The history fixture with a ZQ5500 ALARM table of 120 rows whose column-2 texts name their
// row ("R0" ... "R119") and the alarm-handling view's texts.
#include "filebase/ValueInfo.h"
#include "tests/app/model/history/history_fixture.h"

namespace history_test {

// An alarm-handling record: time, first register, handling code, first and second mask.
inline tagValueInfo HandleRecord(std::int32_t ms, int active, int code, int mask1, int mask2 = 0) {
  tagValueInfo r;
  r.nStrings = 0;
  r.values[0] = ms;
  r.values[1] = active;
  r.values[2] = code;
  r.values[3] = mask1;
  r.values[4] = mask2;
  r.nValues = 5;
  return r;
}

class AlarmHandleFixture : public HistoryTest {
 protected:
  void SetUp() override {
    HistoryTest::SetUp();
    tagAlarmTable* alarms = GetModelTables("ZQ5500", "")->alarms;
    for (int row = 0; row < 120; ++row) alarms->entries[static_cast<std::size_t>(row)].text2 = "R" + std::to_string(row);
    alarms->count = 120;
    std::ifstream in(dir / "Language/en.ini", std::ios::binary);
    const std::string texts((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    Write("Language/en.ini", texts + "IDS_CFormviewAlarmHandle_str7=Alarms\nIDS_CFormviewAlarmHandle_str8=Handling\n"
                                     "IDS_CFormviewAlarmHandle_str9=Idle\n");
  }
};

}  // namespace history_test
