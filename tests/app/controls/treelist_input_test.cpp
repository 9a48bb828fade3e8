// Real input through the window: QTest drives the top-level QWindow, so the control sees the
// press, release and double-click sequence the platform delivers, on the rows and on the header.
#include "treelist_fixture.h"

#include "app/controls/treelist/TreeListHeader.h"

#include <QTest>
#include <QWindow>

namespace {

// Drives a tree-list with QTest mouse and key events and checks what the control reports to its
// parent, how columns resize and how the enabled state travels. SetUp builds a parent, a child
// control with id 77 and a shown, active window, because the input goes to that window's handle
// and needs live geometry. Tests fill the list through messages, and those that inspect
// notifications clear the host's log just before the input. They aim with points mapped from
// control to window coordinates, then read the log or the control's data.
class InputTest : public ::testing::Test {
 protected:
  void SetUp() override {
    host = std::make_unique<RecordingParent>();
    host->resize(420, 260);
    tree = new TreeListWnd(host.get(), TVS_HASBUTTONS | TVS_LINESATROOT, 77);
    tree->setGeometry(10, 10, 400, 240);
    host->show();
    // A fatal failure here or below skips the test body but still runs TearDown, which
    // dereferences tree, so tree has to be set before the first assertion.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(host.get()));
    host->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(host.get()));
    window = host->windowHandle();
    ASSERT_NE(window, nullptr);
  }
  void TearDown() override {
    // Read before the reset: the host is the control's QWidget parent and deletes it.
    EXPECT_EQ(tree->LockViolations(), 0);
    host.reset();
  }

  LRESULT Send(UINT msg, WPARAM w = 0, LPARAM l = 0) { return tree->SendMessage(msg, w, l); }
  HTREEITEM Insert(const std::u16string& text) {
    TVINSERTSTRUCTW ins{};
    ins.hParent = TVI_ROOT;
    ins.hInsertAfter = TVI_LAST;
    ins.item.mask = TVIF_TEXT;
    ins.item.pszText = const_cast<LPWSTR>(text.c_str());
    return static_cast<HTREEITEM>(Send(TVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&ins)));
  }
  // A negative minWidth leaves TLCF_MINWIDTH out of the mask, so 0 can still be passed as a real
  // minimum.
  void AddColumn(int width, int minWidth = -1) {
    tagTreeListColumn col{};
    col.mask = TLCF_WIDTH;
    col.cx = width;
    if (minWidth >= 0) {
      col.mask |= TLCF_MINWIDTH;
      col.cxMin = minWidth;
    }
    // Index 99 is past the end, so columns are numbered in the order of the calls.
    Send(TLM_INSERTCOLUMN, 99, reinterpret_cast<LPARAM>(&col));
  }
  // A point of the list (client coordinates of the control) in window coordinates.
  QPoint InWindow(int x, int y) { return tree->viewport()->mapTo(host.get(), QPoint(x, y)); }
  // Rows count from the top of the view, and the point is at half the row's height. With no header
  // and rows of 20, row 1 gives y = 0 + 20 + 10 = 30. The row need not hold an item.
  QPoint RowPoint(int row) {
    const tagTreeListData& d = *tree->Data();
    return InWindow(40, static_cast<int>(d.cyHeader) + row * d.nRowHeight + d.nRowHeight / 2);
  }
  TreeListHeader* Header() { return reinterpret_cast<TreeListHeader*>(Send(TLM_GETHEADER)); }
  // The divider to the right of a column is taken as the left edge of the next one.
  QPoint DividerPoint(int column) {
    int right = Header()->ItemLeft(column + 1);
    return Header()->mapTo(host.get(), QPoint(right, Header()->height() / 2));
  }
  // Keeps just the click and button-up codes, so focus or selection notices can't disturb an exact
  // comparison of the sequence.
  std::vector<UINT> MouseCodes() {
    std::vector<UINT> out;
    for (UINT c : host->Codes()) {
      if (c == NM_CLICK || c == NM_DBLCLK || c == NM_RCLICK || c == NM_RDBLCLK ||
          c == TLN_LBUTTONUP || c == TLN_RBUTTONUP) {
        out.push_back(c);
      }
    }
    return out;
  }

  std::unique_ptr<RecordingParent> host;
  TreeListWnd* tree = nullptr;
  QWindow* window = nullptr;
};

TEST_F(InputTest, TheControlKnowsItsClientSize) {
  const tagTreeListData& d = *tree->Data();
  EXPECT_EQ(static_cast<int>(d.cxClient), tree->viewport()->width());
  EXPECT_EQ(static_cast<int>(d.cyClient), tree->viewport()->height());
  EXPECT_GT(d.nFullRows, 0u);
}

