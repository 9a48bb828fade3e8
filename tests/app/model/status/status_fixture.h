#pragma once
// Drives of the test models (ZQ150 and ZQ5500) with record stores named after them, ALARM
// tables whose fault codes differ from their positions, the language texts the status and live
// alarm views show, and fakes of the power-unit view and the control panel that log what the
// views change in them. The drives' fields are set by hand: no link, no threads.
#include "tests/app/model/drive/drive_fixture.h"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace status_test {

// ZQ150 entries: position k has code 10 * (k + 1) ("F10", "F20", ...); ZQ5500: 50 rows, code
// 100 + k, texts "A<k>" so a fault-bit row names its table row.
inline constexpr int kZq150Alarms = 3;
inline constexpr int kZq5500Alarms = 50;
inline constexpr int kRecordLength = 10;

class FakeUnit : public IFormviewUnit {
 public:
  explicit FakeUnit(std::vector<std::string>& log) : m_log(log) { g_pFormviewUnit = this; }
  ~FakeUnit() override { g_pFormviewUnit = nullptr; }
  void SetMachine(CMachine*) override {}
  void UpdateValues() override {}
  void ResetShownState() override {}
  void DeleteAllRows() override { m_log.push_back("Unit.DeleteAllRows"); }

 private:
  std::vector<std::string>& m_log;
};

class FakeControl : public IViewControl {
 public:
  explicit FakeControl(std::vector<std::string>& log) : m_log(log) { g_pViewControl = this; }
  ~FakeControl() override { g_pViewControl = nullptr; }
  CMachine* GetMachine() override { return drive; }
  bool HasOpenProgressDialog() override { return false; }
  void AdvanceProgress(LPARAM) override {}
  void SetRunStateText(const std::string& t) override { m_log.push_back("1216=" + t); }
  void SetUnitStateText(const std::string& t) override { m_log.push_back("1217=" + t); }
  void SetAlarmStateText(const std::string& t, bool alarm) override {
    m_log.push_back("1218=" + t + (alarm ? " red" : ""));
  }
  void SetControlChannelIndex(int) override {}
  void SetMachine(CMachine*) override {}
  void RebuildMachineTree() override {}
  void UpdateCabinetList() override {}

  CMachine* drive = nullptr;  // the drive the panel shows

 private:
  std::vector<std::string>& m_log;
};

class StatusTest : public DriveTest {
 protected:
  void SetUp() override {
    DriveTest::SetUp();
    Write("Language/en.ini",
          "[String]\n"
          "IDS_CMachine_str11=Stopped\nIDS_CMachine_str12=Fault\n"
          "IDS_CMachine_str22=No fault\nIDS_CFormviewStatus_str2=Offline\n"
          "IDS_CFormviewAlarm_str1=Time\nIDS_CFormviewAlarm_str2=Fault\nIDS_CFormviewAlarm_str3=Causes\n"
          "IDS_CFormviewAlarm_str4=Remedies\nIDS_CFormviewAlarm_str5=Online\nIDS_CFormviewAlarm_str6=Connecting\n"
          "IDS_CFormviewAlarm_str7=Third word\n"
          "IDS_CMainFrame_str32=Running state:\nIDS_CFormviewUnit_str9=Units unknown\nIDD326_1218=Alarms unknown\n");
    LoadLanguageList();
    SelectLanguage("");
    auto* zq150 = new tagAlarmTable;
    for (int k = 0; k < kZq150Alarms; ++k) {
      const std::string n = std::to_string(10 * (k + 1));
      zq150->entries[k] = {10 * (k + 1), "F" + n, "Fault " + n, "Cause " + n, "Remedy " + n};
    }
    zq150->count = kZq150Alarms;
    ReplaceAlarms(kTestModel, zq150);
    auto* zq5500 = new tagAlarmTable;
    for (int k = 0; k < kZq5500Alarms; ++k) {
      const std::string n = std::to_string(k);
      zq5500->entries[k] = {100 + k, "A" + n, "A" + n, "C" + n, "R" + n};
    }
    zq5500->count = kZq5500Alarms;
    ReplaceAlarms("ZQ5500", zq5500);
    AddRecordModel();
  }
  void TearDown() override {
    drives.clear();
    storesHeld.clear();
    DriveTest::TearDown();
  }

