// Selection, walking, finding, hit testing, item rectangles, scrolling into view, marks, cell
// colours, check boxes and the colour slots.
#include "treelist_fixture.h"

namespace {

// P (expanded) with children a, b (b has a collapsed child b1), then Q, R at the top level.
class NavigationTest : public TreeListTest {
 protected:
  // The last argument of Insert is the item's lParam, 1 to 6 in this order, which the find tests
  // search for. With P expanded the rows are P 0, a 1, b 2, Q 3 and R 4; b1 has no row until b is
  // expanded.
  void SetUp() override {
    TreeListTest::SetUp();
    P = Insert(TVI_ROOT, TVI_LAST, u"P", 1);
    a = Insert(P, TVI_LAST, u"a", 2);
    b = Insert(P, TVI_LAST, u"b", 3);
    b1 = Insert(b, TVI_LAST, u"b1", 4);
    Q = Insert(TVI_ROOT, TVI_LAST, u"Q", 5);
    R = Insert(TVI_ROOT, TVI_LAST, u"R", 6);
    Expand(P);
    // Drops whatever was reported during the set-up, so tests can compare the notices from an
    // empty list.
    parent->Clear();
  }
  HTREEITEM P = 0, a = 0, b = 0, b1 = 0, Q = 0, R = 0;
};

TEST_F(NavigationTest, NextItemCodes) {
  // The caret on b and the drop highlight on Q are deliberately different items, so a code that
  // reads the wrong mark shows up in the table.
  ASSERT_EQ(Send(TVM_SELECTITEM, TVGN_CARET, b), 1);
  Send(TVM_SELECTITEM, TVGN_DROPHILITE, Q);
  struct Case {
    UINT code;
    HTREEITEM from;
    HTREEITEM expected;
  };
  // A handle that belongs to no item. The codes tried with it must answer 0.
  const HTREEITEM kBad = 99;
  // The visible codes follow the rows and skip b1, while the deep codes follow the whole tree:
  // TVGN_NEXTVISIBLE leads from b to Q, TLGN_NEXTDEEP from b to b1. TVI_ROOT as the start stands
  // for the top of the tree. The last entry is a code the control does not know, which answers 0.
  for (const Case& c : std::vector<Case>{
           {TVGN_ROOT, 0, P},
           {TVGN_NEXT, a, b},
           {TVGN_NEXT, b, 0},
           {TVGN_NEXT, kBad, 0},
           {TVGN_PREVIOUS, b, a},
           {TVGN_PARENT, b1, b},
           {TVGN_PARENT, P, 0},
           {TVGN_CHILD, P, a},
           {TVGN_CHILD, TVI_ROOT, P},
           {TVGN_CHILD, kBad, 0},
           {TVGN_FIRSTVISIBLE, 0, P},
           {TVGN_NEXTVISIBLE, b, Q},  // b1 is hidden in the collapsed b
           {TVGN_NEXTVISIBLE, TVI_ROOT, P},
           {TVGN_PREVIOUSVISIBLE, Q, b},
           {TVGN_PREVIOUSVISIBLE, P, 0},
           {TVGN_DROPHILITE, 0, Q},
           {TVGN_CARET, 0, b},
           {TVGN_LASTVISIBLE, 0, R},
           {TVGN_NEXTSELECTED, TVI_ROOT, b},
           {TVGN_NEXTSELECTED, b, 0},
           {TLGN_DROPHILITECOLUMN, 0, 0},
           {TLGN_CARETCOLUMN, 0, 0},
           {TLGN_FOCUS, 0, b},
           {TLGN_FOCUSCOLUMN, 0, 0},
           {TLGN_NEXTSELECTEDDEEP, P, b},
           {TLGN_NEXTSELECTEDDEEP, Q, 0},
           {TLGN_LASTCHILD, P, b},
           {TLGN_LASTCHILD, TVI_ROOT, R},
           {TLGN_LASTCHILD, kBad, 0},
           {TLGN_NEXTDEEP, b, b1},
           {TLGN_NEXTDEEP, b1, Q},
           {TLGN_NEXTDEEP, R, 0},
           {TLGN_NEXTDEEP, TVI_ROOT, P},
           {14, P, 0},
       }) {
    SCOPED_TRACE(::testing::Message() << "code " << c.code << " from " << c.from);
    EXPECT_EQ(Next(c.code, c.from), static_cast<LRESULT>(c.expected));
  }
}

TEST_F(NavigationTest, FindWalksOneSiblingChain) {
  // Makes Q the only selected item, so that the searches by state have exactly one match.
  Send(TVM_SELECTITEM, TVGN_CARET, Q);
  // The search tests the start item first, then its later siblings. TLFIND_CHILDREN begins at the
  // first child of the start instead, and TLFIND_NEXT leaves the start itself out: Q has lParam 5,
  // yet searching for 5 after Q finds nothing. When several tests are asked for, an item must pass
  // them all.
  struct Case {
    const char* name;
    HTREEITEM start;
    UINT flags;
    std::u16string text;
    LPARAM lParam;
    UINT state, mask;
    HTREEITEM expected;
  };
  for (const Case& c : std::vector<Case>{
           {"text from itself", P, TLFIND_TEXT, u"Q", 0, 0, 0, Q},
           {"case matters", P, TLFIND_TEXT, u"q", 0, 0, 0, 0},
           {"without case", P, TLFIND_TEXT | TLFIND_NOCASE, u"q", 0, 0, 0, Q},
           {"same length only", P, TLFIND_TEXT | TLFIND_NOCASE, u"", 0, 0, 0, 0},
           {"never into children", P, TLFIND_TEXT, u"a", 0, 0, 0, 0},
           {"children of P", P, TLFIND_TEXT | TLFIND_CHILDREN, u"b", 0, 0, 0, b},
           {"top level from root", TVI_ROOT, TLFIND_PARAM | TLFIND_CHILDREN, u"", 6, 0, 0, R},
           {"after the start", Q, TLFIND_PARAM | TLFIND_NEXT, u"", 5, 0, 0, 0},
           {"by state", P, TLFIND_STATE, u"", 0, TVIS_SELECTED, TVIS_SELECTED, Q},
           {"all tests together", P, TLFIND_STATE | TLFIND_PARAM | TLFIND_TEXT, u"Q", 5,
            TVIS_SELECTED, TVIS_SELECTED, Q},
           {"one test fails", P, TLFIND_PARAM | TLFIND_TEXT, u"Q", 6, 0, 0, 0},
       }) {
    SCOPED_TRACE(c.name);
    // Zeroing the struct leaves uColumn at 0, so these searches compare the item's own text.
    tagTreeListFind f{};
    f.uFlags = c.flags;
    // Points into the case's own string, which outlives the message sent below.
    f.pText = c.text.c_str();
    f.lParam = c.lParam;
    f.uState = c.state;
    f.uStateMask = c.mask;
    EXPECT_EQ(Send(TLM_FINDITEM, c.start, reinterpret_cast<LPARAM>(&f)),
              static_cast<LRESULT>(c.expected));
  }
}

// The search starts at P and reaches Q through the sibling chain, comparing the text of column 1
// instead of the item's text.
TEST_F(NavigationTest, FindComparesCellTextsOfExistingColumnsOnly) {
  AddColumn(0, 100);
  AddColumn(1, 100);
  SetCellText(Q, 1, u"cell");
  tagTreeListFind f{};
  f.uFlags = TLFIND_TEXT;
  f.uColumn = 1;
  std::u16string text = u"cell";
  f.pText = text.c_str();
  EXPECT_EQ(Send(TLM_FINDITEM, P, reinterpret_cast<LPARAM>(&f)), static_cast<LRESULT>(Q));
  // The same text with a column number one past the last finds nothing and answers 0, rather than
  // falling back to another column.
  f.uColumn = 2;
  EXPECT_EQ(Send(TLM_FINDITEM, P, reinterpret_cast<LPARAM>(&f)), 0);
}

TEST_F(NavigationTest, HitTest) {
  AddColumn(0, 150);
  AddColumn(1, 100);
  // Read after the columns are added, because the header they bring pushes the rows down; without
  // columns the rows begin at y 0.
  const int top = static_cast<int>(D().cyHeader);
  const int rh = D().nRowHeight;
  struct Case {
    const char* name;
    int x, y;
    HTREEITEM item;
    UINT flags;
  };
  // The middle of a row, so rounding at the row borders plays no part. Row 6 lies below R, which
  // is in row 4.
  auto rowY = [&](int row) { return top + row * rh + rh / 2; };
  // The window is 400 wide and the columns end near 250, so x 300 is still in R's row but right of
  // the last column, and x 400 is already outside. A hit in a cell carries its column in the top
  // byte of the flags: 1 << 24 for column 1. Without TVS_LINESATROOT a top-level label starts at
  // the left side and a child's label one indentation of 19 further in.
  for (const Case& c : std::vector<Case>{
           {"above the rows", 10, top - 1, 0, TVHT_ABOVE},
           {"left of the window", -1, rowY(0), 0, TVHT_TOLEFT},
           {"right of the window", 400, rowY(0), 0, TVHT_TORIGHT},
           {"below the last row", 10, rowY(6), 0, TVHT_NOWHERE},
           {"label of a top-level item", 3, rowY(0), P, TVHT_ONITEMLABEL},
           {"indentation of a child", 5, rowY(1), a, TVHT_ONITEMINDENT},
           {"label of a child", 19 + 3, rowY(1), a, TVHT_ONITEMLABEL},
           {"a cell", 160, rowY(3), Q, (1u << 24) | TVHT_ONSUBLABEL},
           {"right of the last column", 300, rowY(4), R, TVHT_ONRIGHTSPACE},
       }) {
    SCOPED_TRACE(c.name);
    TVHITTESTINFO hit{};
    hit.pt = POINT{c.x, c.y};
    // The item is reported twice, as the result and in hItem, and both must agree; misses give 0
    // in each.
    EXPECT_EQ(Send(TVM_HITTEST, 0, reinterpret_cast<LPARAM>(&hit)), static_cast<LRESULT>(c.item));
    EXPECT_EQ(hit.flags, c.flags);
    EXPECT_EQ(hit.hItem, c.item);
  }
}

TEST_F(NavigationTest, HitTestFindsTheButtonWithButtonsShown) {
  // With TVS_LINESATROOT top-level items are indented too, which makes room for the button. The
  // label therefore starts after nIndent here, whereas in the test above it starts at the left
  // side. There are no columns and so no header, which puts row 0 at y 0.
  Make(TVS_HASBUTTONS | TVS_LINESATROOT);
  HTREEITEM p = Insert(TVI_ROOT, TVI_LAST, u"P");
  Insert(p, TVI_LAST, u"child");
  const int rh = D().nRowHeight;
  TVHITTESTINFO hit{};
  hit.pt = POINT{D().xButton, rh / 2};
  EXPECT_EQ(Send(TVM_HITTEST, 0, reinterpret_cast<LPARAM>(&hit)), static_cast<LRESULT>(p));
  EXPECT_EQ(hit.flags, TVHT_ONITEMBUTTON);
  // Three pixels past the indentation the same row answers as label, so the button does not claim
  // more than its own step.
  hit.pt = POINT{D().nIndent + 3, rh / 2};
  Send(TVM_HITTEST, 0, reinterpret_cast<LPARAM>(&hit));
  EXPECT_EQ(hit.flags, TVHT_ONITEMLABEL);
}

TEST_F(NavigationTest, ItemRectangles) {
  AddColumn(0, 150);
  AddColumn(1, 100);
  const LONG top = static_cast<LONG>(D().cyHeader);
  const LONG rh = D().nRowHeight;
  struct Case {
    const char* name;
    HTREEITEM item;
    WPARAM wParam;
    LRESULT result;
    RECT rect;
  };
  // wParam picks the rectangle: 0 the whole row, 1 the part from the text on, 0x80 with a column
  // in the top byte a single cell. Column edges lie one pixel left of the summed widths: after a
  // first column of 150, column 1 runs from 149 to 249. The whole row and the text part reach to
  // the window's right side at 400, past the last column.
  for (const Case& c : std::vector<Case>{
           {"whole row", b, 0, 1, {0, top + 2 * rh, 400, top + 3 * rh}},
           {"column 1", Q, 0x80 | (1u << 24), 1, {149, top + 3 * rh, 249, top + 4 * rh}},
           {"column 0", P, 0x80, 1, {0, top, 149, top + rh}},
           {"text part of a child", a, 1, 1, {19 - 1, top + rh, 400, top + 2 * rh}},
           {"hidden item", b1, 0, 0, {0, 0, 0, 0}},
           {"bad item", 99, 0, 0, {0, 0, 0, 0}},
       }) {
    SCOPED_TRACE(c.name);
    // The handle goes in through left, and the sevens are filler. For a hidden or bad item the
    // expected zeros show that the rectangle is cleared and not left as it was passed in.
    RECT r{static_cast<LONG>(c.item), 7, 7, 7};
    EXPECT_EQ(Send(TVM_GETITEMRECT, c.wParam, reinterpret_cast<LPARAM>(&r)), c.result);
    EXPECT_EQ(r.left, c.rect.left);
    EXPECT_EQ(r.top, c.rect.top);
    EXPECT_EQ(r.right, c.rect.right);
    EXPECT_EQ(r.bottom, c.rect.bottom);
  }
}

TEST_F(NavigationTest, EnsureVisibleOpensBranchesAndScrolls) {
  // The result tells what was needed: 0 when a branch had to be opened, 1 when the item was
  // already reachable, -1 for a bad handle. Opening b puts b1 in row 3 and moves Q to row 4 and R
  // to row 5, which the rest of the test counts on.
  EXPECT_EQ(Send(TVM_ENSUREVISIBLE, 0, b1), 0);  // b had to be expanded
  EXPECT_NE(State(b) & TVIS_EXPANDED, 0u);
  EXPECT_EQ(Send(TLM_GETROWOFITEM, 0, b1), 3);
  EXPECT_EQ(Send(TVM_ENSUREVISIBLE, 0, b1), 1);
  EXPECT_EQ(Send(TVM_ENSUREVISIBLE, 0, 99), -1);

  // There are no columns here, so no header height has to be added.
  Resize(400, 3 * D().nRowHeight);  // three whole rows
  ASSERT_EQ(D().nFullRows, 3u);
  Send(TVM_ENSUREVISIBLE, 0, R);  // row 5 becomes the last whole row
  // Row 5 as the last of three whole rows gives 5 - 3 + 1 = 3 as the top row, and row 3 is b1.
  EXPECT_EQ(D().nTopRow, 3u);
  EXPECT_EQ(Next(TVGN_FIRSTVISIBLE, 0), static_cast<LRESULT>(b1));
  Send(TVM_ENSUREVISIBLE, 0, a);  // a row above the window becomes the top row
  EXPECT_EQ(D().nTopRow, 1u);
  // Selecting with TVGN_FIRSTVISIBLE scrolls b, in row 2, to the top instead of moving the caret.
  EXPECT_EQ(Send(TVM_SELECTITEM, TVGN_FIRSTVISIBLE, b), 1);
  EXPECT_EQ(D().nTopRow, 2u);
}

TEST_F(NavigationTest, EnsureVisibleScrollsAColumnIntoTheWindow) {
  AddColumn(0, 300);
  AddColumn(1, 300);
  AddColumn(2, 300);
  // wParam names the column to show. The three columns are 900 wide together in a window of 400,
  // so column 2 starts out of sight: its left edge is at 300 + 300 - 1 = 599.
  Send(TVM_ENSUREVISIBLE, 2, a);
  EXPECT_EQ(D().xScroll, 599);  // the column's left edge comes to the window's left side
  // 4 means fully visible and 1 outside the window, so scrolling to column 2 has pushed column 0
  // out completely.
  EXPECT_EQ(Send(TLM_GETITEMVISIBILITY, 2, a), 4);
  EXPECT_EQ(Send(TLM_GETITEMVISIBILITY, 0, a), 1);
  Send(TVM_ENSUREVISIBLE, 0, a);
  EXPECT_EQ(D().xScroll, 0);
}

TEST_F(NavigationTest, Visibility) {
  AddColumn(0, 300);
  AddColumn(1, 300);
  // Room for three and a half rows. nFullRows counts the whole ones, 3, and nPageRows also the cut
  // one, 4; the answers for Q in row 3 and R in row 4 depend on this difference.
  Resize(400, static_cast<int>(D().cyHeader) + 3 * D().nRowHeight + D().nRowHeight / 2);
  ASSERT_EQ(D().nFullRows, 3u);
  ASSERT_EQ(D().nPageRows, 4u);
  // The answers run from -1 for a bad item over 0 for one hidden in a collapsed branch and 1 for
  // one outside the window to 4 for fully visible. In between, 2 means cut at the bottom and 3 cut
  // at the side: column 1 runs from 299 to 599 and the window ends at 400.
  EXPECT_EQ(Send(TLM_GETITEMVISIBILITY, 0, 99), -1);
  EXPECT_EQ(Send(TLM_GETITEMVISIBILITY, 0, b1), 0);
  EXPECT_EQ(Send(TLM_GETITEMVISIBILITY, 0, P), 4);
  EXPECT_EQ(Send(TLM_GETITEMVISIBILITY, 1, P), 3);   // cut by the right side
  EXPECT_EQ(Send(TLM_GETITEMVISIBILITY, 5, P), 4);   // no such column: the row counts
  EXPECT_EQ(Send(TLM_GETITEMVISIBILITY, 0, Q), 2);   // the partly shown last row
  EXPECT_EQ(Send(TLM_GETITEMVISIBILITY, 0, R), 1);   // below the window
}

TEST_F(NavigationTest, CaretSelectionNotifiesAndDeselectsInSingleSelection) {
  ASSERT_EQ(Send(TVM_SELECTITEM, TVGN_CARET, a), 1);
  ASSERT_EQ(Send(TVM_SELECTITEM, TVGN_CARET, Q), 1);
  // Asserted, not just expected, because the checks below index into the notices and would read
  // past the end of a shorter list.
  ASSERT_EQ(parent->Codes(), (std::vector<UINT>{TVN_SELCHANGINGW, TVN_SELCHANGEDW,
                                                TVN_SELCHANGINGW, TVN_SELCHANGEDW}));
  // Index 2 is the changing notice of the second selection, after the two notices of the first. It
  // names both the item losing the caret and the one gaining it.
  EXPECT_EQ(parent->notices[2].hOld, a);
  EXPECT_EQ(parent->notices[2].hNew, Q);
  EXPECT_EQ(State(a) & TVIS_SELECTED, 0u);
  EXPECT_EQ(State(Q) & TVIS_SELECTED, TVIS_SELECTED);
  EXPECT_EQ(D().nSelected, 1u);
  // The same caret again changes nothing and sends nothing.
  EXPECT_EQ(Send(TVM_SELECTITEM, TVGN_CARET, Q), 1);
  EXPECT_EQ(parent->notices.size(), 4u);
  // TVGN_NEXT only makes sense for reading, so selecting with it is refused, as is a bad handle.
  EXPECT_EQ(Send(TVM_SELECTITEM, TVGN_NEXT, a), 0);
  EXPECT_EQ(Send(TVM_SELECTITEM, TVGN_CARET, 99), 0);
}

TEST_F(NavigationTest, CellCaretNeedsCellSelection) {
  AddColumn(0, 100);
  AddColumn(1, 100);
  // The call succeeds even though the asked column is not used: without TVS_EX_SUBSELECT the item
  // is selected as a whole.
  EXPECT_EQ(Send(TLM_SELECTCELL, 1, a), 1);
  EXPECT_EQ(Next(TLGN_CARETCOLUMN, 0), 0);  // forced to column 0
  Send(TVM_SETEXTENDEDSTYLE, 0, TVS_EX_SUBSELECT);
  EXPECT_EQ(Send(TLM_SELECTCELL, 1, b), 1);
  EXPECT_EQ(Next(TLGN_CARETCOLUMN, 0), 1);
  // Nothing was ever written to this cell, so its record can only come from the caret being placed
  // there.
  EXPECT_NE(D().Cell(b, 1), nullptr);  // the caret cell is made
  // Deleting the caret's column moves the caret to column 0 of its item.
  EXPECT_EQ(Send(TLM_DELETECOLUMN, 1), 1);
  EXPECT_EQ(Next(TVGN_CARET, 0), static_cast<LRESULT>(b));
  EXPECT_EQ(Next(TLGN_CARETCOLUMN, 0), 0);
}

TEST_F(NavigationTest, MultiSelectionChildrenAndFocus) {
  // Refused in single selection, where at most one item may be selected. The same message succeeds
  // once the extended style is set.
  EXPECT_EQ(Send(TLM_SELECTCHILDREN, 0, P), 0);  // needs multi-selection
  Send(TVM_SETEXTENDEDSTYLE, 0, TVS_EX_MULTISELECT);
  EXPECT_EQ(Send(TLM_SELECTCHILDREN, 1, TVI_ROOT), 1);  // every item, descendants included
  // All six items count, b1 included, although it is hidden in the collapsed b.
  EXPECT_EQ(D().nSelected, 6u);
  // With several items selected the walk goes into collapsed branches as well, so b1 follows b.
  EXPECT_EQ(Next(TVGN_NEXTSELECTED, b), static_cast<LRESULT>(b1));
  EXPECT_EQ(Send(TLM_SELECTCHILDREN, 2, a), 1);  // deselect a and its later siblings
  EXPECT_EQ(State(a) & TVIS_SELECTED, 0u);
  EXPECT_EQ(State(b) & TVIS_SELECTED, 0u);
  EXPECT_NE(State(b1) & TVIS_SELECTED, 0u);  // not a sibling, and no descendants asked for
  // Six less a and b leaves P, b1, Q and R.
  EXPECT_EQ(D().nSelected, 4u);
  // Q is still selected at this point, which is why moving the focus there also makes it the
  // caret.
  EXPECT_EQ(Send(TLM_FOCUSITEM, 0, Q), 1);
  EXPECT_EQ(Next(TLGN_FOCUS, 0), static_cast<LRESULT>(Q));
  EXPECT_EQ(Next(TVGN_CARET, 0), static_cast<LRESULT>(Q));  // a selected focus is the caret
  EXPECT_NE(D().Item(Q)->flags & TIX_FOCUSMARK, 0);
  // Handle 0 takes the focus away and clears the mark on the item, whereas a handle that belongs
  // to no item is refused with 0.
  EXPECT_EQ(Send(TLM_FOCUSITEM, 0, 0), 1);
  EXPECT_EQ(D().Item(Q)->flags & TIX_FOCUSMARK, 0);
  EXPECT_EQ(Send(TLM_FOCUSITEM, 0, 99), 0);
}

TEST_F(NavigationTest, DropHighlightMark) {
  AddColumn(0, 100);
  AddColumn(1, 100);
  EXPECT_EQ(Send(TVM_SELECTITEM, TVGN_DROPHILITE, a), 1);
  EXPECT_NE(D().Item(a)->flags & TIX_MARKED, 0);
  // At most one item carries the mark, so setting it on b must clear the flag on a, which the next
  // lines check.
  EXPECT_EQ(Send(TLM_MARKCELL, 1, b), 1);  // without cell selection the column is 0
  EXPECT_EQ(D().Item(a)->flags & TIX_MARKED, 0);
  EXPECT_EQ(Next(TVGN_DROPHILITE, 0), static_cast<LRESULT>(b));
  Send(TVM_SETEXTENDEDSTYLE, 0, TVS_EX_SUBSELECT);
  EXPECT_EQ(Send(TLM_MARKCELL, 1, Q), 0);  // a cell without a record carries no mark
  // Writing a text creates the cell's record, and the same request that was refused a moment ago
  // then succeeds.
  SetCellText(Q, 1, u"x");
  EXPECT_EQ(Send(TLM_MARKCELL, 1, Q), 1);
  EXPECT_EQ(Next(TLGN_DROPHILITECOLUMN, 0), 1);
  EXPECT_EQ(Send(TLM_MARKCELL, 5, Q), 0);  // a bad column removes the mark
  EXPECT_EQ(Next(TVGN_DROPHILITE, 0), 0);
}

TEST_F(NavigationTest, InsertMarkIsAPlaceholderRow) {
  AddColumn(0, 100);
  AddColumn(1, 100);
  // wParam 0 puts the mark after the item and 1 before it. The answer is the handle of a real row
  // in the tree, which therefore shows up among P's children until the mark is removed.
  auto mark = static_cast<HTREEITEM>(Send(TVM_SETINSERTMARK, 0, a));
  ASSERT_NE(mark, 0u);
  EXPECT_EQ(Children(P), (std::vector<HTREEITEM>{a, mark, b}));
  COLORREF slot10 = static_cast<COLORREF>(Send(TVM_GETINSERTMARKCOLOR));
  EXPECT_EQ(Send(TLM_GETCELLBKCOLOR, mark, 0), static_cast<LRESULT>(slot10));
  EXPECT_EQ(Send(TLM_GETCELLBKCOLOR, mark, 1), static_cast<LRESULT>(slot10));
  // A column added while the mark is showing must take the mark's colour too, or the bar would end
  // short of the new column.
  AddColumn(2, 100);
  EXPECT_EQ(Send(TLM_GETCELLBKCOLOR, mark, 2), static_cast<LRESULT>(slot10));
  auto before = static_cast<HTREEITEM>(Send(TVM_SETINSERTMARK, 1, a));  // replaces the old one
  EXPECT_EQ(Children(P), (std::vector<HTREEITEM>{before, a, b}));
  // Item 0 removes the mark. The answer is 1 when there was one to remove and 0 when there was
  // none, and the tree is back to its two children.
  EXPECT_EQ(Send(TVM_SETINSERTMARK, 0, 0), 1);
  EXPECT_EQ(Send(TVM_SETINSERTMARK, 0, 0), 0);
  EXPECT_EQ(Children(P), (std::vector<HTREEITEM>{a, b}));
}

TEST_F(NavigationTest, CellColours) {
  AddColumn(0, 100);
  AddColumn(1, 100);
  AddColumn(2, 100);
  // The set messages take the item and the column packed into one value, the column in the top 8
  // bits: column 2 of a is a | 0x02000000. The get messages take them apart, the item in wParam
  // and the column in lParam.
  auto at = [](HTREEITEM h, UINT column) { return static_cast<WPARAM>(h | (column << 24)); };
  // Setting answers the colour from before, and -1 stands for none. White, 0xFFFFFF, is a colour
  // like others and must not be taken for -1.
  EXPECT_EQ(Send(TLM_SETCELLBKCOLOR, at(a, 2), 0xC2FF81), -1);
  EXPECT_EQ(Send(TLM_SETCELLBKCOLOR, at(a, 2), 0xFFFFFF), 0xC2FF81);
  EXPECT_EQ(Send(TLM_GETCELLBKCOLOR, a, 2), 0xFFFFFF);
  EXPECT_EQ(Send(TLM_GETCELLTEXTCOLOR, a, 2), -1);
  EXPECT_EQ(Send(TLM_SETCELLTEXTCOLOR, at(a, 0), 0x0000FF), -1);
  EXPECT_EQ(Send(TLM_GETCELLTEXTCOLOR, a, 0), 0x0000FF);
  EXPECT_EQ(Send(TLM_SETCELLTEXTCOLOR, at(a, 0), -1), 0x0000FF);  // back to the default
  EXPECT_EQ(Send(TLM_GETCELLTEXTCOLOR, a, 0), -1);
  EXPECT_EQ(Send(TLM_SETCELLBKCOLOR, at(b, 3), 0x123456), -1);   // no such column
  EXPECT_EQ(Send(TLM_SETCELLBKCOLOR, at(99, 1), 0x123456), -1);  // no such item
  // Column 255 colours the item and every cell.
  EXPECT_EQ(Send(TLM_SETCELLBKCOLOR, at(b, 255), 0xC6F9FF), -1);
  // Reads the cells one by one, as the request for column 255 must have reached each of the three.
  for (UINT c = 0; c < 3; ++c) {
    EXPECT_EQ(Send(TLM_GETCELLBKCOLOR, b, c), 0xC6F9FF) << c;
  }
}

TEST_F(NavigationTest, SingleCheckUnchecksThePreviousItemAndReportsBoth) {
  Make(TVS_CHECKBOXES);
  Send(TVM_SETEXTENDEDSTYLE, 0, TVS_EX_SINGLECHECKBOX);
  HTREEITEM x = Insert(TVI_ROOT, TVI_LAST, u"x");
  HTREEITEM y = Insert(TVI_ROOT, TVI_LAST, u"y");
  EXPECT_EQ(State(x) & TVIS_STATEIMAGEMASK, 0x1000u);  // a new item shows an unchecked box
  // Calls the toggle directly, without a mouse click. The point is only handed on and comes back
  // in the notice. The answer is 1 when something changed; the item that is already checked stays
  // checked and answers 0.
  EXPECT_EQ(TreeListToggleCheck(tree->Data(), x, POINT{1, 2}), 1);
  EXPECT_EQ(State(x) & TVIS_STATEIMAGEMASK, 0x2000u);
  EXPECT_EQ(TreeListToggleCheck(tree->Data(), x, POINT{1, 2}), 0);  // already the checked one
  // Forgets the notice for x, so that exactly one notice is left for the change from x to y: it
  // carries both items, the unchecked one in hOld and the checked one in hNew.
  parent->Clear();
  EXPECT_EQ(TreeListToggleCheck(tree->Data(), y, POINT{3, 4}), 1);
  EXPECT_EQ(State(x) & TVIS_STATEIMAGEMASK, 0x1000u);
  EXPECT_EQ(State(y) & TVIS_STATEIMAGEMASK, 0x2000u);
  ASSERT_EQ(parent->Codes(), (std::vector<UINT>{TLN_CHECKCHANGED}));
  EXPECT_EQ(parent->notices[0].action, 0x10000u);
  EXPECT_EQ(parent->notices[0].hOld, x);
  EXPECT_EQ(parent->notices[0].hNew, y);
  EXPECT_EQ(parent->notices[0].pt.x, 3);
  // The control remembers which item is checked, and that record has to move along with the boxes.
  EXPECT_EQ(D().hCheckedItem, y);
}

// The set messages share one table of slots, picked by wParam. A colour set through any of them
// can therefore also be read with TVM_GETBKCOLOR and the same slot number, which the loop checks
// for each.
TEST_F(TreeListTest, ColourSlots) {
  struct Case {
    const char* name;
    UINT msg;
    WPARAM slot;
    UINT readMsg;
  };
  for (const Case& c : {Case{"background", TVM_SETBKCOLOR, 0, TVM_GETBKCOLOR},
                        Case{"odd rows", TVM_SETBKCOLOR, 1, TVM_GETBKCOLOR},
                        Case{"text", TVM_SETTEXTCOLOR, 4, TVM_GETTEXTCOLOR},
                        Case{"lines", TVM_SETLINECOLOR, 5, TVM_GETLINECOLOR},
                        Case{"insert mark", TVM_SETINSERTMARKCOLOR, 10, TVM_GETINSERTMARKCOLOR}}) {
    SCOPED_TRACE(c.name);
    // The default is read first because it may depend on the system colours; the end of the loop
    // compares with it after -1 has reset the slot.
    LRESULT def = Send(c.readMsg, c.slot);
    EXPECT_EQ(Send(c.msg, c.slot, 0xFFEBDC), def);  // the set answers the previous value
    EXPECT_EQ(Send(c.readMsg, c.slot), 0xFFEBDC);
    EXPECT_EQ(Send(TVM_GETBKCOLOR, c.slot), 0xFFEBDC);
    EXPECT_EQ(Send(c.msg, c.slot, -1), 0xFFEBDC);  // back to its default at once
    EXPECT_EQ(Send(c.readMsg, c.slot), def);
  }
  // Slot 16 is past the end of the table, so both setting and reading answer -1.
  EXPECT_EQ(Send(TVM_SETBKCOLOR, 16, 0x123456), -1);
  EXPECT_EQ(Send(TVM_GETBKCOLOR, 16), -1);
  // Only the default of slot 1 is moved away from slot 2; a colour the host sets stays.
  LRESULT odd = Send(TVM_GETBKCOLOR, 1);
  // Gives slot 2 the very colour that slot 1 has by default, which forces the default to give way.
  Send(TVM_SETBKCOLOR, 2, odd);
  LRESULT moved = Send(TVM_GETBKCOLOR, 1);
  EXPECT_NE(moved, odd);
  // A COLORREF holds red in its lowest byte, then green, then blue, so this mask compares red and
  // green and leaves blue out.
  EXPECT_EQ(moved & 0x00FFFF, odd & 0x00FFFF);  // only its blue changed
  // Now the host asks for the same colour as slot 2 explicitly, and the clash is left alone.
  Send(TVM_SETBKCOLOR, 1, odd);
  EXPECT_EQ(Send(TVM_GETBKCOLOR, 1), odd);
}

TEST_F(TreeListTest, SmallSettings) {
  // Setting answers the previous indentation, and the value is held between 5 and 64: 3 becomes 5,
  // and 100 becomes 64.
  EXPECT_EQ(Send(TVM_SETINDENT, 3), 19);
  EXPECT_EQ(Send(TVM_GETINDENT), 5);
  EXPECT_EQ(Send(TVM_SETINDENT, 100), 5);
  EXPECT_EQ(Send(TVM_GETINDENT), 64);

  // Taken before a height is set, as the last entry of the table uses -1 to return to it.
  int automatic = static_cast<int>(Send(TVM_GETITEMHEIGHT));
  struct Case {
    UINT exStyle;
    int asked;
    int got;
  };
  // Without TVS_EX_STEPOUT an odd height is rounded down to an even one, 7 to 6; with it 7 stays.
  // The limits are 1 and 256, and the lower limit holds even though 1 is odd.
  for (const Case& c : {Case{0, 7, 6}, Case{TVS_EX_STEPOUT, 7, 7}, Case{0, 0, 1},
                        Case{0, 300, 256}, Case{0, -1, automatic}}) {
    SCOPED_TRACE(c.asked);
    Send(TVM_SETEXTENDEDSTYLE, 0, c.exStyle);
    Send(TVM_SETITEMHEIGHT, static_cast<WPARAM>(c.asked));
    EXPECT_EQ(Send(TVM_GETITEMHEIGHT), c.got);
  }
  // This message answers the new style, not the previous one. The next call passes every bit but a
  // mask of just TVS_EX_MULTISELECT, so only that bit is added: 0xF0000 becomes 0xF0002.
  EXPECT_EQ(Send(TVM_SETEXTENDEDSTYLE, 0, 0xF0000), 0xF0000);
  EXPECT_EQ(Send(TVM_SETEXTENDEDSTYLE, TVS_EX_MULTISELECT, 0xFFFFFFFF), 0xF0002);
  EXPECT_EQ(Send(TVM_GETEXTENDEDSTYLE), 0xF0002);
  EXPECT_EQ(Send(TLM_OPTIONVALUE, TLOV_SETIMAGEOFFSET, 4), 1);
  EXPECT_EQ(Send(TLM_OPTIONVALUE, TLOV_GETIMAGEOFFSET), 4);
  EXPECT_EQ(Send(TLM_OPTIONVALUE, 7), 0);
  EXPECT_EQ(Send(CCM_GETUNICODEFORMAT), 1);
  // When asked about a specific key message the control claims it, here Return; asked in general,
  // it wants only arrows and characters.
  MSG enter{nullptr, WM_KEYDOWN, VK_RETURN, 0};
  EXPECT_EQ(Send(WM_GETDLGCODE, 0, reinterpret_cast<LPARAM>(&enter)), DLGC_WANTALLKEYS);
  EXPECT_EQ(Send(WM_GETDLGCODE), DLGC_WANTARROWS | DLGC_WANTCHARS);
  HTREEITEM h = Insert(TVI_ROOT, TVI_LAST, u"x", 0, TVIF_STATE, TVIS_BOLD | 0x3000);
  // Only TVIS_BOLD is asked for, yet the state image bits come back as well: 0x3000 is image 3,
  // given when the item was inserted.
  EXPECT_EQ(Send(TVM_GETITEMSTATE, h, TVIS_BOLD), static_cast<LRESULT>(TVIS_BOLD | 0x3000));
  EXPECT_EQ(Send(WM_DRAWITEM, 2, 0), 0);
  // Neither the settings nor the plain insertion may send the parent a notice.
  EXPECT_EQ(parent->notices.size(), 0u);
}

// The selected state given at insertion goes through a real caret change: one changed notice is
// sent and the count of selected items rises to 1, so the flag and the caret cannot drift apart.
TEST_F(TreeListTest, AnItemInsertedSelectedBecomesTheCaret) {
  HTREEITEM h = Insert(TVI_ROOT, TVI_LAST, u"x", 0, TVIF_STATE, TVIS_SELECTED);
  EXPECT_EQ(Next(TVGN_CARET, 0), static_cast<LRESULT>(h));
  EXPECT_EQ(parent->Count(TVN_SELCHANGEDW), 1);
  EXPECT_EQ(D().nSelected, 1u);
}

}  // namespace
