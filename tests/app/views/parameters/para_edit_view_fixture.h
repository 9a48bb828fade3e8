/*
 * Drives the editing view with mouse and key events sent to its native window, and records what
 * the view asks of its neighbours. The fakes are installed in the global pointers before the view
 * is created. A test then binds a drive, clicks or types, and compares cell colours, written
 * register values or the fakes' logs. Calls on the fakes that have no effect here do nothing or
 * return an empty answer.
 */
#pragma once
// The parameter editing view offscreen over a drive of the shipped tables and the fake link
// manager, with fake selected-parameters view, group pages and value dialogs, and the clicks,
// double clicks and keys a user gives its cells.
#include "tests/app/views/view_test_app.h"
#include "tests/app/views/parameters/fake_value_dialogs.h"
#include "tests/app/views/parameters/list_view_fixture.h"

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
  // One object stands in for the page of each group: it remembers the group asked for last, and
  // the next check or uncheck is logged under it. Asking for group 3 and then checking code 5 logs
  // "check 3.5".
  IFormViewMould* GetGroupPage(int group) override {
    page = group;
    return this;
  }
  IFormViewMould* GetCurrentGroupPage() override { return nullptr; }
  void SetCurrentGroupPage(IFormViewMould*) override {}
  std::vector<std::string> log;
  int page = -1;
};

class ParaEditView : public ListViewTest<CFormviewParaEdit> {
 protected:
  void SetUp() override {
    ShippedDriveTest::SetUp();
    g_pAllParaTabPane = &views;
    g_pFormViewSelectPara = &views;
    g_pParaValueDialogs = &dialogs;
    ShowView(1400, 900);
  }
  // The global pointers refer to members of this fixture, so they are cleared before it goes. The
  // base class then checks the list's lock and destroys the view.
  void TearDown() override {
    g_pAllParaTabPane = nullptr;
    g_pFormViewSelectPara = nullptr;
    g_pParaValueDialogs = nullptr;
    ListViewTest::TearDown();
  }
  // The drive becomes the current one before the tree is filled, so the view and code reading the
  // global see the same machine.
  CMachine& Bind(const std::string& model, int connState = kConnOnline) {
    CMachine& drive = AddDrive(model, connState);
    g_pCurMachine = &drive;
    view->FillParamTree(&drive, false);
    return drive;
  }
  COLORREF Back(HTREEITEM item, int column) {
    return static_cast<COLORREF>(list->SendMessage(TLM_GETCELLBKCOLOR, item, column));
  }
  COLORREF TextColour(HTREEITEM item, int column) {
    return static_cast<COLORREF>(list->SendMessage(TLM_GETCELLTEXTCOLOR, item, column));
  }
  void Click(HTREEITEM item, int column) {
    QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, CellPoint(item, column));
  }
  // The point is computed once, before the first click, so both events hit the same spot even if
  // that click moves the list.
  void DoubleClick(HTREEITEM item, int column) {
    const QPoint p = CellPoint(item, column);
    QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, p);
    QTest::mouseDClick(window, Qt::LeftButton, Qt::NoModifier, p);
  }
  // Keys go to the window and so to whatever has the focus; a cell's editor must already be open
  // to receive them. An empty text sends nothing.
  void Type(const char* text) {
    for (const char* p = text; *p; ++p) QTest::keyClick(window, *p);
  }
  // Refers to the list's live column data, not a copy, so it must not be kept beyond the view.
  const tagTreeListColumnData& ValueColumn() { return list->Data()->columns[kParaEditValueColumn]; }

  FakeMarkViews views;
  FakeValueDialogs dialogs;
};
