// The window class and its state: process-wide resources, image lists and their owner, styles,
// fonts and row heights, single expansion, buttons, and drag images.
#include "treelist_fixture.h"

namespace {

// The count runs one below the number of live controls: -1 with none, 0 with one, 1 with two. The
// fonts go only when the count is back at -1, and a third control then shows that they can be made
// again.
TEST(TreeListClassTest, SharedResourcesLiveAsLongAsAnyControl) {
  EXPECT_EQ(RegisterTreeListClass(), 1);
  EXPECT_EQ(RegisterTreeListClass(), 1);
  // Each later count is measured from -1, so a control left alive elsewhere stops the test here
  // instead of failing the checks below for no visible reason.
  ASSERT_EQ(TreeListGlobalRefCount(), -1) << "a control of another test is still alive";
  auto first = std::make_unique<TreeListWnd>(nullptr, 0, 1);
  EXPECT_EQ(TreeListGlobalRefCount(), 0);
  EXPECT_TRUE(TreeListGlobalFontsMade());
  auto second = std::make_unique<TreeListWnd>(nullptr, 0, 2);
  EXPECT_EQ(TreeListGlobalRefCount(), 1);
  first.reset();
  EXPECT_TRUE(TreeListGlobalFontsMade());
  second.reset();
  EXPECT_EQ(TreeListGlobalRefCount(), -1);
  EXPECT_FALSE(TreeListGlobalFontsMade());
  TreeListWnd again(nullptr, 0, 3);
  EXPECT_TRUE(TreeListGlobalFontsMade());
  EXPECT_EQ(again.SendMessage(TVM_GETITEMHEIGHT, 0, 0), again.Data()->nFontHeight + 2);
}

TEST_F(TreeListTest, ImageListsSetTheSizesAndBelongToTheControl) {
  auto* images = new TreeListImageList;
  images->cx = 20;
  images->cy = 24;
  // The answer is the list set before, here none. The control takes over the raw pointer, so the
  // test must not delete it.
  EXPECT_EQ(Send(TVM_SETIMAGELIST, TVSIL_NORMAL, reinterpret_cast<LPARAM>(images)), 0);
  EXPECT_EQ(Send(TVM_GETIMAGELIST, TVSIL_NORMAL), reinterpret_cast<LRESULT>(images));
  EXPECT_EQ(D().cxImage, 20);
  EXPECT_EQ(D().cxCellImage, 20);  // the cells follow the normal list
  // The image is taller than a text row, so it decides the height: 24 + 2 = 26.
  EXPECT_EQ(Send(TVM_GETITEMHEIGHT), 26);
  EXPECT_EQ(Send(TVM_SETIMAGELIST, 1, 0), 0);  // no such list
  // The built-in check boxes.
  EXPECT_EQ(Send(TVM_SETIMAGELIST, TVSIL_STATE, reinterpret_cast<LPARAM>(HIMAGELIST_THEME)), 0);
  EXPECT_EQ(D().cxStateImage, 16);
  EXPECT_EQ(Send(TVM_SETIMAGELIST, TVSIL_STATE, 0), 0);  // a built-in list is not handed back
  EXPECT_EQ(D().cxStateImage, 0);
  // The control destroys the list with itself (LeakSanitizer would report it otherwise).
}

TEST_F(TreeListTest, ASharedImageListSurvivesTheControl) {
  auto images = std::make_unique<TreeListImageList>();
  // The mask 0 does not filter any bits out, so the sharing style is taken. Without it the control
  // would destroy a list that the unique_ptr also deletes.
  Send(TVM_SETEXTENDEDSTYLE, 0, TVS_EX_SHAREIMAGELISTS);
  Send(TVM_SETIMAGELIST, TVSIL_NORMAL, reinterpret_cast<LPARAM>(images.get()));
  Send(TVM_SETIMAGELIST, TVSIL_STATE, reinterpret_cast<LPARAM>(images.get()));
  Make(0);  // destroys the control
  EXPECT_EQ(images->cx, 16);  // still ours (AddressSanitizer would see a use after free)
}

TEST_F(TreeListTest, StyleChangesReachTheControl) {
  UINT plainHeight = static_cast<UINT>(Send(TVM_GETITEMHEIGHT));
  tree->SetStyle(TVS_CHECKBOXES);
  EXPECT_EQ(Send(TVM_GETIMAGELIST, TVSIL_STATE), reinterpret_cast<LRESULT>(HIMAGELIST_THEME));
  // The larger bound counts: a plain row of 15 has to grow to at least 18, while one of 22 must
  // not shrink.
  EXPECT_GE(static_cast<UINT>(Send(TVM_GETITEMHEIGHT)), std::max(plainHeight, 18u));
  // SetStyle replaces the whole style word, so leaving out TVS_CHECKBOXES also takes the built-in
  // state list away.
  tree->SetStyle(TVS_HASBUTTONS | TVS_LINESATROOT);
  EXPECT_EQ(Send(TVM_GETIMAGELIST, TVSIL_STATE), 0);
  EXPECT_EQ(D().bLinesAtRoot, 1);
  tree->SetStyle(TVS_HASBUTTONS | TVS_LINESATROOT | WS_DISABLED);
  EXPECT_EQ(D().bEnabled, 0);
  EXPECT_FALSE(tree->isEnabled());
  // The disabled state is kept in step both ways: the style bit disables the widget, and enabling
  // the widget clears the bit.
  tree->setEnabled(true);
  EXPECT_EQ(D().bEnabled, 1);
  EXPECT_EQ(tree->GetStyle() & WS_DISABLED, 0u);
}

TEST_F(TreeListTest, HiddenHeadersGiveTheirRowsBack) {
  AddColumn(0, 100);
  UINT withHeader = D().nFullRows;
  // Without a visible header to start from, the zero expected below would prove nothing.
  ASSERT_GT(D().cyHeader, 0u);
  Send(TVM_SETEXTENDEDSTYLE, TVS_EX_HIDEHEADERS, TVS_EX_HIDEHEADERS);
  EXPECT_EQ(D().cyHeader, 0u);
  EXPECT_GT(D().nFullRows, withHeader);
  Send(TVM_SETEXTENDEDSTYLE, TVS_EX_HIDEHEADERS, 0);
  EXPECT_EQ(D().nFullRows, withHeader);
}

TEST_F(TreeListTest, AFontChangeRemeasuresTheRows) {
  HTREEITEM h = Insert(TVI_ROOT, TVI_LAST, u"x");
  // A planted stale width. The new font must reset it to 0, since a width measured with the old
  // font would no longer fit the text.
  tree->Data()->Item(h)->cxText = 33;  // as painting measured it
  QFont big = tree->font();
  big.setPixelSize(30);
  Send(WM_SETFONT, reinterpret_cast<WPARAM>(&big));
  EXPECT_GT(D().nFontHeight, 30);
  EXPECT_EQ(Send(TVM_GETITEMHEIGHT), D().nFontHeight + 2);
  EXPECT_EQ(D().Item(h)->cxText, 0);
  Send(WM_SETFONT, 0);
  EXPECT_LT(D().nFontHeight, 30);
}

TEST_F(TreeListTest, ButtonsFollowTheChildrenUnlessTheItemSaidOtherwise) {
  HTREEITEM follows = Insert(TVI_ROOT, TVI_LAST, u"follows");
  // The mask makes the zero count an explicit statement, which switches the automatic button off
  // for this item even after it gets a child.
  HTREEITEM never = Insert(TVI_ROOT, TVI_LAST, u"never", 0, TVIF_CHILDREN);  // cChildren 0
  EXPECT_EQ(D().Item(follows)->flags & TIX_BUTTON, 0);
  HTREEITEM child = Insert(follows, TVI_LAST, u"c");
  Insert(never, TVI_LAST, u"c");
  EXPECT_NE(D().Item(follows)->flags & TIX_BUTTON, 0);
  EXPECT_EQ(D().Item(never)->flags & TIX_BUTTON, 0);
  Send(TVM_DELETEITEM, 0, child);
  EXPECT_EQ(D().Item(follows)->flags & TIX_BUTTON, 0);
  TVITEMW get{};
  get.mask = TVIF_CHILDREN;
  get.hItem = never;
  Send(TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&get));
  // The query reports the child that really exists, not the 0 given at insertion; that 0 governs
  // the button alone.
  EXPECT_EQ(get.cChildren, 1);
}

