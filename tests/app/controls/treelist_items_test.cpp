// Items through the message interface: insert positions, handles and table growth, deletion
// with its notifications, items and cells read and written, expansion and the row table.
#include "treelist_fixture.h"

namespace {

// Checks the tree-list's item handling through messages to a control that is sized but not shown.
// Two tables of cases cover insert positions and expansion codes; the other tests take one subject
// each, from handles and deletion to callback texts and scrolling. They build a small tree, send
// the message under test, then compare its result with the children, the row table, the state bits
// and the parent's recorded notifications, so that the tree and its derived tables are seen to
// agree. CompareByParam serves the callback insert and orders items by ascending lParam.
int CompareByParam(HWND, HTREEITEM, LPCWSTR, LPCWSTR, LPARAM lSibling, LPARAM lNew) {
  return static_cast<int>(lNew - lSibling);
}

// One insert into a P that holds a, b and c. Handles don't exist yet when the table is built, so
// small codes stand for them and the test body swaps in the real ones.
struct PositionCase {
  const char* name;
  HTREEITEM parentKind;  // 0: under P; 1: TVI_ROOT; 2: relative to child b
  HTREEITEM after;       // a position code, or 1: the handle of b, 2: the handle of P
  std::u16string text;
  std::vector<std::u16string> expected;  // P's children afterwards, or the top level
  // Chooses whose children are compared with expected: the top level when true, P's when false.
  bool topLevel = false;
};

class InsertPositionTest : public TreeListTest,
                           public ::testing::WithParamInterface<PositionCase> {};

TEST_P(InsertPositionTest, PlacesTheNewItem) {
  const PositionCase& c = GetParam();
  HTREEITEM p = Insert(TVI_ROOT, TVI_LAST, u"P");
  HTREEITEM a = Insert(p, TVI_LAST, u"a", 10);
  HTREEITEM b = Insert(p, TVI_LAST, u"b", 20);
  Insert(p, TVI_LAST, u"c", 30);
  ASSERT_NE(a, 0u);
  // Without this the children would not be rows, and the row table check would cover the top level
  // alone.
  Expand(p);
  // For the sibling positions hParent carries the sibling, here b, rather than a parent.
  HTREEITEM under = c.parentKind == 0 ? p : c.parentKind == 1 ? TVI_ROOT : b;
  HTREEITEM after = c.after == 1 ? b : c.after == 2 ? p : c.after;
  TVINSERTSTRUCTW ins{};
  ins.hParent = under;
  ins.hInsertAfter = after;
  ins.item.mask = TVIF_TEXT | TVIF_PARAM;
  ins.item.pszText = const_cast<LPWSTR>(c.text.c_str());
  // Lies between b and c. CompareByParam returns 15 against a, 5 against b and -5 against c, so X
  // lands just before c.
  ins.item.lParam = 25;
  ins.pfnCompare = CompareByParam;
  auto h = static_cast<HTREEITEM>(Send(TVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&ins)));
  ASSERT_NE(h, 0u);
  std::vector<std::u16string> got;
  for (HTREEITEM x : Children(c.topLevel ? TVI_ROOT : p)) {
    got.push_back(Text(x));
  }
  EXPECT_EQ(got, c.expected);
  // The row table is the depth-first order of the shown items.
  std::vector<HTREEITEM> expectedRows;
  // P is the one item that can have children here, so a single nested level gives the full
  // depth-first order.
  for (HTREEITEM top : Children(TVI_ROOT)) {
    expectedRows.push_back(top);
    if (top == p) {
      for (HTREEITEM x : Children(p)) {
        expectedRows.push_back(x);
      }
    }
  }
  EXPECT_EQ(Rows(), expectedRows);
}