TEST_F(InputTest, AClickFocusesAndReportsTheRowUnderTheMouse) {
  Insert(u"first");
  HTREEITEM second = Insert(u"second");
  tree->clearFocus();  // the window gave it the focus when it was shown
  EXPECT_EQ(tree->Data()->bHasFocus, 0);
  // Cleared after the focus loss, so the one NM_SETFOCUS counted below comes from the click.
  host->Clear();
  QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, RowPoint(1));
  EXPECT_TRUE(tree->hasFocus());
  EXPECT_EQ(host->Count(NM_SETFOCUS), 1);
  ASSERT_EQ(MouseCodes(), (std::vector<UINT>{NM_CLICK, TLN_LBUTTONUP}));
  for (const Notice& n : host->notices) {
    if (n.code == NM_CLICK || n.code == TLN_LBUTTONUP) {
      EXPECT_EQ(n.hNew, second);
      // The x that RowPoint used comes back unchanged although the control sits 10 pixels inside
      // the host: pt is in client coordinates.
      EXPECT_EQ(n.pt.x, 40);
      EXPECT_EQ(n.idFrom, 77u);
    }
  }
}

TEST_F(InputTest, ADoubleClickArrivesAsPressReleaseDoubleClickRelease) {
  HTREEITEM item = Insert(u"item");
  host->Clear();
  QTest::mouseDClick(window, Qt::LeftButton, Qt::NoModifier, RowPoint(0));
  EXPECT_EQ(MouseCodes(), (std::vector<UINT>{NM_CLICK, TLN_LBUTTONUP, NM_DBLCLK, TLN_LBUTTONUP}));
  // The last notice is the second release, and it still names the row.
  EXPECT_EQ(host->notices.back().hNew, item);
}

TEST_F(InputTest, ARightClickBelowTheRowsReportsNoItemAndThenAsksForTheContextMenu) {
  Insert(u"only");
  host->Clear();
  // With a single item, row 5 lies in the empty area under the rows.
  QTest::mouseClick(window, Qt::RightButton, Qt::NoModifier, RowPoint(5));
  EXPECT_EQ(MouseCodes(), (std::vector<UINT>{NM_RCLICK, TLN_RBUTTONUP}));
  EXPECT_EQ(host->notices.back().hNew, 0u);
  ASSERT_EQ(host->contextMenus, 1);
  EXPECT_EQ(host->events.back(), "contextmenu");  // after TLN_RBUTTONUP
}

TEST_F(InputTest, HeaderClicksComeFromTheControl) {
  AddColumn(100);
  AddColumn(100);
  host->Clear();
  // x = 150 falls in the second of two 100 pixel columns, hence item 1 below.
  QPoint second = Header()->mapTo(host.get(), QPoint(150, Header()->height() / 2));
  QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, second);
  ASSERT_EQ(host->Count(HDN_ITEMCLICKW), 1);
  for (const Notice& n : host->notices) {
    if (n.code == HDN_ITEMCLICKW) {
      // The sender is the control's handle and id, not the header's, so a parent can match on the
      // tree-list alone.
      EXPECT_EQ(n.hwndFrom, tree->Handle());
      EXPECT_EQ(n.idFrom, 77u);
      EXPECT_EQ(n.headerItem, 1);
    }
  }
}

TEST_F(InputTest, DraggingADividerResizesLiveAndStopsAtTheMinimum) {
  AddColumn(100, 60);
  AddColumn(100);
  QPoint divider = DividerPoint(0);
  QTest::mousePress(window, Qt::LeftButton, Qt::NoModifier, divider);
  QTest::mouseMove(window, divider + QPoint(30, 0));
  EXPECT_EQ(Send(TLM_GETCOLUMNWIDTH, 0), 130);  // while the button is still down
  // The edge is the last pixel of the column: a width of 130 starting at 0 ends at 129.
  EXPECT_EQ(tree->Data()->xColumnEdges[1], 129);
  // Offsets count from the press point, not from the previous move: 100 - 80 = 20, which is raised
  // to the minimum of 60.
  QTest::mouseMove(window, divider + QPoint(-80, 0));
  EXPECT_EQ(Send(TLM_GETCOLUMNWIDTH, 0), 60);
  QTest::mouseRelease(window, Qt::LeftButton, Qt::NoModifier, divider + QPoint(-80, 0));
  EXPECT_EQ(Send(TLM_GETCOLUMNWIDTH, 0), 60);
  EXPECT_EQ(tree->Data()->columns[0].cxNominal, 60);
}