TEST_F(TreeListTest, SingleExpansionClosesTheOldBranchAndOpensTheNew) {
  Make(TVS_SINGLEEXPAND);
  HTREEITEM p = Insert(TVI_ROOT, TVI_LAST, u"P", 0, TVIF_STATE, TVIS_EXPANDED);
  EXPECT_EQ(State(p) & TVIS_EXPANDED, 0u);  // not taken at insertion with this style
  HTREEITEM p1 = Insert(p, TVI_LAST, u"p1");
  HTREEITEM q = Insert(TVI_ROOT, TVI_LAST, u"Q");
  Insert(q, TVI_LAST, u"q1");
  Send(TVM_SELECTITEM, TVGN_CARET, p);
  EXPECT_NE(State(p) & TVIS_EXPANDED, 0u);
  // P is row 0, so its child in row 1 shows that the rows were laid out again and not just the
  // state bit set.
  EXPECT_EQ(Send(TLM_GETROWOFITEM, 0, p1), 1);
  parent->Clear();
  Send(TVM_SELECTITEM, TVGN_CARET, q);
  EXPECT_EQ(parent->Count(TVN_SINGLEEXPAND), 1);
  EXPECT_EQ(State(p) & TVIS_EXPANDED, 0u);
  EXPECT_NE(State(q) & TVIS_EXPANDED, 0u);
  // Bit 0 of the answer keeps the old branch open.
  parent->answer[TVN_SINGLEEXPAND] = [](NMHDR*) -> LRESULT { return 1; };
  // Q is the open branch now. With the answer 1 it stays open while P opens as well, so both end
  // up expanded.
  Send(TVM_SELECTITEM, TVGN_CARET, p);
  EXPECT_NE(State(q) & TVIS_EXPANDED, 0u);
  EXPECT_NE(State(p) & TVIS_EXPANDED, 0u);
}

