// The run-parameter view offscreen: its columns, the rows of the runtime list, value cells that
// a read rewrites in place and the no-value text of a drive that went offline.
#include "tests/app/model/status/status_fixture.h"
#include "tests/app/views/status/list_cells.h"
#include "tests/app/views/view_test_app.h"

#include "app/views/status/FormViewRunParam.h"

#include <QMenu>
#include <QTest>

#include <fstream>

namespace status_test {
namespace {

using Lines = std::vector<std::string>;

class RunParamView : public StatusTest {
 protected:
  void SetUp() override {
    StatusTest::SetUp();
    std::ifstream in(dir / "Language/en.ini");
    Write("Language/en.ini", std::string(std::istreambuf_iterator<char>(in), {}) +
                                 "IDS_CDownloadDlg_str2=Name\nIDS_CDownloadDlg_str3=Unit\nIDS_CFormViewMould_str1=Value\n"
                                 "IDS_CHM=Help\n");
    LoadLanguageList();
    SelectLanguage("");
    // The view is created only after the language is selected, so its columns carry the captions
    // added above.
    view = std::make_unique<CFormViewRunParam>();
    view->resize(260, 300);
    view->show();
    tree = view->TreeList();
    ASSERT_NE(tree, nullptr);
  }
  void TearDown() override {
    view.reset();
    StatusTest::TearDown();
  }

  std::unique_ptr<CFormViewRunParam> view;
  CTreeListCtrl* tree = nullptr;
};

TEST_F(RunParamView, ShowsTheRunValuesOfTheBoundDrive) {
  EXPECT_EQ(g_pFormViewRunParam, view.get());
  EXPECT_EQ((Lines{ColumnCaption(*tree, 0), ColumnCaption(*tree, 1), ColumnCaption(*tree, 2)}),
            (Lines{"Name", "Unit", "Value centred"}));
  // Six rows are set up but only four are listed: row 2, named in the last argument, and row 0 do
  // not appear.
  UseStatusRows(kTestModel, 6, {2});
  CMachine* pump = AddDrive(kTestModel, "Pump");
  view->SetMachine(pump);
  EXPECT_EQ(ListRows(*tree, 3), (Lines{"S1|U1|", "S3|U3|", "S4|U4|", "S5|U5|"}));
  const HTREEITEM second = tree->GetItemOfRow(1);
  // Each value is ten times its row number, so a value shown in the wrong row stands out.
  for (int n = 0; n < 6; ++n) pump->m_statusValue[n] = static_cast<std::uint16_t>(10 * n);
  // The low word is the first register read and the high word the count: 0x1003 with 2 covers the
  // rows S3 and S4. S1 and S5 stay empty although the drive already holds 10 and 50 for them,
  // because only the range that was read is rewritten.
  view->UpdateValues(LPARAM{0x1003 | 2 << 16});
  EXPECT_EQ(ListRows(*tree, 3), (Lines{"S1|U1|", "S3|U3|30", "S4|U4|40", "S5|U5|"}));
  EXPECT_EQ(tree->GetItemOfRow(1), second);
  // Going offline overwrites every value cell, including those that were never filled.
  view->UpdateLinkState(kConnOffline);
  EXPECT_EQ(ListRows(*tree, 3), (Lines{"S1|U1|--", "S3|U3|--", "S4|U4|--", "S5|U5|--"}));
  view->SetMachine(nullptr);
  EXPECT_EQ(tree->GetRowCount(), 0);
  view.reset();
  EXPECT_EQ(g_pFormViewRunParam, nullptr);
}

}  // namespace
}  // namespace status_test