// The TVI_ROW cases count from 0 among P's children, not in the row table: row 2 puts X behind a
// and b, and row 99 appends. A handle that is not a child of the given parent, as P is not a child
// of itself, also appends. TVI_ROOT as the position overrides hParent and adds at the top level.
INSTANTIATE_TEST_SUITE_P(
    Positions, InsertPositionTest,
    ::testing::Values(
        PositionCase{"First", 0, TVI_FIRST, u"X", {u"X", u"a", u"b", u"c"}},
        PositionCase{"Last", 0, TVI_LAST, u"X", {u"a", u"b", u"c", u"X"}},
        PositionCase{"RootIgnoresParent", 0, TVI_ROOT, u"X", {u"P", u"X"}, true},
        PositionCase{"Sort", 0, TVI_SORT, u"BB", {u"a", u"b", u"BB", u"c"}},
        PositionCase{"AfterSibling", 2, TVI_AFTER, u"X", {u"a", u"b", u"X", u"c"}},
        PositionCase{"BeforeSibling", 2, TVI_BEFORE, u"X", {u"a", u"X", u"b", u"c"}},
        PositionCase{"CompareCallback", 0, TVI_SORTEX, u"X", {u"a", u"b", u"X", u"c"}},
        PositionCase{"RowZero", 0, TVI_ROW + 0, u"X", {u"X", u"a", u"b", u"c"}},
        PositionCase{"RowTwo", 0, TVI_ROW + 2, u"X", {u"a", u"b", u"X", u"c"}},
        PositionCase{"RowBeyond", 0, TVI_ROW + 99, u"X", {u"a", u"b", u"c", u"X"}},
        PositionCase{"AfterHandle", 0, 1, u"X", {u"a", u"b", u"X", u"c"}},
        PositionCase{"HandleOfAnotherParent", 0, 2, u"X", {u"a", u"b", u"c", u"X"}},
        PositionCase{"TopLevelLast", 1, TVI_LAST, u"X", {u"P", u"X"}, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(TreeListTest, SortedInsertIgnoresCaseAndPutsEqualTextsFirst) {
  HTREEITEM b = Insert(TVI_ROOT, TVI_SORT, u"b");
  HTREEITEM A = Insert(TVI_ROOT, TVI_SORT, u"A");
  // Equal to A when case is ignored, so it goes in front of A, giving a, A, b.
  HTREEITEM a = Insert(TVI_ROOT, TVI_SORT, u"a");
  EXPECT_EQ(Children(TVI_ROOT), (std::vector<HTREEITEM>{a, A, b}));
}

TEST_F(TreeListTest, BadParentsAndPositionsAreRefused) {
  // No item has been inserted yet, so 77 names nothing.
  EXPECT_EQ(Insert(77, TVI_LAST, u"x"), 0u);
  EXPECT_EQ(Insert(TVI_ROOT, TVI_AFTER, u"x"), 0u);  // a sibling position needs an item
  EXPECT_EQ(Send(TVM_INSERTITEMW, 0, 0), 0);
  // A refused insert must leave no half-made item behind.
  EXPECT_EQ(Send(TVM_GETCOUNT), 0);
}

TEST_F(TreeListTest, HandlesComeAfterTheLastOneAndTablesGrowByHalfPlus64) {
  HTREEITEM first = Insert(TVI_ROOT, TVI_LAST, u"only");
  EXPECT_EQ(first, 1u);
  EXPECT_EQ(D().nTableTop, 64u);
  Send(TVM_DELETEITEM, 0, first);
  EXPECT_EQ(Insert(TVI_ROOT, TVI_LAST, u"next"), 2u);  // not 1: reused only after a wrap
  // With "next" this makes 64 items and fills the table. The handles run on from 3 to 64, which
  // serves 62 of the 63 inserts; the last one wraps round to the freed handle 1.
  for (int i = 0; i < 63; ++i) {
    Insert(TVI_ROOT, TVI_LAST, u"x");
  }
  EXPECT_EQ(Send(TVM_GETCOUNT), 64);
  EXPECT_EQ(D().nTableTop, 64u);
  // Forces the growth: 64 + 32 + 64 = 160. The last handle given was 1 and 2 to 64 are taken, so
  // the search arrives at 65.
  HTREEITEM h65 = Insert(TVI_ROOT, TVI_LAST, u"65th");
  EXPECT_EQ(D().nTableTop, 160u);
  EXPECT_EQ(h65, 65u);  // the first free handle after the last one, in the grown table
  EXPECT_EQ(Text(h65), u"65th");
  EXPECT_EQ(Send(TLM_GETROWCOUNT), 65);
}

TEST_F(TreeListTest, DeletingTheCaretReportsItWithoutAskingAndDeletesChildrenFirst) {
  HTREEITEM p = Insert(TVI_ROOT, TVI_LAST, u"P");
  HTREEITEM a = Insert(p, TVI_LAST, u"a");
  HTREEITEM b = Insert(p, TVI_LAST, u"b");
  ASSERT_EQ(Send(TVM_SELECTITEM, TVGN_CARET, p), 1);
  parent->Clear();
  EXPECT_EQ(Send(TVM_DELETEITEM, 0, p), 1);
  // The full list of codes also shows that no TVN_SELCHANGINGW was sent: the parent is told of the
  // lost caret but can't veto it. The change is reported after the children are gone and before
  // P's own deletion notice.
  ASSERT_EQ(parent->Codes(),
            (std::vector<UINT>{TVN_DELETEITEMW, TVN_DELETEITEMW, TVN_SELCHANGEDW, TVN_DELETEITEMW}));
  EXPECT_EQ(parent->notices[0].hOld, b);  // last child first
  EXPECT_EQ(parent->notices[1].hOld, a);
  EXPECT_EQ(parent->notices[2].hOld, p);
  EXPECT_EQ(parent->notices[2].hNew, 0u);
  // The selected bit is already cleared from the old item when the parent hears of the change.
  EXPECT_EQ(parent->notices[2].stateOld & TVIS_SELECTED, 0u);
  EXPECT_EQ(Next(TVGN_CARET, 0), 0);
  EXPECT_EQ(Send(TVM_GETCOUNT), 0);
  EXPECT_EQ(D().nSelected, 0u);
}

TEST_F(TreeListTest, DeleteVariants) {
  struct Case {
    const char* name;
    // 0 deletes the target with its subtree. 136 keeps the target and deletes what is under it, so
    // for P the count falls from 4 to 2, and for a leaf there is nothing to do and the result is
    // 0.
    WPARAM wParam;
    int target;  // 0: P, 1: leaf a, 2: TVI_ROOT, 3: a stale handle
    LRESULT result;
    LRESULT countAfter;
  };
  for (const Case& c : {Case{"item with subtree", 0, 0, 1, 1}, Case{"children only", 136, 0, 1, 2},
                        Case{"children of a leaf", 136, 1, 0, 4}, Case{"everything", 0, 2, 1, 0},
                        Case{"stale handle", 0, 3, 0, 4}}) {
    SCOPED_TRACE(c.name);
    // A fresh control for each case, so that every count starts from the same four items.
    Make(0);
    HTREEITEM p = Insert(TVI_ROOT, TVI_LAST, u"P");
    HTREEITEM a = Insert(p, TVI_LAST, u"a");
    Insert(p, TVI_LAST, u"b");
    Insert(TVI_ROOT, TVI_LAST, u"Q");
    // Makes all four items rows, which lets the row table be compared directly with the item
    // count.
    Expand(p);
    HTREEITEM target = c.target == 0 ? p : c.target == 1 ? a : c.target == 2 ? TVI_ROOT : 99;
    EXPECT_EQ(Send(TVM_DELETEITEM, c.wParam, target), c.result);
    EXPECT_EQ(Send(TVM_GETCOUNT), c.countAfter);
    EXPECT_EQ(static_cast<LRESULT>(Rows().size()), Send(TVM_GETCOUNT));
  }
  // The control of the last case still holds its four items because the bad handle deleted
  // nothing.
  EXPECT_EQ(Send(TVM_DELETEITEM, 0, TVI_ROOT), 1);
  EXPECT_EQ(Send(TVM_DELETEITEM, 0, TVI_ROOT), 0);  // nothing left to delete
}

TEST_F(TreeListTest, DeletingAnItemForgetsEveryHandleThatNamedIt) {
  Send(TVM_SETEXTENDEDSTYLE, 0, TVS_EX_MULTISELECT);
  HTREEITEM a = Insert(TVI_ROOT, TVI_LAST, u"a");
  HTREEITEM b = Insert(TVI_ROOT, TVI_LAST, u"b");
  // The focus is set and confirmed before the deletion; otherwise the zero checks at the end would
  // pass without proving anything.
  ASSERT_EQ(Send(TLM_FOCUSITEM, 0, b), 1);
  ASSERT_EQ(Next(TLGN_FOCUS, 0), static_cast<LRESULT>(b));
  // The anchor is written straight into the control's data, so the test needs no mouse or key
  // input to set it.
  tree->Data()->hAnchor = b;
  tree->Data()->bAnchorSet = 1;
  Send(TVM_SELECTITEM, TVGN_DROPHILITE, b);
  Send(TVM_DELETEITEM, 0, b);
  EXPECT_EQ(D().hFocus, 0u);
  EXPECT_EQ(D().hAnchor, 0u);
  EXPECT_EQ(D().bAnchorSet, 0);
  EXPECT_EQ(D().hMarkItem, 0u);
  EXPECT_EQ(Next(TLGN_FOCUS, 0), 0);
  // The neighbour must survive the clean-up.
  EXPECT_EQ(Text(a), u"a");
}

TEST_F(TreeListTest, ItemsAndCellsAreReadAndWritten) {
  AddColumn(0, 100);
  AddColumn(1, 100);
  AddColumn(2, 100);
  HTREEITEM h = Insert(TVI_ROOT, TVI_LAST, u"item", 42);
  // A cell that never had a value is made by reading it.
  EXPECT_EQ(D().Cell(h, 2), nullptr);
  EXPECT_EQ(Text(h, 2), u"");
  EXPECT_NE(D().Cell(h, 2), nullptr);
  ASSERT_TRUE(SetCellText(h, 1, u"cell one"));
  EXPECT_EQ(Text(h, 1), u"cell one");
  EXPECT_EQ(Text(h, 0), u"item");
  // Columns are 0 to 2, so 3 is one past the end; the write must fail rather than add a column.
  EXPECT_FALSE(SetCellText(h, 3, u"no such column"));
  EXPECT_EQ(Text(h, 3), u"<none>");
  EXPECT_FALSE(SetCellText(99, 1, u"no such item"));

  // A copy into a short buffer is cut and terminated.
  WCHAR buffer[4] = {'x', 'x', 'x', 'x'};
  TVITEMW get{};
  // TLIF_COLUMN changes the meaning of cChildren: it then holds the column number instead of a
  // child count.
  get.mask = TVIF_TEXT | TVIF_PARAM | TVIF_IMAGE | TLIF_COLUMN;
  get.hItem = h;
  get.cChildren = 1;
  get.pszText = buffer;
  // The size includes the terminator, so three characters of "cell one" fit.
  get.cchTextMax = 4;
  ASSERT_EQ(Send(TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&get)), 1);
  EXPECT_EQ(std::u16string(buffer), u"cel");
  // lParam belongs to the item and is returned even when a cell is asked for.
  EXPECT_EQ(get.lParam, 42);
  EXPECT_EQ(get.iImage, -2);  // a new cell has no image

  // Cell state: selection and expansion stay the item's.
  TVITEMW set{};
  set.mask = TVIF_STATE | TLIF_COLUMN;
  set.hItem = h;
  set.cChildren = 1;
  // Both bits are requested, but the cell takes just the bold one.
  set.state = TVIS_BOLD | TVIS_EXPANDEDONCE;
  set.stateMask = TVIS_BOLD | TVIS_EXPANDEDONCE;
  ASSERT_EQ(Send(TVM_SETITEMW, 0, reinterpret_cast<LPARAM>(&set)), 1);
  TVITEMW st{};
  st.mask = TVIF_STATE | TLIF_COLUMN;
  st.hItem = h;
  st.cChildren = 1;
  // Reads all the bits, so an expansion bit that slipped into the cell would show up in the
  // comparison.
  st.stateMask = 0xFFFFFFFF;
  Send(TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&st));
  EXPECT_EQ(st.state, TVIS_BOLD);
  // Bold on the cell must not leak to the item.
  EXPECT_EQ(State(h) & TVIS_BOLD, 0u);
}

TEST_F(TreeListTest, ItemFieldsFollowTheirMaskBits) {
  HTREEITEM h = Insert(TVI_ROOT, TVI_LAST, u"x");
  struct Case {
    const char* name;
    TVITEMW set;
    UINT getMask;
    int image, selImage, children;
    LPARAM lParam;
  };
  TVITEMW img{};
  img.mask = TVIF_IMAGE | TVIF_SELECTEDIMAGE;
  img.iImage = 3;
  img.iSelectedImage = 4;
  TVITEMW par{};
  par.mask = TVIF_PARAM;
  par.lParam = -7;
  TVITEMW kids{};
  kids.mask = TVIF_CHILDREN;
  kids.cChildren = I_CHILDRENCALLBACK;
  // Copied by value because hItem is filled into the record below.
  for (Case c : {Case{"images", img, TVIF_IMAGE | TVIF_SELECTEDIMAGE, 3, 4, 0, 0},
                 Case{"param", par, TVIF_PARAM, 0, 0, 0, -7},
                 Case{"children callback", kids, TVIF_CHILDREN, 0, 0, -1, 0}}) {
    SCOPED_TRACE(c.name);
    c.set.hItem = h;
    ASSERT_EQ(Send(TVM_SETITEMW, 0, reinterpret_cast<LPARAM>(&c.set)), 1);
    TVITEMW get{};
    // The item keeps the values of earlier cases, but fields outside the mask must stay as zeroed
    // in get. In the "param" case the item still has images 3 and 4, yet both read back as 0.
    get.mask = c.getMask;
    get.hItem = h;
    ASSERT_EQ(Send(TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&get)), 1);
    EXPECT_EQ(get.iImage, c.image);
    EXPECT_EQ(get.iSelectedImage, c.selImage);
    EXPECT_EQ(get.cChildren, c.children);
    EXPECT_EQ(get.lParam, c.lParam);
  }
  TVITEMW bad{};
  bad.mask = TVIF_PARAM;
  // Not a handle in use: reading and writing must both fail.
  bad.hItem = 500;
  EXPECT_EQ(Send(TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&bad)), 0);
  EXPECT_EQ(Send(TVM_SETITEMW, 0, reinterpret_cast<LPARAM>(&bad)), 0);
}

