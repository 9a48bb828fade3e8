// The power-unit view offscreen: columns by model, rows rebuilt only when the core says so,
// cells rewritten in place, and the list emptied by the status view coming back.
#include "tests/app/model/status/unit_fixture.h"
#include "tests/app/views/status/list_cells.h"
#include "tests/app/views/view_test_app.h"

#include "app/views/status/FormviewUnit.h"

namespace status_test {
namespace {

using Lines = std::vector<std::string>;

class UnitView : public UnitTest {
 protected:
  void SetUp() override {
    UnitTest::SetUp();
    view = std::make_unique<CFormviewUnit>();
    view->resize(900, 300);
    view->show();
    tree = view->TreeList();
    ASSERT_NE(tree, nullptr);
  }
  void TearDown() override {
    view.reset();
    UnitTest::TearDown();
  }
  Lines Captions(int count) {
    Lines out;
    for (int c = 0; c < count; ++c) out.push_back(ColumnCaption(*tree, c));
    return out;
  }

  std::unique_ptr<CFormviewUnit> view;
  CTreeListCtrl* tree = nullptr;
};

TEST_F(UnitView, ShowsTheUnitsOfTheBoundDriveAndRewritesOnlyTheirCells) {
  EXPECT_EQ(g_pFormviewUnit, view.get());
  CMachine* mill = AddZQ5500("Mill", 0x0003);
  panel.drive = mill;
  view->SetMachine(mill);
  EXPECT_EQ(tree->GetColumnCount(), 7);
  EXPECT_EQ(Captions(3), (Lines{"Name centred", "On", "State"}));
  ASSERT_EQ(tree->GetRowCount(), 6);
  EXPECT_EQ(ListRows(*tree, 3), (Lines{"A1|On|No fault", "A2|On|No fault", "B1|Off|No fault", "B2|Off|No fault",
                                       "C1|Off|No fault", "C2|Off|No fault"}));
  const HTREEITEM b2 = tree->GetItemOfRow(3);
  mill->m_unitCells[3][13] = 0x0001;
  mill->m_unitCells[1][13] = 6505;
  view->UpdateValues();
  EXPECT_EQ(tree->GetItemOfRow(3), b2);
  EXPECT_EQ(Cell(*tree, 3, 2), "A44");
  EXPECT_EQ(Cell(*tree, 3, 6), "650.5");

  // The status view empties the list when the drive goes offline; the next refresh online
  // brings the rows back.
  view->DeleteAllRows();
  EXPECT_EQ(tree->GetRowCount(), 0);
  view->UpdateValues();
  EXPECT_EQ(tree->GetRowCount(), 6);

  mill->m_unitSummary[1] = 0x0001;
  view->UpdateValues();
  EXPECT_EQ(ListRows(*tree, 1), (Lines{"A1", "B1", "C1"}));
  EXPECT_EQ(tree->GetColumnCount(), 7);

  CMachine* cells = AddZQ850(60, true);
  panel.drive = cells;
  view->SetMachine(cells);
  EXPECT_EQ(tree->GetColumnCount(), 8);
  EXPECT_EQ(Captions(2), (Lines{"Name centred", "Current"}));
  EXPECT_EQ(ListRows(*tree, 2), (Lines{"Unit 1|10.0A", "Unit 2|11.0A", "Unit 3|12.0A", "Unit 4|13.0A", "Unit 5|14.0A",
                                       "Unit 6|15.0A"}));
  SaveViewPicture(*view, "unit_view.png");

  view->SetMachine(nullptr);
  EXPECT_EQ(tree->GetRowCount(), 0);
  EXPECT_EQ(tree->GetColumnCount(), 8);
  view.reset();
  EXPECT_EQ(g_pFormviewUnit, nullptr);
}

}  // namespace
}  // namespace status_test
