// The rows of the power-unit view and the control panel's unit-state label, against drives
// whose power-unit fields and group-18 values are set by hand.
#include "tests/app/model/status/unit_fixture.h"

#include "app/model/unit_rows.h"

namespace status_test {
namespace {

using Lines = std::vector<std::string>;

// The bar is written once the string holds something, so empty cells at the start of a row leave
// no trace: {"", "On"} gives "On", not "|On".
std::string Join(const tagUnitRow& row) {
  std::string s;
  for (const std::string& c : row) s += (s.empty() ? "" : "|") + c;
  return s;
}

// A row without cells gives an empty caption, because reading r[0] of an empty row would be
// undefined.
Lines Captions(const CUnitRows& rows) {
  Lines out;
  for (const tagUnitRow& r : rows.Rows()) out.push_back(r.empty() ? "" : r[0]);
  return out;
}

using UnitRowsTest = UnitTest;

// Bit n of the mask stands for unit n + 1 in each of the three groups, and absent units leave no
// gap. 0x0A00 has bits 9 and 11 set, which gives units 10 and 12 three times over.
TEST_F(UnitRowsTest, PresentUnitMaskGivesTheRowsOfEveryUnitGroup) {
  const struct {
    std::uint16_t mask;
    Lines captions;
  } cases[] = {
      {0x0FFF, {"A1", "A2", "A3", "A4", "A5", "A6", "A7", "A8", "A9", "A10", "A11", "A12",
                "B1", "B2", "B3", "B4", "B5", "B6", "B7", "B8", "B9", "B10", "B11", "B12",
                "C1", "C2", "C3", "C4", "C5", "C6", "C7", "C8", "C9", "C10", "C11", "C12"}},
      {0x0007, {"A1", "A2", "A3", "B1", "B2", "B3", "C1", "C2", "C3"}},
      {0x0A00, {"A10", "A12", "B10", "B12", "C10", "C12"}},
      {0x0000, {}},
  };
  for (const auto& c : cases) {
    CMachine* mill = AddZQ5500("Mill" + std::to_string(c.mask), c.mask);
    // The panel's drive has to be set before SetMachine, whose own refresh fills the rows. With no
    // listed drive in the panel they would stay empty.
    panel.drive = mill;
    CUnitRows rows;
    EXPECT_TRUE(rows.SetMachine(mill));
    EXPECT_EQ(rows.Layout(), enUnitLayout::Phases);
    EXPECT_EQ(Captions(rows), c.captions) << std::hex << c.mask;
  }
  EXPECT_EQ(UnitColumns(enUnitLayout::Phases).size(), 7u);
  EXPECT_EQ(UnitColumns(enUnitLayout::Cells).size(), 8u);
  EXPECT_STREQ(UnitColumns(enUnitLayout::Cells)[2].key, "IDS_CFormviewUnit_str15");  // output voltage
  EXPECT_STREQ(UnitColumns(enUnitLayout::Cells, true)[2].key, "IDS_CFormviewUnit_str19");  // DC voltage
  EXPECT_TRUE(UnitColumns(enUnitLayout::None).empty());
}

// The cell arrays have twelve entries per group, so B2 is 12 + 1 = 13. Fault bit n names alarm row
// 44 + n: 0x0005 gives A44 and A46, while a row the table lacks shows as "--".
TEST_F(UnitRowsTest, ZQ5500UnitCellsShowStateFaultsPositionsAndValues) {
  CMachine* mill = AddZQ5500("Mill", 0x0003);
  panel.drive = mill;
  // Unit B2 (entry 13): fault bits 0 and 2, position word 0x0A47, 57 and 12.3.
  mill->m_unitCells[0][13] = 0x0A47;
  // The raw value counts tenths, so 123 reads 12.3 in the last column. Array 2 fills the column
  // before it without scaling.
  mill->m_unitCells[1][13] = 123;
  mill->m_unitCells[2][13] = 57;
  mill->m_unitCells[3][13] = 0x0005;
  // Unit A1: bit 6 selects ALARM row 50, one beyond the table's 50 rows.
  mill->m_unitCells[3][0] = 0x0041;
  CUnitRows rows;
  rows.SetMachine(mill);
  // Two present units in three groups make six rows, packed as A1, A2, B1, B2, C1, C2. Row 3 is
  // therefore B2 although its array entry is 13.
  ASSERT_EQ(rows.Rows().size(), 6u);
  EXPECT_EQ(Join(rows.Rows()[0]), "A1|On|A44;--|X0.00|X0.00|0|0.0");
  EXPECT_EQ(Join(rows.Rows()[3]), "B2|Off|A44;A46|X10.01|X1.03|57|12.3");
  EXPECT_EQ(Join(rows.Rows()[4]), "C1|Off|No fault|X0.00|X0.00|0|0.0");
}

TEST_F(UnitRowsTest, RowsAreRebuiltOnlyWhenTheMaskChangesOrTheListWasEmptied) {
  CMachine* mill = AddZQ5500("Mill", 0x0003);
  panel.drive = mill;
  CUnitRows rows;
  rows.SetMachine(mill);
  const int columns = rows.ColumnsVersion();
  const int built = rows.RowsVersion();
  // A changed value is written into the existing row. The rows version stays the same, so the text
  // in column 5 is the sole sign of the change.
  mill->m_unitCells[2][0] = 40;
  rows.UpdateValues();
  EXPECT_EQ(rows.RowsVersion(), built);
  EXPECT_EQ(rows.Rows()[0][5], "40");

  // Both states short of online empty the list, and the first refresh after coming back online
  // fills it again with the mask unchanged.
  for (int state : {kConnOffline, kConnConnecting}) {
    mill->m_connState = state;
    rows.UpdateValues();
    EXPECT_TRUE(rows.Rows().empty()) << state;
    mill->m_connState = kConnOnline;
    rows.UpdateValues();
    EXPECT_EQ(rows.Rows().size(), 6u) << state;
  }
  rows.DeleteAllRows();
  EXPECT_TRUE(rows.Rows().empty());
  rows.UpdateValues();
  EXPECT_EQ(rows.Rows().size(), 6u);
  EXPECT_EQ(rows.ColumnsVersion(), columns);

  // A new mask also raises a new columns version, unlike the emptying and refilling above, which
  // left it alone.
  mill->m_unitSummary[1] = 0x0001;
  rows.UpdateValues();
  EXPECT_NE(rows.ColumnsVersion(), columns);
  EXPECT_EQ(Captions(rows), (Lines{"A1", "B1", "C1"}));
}

TEST_F(UnitRowsTest, PanelLabelFollowsThePanelsZQ5500WhicheverDriveTheViewShows) {
  CMachine* mill = AddZQ5500("Mill", 0x0001);
  CMachine* press = AddZQ5500("Press", 0x0001);
  CUnitRows rows;
  panel.drive = mill;
  const struct {
    std::uint16_t value;
    const char* label;
  } states[] = {{0, "1217=Ready"}, {1, "1217=Running"}, {7, "1217=Units unknown"}, {0xFFFF, "1217=Units unknown"}};
  rows.SetMachine(mill);
  for (const auto& s : states) {
    // The log is cleared on each pass so that the comparison sees exactly one label from one
    // refresh, without what SetMachine or the previous state wrote.
    log.clear();
    mill->m_unitSummary[0] = s.value;
    rows.UpdateValues();
    EXPECT_EQ(log, (Lines{s.label})) << s.value;
  }
  // The view shows another ZQ5500: the panel's label only, the view's rows stay as they were.
  rows.SetMachine(press);
  // This mask would give Press six rows if the refresh reached the view's drive. The list stays
  // empty because the panel still holds Mill.
  press->m_unitSummary[1] = 0x0003;
  mill->m_unitSummary[0] = 1;
  log.clear();
  rows.UpdateValues();
  EXPECT_EQ(log, (Lines{"1217=Running"}));
  EXPECT_EQ(Captions(rows), Lines{});
}

TEST_F(UnitRowsTest, PanelDriveThatLeftTheProjectOrNoPanelStopsTheRefresh) {
  CMachine* cells = AddZQ850(60, true);
  CMachine* mill = AddZQ5500("Mill", 0x0001);
  CUnitRows rows;
  panel.drive = mill;
  // Mill was listed last, so pop_back removes it and leaves the panel with a pointer that the
  // drive list no longer holds.
  g_DriveList.pop_back();  // Mill was deleted; the panel has not let go yet
  rows.SetMachine(cells);
  EXPECT_TRUE(log.empty());
  EXPECT_TRUE(rows.Rows().empty());
  panel.drive = nullptr;
  rows.UpdateValues();
  EXPECT_TRUE(rows.Rows().empty());
  panel.drive = cells;
  rows.UpdateValues();
  EXPECT_EQ(rows.Rows().size(), 6u);
  EXPECT_TRUE(log.empty());  // a ZQ850 has no unit-state label
}

// Each unit owns ten codes, so unit 3 starts at P18.20 and its state is P18.25. The row shows
// offsets 0, 1, 2, 3, 5, 8 and 9; raw 120 with one decimal becomes 12.0A.
TEST_F(UnitRowsTest, ZQ850UnitsShowTheirGroup18CodesAndTheStateOptionOfP1900) {
  CMachine* cells = AddZQ850(60, true);
  panel.drive = cells;
  cells->m_paraValue[18][25] = 1;
  cells->m_paraValue[18][35] = 7;  // no such option
  CUnitRows rows;
  rows.SetMachine(cells);
  EXPECT_EQ(rows.Layout(), enUnitLayout::Cells);
  ASSERT_EQ(rows.Rows().size(), 6u);
  EXPECT_EQ(Join(rows.Rows()[2]), "Unit 3|12.0A|121V|122\u2103|123\u2103|1:Running|128|129");
  EXPECT_EQ(rows.Rows()[3][5], "--");
  const int built = rows.RowsVersion();
  cells->m_paraValue[18][25] = 0;
  rows.UpdateValues();
  EXPECT_EQ(rows.RowsVersion(), built);
  EXPECT_EQ(rows.Rows()[2][5], "0:Ready");
}

TEST_F(UnitRowsTest, ZQ850CodesTheTablesLackShowNoValueAndTheirStateIs0xFFFF) {
  // Group 18 ends at P18.24: unit 3 has its values up to P18.24 but no state code, units 4 to
  // 6 nothing; group 19 is empty, so no state has a text.
  CMachine* cells = AddZQ850(25, false);
  panel.drive = cells;
  // With 25 codes the last valid index is 24, whose raw value is 100 + 24. From index 25 on the
  // result is 0xFFFF.
  EXPECT_EQ(UnitCodeRaw(*cells, 24), 124);
  EXPECT_EQ(UnitCodeRaw(*cells, 25), 0xFFFF);
  EXPECT_EQ(UnitCodeRaw(*cells, 99), 0xFFFF);
  CUnitRows rows;
  rows.SetMachine(cells);
  ASSERT_EQ(rows.Rows().size(), 6u);
  EXPECT_EQ(Join(rows.Rows()[0]), "Unit 1|10.0A|101V|102\u2103|103\u2103|--|108|109");
  EXPECT_EQ(Join(rows.Rows()[2]), "Unit 3|12.0A|121V|122\u2103|123\u2103|--|--|--");
  EXPECT_EQ(Join(rows.Rows()[5]), "Unit 6|--|--|--|--|--|--|--");
}

TEST_F(UnitRowsTest, ZQ850RowsComeBackAfterTheStatusViewEmptiedTheList) {
  CMachine* cells = AddZQ850(60, true);
  panel.drive = cells;
  CUnitRows rows;
  rows.SetMachine(cells);
  const int built = rows.RowsVersion();
  rows.DeleteAllRows();
  EXPECT_TRUE(rows.Rows().empty());
  rows.UpdateValues();
  EXPECT_EQ(rows.Rows().size(), 6u);
  // Refilling after DeleteAllRows counts as a rebuild even though the drive's values are the same,
  // so the version must differ from the one before.
  EXPECT_NE(rows.RowsVersion(), built);
}

TEST_F(UnitRowsTest, BindingTheSameDriveAgainChangesNothingAndNullKeepsTheColumns) {
  CMachine* mill = AddZQ5500("Mill", 0x0001);
  CMachine* pump = Listed(AddDrive(kTestModel, "Pump"));
  panel.drive = mill;
  CUnitRows rows;
  rows.SetMachine(mill);
  const int columns = rows.ColumnsVersion();
  // SetMachine returns false when the drive is already bound. Null counts as a change and empties
  // the rows, yet layout and columns survive until a drive of another layout is bound.
  EXPECT_FALSE(rows.SetMachine(mill));
  EXPECT_TRUE(rows.SetMachine(nullptr));
  EXPECT_TRUE(rows.Rows().empty());
  EXPECT_EQ(rows.Layout(), enUnitLayout::Phases);
  EXPECT_EQ(rows.ColumnsVersion(), columns);
  rows.SetMachine(pump);
  EXPECT_EQ(rows.Layout(), enUnitLayout::None);
  EXPECT_TRUE(rows.Rows().empty());
}

}  // namespace
}  // namespace status_test
