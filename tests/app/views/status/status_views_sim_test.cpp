// The run pane and the power-unit view against drivesim through the real libraries, each drive
// message handed to the view as the main frame does: the run values move as the simulated drive
// runs; a ZQ5500 shows its units, their states and faults while the control panel's unit-state
// label follows them; a ZQ850 or ZQ850RECTIFIER shows its six units and their states from group
// 18 of its shipped table.
#include "tests/app/model/links/links_fixture.h"
#include "tests/app/views/status/list_cells.h"
#include "tests/app/views/view_test_app.h"

#include "app/model/fault_texts.h"
#include "app/model/language_text.h"
#include "app/model/machine_list.h"
#include "app/model/param_values.h"
#include "app/views/control/ViewControl.h"
#include "app/views/status/FormViewRunParam.h"
#include "app/views/status/FormviewUnit.h"

#include <QLabel>

namespace links_test {
namespace {

using status_test::Cell;

constexpr int kControlRegister = 8192;  // MACHINE_LIST column 3 of the shipped models
constexpr std::uint16_t kForwardRun = 1;

class ViewSim : public LinkTest {
 protected:
  void TearDown() override {
    units.reset();
    panel.reset();
    g_DriveList.clear();
    LinkTest::TearDown();
  }
  // A serial drive at station 1, online, in the project's drive list.
  CMachine* OnlineDrive(const std::string& model) {
    CMachine* added = AddDrive(model, kLinkSerial, 1, false, model);
    EXPECT_TRUE(Connect(*added, kLinkSerial));
    EXPECT_TRUE(WaitPosted(added, WM_DRIVE_MESSAGE, static_cast<LPARAM>(kDriveMsgOnline), 8000));
    g_DriveList.push_back(added);
    return added;
  }
  // Hands every new message msg of the drive to handle until done holds.
  bool Follow(const CMachine* drive, UINT msg, const std::function<void(LPARAM)>& handle,
              const std::function<bool()>& done, int timeoutMs = 20000) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    std::size_t handled = 0;
    while (std::chrono::steady_clock::now() < end) {
      WaitMessages([&](const auto&) { return PostedOf(drive, msg).size() > handled; }, 1000);
      const std::vector<LPARAM> posted = PostedOf(drive, msg);
      for (; handled < posted.size(); ++handled) handle(posted[handled]);
      if (done()) return true;
    }
    return false;
  }
  // drivesim with one drive of the model, the control panel showing it and the power-unit
  // view bound to it; refresh hands a unit message to the view as the main frame does.
  void ShowUnits(const std::string& model) {
    ASSERT_NO_FATAL_FAILURE(StartSim(model));
    drive = OnlineDrive(model);
    panel = std::make_unique<CViewControl>();
    panel->resize(900, 700);
    panel->show();
    panel->SetMachine(drive);
    units = std::make_unique<CFormviewUnit>();
    units->resize(1100, 500);
    units->show();
    units->SetMachine(drive);
    list = units->TreeList();
    refresh = [this](LPARAM) { units->UpdateValues(); };
  }

