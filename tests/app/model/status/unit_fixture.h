#pragma once
// Power-unit drives of the test tables for the power-unit view's core and widget tests: ZQ5500s
// whose unit fields are set by hand and a ZQ850 with group-18 values, listed in g_DriveList,
// and the control panel fake that logs label 1217.
#include "tests/app/model/status/status_fixture.h"

#include "app/model/machine_list.h"

#include <fstream>

namespace status_test {

class UnitTest : public StatusTest {
 protected:
  void SetUp() override {
    StatusTest::SetUp();
    std::ofstream(dir / "Language/en.ini", std::ios::app)
        << "IDS_CFormviewUnit_str1=On\nIDS_CFormviewUnit_str11=Off\n"
           "IDS_CFormviewUnit_str7=Ready\nIDS_CFormviewUnit_str8=Running\n"
           "IDS_CFormviewUnit_str10=A%d\nIDS_CFormviewUnit_str12=B%d\nIDS_CFormviewUnit_str13=C%d\n"
           "IDS_CFormviewUnit_str20=Unit %d\n"
           "IDS_CDownloadDlg_str3=Name\nIDS_CFormviewUnit_str2=State\nIDS_CFormviewUnit_str14=Current\n";
    LoadLanguageList();
    SelectLanguage("");
  }
  void TearDown() override {
    g_DriveList.clear();
    StatusTest::TearDown();
  }

  // A ZQ850 of the test tables: group 18 holds `codes` codes at serial register 0x1200 + i with
  // raw value 100 + i, one decimal on the first code of each unit; P19.00 lists unit states
  // when withStates is set.
  CMachine* AddZQ850(int codes, bool withStates) {
    auto* item = new tagMachineListItem(*FindMachineListItem(kTestModel));
    item->model = "ZQ850";
    SetMachineListItem(3, item);
    tagModelTables* t = GetModelTables("ZQ850", "");
    for (int i = 0; i < codes; ++i) AddCode(t->groups[18], 0x1200 + i, "0", i % 10 == 0 ? 10 : 1);
    if (withStates) {
      AddCode(t->groups[19], 0x1300, "0", 1, 0);
      AddFunOption(t->groups[19], 0, "0:Ready", 0);
      AddFunOption(t->groups[19], 0, "1:Running", 1);
    }
    t->alarms = new tagAlarmTable(*GetModelTables(kTestModel, "")->alarms);
    t->loaded = 1;
    CMachine* drive = Listed(AddDrive("ZQ850", "Cells"));
    for (int i = 0; i < codes; ++i) drive->m_paraValue[18][i] = static_cast<std::uint16_t>(100 + i);
    return drive;
  }
  CMachine* Listed(CMachine* drive) {
    g_DriveList.push_back(drive);
    return drive;
  }
  // A ZQ5500 with the present-unit mask; every unit in operation in the first group only.
  CMachine* AddZQ5500(const std::string& name, std::uint16_t mask) {
    CMachine* drive = Listed(AddDrive("ZQ5500", name));
    drive->m_unitSummary[0] = 0;
    drive->m_unitSummary[1] = mask;
    drive->m_unitSummary[2] = 0x0FFF;
    return drive;
  }

  FakeControl panel{log};
};

}  // namespace status_test
