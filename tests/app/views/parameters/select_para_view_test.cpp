// The selected-parameters view offscreen over the shipped ZQ150 tables and the fake link
// manager: codes added and removed with their marks and watched reads, a duplicate add, binding
// a drive whose marks include the hidden group's, the check box that always removes, the value
// editor's key filter with real keys and the commit, the radix and password dialogs, value
// updates, the menu's clear all, the help context and the view in tab 1 of the status pane.
#include "tests/app/views/view_test_app.h"
#include "tests/app/model/read_batch.h"
#include "tests/app/views/parameters/fake_value_dialogs.h"
#include "tests/app/views/parameters/list_view_fixture.h"

#include "app/controls/tree_list_hosts.h"
#include "app/model/modify_records.h"
#include "app/model/para_edit_rows.h"
#include "app/model/select_para_rows.h"
#include "app/shell/FormViewPane.h"
#include "app/views/parameters/FormViewSelectPara.h"
#include "app/views/parameters/select_para_tab.h"
#include "filebase/ValueInfo.h"

#include <QAction>
#include <QLineEdit>
#include <QMenu>
#include <QTest>

#include <algorithm>

namespace {

// The editing view and the group pages, as far as the marks reach them.
class FakeMarkedViews : public IFormviewParaEdit, public IFormViewMould, public IAllParaTabPane {
 public:
  void UpdateParamValues(LPARAM) override {}
  void OnHelp() override {}
  void MarkCode(int g, int i) override { log.push_back("mark " + FormatParaCode(g, i)); }
  void UnmarkCode(int g, int i) override { log.push_back("unmark " + FormatParaCode(g, i)); }
  void UpdateValues(int, int) override {}
  void ShowCodeInfo() override {}
  void ApplyValueText(const tagValueCommit&) override {}
  void CheckCode(int i) override { log.push_back("check " + FormatParaCode(page, i)); }
  void UncheckCode(int i) override { log.push_back("uncheck " + FormatParaCode(page, i)); }
  void SetMachine(CMachine*) override {}
  int GetPageTabIndex(int) override { return -1; }
  void UpdateGroupTabs() override {}
  IFormViewMould* GetGroupPage(int group) override {
    page = group;
    return this;
  }
  IFormViewMould* GetCurrentGroupPage() override { return nullptr; }
  void SetCurrentGroupPage(IFormViewMould*) override {}
  std::vector<std::string> log;
  int page = -1;
};

int Mark(int group, int index) { return MarkOfCode(group, index); }

class SelectParaView : public ListViewTest<CFormViewSelectPara> {
 protected:
  void SetUp() override {
    ShippedDriveTest::SetUp();
    g_pAllParaTabPane = &views;
    g_pFormviewParaEdit = &views;
    g_pParaValueDialogs = &dialogs;
    ShowView(1200, 400);
  }
  void TearDown() override {
    g_pAllParaTabPane = nullptr;
    g_pFormviewParaEdit = nullptr;
    g_pParaValueDialogs = nullptr;
    ListViewTest::TearDown();
    EXPECT_EQ(g_pFormViewSelectPara, nullptr);
  }
  CMachine& Bind(const std::vector<int>& marks = {}) {
    CMachine& drive = AddDrive("ZQ150");
    for (const int mark : marks) EXPECT_TRUE(StoreMark(*drive.m_pRecordStore.load(), mark));
    g_pCurMachine = &drive;
    view->SetMachine(&drive);
    return drive;
  }
  std::vector<int> Stored(CMachine& drive) { return StoredMarks(*drive.m_pRecordStore.load()); }
  std::vector<std::string> RowCodes() {
    std::vector<std::string> out;
    for (int r = 0; r < list->GetRowCount(); ++r) out.push_back(Cell(list->GetItemOfRow(r), 1));
    return out;
  }
  // First registers of the cyclic 1500 ms reads queued since the tasks were cleared.
  std::vector<int> WatchReads() {
    std::vector<int> out;
    for (const tagTaskItem& t : port.Tasks())
      if (t.function == 3 && t.period == 1500) out.push_back(static_cast<int>(t.reg));
    return out;
  }
  // First registers of the watched reads taken off the manager.
  std::vector<int> WatchRemovals() {
    std::vector<int> out;
    for (const auto& [action, value] : port.modifications)
      if (value == TaskState_Remove && action.from >> 24 == 3) out.push_back(static_cast<int>(action.from & 0xFFFF));
    return out;
  }
  QPoint CheckBoxPoint(HTREEITEM item) { return ListCheckBoxPoint(list, item, view.get()); }
  void Pause() { QTest::qWait(QApplication::doubleClickInterval() + 50); }
  void Click(HTREEITEM item, int column) { QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, CellPoint(item, column)); }
  void DoubleClickValue(HTREEITEM item) {
    Pause();
    const QPoint p = CellPoint(item, kSelectParaValueColumn);
    QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, p);
    QTest::mouseDClick(window, Qt::LeftButton, Qt::NoModifier, p);
  }
  QLineEdit* Editor() { return qobject_cast<QLineEdit*>(reinterpret_cast<QWidget*>(list->SendMessage(TVM_GETEDITCONTROL))); }

  FakeMarkedViews views;
  FakeValueDialogs dialogs;
};