  CMachine* drive = nullptr;
  std::unique_ptr<CViewControl> panel;
  std::unique_ptr<CFormviewUnit> units;
  CTreeListCtrl* list = nullptr;
  std::function<void(LPARAM)> refresh;
};

using RunParamSim = ViewSim;

int ListRowNamed(CTreeListCtrl& list, const std::string& name) {
  for (int r = 0; r < list.GetRowCount(); ++r)
    if (Cell(list, r, 0) == name) return r;
  return -1;
}

TEST_F(RunParamSim, RunValuesMoveAsTheSimulatedDriveRuns) {
  ASSERT_NO_FATAL_FAILURE(StartSim("ZQ150"));
  CMachine* pump = OnlineDrive("ZQ150");
  CFormViewRunParam view;
  view.resize(300, 600);
  view.show();
  view.SetMachine(pump);
  CTreeListCtrl& list = *view.TreeList();
  const int frequency = ListRowNamed(list, "Output frequency");
  const int current = ListRowNamed(list, "Output current");
  ASSERT_GE(frequency, 0);
  ASSERT_GE(current, 0);
  EXPECT_EQ(ListRowNamed(list, "Drive state"), -1);  // the state word is recorded, not listed
  auto update = [&](LPARAM l) { view.UpdateValues(l); };
  auto value = [&](int row) { return TextToDouble(Cell(list, row, 2)); };
  // The shipped tables read every STATUS row in one run from the state word on.
  ASSERT_TRUE(Follow(pump, WM_DRIVE_STATUS, update, [&] { return Cell(list, frequency, 2) == "0.00"; }));

  ASSERT_TRUE(pump->WriteRegister(kControlRegister, kForwardRun));
  ASSERT_TRUE(Follow(pump, WM_DRIVE_STATUS, update, [&] { return value(frequency) > 0 && value(current) > 0; }));
  const double first = value(frequency);
  ASSERT_TRUE(Follow(pump, WM_DRIVE_STATUS, update, [&] { return value(frequency) > first; }));

  view.UpdateLinkState(kConnOffline);
  EXPECT_EQ(Cell(list, frequency, 2), g_strNoValue);
  SaveViewPicture(view, "run_param_sim.png");
}

using UnitSim = ViewSim;

TEST_F(UnitSim, ZQ5500UnitsTheirStatesAndThePanelLabelFollowTheSimulator) {
  ASSERT_NO_FATAL_FAILURE(ShowUnits("ZQ5500"));
  CMachine* mill = drive;
  CTreeListCtrl& list = *this->list;
  QLabel* label = panel->Label(1217);
  auto labelIs = [&](const char* key) { return label->text().toStdString() == GetLangText(key); };

  // At rest: all 36 units, none in operation, no faults, their positions; the units are ready.
  ASSERT_TRUE(Follow(mill, WM_UNIT_INFO, refresh, [&] { return list.GetRowCount() == 36 && labelIs("IDS_CFormviewUnit_str7"); }));
  EXPECT_EQ(Cell(list, 0, 0), "A1");
  EXPECT_EQ(Cell(list, 35, 0), "C12");
  EXPECT_EQ(Cell(list, 13, 0), "B2");
  EXPECT_EQ(Cell(list, 13, 1), GetLangText("IDS_CFormviewUnit_str11"));
  EXPECT_EQ(Cell(list, 13, 2), GetLangText("IDS_CMachine_str22"));
  EXPECT_EQ(Cell(list, 13, 3), "X2.00");  // the simulator's position word 0x0202
  EXPECT_EQ(Cell(list, 13, 4), "X0.02");

  // Three positions per group, then unit B2 reports fault bits 0 and 2.
  ASSERT_EQ(sim.Control("1 set 4306 7"), "ok");
  ASSERT_TRUE(Follow(mill, WM_UNIT_INFO, refresh, [&] { return list.GetRowCount() == 9; }));
  EXPECT_EQ(Cell(list, 4, 0), "B2");
  EXPECT_EQ(Cell(list, 8, 0), "C3");
  ASSERT_EQ(sim.Control("1 unitfault 14 5"), "ok");
  const std::string faults = FaultTextsOfRow(*mill, 44).name + ";" + FaultTextsOfRow(*mill, 46).name;
  ASSERT_TRUE(Follow(mill, WM_UNIT_INFO, refresh, [&] { return Cell(list, 4, 2) == faults; }));
  EXPECT_EQ(Cell(list, 3, 2), GetLangText("IDS_CMachine_str22"));

  // Running: every unit in operation and the label says so.
  ASSERT_TRUE(mill->WriteRegister(kControlRegister, kForwardRun));
  ASSERT_TRUE(Follow(mill, WM_UNIT_INFO, refresh, [&] {
    return Cell(list, 0, 1) == GetLangText("IDS_CFormviewUnit_str1") && labelIs("IDS_CFormviewUnit_str8");
  }));
  EXPECT_EQ(Cell(list, 8, 1), GetLangText("IDS_CFormviewUnit_str1"));
  SaveViewPicture(*units, "unit_zq5500_sim.png");
}

// The shipped tables of both six-unit models: group 18 as six units of ten codes, P19.00 naming
// the unit states.
class CellUnitSim : public ViewSim, public ::testing::WithParamInterface<const char*> {};

TEST_P(CellUnitSim, SixUnitsAndTheirStatesFollowTheSimulator) {
  const std::string model = GetParam();
  const tagModelTables* tables = FindModelTables(model, "");
  ASSERT_TRUE(tables && tables->loaded);
  ASSERT_EQ(tables->groups[18].count, 60);
  ASSERT_NO_FATAL_FAILURE(ShowUnits(model));
  CMachine* cells = drive;
  CTreeListCtrl& list = *this->list;
  auto states = [&](const std::string& text) {
    for (int r = 0; r < 6; ++r)
      if (Cell(list, r, 5) != text) return false;
    return list.GetRowCount() == 6;
  };

  ASSERT_TRUE(Follow(cells, WM_UNIT_INFO, refresh, [&] { return states("0:Ready"); }));
  EXPECT_EQ(Cell(list, 0, 0), "Unit 1");
  EXPECT_EQ(Cell(list, 5, 0), "Unit 6");
  EXPECT_EQ(Cell(list, 0, 1), "0.0A");
  EXPECT_EQ(Cell(list, 2, 6), "0");  // fan at rest

  ASSERT_TRUE(cells->WriteRegister(kControlRegister, kForwardRun));
  ASSERT_TRUE(Follow(cells, WM_UNIT_INFO, refresh, [&] { return states("1:Running") && Cell(list, 2, 6) == "2800"; }));
  EXPECT_GT(TextToDouble(Cell(list, 0, 1)), 0);
  EXPECT_TRUE(EndsWith(Cell(list, 0, 1), "A"));
  EXPECT_TRUE(EndsWith(Cell(list, 0, 2), "V"));
  EXPECT_TRUE(EndsWith(Cell(list, 0, 3), "\u2103"));

  ASSERT_EQ(sim.Control("1 trip 5"), "ok");
  ASSERT_TRUE(Follow(cells, WM_UNIT_INFO, refresh, [&] { return states("2:Fault"); }));
  SaveViewPicture(*units, QString::fromStdString("unit_" + model + "_sim.png"));
}

INSTANTIATE_TEST_SUITE_P(Models, CellUnitSim, ::testing::Values("ZQ850", "ZQ850RECTIFIER"));

}  // namespace
}  // namespace links_test