TEST_F(InputTest, AFixedWidthColumnCannotBeDragged) {
  AddColumn(100);
  AddColumn(100);
  tagTreeListColumn fixed{};
  fixed.mask = TLCF_FIXED;
  // The mask bit selects the flag and fmt carries it; both are needed to fix the width.
  fixed.fmt = TLCFMT_FIXED;
  Send(TLM_SETCOLUMN, 0, reinterpret_cast<LPARAM>(&fixed));
  QPoint divider = DividerPoint(0);
  QTest::mousePress(window, Qt::LeftButton, Qt::NoModifier, divider);
  QTest::mouseMove(window, divider + QPoint(40, 0));
  QTest::mouseRelease(window, Qt::LeftButton, Qt::NoModifier, divider + QPoint(40, 0));
  EXPECT_EQ(Send(TLM_GETCOLUMNWIDTH, 0), 100);
}

TEST_F(InputTest, NeighbourModeDragShrinksTheNextColumn) {
  Send(TVM_SETEXTENDEDSTYLE, 0, TVS_EX_FIXEDCOLSIZE);
  AddColumn(100);
  AddColumn(100, 30);
  AddColumn(100);
  QPoint divider = DividerPoint(0);
  QTest::mousePress(window, Qt::LeftButton, Qt::NoModifier, divider);
  QTest::mouseMove(window, divider + QPoint(50, 0));
  // The release is further out than the last move, and its position counts. 90 pixels would leave
  // column 1 with 10, but its minimum of 30 lets it give up just 70, so column 0 ends at 170 and
  // the sum stays 300.
  QTest::mouseRelease(window, Qt::LeftButton, Qt::NoModifier, divider + QPoint(90, 0));
  EXPECT_EQ(Send(TLM_GETCOLUMNWIDTH, 0), 170);
  EXPECT_EQ(Send(TLM_GETCOLUMNWIDTH, 1), 30);
  EXPECT_EQ(Send(TLM_GETCOLUMNWIDTH, 2), 100);
}

TEST_F(InputTest, EscapeIsLeftToTheDialogAroundTheControl) {
  tree->setFocus();
  ASSERT_TRUE(tree->hasFocus());
  host->Clear();
  QTest::keyClick(window, Qt::Key_Escape);
  // Comparing the whole log shows both that the key reached the parent and that the control sent
  // no notification for it.
  EXPECT_EQ(host->events, (std::vector<std::string>{"key:" + std::to_string(Qt::Key_Escape)}));
  host->Clear();
  QTest::keyClick(window, Qt::Key_Down);  // the control keeps the keys it asks for
  EXPECT_EQ(host->events, (std::vector<std::string>{"notify:" + std::to_string(-412)}));
}

TEST_F(InputTest, DisablingTheWindowDisablesTheControl) {
  tree->setEnabled(false);
  EXPECT_EQ(tree->Data()->bEnabled, 0);
  EXPECT_NE(tree->GetStyle() & WS_DISABLED, 0u);
  // Gives the click a row to hit, so the missing NM_CLICK is due to the disabled state.
  Insert(u"x");
  host->Clear();
  QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, RowPoint(0));
  EXPECT_EQ(host->Count(NM_CLICK), 0);
  // The style bit works in the other direction too: clearing it enables the widget.
  tree->SetStyle(tree->GetStyle() & ~WS_DISABLED);
  EXPECT_TRUE(tree->isEnabled());
  EXPECT_EQ(tree->Data()->bEnabled, 1);
}

TEST_F(InputTest, ADisabledParentDisablesTheControlOnlyWhileItIsDisabled) {
  host->setEnabled(false);
  EXPECT_EQ(tree->Data()->bEnabled, 0);
  host->setEnabled(true);
  EXPECT_TRUE(tree->isEnabled());
  EXPECT_EQ(tree->Data()->bEnabled, 1);
  // The parent's state must not be stored as the control's own WS_DISABLED, or the control would
  // stay disabled after the parent is enabled again.
  EXPECT_EQ(tree->GetStyle() & WS_DISABLED, 0u);
}

TEST_F(InputTest, ResizingTheWindowResizesTheVariableColumns) {
  tagTreeListColumn col{};
  col.mask = TLCF_VWIDTH;
  // For a variable column cx is a share, not pixels; as the sole column it takes the whole
  // viewport width.
  col.cx = 1;
  Send(TLM_INSERTCOLUMN, 0, reinterpret_cast<LPARAM>(&col));
  int before = static_cast<int>(Send(TLM_GETCOLUMNWIDTH, 0));
  EXPECT_EQ(before, tree->viewport()->width());
  tree->resize(tree->width() + 50, tree->height());
  // Lets pending resize events be handled before the widths are read.
  QCoreApplication::processEvents();
  EXPECT_EQ(Send(TLM_GETCOLUMNWIDTH, 0), before + 50);
  EXPECT_EQ(Header()->width(), tree->viewport()->width());
}

}  // namespace
