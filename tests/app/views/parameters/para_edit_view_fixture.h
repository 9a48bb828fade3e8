#pragma once
// The parameter editing view offscreen over a drive of the shipped tables and the fake link
// manager, with fake selected-parameters view, group pages and value dialogs, and the clicks,
// double clicks and keys a user gives its cells.
#include "tests/app/views/view_test_app.h"
#include "tests/app/model/paraedit/shipped_drive_fixture.h"

#include "app/controls/tree_list_hosts.h"
#include "app/controls/treelist/TreeListData.h"
#include "app/model/machine_list.h"
#include "app/model/modify_records.h"
#include "app/model/para_edit_commands.h"
#include "app/model/para_edit_rows.h"
#include "app/views/parameters/FormviewParaEdit.h"
#include "app/views/parameters/para_images.h"
#include "filebase/ValueInfo.h"

#include <QComboBox>
#include <QMenu>
#include <QTest>

// The selected-parameters view and the group pages, as far as the marks reach them.
class FakeMarkViews : public IFormViewSelectPara, public IFormViewMould, public IAllParaTabPane {
 public:
  void SetMachine(CMachine*) override {}
  void UpdateValues(LPARAM) override {}
  void RefreshRows() override {}
  void OnHelp() override {}
  void AddSelectedParam(int g, int i) override { log.push_back("add " + FormatParaCode(g, i)); }
  void RemoveSelectedParam(int g, int i) override { log.push_back("remove " + FormatParaCode(g, i)); }
  void UpdateValues(int, int) override {}
  void ShowCodeInfo() override {}
  void ApplyValueText(const tagValueCommit&) override {}
  void CheckCode(int i) override { log.push_back("check " + std::to_string(page) + "." + std::to_string(i)); }
  void UncheckCode(int i) override { log.push_back("uncheck " + std::to_string(page) + "." + std::to_string(i)); }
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

class FakeValueDialogs : public IParaValueDialogs {
 public:
  bool RunRadixDialog(CMachine&, int group, int index, std::uint16_t raw, std::uint16_t& newRaw) override {
    log.push_back("radix " + FormatParaCode(group, index) + " " + std::to_string(raw));
    newRaw = answer;
    return ok;
  }
  void RunPasswordDialog(CMachine& drive) override { log.push_back("password " + drive.GetModelName()); }
  std::vector<std::string> log;
  std::uint16_t answer = 0;
  bool ok = true;
};

class ParaEditView : public ShippedDriveTest {
 protected:
  void SetUp() override {
    ShippedDriveTest::SetUp();
    g_pAllParaTabPane = &views;
    g_pFormViewSelectPara = &views;
    g_pParaValueDialogs = &dialogs;
    view = std::make_unique<CFormviewParaEdit>();
    view->resize(1400, 900);
    view->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get()));
    view->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(view.get()));
    window = view->windowHandle();
    list = view->TreeList();
    ASSERT_NE(list, nullptr);
  }
  void TearDown() override {
    if (list) {
      EXPECT_EQ(list->LockViolations(), 0);
    }
    view.reset();
    g_pCurMachine = nullptr;
    g_pAllParaTabPane = nullptr;
    g_pFormViewSelectPara = nullptr;
    g_pParaValueDialogs = nullptr;
    ShippedDriveTest::TearDown();
  }
  CMachine& Bind(const std::string& model, int connState = kConnOnline) {
    CMachine& drive = AddDrive(model, connState);
    g_pCurMachine = &drive;
    view->FillParamTree(&drive, false);
    return drive;
  }
  std::string Cell(HTREEITEM item, int column) {
    const LPCWSTR text = list->GetItemText(item, column);
    return text ? QString::fromUtf16(text).toStdString() : std::string("<none>");
  }
  COLORREF Back(HTREEITEM item, int column) {
    return static_cast<COLORREF>(list->SendMessage(TLM_GETCELLBKCOLOR, item, column));
  }
  COLORREF TextColour(HTREEITEM item, int column) {
    return static_cast<COLORREF>(list->SendMessage(TLM_GETCELLTEXTCOLOR, item, column));
  }
  QPoint CellPoint(HTREEITEM item, int column) {
    list->SendMessage(TVM_ENSUREVISIBLE, static_cast<WPARAM>(column), static_cast<LPARAM>(item));
    RECT rc{};
    rc.left = static_cast<LONG>(item);
    EXPECT_NE(list->SendMessage(TVM_GETITEMRECT, static_cast<WPARAM>(column) << 24 | 0x80, reinterpret_cast<LPARAM>(&rc)), 0);
    return list->viewport()->mapTo(view.get(), QPoint((rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2));
  }
  void Click(HTREEITEM item, int column) {
    QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, CellPoint(item, column));
  }
  void DoubleClick(HTREEITEM item, int column) {
    const QPoint p = CellPoint(item, column);
    QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, p);
    QTest::mouseDClick(window, Qt::LeftButton, Qt::NoModifier, p);
  }
  void Type(const char* text) {
    for (const char* p = text; *p; ++p) QTest::keyClick(window, *p);
  }
  const tagTreeListColumnData& ValueColumn() { return list->Data()->columns[kParaEditValueColumn]; }
  std::vector<std::uint16_t> WrittenValues(int reg) {
    std::vector<std::uint16_t> out;
    for (const tagTaskItem& t : port.Tasks())
      if (t.function == 6 && static_cast<int>(t.reg) == reg) out.push_back(t.data[0]);
    return out;
  }

  FakeMarkViews views;
  FakeValueDialogs dialogs;
  std::unique_ptr<CFormviewParaEdit> view;
  CTreeListCtrl* list = nullptr;
  QWindow* window = nullptr;
};