TEST_F(TreeListTest, CallbackTextsComeFromTheParent) {
  parent->answer[TVN_GETDISPINFOW] = [](NMHDR* hdr) -> LRESULT {
    auto* di = reinterpret_cast<NMTVDISPINFOW*>(hdr);
    // Static, because the control uses the pointer after this function has returned.
    static std::u16string text;
    // Turns lParam into one digit, so 5 gives "asked:5"; this works for 0 to 9.
    text = u"asked:" + std::u16string(1, static_cast<char16_t>(u'0' + di->item.lParam));
    di->item.pszText = text.data();
    return 0;
  };
  TVINSERTSTRUCTW ins{};
  ins.hParent = TVI_ROOT;
  ins.hInsertAfter = TVI_LAST;
  ins.item.mask = TVIF_TEXT | TVIF_PARAM;
  ins.item.pszText = LPSTR_TEXTCALLBACKW;
  ins.item.lParam = 5;
  auto h = static_cast<HTREEITEM>(Send(TVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&ins)));
  ASSERT_NE(h, 0u);
  // Storing LPSTR_TEXTCALLBACKW must not request the text yet.
  EXPECT_EQ(parent->Count(TVN_GETDISPINFOW), 0);
  // Reading an item does not ask: a callback text reads as no text.
  EXPECT_EQ(Text(h), u"<none>");
  // Finding by text asks, as drawing and searching do.
  tagTreeListFind find{};
  find.uFlags = TLFIND_TEXT;
  std::u16string wanted = u"asked:5";
  find.pText = wanted.c_str();
  EXPECT_EQ(Send(TLM_FINDITEM, h, reinterpret_cast<LPARAM>(&find)), static_cast<LRESULT>(h));
  // One item was searched, so the parent was asked once; the earlier read added nothing.
  EXPECT_EQ(parent->Count(TVN_GETDISPINFOW), 1);
  // Sorting by text asks for the callback text of the new item and of its siblings.
  Insert(TVI_ROOT, TVI_SORT, u"asked:4");
  // The new item has handle 2. "asked:4" sorts before the "asked:5" that the parent supplies for
  // item 1, so it comes first.
  EXPECT_EQ(Children(TVI_ROOT).front(), 2u);
}

