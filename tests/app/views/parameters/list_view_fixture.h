#pragma once
// A parameter list view of the shipped tables shown offscreen, active, with its tree-list, and
// the values written to the fake link manager. The control's lock is checked when it goes.
#include "tests/app/model/paraedit/shipped_drive_fixture.h"
#include "tests/app/views/parameters/list_points.h"

#include "app/model/machine_list.h"

#include <QTest>
#include <QWindow>

#include <cstdint>
#include <memory>
#include <vector>

template <class View>
class ListViewTest : public ShippedDriveTest {
 protected:
  void ShowView(int width, int height) {
    view = std::make_unique<View>();
    view->resize(width, height);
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
    ShippedDriveTest::TearDown();
  }
  std::string Cell(HTREEITEM item, int column) { return ListCellText(list, item, column); }
  QPoint CellPoint(HTREEITEM item, int column) { return ListCellPoint(list, item, column, view.get()); }
  std::vector<std::uint16_t> WrittenValues(int reg) {
    std::vector<std::uint16_t> out;
    for (const tagTaskItem& t : port.Tasks())
      if (t.function == 6 && static_cast<int>(t.reg) == reg) out.push_back(t.data[0]);
    return out;
  }

  std::unique_ptr<View> view;
  CTreeListCtrl* list = nullptr;
  QWindow* window = nullptr;
};
