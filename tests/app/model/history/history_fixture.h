#pragma once
// Drives of three models with fault-record parameters, for the fault history's core and view:
// ZQ150 and ZQ5500 of the drive tests with a group 2 of six record parameters, and a
// ZQ3500RECTIFIER with eight; the ZQ5500's ALARM table has 60 rows so that every fault bit names
// one. The language file gets the texts of the day-history views.
#include "tests/app/model/drive/drive_fixture.h"

#include "app/model/day_selection.h"
#include "platform/clock.h"

#include <memory>
#include <string>
#include <vector>

namespace history_test {

inline constexpr const char* kRectifier = "ZQ3500RECTIFIER";
inline constexpr int kRecordRegister = 0x0200;

inline const char* const kHistoryTexts =
    "IDS_CFormviewAlarm_str1=Time\nIDS_CFormviewAlarm_str2=Fault\n"
    "IDS_CFormviewAlarmHandle_str2=%d\nIDS_CFormviewAlarmHandle_str3=%s%d\nIDS_CFormviewAlarmHandle_str4=%s%d\n"
    "IDS_CFormviewAlarmHandle_str5=No drive\nIDS_CFormviewAlarmHandle_str6=Day in the future\n"
    "IDS_CFormviewAlarmHandle_str10=Day older than one year\n"
    "IDD375_1118=Today\nIDD375_1014=Previous\nIDD375_1119=Next\nIDD375_1120=Show\n";

// Noon of a local date, as epoch milliseconds.
inline std::int64_t NoonOf(const tagHistoryDate& d) {
  platform::LocalTime t;
  t.year = d.year;
  t.month = d.month;
  t.day = d.day;
  t.hour = 12;
  return platform::FromLocalTime(t);
}

class HistoryTest : public DriveTest {
 protected:
  void SetUp() override {
    DriveTest::SetUp();
    std::ifstream in(dir / "Language/en.ini", std::ios::binary);
    const std::string texts((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    Write("Language/en.ini", texts + kHistoryTexts);

    auto* rectifier = new tagMachineListItem(*FindMachineListItem(kTestModel));
    rectifier->model = kRectifier;
    SetMachineListItem(2, rectifier);
    FindMachineListItem(kTestModel)->faultRecordPara = 0x0200;   // P02.00
    FindMachineListItem(kTestModel)->faultRecordLength = 6;
    FindMachineListItem("ZQ5500")->faultRecordPara = 200;         // P02.00 as group * 100 + index
    FindMachineListItem("ZQ5500")->faultRecordLength = 6;
    rectifier->faultRecordPara = 0x0200;
    rectifier->faultRecordLength = 8;
    BuildRecordGroup(kTestModel, 6);
    BuildRecordGroup("ZQ5500", 6);
    BuildRecordGroup(kRectifier, 8);
    tagAlarmTable* alarms = GetModelTables("ZQ5500", "")->alarms;
    for (int row = 0; row < 60; ++row) alarms->entries[static_cast<std::size_t>(row)] = {row + 1, "", "F" + std::to_string(row), "", ""};
    alarms->count = 60;
  }
  void TearDown() override {
    drives.clear();
    stores.clear();
    DriveTest::TearDown();
  }

  // Record parameter i: register 0x0200 + i, names that show the header rules.
  void BuildRecordGroup(const char* model, int count) {
    static const struct {
      const char* name;
      const char* unit;
      std::int16_t scale;
      int kind;
    } kParams[] = {
        {"Output frequency at the current fault", "Hz", 100, 1},
        {"Bus voltage at current fault", "V", 1, 1},
        {"Current fault type", "-", 1, 1},
        {"Output current at the current fault", "A", 10, 1},
        {"Running time", "h", 1, 1},
        {"Input terminals", "-", 1, 2},
        {"Output terminals", "-", 1, 2},
        {"Heatsink temperature at the current fault", "C", 10, 1},
    };
    tagModelTables* t = GetModelTables(model, "");
    ASSERT_NE(t, nullptr);
    tagFunGroup& g = t->groups[2];
    for (int i = 0; i < count; ++i) {
      const auto& p = kParams[i];
      AddCode(g, kRecordRegister + i, "0", p.scale, p.kind);
      g.entries[static_cast<std::size_t>(i)].name = p.name;
      g.entries[static_cast<std::size_t>(i)].unit = p.unit;
    }
    if (!t->alarms) {
      auto* alarms = new tagAlarmTable;
      alarms->entries[0] = {1, "OC", "Over-current", "", ""};
      alarms->count = 1;
      t->alarms = alarms;
    }
    t->loaded = 1;
  }

  // A drive of the model with its own record store (serial link kind), no threads.
  CMachine* MakeDrive(const std::string& model, const std::string& name = "Drive1") {
    stores.push_back(OpenStore(kLinkSerial, name, model));
    drives.push_back(std::make_unique<CMachine>(model, "", false));
    CMachine* drive = drives.back().get();
    drive->m_pRecordStore = stores.back().get();
    return drive;
  }

  // A fault record of a model other than the ZQ5500: time, fault number, the raw values coded
  // with their parameter's code.
  static tagValueInfo FaultRecord(std::int32_t ms, int fault, const std::vector<std::uint16_t>& raws) {
    tagValueInfo r;
    r.nStrings = 0;
    r.values[0] = ms;
    r.values[1] = fault;
    int n = 2;
    for (std::size_t i = 0; i < raws.size(); ++i)
      r.values[static_cast<std::size_t>(n++)] = static_cast<std::int32_t>((0x0200u + i) << 16 | raws[i]);
    r.nValues = n;
    return r;
  }

  std::vector<std::unique_ptr<CConverterFile>> stores;
  std::vector<std::unique_ptr<CMachine>> drives;  // destroyed before their stores
};

}  // namespace history_test