TEST_F(SelectParaView, AddedCodesGetARowAMarkAndAWatchAndRemovingUndoesAll) {
  CMachine& drive = Bind();
  drive.m_paraValue[3][5] = 123;
  port.ClearTasks();
  view->AddSelectedParam(0, 3);
  view->AddSelectedParam(3, 5);  // P03.05 goes to the bottom
  EXPECT_EQ(RowCodes(), (std::vector<std::string>{"P00.03", "P03.05"}));
  EXPECT_EQ(Stored(drive), (std::vector<int>{Mark(0, 3), 0x00030005}));
  EXPECT_EQ(WatchReads(), (std::vector<int>{ReadBatchOf(drive, 0, 3), ReadBatchOf(drive, 3, 5)}));
  const HTREEITEM item = view->RowItem(3, 5);
  EXPECT_EQ(Cell(item, 2), "Jog acceleration time");
  EXPECT_EQ(Cell(item, 3), "12.3");
  EXPECT_EQ(Cell(item, 7), "s");
  EXPECT_EQ(static_cast<COLORREF>(list->SendMessage(TLM_GETCELLTEXTCOLOR, item, 3)), kCellRed);
  EXPECT_TRUE(list->GetCheck(item));

  // A code already listed: rows, marks and watches stay as they are.
  view->AddSelectedParam(3, 5);
  EXPECT_EQ(view->RowMarks(), (std::vector<int>{Mark(0, 3), Mark(3, 5)}));
  EXPECT_EQ(Stored(drive), view->RowMarks());
  EXPECT_EQ(WatchReads().size(), 2u);

  view->RemoveSelectedParam(3, 5);
  EXPECT_EQ(RowCodes(), std::vector<std::string>{"P00.03"});
  EXPECT_EQ(Stored(drive), std::vector<int>{Mark(0, 3)});
  EXPECT_EQ(WatchRemovals(), std::vector<int>{ReadBatchOf(drive, 3, 5)});
  view->RemoveSelectedParam(3, 5);  // not listed: nothing
  EXPECT_EQ(WatchRemovals().size(), 1u);

  // A drive without a record store shows the row, but keeps and watches nothing.
  CMachine loose("ZQ150", "", false);
  view->SetMachine(&loose);
  port.ClearTasks();
  view->AddSelectedParam(0, 3);
  EXPECT_EQ(RowCodes(), std::vector<std::string>{"P00.03"});
  EXPECT_TRUE(WatchReads().empty());
  view->SetMachine(nullptr);
  EXPECT_EQ(list->GetRowCount(), 0);
  view->AddSelectedParam(0, 3);  // no drive: nothing
  EXPECT_EQ(list->GetRowCount(), 0);
}

// mark.db that cannot be rewritten (a folder stands where it is replaced): the row goes all the
// same and the user is told that the project will open with the code listed again.
TEST_F(SelectParaView, ARemovalThatMarkDbRefusesIsToldAndTheRowGoesAllTheSame) {
  CMachine& drive = Bind({Mark(0, 3), Mark(3, 5)});
  const std::string path = drive.m_pRecordStore.load()->GetFolder() + "/mark.db";
  std::filesystem::remove(path);
  std::filesystem::create_directories(path + "/blocked");
  view->RemoveSelectedParam(0, 3);
  Drain();
  EXPECT_EQ(RowCodes(), (std::vector<std::string>{"P03.05"}));
  ASSERT_EQ(boxes, (std::vector<std::string>{FormatLangText("IDS_CFormViewSelectPara_str2", path)}));
  EXPECT_EQ(boxes[0].find("Not Found"), std::string::npos) << boxes[0];
}

