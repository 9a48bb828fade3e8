// The flow of the parameter pages through real input: a host set up as the parameter page
// host is, a click into the value column (the host switches on the column's numeric editor),
// an in-place edit committed with Enter, and the host marking the committed cell 0xC2FF81.
#include "treelist_fixture.h"

#include "app/controls/tree_list_hosts.h"

#include <QTest>
#include <QWindow>

#include <functional>

namespace {

constexpr UINT kValueColumn = 3;

struct Commit {
  HTREEITEM item;
  int column;
  std::u16string text;
  UINT mask;
};

// A group page as it sets up and answers its tree-list.
class ParameterPage : public WinMessageHost<QWidget> {
 public:
  ParameterPage() {
    resize(640, 320);
    const tagTreeListHost& row = TreeListHostRow(TreeListHost::FormViewMould);
    auto* images = new TreeListImageList;
    images->images.assign(4, QPixmap(16, 16));
    list = CreateHostTreeList(this, row, 0, images, QRect(0, 26, 640, 280));
    list->InsertColumn(0, u"", 40);
    list->InsertColumn(1, "Code", 80, TLCFMT_CENTER);
    list->InsertColumn(2, "Name", -1);
    list->InsertColumn(3, "Value", 100, TLCFMT_CENTER);
    list->InsertColumn(4, "Unit", -1);
    const char* values[] = {"10", "20", "30"};
    for (int i = 0; i < 3; ++i) {
      TVINSERTSTRUCTW ins{};
      ins.hParent = TVI_ROOT;
      ins.hInsertAfter = TVI_LAST;
      ins.item.mask = TVIF_TEXT;
      ins.item.pszText = const_cast<LPWSTR>(u"");
      auto h = static_cast<HTREEITEM>(list->SendMessage(TVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&ins)));
      list->SetItemText(h, 1, "P00.0" + std::to_string(i));
      list->SetItemText(h, 2, "Parameter " + std::to_string(i));
      list->SetItemText(h, 3, values[i]);
      list->SetItemText(h, 4, "Hz");
      rows.push_back(h);
    }
    const UINT id = row.nIds[0];
    OnNotify(id, NM_CLICK, [this](NMHDR* hdr) { return OnClickTree(reinterpret_cast<NMTREEVIEWW*>(hdr)); });
    OnNotify(id, TVN_ENDLABELEDITW,
             [this](NMHDR* hdr) { return OnEndLabelEdit(reinterpret_cast<NMTVDISPINFOW*>(hdr)); });
  }

  // The value column gets the numeric edit box; every other clicked column no editor.
  LRESULT OnClickTree(NMTREEVIEWW* nm) {
    const HTREEITEM item = nm->itemNew.hItem;
    const auto column = static_cast<UINT>(nm->itemNew.cChildren);
    if (item == 0) return 0;
    const UINT mode = column == kValueColumn ? kEditNumber : kEditNone;
    list->SendMessage(TLM_SETCOLUMNEDITMODE, EditModeWord(mode, column), 0);
    ++clicks;
    return 0;
  }

  // A commit marks the value cell; the answer 0 lets the control store the text.
  LRESULT OnEndLabelEdit(NMTVDISPINFOW* di) {
    if (di->item.pszText == nullptr) {
      ++cancels;
      return 0;
    }
    commits.push_back({di->item.hItem, di->item.cChildren, di->item.pszText, di->item.mask});
    if (static_cast<UINT>(di->item.cChildren) == kValueColumn) {
      list->SendMessage(TLM_SETCELLBKCOLOR, CellParam(di->item.hItem, kValueColumn), kCellModified);
    }
    return 0;
  }

  CTreeListCtrl* list = nullptr;
  std::vector<HTREEITEM> rows;
  std::vector<Commit> commits;
  int clicks = 0;
  int cancels = 0;
};

class ParameterFlowTest : public ::testing::Test {
 public:
  void SetUp() override {
    page = std::make_unique<ParameterPage>();
    page->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(page.get()));
    page->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(page.get()));
    window = page->windowHandle();
    ASSERT_NE(window, nullptr);
  }
  void TearDown() override {
    if (page) {
      EXPECT_EQ(page->list->LockViolations(), 0);
    }
    page.reset();
  }

  CTreeListCtrl* List() { return page->list; }
  // The centre of a cell, in window coordinates.
  QPoint CellPoint(HTREEITEM item, UINT column) {
    RECT rc{};
    rc.left = static_cast<LONG>(item);
    EXPECT_NE(List()->SendMessage(TVM_GETITEMRECT, static_cast<WPARAM>(column) << 24 | 0x80,
                                  reinterpret_cast<LPARAM>(&rc)),
              0);
    QPoint centre((rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2);
    return List()->viewport()->mapTo(page.get(), centre);
  }
  void Click(HTREEITEM item, UINT column) {
    QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, CellPoint(item, column));
  }
  // Keys go where the window's focus is: the control, or its editor once one is open.
  void Type(const char* text) {
    for (const char* p = text; *p; ++p) QTest::keyClick(window, *p);
  }
  void Key(Qt::Key key) { QTest::keyClick(window, key); }
  bool EditOpen() { return List()->Data()->hEditItem != 0; }
  LRESULT CellBack(HTREEITEM item, UINT column) {
    return List()->SendMessage(TLM_GETCELLBKCOLOR, item, static_cast<LPARAM>(column));
  }
  std::u16string CellText(HTREEITEM item, UINT column) {
    LPCWSTR text = List()->GetItemText(item, static_cast<int>(column));
    return text ? std::u16string(text) : u"<none>";
  }

  std::unique_ptr<ParameterPage> page;
  QWindow* window = nullptr;
};