TEST_F(TreeListTest, UserDataIsSizedBeforeTheFirstItem) {
  // Too large a size is refused with -1, while an accepted one is returned as the result.
  EXPECT_EQ(Send(TLM_SETUSERDATASIZE, 0, 0x1000001), -1);
  EXPECT_EQ(Send(TLM_SETUSERDATASIZE, 0, 256), 256);
  HTREEITEM h = Insert(TVI_ROOT, TVI_LAST, u"x");
  // Once an item exists the size is frozen: the call returns 0 and the old 256 stays in force.
  EXPECT_EQ(Send(TLM_SETUSERDATASIZE, 0, 16), 0);
  EXPECT_EQ(Send(TLM_GETUSERDATASIZE), 256);
  auto* data = reinterpret_cast<unsigned char*>(Send(TLM_GETUSERDATA, 0, h));
  ASSERT_NE(data, nullptr);
  // The block of a new item starts out zeroed over its whole length.
  EXPECT_EQ(std::count(data, data + 256, 0), 256);
  EXPECT_EQ(Send(TLM_GETUSERDATA, 0, 99), 0);
}

// One TVM_EXPAND call on a P with two children, given the state P starts in and the bits and rows
// it must end with.
struct ExpandCase {
  const char* name;
  UINT initial;  // state bits of P before
  WPARAM code;
  LRESULT result;
  UINT expected;  // expansion bits of P after
  bool childrenShown;
};