// mark.db removed by another program while the project is open: the mark cannot reach the file
// the project opens with, so the user is told; the row and the drive's marks stay as shown.
TEST_F(SelectParaView, AnAddAfterMarkDbWasRemovedIsToldAndTheRowStays) {
  CMachine& drive = Bind({Mark(3, 5)});
  const std::string path = drive.m_pRecordStore.load()->GetFolder() + "/mark.db";
  std::filesystem::remove(path);
  view->AddSelectedParam(0, 3);
  Drain();
  ASSERT_EQ(boxes, (std::vector<std::string>{FormatLangText("IDS_CFormViewSelectPara_str1", path)}));
  EXPECT_EQ(RowCodes(), (std::vector<std::string>{"P03.05", "P00.03"}));
  EXPECT_EQ(Stored(drive), (std::vector<int>{Mark(3, 5), Mark(0, 3)}));
  EXPECT_FALSE(std::filesystem::exists(path));
}

TEST_F(SelectParaView, BindingShowsTheMarksInOrderAndKeepsTheHiddenGroupsUnshown) {
  const std::vector<int> stored = {Mark(49, 0), Mark(3, 5), Mark(49, 1), Mark(0, 3)};
  CMachine& drive = AddDrive("ZQ150");
  for (const int mark : stored) ASSERT_TRUE(StoreMark(*drive.m_pRecordStore.load(), mark));
  port.ClearTasks();
  view->SetMachine(&drive);
  EXPECT_EQ(view->RowMarks(), (std::vector<int>{Mark(3, 5), Mark(0, 3)}));
  EXPECT_EQ(Stored(drive), stored);
  EXPECT_EQ(views.log, (std::vector<std::string>{"check P03.05", "mark P03.05", "check P00.03", "mark P00.03"}));
  EXPECT_EQ(WatchReads().size(), 2u);

  view->SetMachine(&drive);  // the same drive: nothing is rebuilt
  EXPECT_EQ(views.log.size(), 4u);

  // Hidden mode on: the hidden group's marks get their rows in store order, and are read.
  port.ClearTasks();
  g_bHiddenMode = true;
  view->RefreshRows();
  EXPECT_EQ(view->RowMarks(), stored);
  EXPECT_EQ(WatchReads(), std::vector<int>{ReadBatchOf(drive, 49, 0)});
  // And off again: rows go, the records stay, the hidden group's batch is no longer read.
  g_bHiddenMode = false;
  view->RefreshRows();
  EXPECT_EQ(view->RowMarks(), (std::vector<int>{Mark(3, 5), Mark(0, 3)}));
  EXPECT_EQ(Stored(drive), stored);
  EXPECT_EQ(WatchRemovals(), std::vector<int>{ReadBatchOf(drive, 49, 0)});

  // Removing a shown code leaves the hidden marks alone.
  view->RemoveSelectedParam(3, 5);
  EXPECT_EQ(Stored(drive), (std::vector<int>{Mark(49, 0), Mark(49, 1), Mark(0, 3)}));
}

TEST_F(SelectParaView, TheCheckBoxAlwaysRemovesItsOwnRowOnly) {
  CMachine& drive = Bind({Mark(0, 3), Mark(3, 5), Mark(3, 6), Mark(0, 4)});
  views.log.clear();
  QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, CheckBoxPoint(view->RowItem(3, 5)));
  EXPECT_EQ(view->RowMarks(), (std::vector<int>{Mark(0, 3), Mark(3, 6), Mark(0, 4)}));
  EXPECT_EQ(Stored(drive), view->RowMarks());
  EXPECT_EQ(views.log, (std::vector<std::string>{"unmark P03.05", "uncheck P03.05"}));

  // A box that looks clear removes its code as well.
  Pause();
  list->SetCheck(view->RowItem(0, 4), 0);
  QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, CheckBoxPoint(view->RowItem(0, 4)));
  EXPECT_EQ(view->RowMarks(), (std::vector<int>{Mark(0, 3), Mark(3, 6)}));

  // A double click on a box removes that one code, not the one that moves into its place.
  Pause();
  QTest::mouseDClick(window, Qt::LeftButton, Qt::NoModifier, CheckBoxPoint(view->RowItem(0, 3)));
  EXPECT_EQ(view->RowMarks(), std::vector<int>{Mark(3, 6)});
  EXPECT_EQ(Stored(drive), view->RowMarks());
}

