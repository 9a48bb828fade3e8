// The drive status view offscreen: its columns, the rows of each drive as the drives' states
// change, the red state cells, and rows that keep their items while only texts change.
#include "tests/app/model/status/status_fixture.h"
#include "tests/app/views/status/list_cells.h"
#include "tests/app/views/view_test_app.h"

#include "app/views/status/FormviewStatus.h"

#include <fstream>

namespace status_test {
namespace {

using Lines = std::vector<std::string>;

class StatusView : public StatusTest {
 protected:
  void SetUp() override {
    StatusTest::SetUp();
    // ReadLanguage() returns the whole file before Write is called on it, so the base fixture's
    // texts are kept and the two captions added.
    Write("Language/en.ini", ReadLanguage() +
                                 "IDS_CDownloadDlg_str3=Name\nIDS_CFormviewStatus_str1=State\n");
    LoadLanguageList();
    SelectLanguage("");
    view = std::make_unique<CFormviewStatus>();
    view->resize(900, 200);
    view->show();
    tree = view->TreeList();
    ASSERT_NE(tree, nullptr);
  }
  void TearDown() override {
    // The view is destroyed first, as it may still refer to the drive list that the base fixture
    // cleans up.
    view.reset();
    StatusTest::TearDown();
  }
  std::string ReadLanguage() {
    std::ifstream in(dir / "Language/en.ini");
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  Lines Rows() { return ListRows(*tree, kStatusColumns); }

  std::unique_ptr<CFormviewStatus> view;
  CTreeListCtrl* tree = nullptr;
};

TEST_F(StatusView, PublishesItselfAndShowsTheFiveColumns) {
  EXPECT_EQ(g_pFormviewStatus, view.get());
  EXPECT_EQ(tree->SendMessage(TLM_GETCOLUMNCOUNT), kStatusColumns);
  const Lines captions = {ColumnCaption(*tree, 0), ColumnCaption(*tree, 1), ColumnCaption(*tree, 2),
                          ColumnCaption(*tree, 3), ColumnCaption(*tree, 4)};
  EXPECT_EQ(captions, (Lines{"Name centred", "State centred", "Fault centred", "Causes", "Remedies"}));
  view.reset();
  EXPECT_EQ(g_pFormviewStatus, nullptr);
}

TEST_F(StatusView, RowsFollowTheDrives) {
  CMachine* pump = AddDrive(kTestModel, "Pump");
  CMachine* mill = AddDrive("ZQ5500", "Mill");
  view->SetMachineList(&list);
  EXPECT_EQ(Rows(), (Lines{"Pump|Stopped|||", "Mill|Stopped|||"}));
  EXPECT_EQ(CellBackground(*tree, 0, 1), kStatusWhite);

  // Two bits are set in different arguments: bit 3 of the first gives A3 and bit 0 of the last
  // gives A44. Each active fault has a row of its own, so one drive can take up several rows, all
  // with a red state cell.
  Trip(*mill, 1 << 3, 0, 1);
  view->UpdateFaults(mill);
  EXPECT_EQ(Rows(), (Lines{"Pump|Stopped|||", "Mill|Fault|A3|C3|R3", "Mill|Fault|A44|C44|R44"}));
  EXPECT_EQ(CellBackground(*tree, 1, 1), kStatusRed);
  EXPECT_EQ(CellBackground(*tree, 2, 1), kStatusRed);

  // Texts change in place: the rows keep their items.
  const HTREEITEM first = tree->GetItemOfRow(0);
  Trip(*pump, 20);
  // State and fault texts are refreshed by separate calls, and the complete row is checked after
  // both.
  view->UpdateRunState(pump);
  view->UpdateFaults(pump);
  EXPECT_EQ(tree->GetItemOfRow(0), first);
  EXPECT_EQ(Rows().front(), "Pump|Fault|Fault 20|Cause 20|Remedy 20");

  // Losing the link replaces the state and empties the fault columns, and the cell stays red
  // because offline is marked like a fault.
  view->UpdateLinkState(pump, kConnOffline);
  EXPECT_EQ(Rows().front(), "Pump|Offline|||");
  EXPECT_EQ(CellBackground(*tree, 0, 1), kStatusRed);
  // The state word is changed before the link returns. The view reads it again on the way online,
  // so the old fault does not come back and the cell turns white.
  pump->m_statusValue[0] = 3;
  view->UpdateLinkState(pump, kConnOnline);
  EXPECT_EQ(Rows().front(), "Pump|Stopped|||");
  EXPECT_EQ(CellBackground(*tree, 0, 1), kStatusWhite);

  view->SetMachineList(nullptr);
  EXPECT_EQ(tree->GetRowCount(), 0);
  // An update can still arrive for a drive after the list was taken away, and it must not add a
  // row.
  view->UpdateFaults(mill);
  EXPECT_EQ(tree->GetRowCount(), 0);
}

}  // namespace
}  // namespace status_test