class ExpandTest : public TreeListTest, public ::testing::WithParamInterface<ExpandCase> {};

TEST_P(ExpandTest, SetsTheExpansionBits) {
  const ExpandCase& c = GetParam();
  // The starting bits are set by the insert itself, so no earlier TVM_EXPAND can influence the
  // case.
  HTREEITEM p = Insert(TVI_ROOT, TVI_LAST, u"P", 0, TVIF_STATE, c.initial);
  Insert(p, TVI_LAST, u"a");
  Insert(p, TVI_LAST, u"b");
  parent->Clear();
  EXPECT_EQ(Send(TVM_EXPAND, c.code, p), c.result);
  // Other state bits are masked out, so the table needs to list just the three that concern
  // expansion.
  EXPECT_EQ(State(p) & (TVIS_EXPANDED | TVIS_EXPANDEDONCE | TVIS_EXPANDPARTIAL), c.expected);
  // Three rows are P, a and b; one row is P alone.
  EXPECT_EQ(Send(TLM_GETROWCOUNT), c.childrenShown ? 3 : 1);
}

constexpr UINT E = TVIS_EXPANDED;
constexpr UINT ONCE = TVIS_EXPANDEDONCE;
constexpr UINT PART = TVIS_EXPANDPARTIAL;

// TVIS_EXPANDEDONCE outlives a collapse, whereas the partial bit is cleared even if P was already
// collapsed. TVE_EXPANDNEXT aims at the parent of the given item; P has none, so the call succeeds
// and P stays as it was. An unknown code returns 0 and changes nothing.
INSTANTIATE_TEST_SUITE_P(
    Codes, ExpandTest,
    ::testing::Values(ExpandCase{"Expand", 0, TVE_EXPAND, 1, E | ONCE, true},
                      ExpandCase{"ExpandPartial", 0, TVE_EXPAND | TVE_EXPANDPARTIAL, 1,
                                 E | ONCE | PART, true},
                      ExpandCase{"PartialBecomesFull", E | ONCE | PART, TVE_EXPAND, 1, E | ONCE,
                                 true},
                      ExpandCase{"Collapse", E | ONCE, TVE_COLLAPSE, 1, ONCE, false},
                      ExpandCase{"CollapseCollapsedClearsPartial", PART, TVE_COLLAPSE, 1, 0, false},
                      ExpandCase{"Toggle", 0, TVE_TOGGLE, 1, E | ONCE, true},
                      ExpandCase{"ToggleBack", E | ONCE, TVE_TOGGLE, 1, ONCE, false},
                      ExpandCase{"ParentOfTopLevel", 0, TVE_EXPAND | TVE_EXPANDNEXT, 1, 0, false},
                      ExpandCase{"UnknownCode", 0, 4, 0, 0, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(TreeListTest, ExpansionNotifiesBeforeAndAfter) {
  HTREEITEM p = Insert(TVI_ROOT, TVI_LAST, u"P");
  Insert(p, TVI_LAST, u"a");
  parent->Clear();
  Expand(p);
  ASSERT_EQ(parent->Codes(), (std::vector<UINT>{TVN_ITEMEXPANDINGW, TVN_ITEMEXPANDEDW}));
  EXPECT_EQ(parent->notices[0].action, TVE_EXPAND);
  EXPECT_EQ(parent->notices[0].hNew, p);
  // A handle that names no item fails.
  EXPECT_EQ(Send(TVM_EXPAND, TVE_EXPAND, 77), 0);
}

TEST_F(TreeListTest, CollapseResetDeletesTheChildren) {
  HTREEITEM p = Insert(TVI_ROOT, TVI_LAST, u"P");
  Insert(p, TVI_LAST, u"a");
  Insert(p, TVI_LAST, u"b");
  // P was never expanded, so the reset has to delete the children even when there is nothing to
  // collapse.
  EXPECT_EQ(Send(TVM_EXPAND, TVE_COLLAPSE | TVE_COLLAPSERESET, p), 1);
  EXPECT_EQ(Send(TVM_GETCOUNT), 1);
  EXPECT_EQ(Next(TVGN_CHILD, p), 0);
}

TEST_F(TreeListTest, RecursiveExpansionOpensEveryAncestor) {
  HTREEITEM p = Insert(TVI_ROOT, TVI_LAST, u"P");
  HTREEITEM q = Insert(p, TVI_LAST, u"Q");
  Insert(q, TVI_LAST, u"leaf");
  // P is still collapsed and the call names just Q; P must open as well for all three items to
  // become rows.
  EXPECT_EQ(Send(TVM_EXPAND, TVE_EXPAND | TVE_EXPANDRECURSIVE, q), 1);
  EXPECT_EQ(Send(TLM_GETROWCOUNT), 3);
}

TEST_F(TreeListTest, CollapsingAnAncestorMovesTheCaretUpWithNotifications) {
  HTREEITEM p = Insert(TVI_ROOT, TVI_LAST, u"P");
  HTREEITEM a = Insert(p, TVI_LAST, u"a");
  Expand(p);
  ASSERT_EQ(Send(TVM_SELECTITEM, TVGN_CARET, a), 1);
  parent->Clear();
  Expand(p, TVE_COLLAPSE);
  // The caret can't stay on a hidden row, so it moves to the item being collapsed, and the
  // selected bit moves with it.
  EXPECT_EQ(Next(TVGN_CARET, 0), static_cast<LRESULT>(p));
  ASSERT_EQ(parent->Count(TVN_SELCHANGEDW), 1);
  EXPECT_EQ(State(p) & TVIS_SELECTED, TVIS_SELECTED);
  EXPECT_EQ(State(a) & TVIS_SELECTED, 0u);
}

TEST_F(TreeListTest, SettingTheExpandedStateRunsTheExpansion) {
  HTREEITEM p = Insert(TVI_ROOT, TVI_LAST, u"P");
  Insert(p, TVI_LAST, u"a");
  TVITEMW it{};
  it.mask = TVIF_STATE;
  it.hItem = p;
  it.state = TVIS_EXPANDED;
  // With the expanded bit in the mask, the write must go through the same path as TVM_EXPAND: the
  // child becomes a row and the parent is notified, instead of a bit merely being stored.
  it.stateMask = TVIS_EXPANDED;
  EXPECT_EQ(Send(TVM_SETITEMW, 0, reinterpret_cast<LPARAM>(&it)), 1);
  EXPECT_EQ(Send(TLM_GETROWCOUNT), 2);
  EXPECT_EQ(parent->Count(TVN_ITEMEXPANDEDW), 1);
}

TEST_F(TreeListTest, ScrolledPastTheEndTheTopRowFollowsADeletion) {
  Resize(300, 100);  // a handful of whole rows
  std::vector<HTREEITEM> items;
  for (int i = 0; i < 20; ++i) {
    items.push_back(Insert(TVI_ROOT, TVI_LAST, u"row"));
  }
  ASSERT_GT(D().nFullRows, 0u);
  Send(TVM_SELECTITEM, TVGN_FIRSTVISIBLE, items[19]);
  // With 4 full rows, for example, asking for the last item stops at 20 - 4 + 1 = 17.
  EXPECT_EQ(D().nTopRow, 20 - D().nFullRows + 1);  // one row past the end at most
  // Deletes from the end, leaving 10 rows, so the old top row is beyond the new limit; with 4 full
  // rows that limit is 7.
  for (int i = 19; i >= 10; --i) {
    Send(TVM_DELETEITEM, 0, items[static_cast<std::size_t>(i)]);
  }
  // Computed in a signed type because the limit is negative when fewer rows exist than fit; the
  // comparison then uses 0.
  long long maxTop = static_cast<long long>(D().nRowCount) - D().nFullRows + 1;
  EXPECT_LE(static_cast<long long>(D().nTopRow), std::max(0LL, maxTop));
  // Fewer rows than fit: the arithmetic must not wrap below zero.
  Send(TVM_DELETEITEM, 0, TVI_ROOT);
  Insert(TVI_ROOT, TVI_LAST, u"one");
  // One row and several full rows: an unsigned difference would give a huge top row here.
  EXPECT_EQ(D().nTopRow, 0u);
}

}  // namespace

namespace {

// Every message number of the interface with null records and bad handles answers without
// touching anything it was not given.
TEST_F(TreeListTest, NullRecordsAndBadHandlesAreAnsweredSafely) {
  AddColumn(0, 100);
  AddColumn(1, 100);
  HTREEITEM h = Insert(TVI_ROOT, TVI_LAST, u"x");
  // Messages that take an item handle in lParam. The bad values below go to these alone, since
  // another message may read lParam as a pointer and would follow it to an invalid address.
  const std::set<UINT> handleMessages = {
      TVM_DELETEITEM,     TVM_EXPAND,          TVM_GETNEXTITEM,    TVM_SELECTITEM,
      TVM_ENSUREVISIBLE,  TVM_SETINSERTMARK,   TVM_CREATEDRAGIMAGE, TLM_FOCUSITEM,
      TLM_GETITEMVISIBILITY, TLM_SELECTCHILDREN, TLM_GETUSERDATA,   TLM_GETROWOFITEM,
      TLM_MARKCELL,       TLM_SELECTCELL,      TVM_SORTCHILDREN};
  for (UINT msg = 0x1100; msg <= 0x115F; ++msg) {
    if (msg == TVM_DELETEITEM || msg == TVM_SETIMAGELIST || msg == TVM_SETTOOLTIPS) {
      continue;  // these act on 0 by design (delete all, clear the list or the tooltip)
    }
    // Zero, a value that is valid both as a column and as the handle of the single item, and one
    // far out of range.
    for (WPARAM w : {WPARAM{0}, WPARAM{1}, WPARAM{0xFFFFFFFF}}) {
      SCOPED_TRACE(::testing::Message() << std::hex << msg << " " << w);
      LRESULT r = Send(msg, w, 0);
      if (handleMessages.count(msg)) {
        // A handle not in use, a value just past the TVI_ROOT code, and all bits set.
        for (LPARAM bad : {LPARAM{99}, static_cast<LPARAM>(TVI_ROOT + 5), LPARAM{-1}}) {
          Send(msg, w, bad);
        }
      }
      (void)r;
    }
  }
  // After the whole sweep the one item must still be there with its text.
  EXPECT_EQ(Text(h), u"x");
  EXPECT_EQ(Send(TVM_GETCOUNT), 1);
}

}  // namespace