TEST_F(SelectParaView, TheKeyFilterKeepsADecimalEditToWhatTheCodeHolds) {
  CMachine& drive = Bind({Mark(3, 5)});  // 0.1 .. 3600.0 s, scale 10, unsigned
  drive.m_paraValue[3][5] = 100;
  view->RefreshRows();
  const HTREEITEM item = view->RowItem(3, 5);
  DoubleClickValue(item);
  ASSERT_TRUE(view->IsEditing());
  QLineEdit* editor = Editor();
  ASSERT_NE(editor, nullptr);
  ASSERT_TRUE(editor->isVisible());
  editor->selectAll();
  QTest::keyClick(editor, Qt::Key_Backspace);
  ASSERT_EQ(editor->text(), "");
  for (const Qt::Key key : {Qt::Key_Period, Qt::Key_Minus, Qt::Key_1, Qt::Key_2, Qt::Key_Period, Qt::Key_Period,
                            Qt::Key_A, Qt::Key_Left, Qt::Key_5})
    QTest::keyClick(editor, key);
  QTest::keyClick(editor, Qt::Key_7, Qt::KeypadModifier);
  EXPECT_EQ(editor->text(), "12.5");
  QTest::keyClick(editor, Qt::Key_Return);
  EXPECT_FALSE(view->IsEditing());
  EXPECT_EQ(Cell(item, 3), "12.5");
  EXPECT_EQ(static_cast<COLORREF>(list->SendMessage(TLM_GETCELLBKCOLOR, item, 3)), kCellModified);
  EXPECT_EQ(WrittenValues(drive.GetParaAddress(3, 5)), std::vector<std::uint16_t>{125});
  ASSERT_EQ(drive.m_pRecordStore.load()->GetModifyCount(), 1);

  // A value beyond the maximum: the cell keeps its value, nothing is written.
  DoubleClickValue(item);
  ASSERT_TRUE(view->IsEditing());
  Editor()->selectAll();
  for (const Qt::Key key : {Qt::Key_9, Qt::Key_9, Qt::Key_9, Qt::Key_9, Qt::Key_9}) QTest::keyClick(Editor(), key);
  QTest::keyClick(Editor(), Qt::Key_Return);
  EXPECT_FALSE(view->IsEditing());
  EXPECT_EQ(Cell(item, 3), "12.5");
  EXPECT_EQ(WrittenValues(drive.GetParaAddress(3, 5)).size(), 1u);

  // Without the double click the filter stays out of the way.
  Pause();
  Click(item, kSelectParaValueColumn);
  QTest::keyClick(window, Qt::Key_Return);
  ASSERT_NE(Editor(), nullptr);
  EXPECT_FALSE(view->IsEditing());
  Editor()->selectAll();
  QTest::keyClick(Editor(), Qt::Key_A);
  EXPECT_EQ(Editor()->text(), "a");
  QTest::keyClick(Editor(), Qt::Key_Escape);
}