  // Group 2 of every model holds kRecordLength fault-record parameters "Record <i>" (register
  // 0x0200 + i, unit "Hz"): record 0 with one decimal, record 1 with the options 0:Stop and
  // 1:Run, the others whole numbers. A ZQ3500RECTIFIER model like the ZQ150 joins the two.
  void AddRecordModel() {
    auto* rectifier = new tagMachineListItem(*FindMachineListItem(kTestModel));
    rectifier->model = "ZQ3500RECTIFIER";
    SetMachineListItem(2, rectifier);
    tagModelTables* r = GetModelTables("ZQ3500RECTIFIER", "");
    for (int i = 0; i < 4; ++i) AddCode(r->groups[0], i, "0", 1);
    auto* alarms = new tagAlarmTable(*GetModelTables(kTestModel, "")->alarms);
    r->alarms = alarms;
    r->loaded = 1;
    for (const char* model : {kTestModel, "ZQ5500", "ZQ3500RECTIFIER"}) {
      tagFunGroup& g = GetModelTables(model, "")->groups[2];
      for (int i = 0; i < kRecordLength; ++i) {
        AddCode(g, 0x0200 + i, "0", i == 0 ? 10 : 1, i == 1 ? 0 : 1);
        g.entries[static_cast<std::size_t>(i)].name = "Record " + std::to_string(i);
        g.entries[static_cast<std::size_t>(i)].unit = "Hz";
      }
      AddFunOption(g, 1, "0:Stop", 0);
      AddFunOption(g, 1, "1:Run", 1);
      tagMachineListItem* item = FindMachineListItem(model);
      item->faultRecordPara = std::string(model) == "ZQ5500" ? 200 : 0x0200;
      item->faultRecordLength = kRecordLength;
    }
  }

  // count STATUS rows "S<n>" (unit "U<n>", whole numbers) at serial register 0x1000 + n; the
  // rows in noRegister have none.
  void UseStatusRows(const char* model, int count, std::vector<int> noRegister = {}) {
    tagModelTables* t = GetModelTables(model, "");
    auto* status = new tagStatusTable;
    for (int n = 0; n < count; ++n) {
      tagStatusRow& row = status->rows[static_cast<std::size_t>(n)];
      const bool none = std::find(noRegister.begin(), noRegister.end(), n) != noRegister.end();
      row.comRegister = none ? 0 : 0x1000 + n;
      row.ethRegister = row.comRegister;
      row.name = "S" + std::to_string(n);
      row.unit = "U" + std::to_string(n);
      row.scale = 1;
    }
    status->count = count;
    delete t->status;
    t->status = status;
  }
  static void ReplaceAlarms(const char* model, tagAlarmTable* alarms) {
    tagModelTables* t = GetModelTables(model, "");
    delete t->alarms;
    t->alarms = alarms;
  }

  // A drive of the model named name, online and stopped, with no fault read yet.
  CMachine* AddDrive(const std::string& model, const std::string& name) {
    storesHeld.push_back(OpenStore(kLinkSerial, name, model));
    auto drive = std::make_unique<CMachine>(model, "", false);
    drive->m_pRecordStore = storesHeld.back().get();
    drive->m_connState = kConnOnline;
    drive->m_statusValue[0] = 3;
    list.push_back(drive.get());
    drives.push_back(std::move(drive));
    return list.back();
  }
  static void Trip(CMachine& drive, int w0, int w1 = 0, int w2 = 0) {
    drive.m_statusValue[0] = 4;
    drive.m_faultCode[0] = w0;
    drive.m_faultCode[1] = w1;
    drive.m_faultCode[2] = w2;
  }

  std::vector<std::unique_ptr<CConverterFile>> storesHeld;
  std::vector<std::unique_ptr<CMachine>> drives;
  std::vector<CMachine*> list;
  std::vector<std::string> log;
};

}  // namespace status_test