// How the user opens the editor after the click: typing at once, Enter, or a double click.
struct Gesture {
  const char* name;
  std::function<void(ParameterFlowTest&, HTREEITEM)> open;
  const char* rest;  // typed into the open editor
};
void PrintTo(const Gesture& c, std::ostream* os) { *os << c.name; }

class ParameterFlowGestureTest : public ParameterFlowTest, public ::testing::WithParamInterface<Gesture> {};

TEST_P(ParameterFlowGestureTest, AValueEditedInPlaceIsCommittedWithEnterAndMarked) {
  const HTREEITEM item = page->rows[1];
  Click(item, kValueColumn);
  ASSERT_GE(page->clicks, 1);
  EXPECT_EQ(static_cast<HTREEITEM>(List()->SendMessage(TVM_GETNEXTITEM, TVGN_CARET, 0)), item);
  EXPECT_EQ(List()->SendMessage(TVM_GETNEXTITEM, TLGN_CARETCOLUMN, 0), static_cast<LRESULT>(kValueColumn));
  EXPECT_EQ(List()->Data()->columns[kValueColumn].nEditMode, 1);
  EXPECT_FALSE(EditOpen());  // a single click does not edit

  GetParam().open(*this, item);
  ASSERT_TRUE(EditOpen());
  Type(GetParam().rest);
  Key(Qt::Key_Return);

  EXPECT_FALSE(EditOpen());
  ASSERT_EQ(page->commits.size(), 1u);
  const Commit& c = page->commits[0];
  EXPECT_EQ(c.item, item);
  EXPECT_EQ(c.column, static_cast<int>(kValueColumn));
  EXPECT_EQ(c.text, u"42");
  EXPECT_NE(c.mask & 0x10000000u, 0u);  // committed by Enter
  EXPECT_NE(c.mask & 0x20000000u, 0u);  // the text was changed
  EXPECT_EQ(CellText(item, kValueColumn), u"42");
  EXPECT_EQ(CellBack(item, kValueColumn), static_cast<LRESULT>(kCellModified));
  // Only that cell is marked.
  EXPECT_EQ(CellBack(item, 2), -1);
  EXPECT_EQ(CellBack(page->rows[0], kValueColumn), -1);
  EXPECT_EQ(CellBack(page->rows[2], kValueColumn), -1);
  EXPECT_EQ(CellText(page->rows[0], kValueColumn), u"10");
}

INSTANTIATE_TEST_SUITE_P(
    Parameters, ParameterFlowGestureTest,
    ::testing::Values(
        // The first typed digit opens the edit box and replaces the value.
        Gesture{"Typing", [](ParameterFlowTest& t, HTREEITEM) { t.Type("4"); }, "2"},
        // Enter opens the edit box with the whole value selected, so typing replaces it.
        Gesture{"Enter", [](ParameterFlowTest& t, HTREEITEM) { t.Key(Qt::Key_Return); }, "42"},
        Gesture{"DoubleClick",
                [](ParameterFlowTest& t, HTREEITEM item) {
                  QTest::mouseDClick(t.window, Qt::LeftButton, Qt::NoModifier, t.CellPoint(item, kValueColumn));
                },
                "42"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ParameterFlowTest, EscapeCancelsWithoutAMark) {
  const HTREEITEM item = page->rows[0];
  Click(item, kValueColumn);
  Type("9");
  ASSERT_TRUE(EditOpen());
  Key(Qt::Key_Escape);
  EXPECT_FALSE(EditOpen());
  EXPECT_EQ(page->cancels, 1);
  EXPECT_TRUE(page->commits.empty());
  EXPECT_EQ(CellText(item, kValueColumn), u"10");
  EXPECT_EQ(CellBack(item, kValueColumn), -1);
}

TEST_F(ParameterFlowTest, OtherColumnsAreNotEdited) {
  const HTREEITEM item = page->rows[2];
  Click(item, kValueColumn);
  Click(item, 2);  // the host switches the name column's editing off
  EXPECT_EQ(List()->Data()->columns[2].nEditMode, 0);
  Type("7");
  Key(Qt::Key_Return);
  EXPECT_FALSE(EditOpen());
  EXPECT_TRUE(page->commits.empty());
  EXPECT_EQ(CellText(item, 2), u"Parameter 2");
  EXPECT_EQ(CellBack(item, 2), -1);
}

}  // namespace