TEST_F(SelectParaView, DoubleClicksOpenTheRadixAndPasswordDialogs) {
  CMachine& drive = Bind({Mark(7, 1), Mark(7, 0), Mark(3, 5)});
  const HTREEITEM hex = view->RowItem(7, 1);
  dialogs.answer = 0x00A5;
  DoubleClickValue(hex);
  EXPECT_EQ(dialogs.log, std::vector<std::string>{"radix P07.01 31"});
  EXPECT_FALSE(view->IsEditing());
  EXPECT_EQ(Cell(hex, 3), "0x00A5");
  EXPECT_EQ(static_cast<COLORREF>(list->SendMessage(TLM_GETCELLBKCOLOR, hex, 3)), kCellModified);
  EXPECT_EQ(WrittenValues(drive.GetParaAddress(7, 1)), std::vector<std::uint16_t>{0x00A5});

  // A decimal code opens the in-place editor; the model's password code never does.
  DoubleClickValue(view->RowItem(3, 5));
  ASSERT_NE(Editor(), nullptr);
  EXPECT_TRUE(Editor()->isVisible());
  QTest::keyClick(Editor(), Qt::Key_Escape);
  dialogs.log.clear();
  DoubleClickValue(view->RowItem(7, 0));
  EXPECT_EQ(dialogs.log, std::vector<std::string>{"password ZQ150"});
  EXPECT_FALSE(view->IsEditing());
  EXPECT_TRUE(!Editor() || !Editor()->isVisible());
}

TEST_F(SelectParaView, AReadRewritesTheValuesItCovers) {
  CMachine& drive = Bind({Mark(0, 3), Mark(3, 5), Mark(3, 7)});
  drive.m_paraValue[0][3] = 4000;
  drive.m_paraValue[3][5] = 77;
  drive.m_paraValue[3][7] = 1;
  view->UpdateValues(DriveParamLParam(3, 0, 16));
  EXPECT_EQ(Cell(view->RowItem(3, 5), 3), "7.7");
  EXPECT_EQ(Cell(view->RowItem(3, 7), 3), "1:S-curve");
  EXPECT_NE(Cell(view->RowItem(0, 3), 3), "40.00");  // not in the read
  view->UpdateValues(DriveParamLParam(0, 3, 1));
  EXPECT_EQ(Cell(view->RowItem(0, 3), 3), "40.00");

  view->MarkValueModified(3, 5);
  EXPECT_EQ(static_cast<COLORREF>(list->SendMessage(TLM_GETCELLBKCOLOR, view->RowItem(3, 5), 3)), kCellModified);
}

TEST_F(SelectParaView, TheMenuClearsEveryCodeAndHelpFollowsTheFocusedRow) {
  EXPECT_EQ(view->GetHelpContext(), 60000);
  EXPECT_FALSE(view->IsCommandEnabled(CFormViewSelectPara::kCommandHelp));
  CMachine& drive = Bind({Mark(3, 5), Mark(0, 3)});
  EXPECT_EQ(view->GetHelpContext(), 10003);  // the first row has the focus
  Click(view->RowItem(0, 3), 2);
  EXPECT_EQ(view->GetHelpContext(), 10000);

  QTest::mouseClick(window, Qt::RightButton, Qt::NoModifier, CellPoint(view->RowItem(0, 3), 2));
  QMenu* menu = view->LastContextMenu();
  ASSERT_NE(menu, nullptr);
  const QList<QAction*> actions = menu->actions();
  ASSERT_EQ(actions.size(), 2);
  EXPECT_EQ(actions[0]->text().toStdString(), GetLangText("IDS_RBT_MENU_CLEAR_ALL_Str"));
  EXPECT_EQ(actions[1]->text().toStdString(), GetLangText("IDS_CHM"));
  EXPECT_TRUE(actions[0]->isEnabled() && actions[1]->isEnabled());
  views.log.clear();
  actions[0]->trigger();
  menu->close();
  EXPECT_EQ(list->GetRowCount(), 0);
  EXPECT_TRUE(Stored(drive).empty());
  EXPECT_EQ(views.log, (std::vector<std::string>{"unmark P03.05", "uncheck P03.05", "unmark P00.03", "uncheck P00.03"}));
  EXPECT_FALSE(view->IsCommandEnabled(CFormViewSelectPara::kCommandClearAll));
}

TEST_F(SelectParaView, TheStatusPaneHoldsTheViewInTabOne) {
  view.reset();
  list = nullptr;
  RegisterSelectParaTabView();
  {
    CFormViewPane pane;
    auto* tab = qobject_cast<CFormViewSelectPara*>(pane.TabView(1));
    ASSERT_NE(tab, nullptr);
    EXPECT_EQ(static_cast<IFormViewSelectPara*>(tab), g_pFormViewSelectPara);
    EXPECT_EQ(pane.indexOf(tab), 1);
  }
  SetStatusTabViewFactory(1, {});
}

}  // namespace