TEST_F(TreeListTest, ShowSelectionAlwaysScrollsTheNewCaretIntoView) {
  Make(TVS_SHOWSELALWAYS, 300, 100);
  std::vector<HTREEITEM> items;
  for (int i = 0; i < 30; ++i) {
    items.push_back(Insert(TVI_ROOT, TVI_LAST, u"row"));
  }
  // To show row 25 without scrolling, 26 rows would have to fit into 100 pixels, less than 4
  // pixels each.
  Send(TVM_SELECTITEM, TVGN_CARET, items[25]);
  EXPECT_EQ(Send(TLM_GETITEMVISIBILITY, 0, items[25]), 4);
  EXPECT_GT(D().nTopRow, 0u);
}

TEST_F(TreeListTest, DragImages) {
  AddColumn(0, 100);
  AddColumn(1, 100);
  HTREEITEM h = Insert(TVI_ROOT, TVI_LAST, u"drag me");
  // The caller owns the returned list, so a unique_ptr takes it over.
  std::unique_ptr<TreeListImageList> image(
      reinterpret_cast<TreeListImageList*>(Send(TVM_CREATEDRAGIMAGE, 0, h)));
  ASSERT_NE(image, nullptr);
  ASSERT_EQ(image->images.size(), 1u);
  EXPECT_LE(image->cx, 240);
  EXPECT_LE(image->cy, 32);
  std::unique_ptr<TreeListImageList> cell(
      reinterpret_cast<TreeListImageList*>(Send(TVM_CREATEDRAGIMAGE, 1, h)));
  ASSERT_NE(cell, nullptr);  // a cell without a record shows "????"
  // Four characters count one font height each: a height of 15 gives 60, and above 60 the limit of
  // 240 takes over.
  EXPECT_EQ(cell->cx, std::min(240, 4 * D().nFontHeight));
  // Only columns 0 and 1 exist, and 99 is no inserted item; both requests yield 0 instead of an
  // image.
  EXPECT_EQ(Send(TVM_CREATEDRAGIMAGE, 2, h), 0);
  EXPECT_EQ(Send(TVM_CREATEDRAGIMAGE, 0, 99), 0);
}

}  // namespace
