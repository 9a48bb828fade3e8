// Parents that call back into the control from their notifications, and parents that refuse.
// The control's lock must be free whenever the parent runs: every fixture checks that no
// handler was entered while it was held.
#include "treelist_fixture.h"

namespace {

// Checks how the control behaves when its parent acts from inside a notification or refuses one.
// Each test starts from two roots, P with children a and b, and Q, with P collapsed. A handler
// stored in parent->answer under a notification code runs while the message sent by the test is
// still being processed, and a non-zero result from a selecting or expanding handler refuses the
// change. Tests then compare the tree, rows, caret and recorded notices with what should be left.
class ParentTest : public TreeListTest {
 protected:
  void SetUp() override {
    TreeListTest::SetUp();
    P = Insert(TVI_ROOT, TVI_LAST, u"P");
    a = Insert(P, TVI_LAST, u"a");
    b = Insert(P, TVI_LAST, u"b");
    Q = Insert(TVI_ROOT, TVI_LAST, u"Q");
    // Drops what was recorded while the tree was built, so that counts in the tests start at zero.
    parent->Clear();
  }
  HTREEITEM P = 0, a = 0, b = 0, Q = 0;
};

TEST_F(ParentTest, ChildrenInsertedWhileExpandingAreShown) {
  HTREEITEM lazy = Insert(TVI_ROOT, TVI_LAST, u"lazy", 0, TVIF_CHILDREN, 0);
  TVITEMW kids{};
  kids.mask = TVIF_CHILDREN;
  kids.hItem = lazy;
  kids.cChildren = 1;  // a button before the children exist
  Send(TVM_SETITEMW, 0, reinterpret_cast<LPARAM>(&kids));
  parent->answer[TVN_ITEMEXPANDINGW] = [&](NMHDR* hdr) -> LRESULT {
    auto* nm = reinterpret_cast<NMTREEVIEWW*>(hdr);
    // Loads children only on opening and only while there are none, so a second expansion would
    // not add them twice.
    if (nm->action == TVE_EXPAND && Next(TVGN_CHILD, nm->itemNew.hItem) == 0) {
      Insert(nm->itemNew.hItem, TVI_LAST, u"loaded 1");
      Insert(nm->itemNew.hItem, TVI_LAST, u"loaded 2");
    }
    return 0;
  };
  EXPECT_TRUE(Expand(lazy));
  EXPECT_EQ(Send(TLM_GETROWCOUNT), 5);  // P, Q, lazy and its two children
  // P is collapsed, so the rows are P 0, Q 1, lazy 2, "loaded 1" 3 and "loaded 2" 4.
  EXPECT_EQ(Send(TLM_GETROWOFITEM, 0, Next(TLGN_LASTCHILD, lazy)), 4);
}

TEST_F(ParentTest, SelectionHandlersMayChangeTheControl) {
  Expand(P);
  parent->answer[TVN_SELCHANGEDW] = [&](NMHDR* hdr) -> LRESULT {
    auto* nm = reinterpret_cast<NMTREEVIEWW*>(hdr);
    // The caret has already moved when TVN_SELCHANGEDW arrives.
    EXPECT_EQ(Next(TVGN_CARET, 0), static_cast<LRESULT>(nm->itemNew.hItem));
    std::u16string text = u"picked";
    TVITEMW it{};
    it.mask = TVIF_TEXT;
    it.hItem = nm->itemNew.hItem;
    it.pszText = text.data();
    Send(TVM_SETITEMW, 0, reinterpret_cast<LPARAM>(&it));
    Insert(TVI_ROOT, TVI_LAST, u"log");
    return 0;
  };
  EXPECT_EQ(Send(TVM_SELECTITEM, TVGN_CARET, b), 1);
  EXPECT_EQ(Text(b), u"picked");
  // Four items from the fixture and one "log"; a handler run twice would have made it six.
  EXPECT_EQ(Send(TVM_GETCOUNT), 5);
  // P is open here, so each of the five items has a row.
  EXPECT_EQ(Send(TLM_GETROWCOUNT), 5);
}

TEST_F(ParentTest, DeletionHandlersMayDeleteOtherItems) {
  Expand(P);
  parent->answer[TVN_DELETEITEMW] = [&](NMHDR* hdr) -> LRESULT {
    auto* nm = reinterpret_cast<NMTREEVIEWW*>(hdr);
    // Deleting Q raises this same notification again from inside the handler. The test for a stops
    // that nested call from trying to delete Q once more.
    if (nm->itemOld.hItem == a) {
      EXPECT_EQ(Send(TVM_DELETEITEM, 0, Q), 1);  // another branch goes as well
    }
    return 0;
  };
  EXPECT_EQ(Send(TVM_DELETEITEM, 0, a), 1);
  EXPECT_EQ(Children(TVI_ROOT), (std::vector<HTREEITEM>{P}));
  EXPECT_EQ(Children(P), (std::vector<HTREEITEM>{b}));
  EXPECT_EQ(Rows(), (std::vector<HTREEITEM>{P, b}));
}

TEST_F(ParentTest, AnItemDeletedDuringItsOwnNotificationEndsTheOperation) {
  parent->answer[TVN_ITEMEXPANDINGW] = [&](NMHDR* hdr) -> LRESULT {
    // The item the control is about to open disappears, so the request must fail without touching
    // it again.
    Send(TVM_DELETEITEM, 0, reinterpret_cast<NMTREEVIEWW*>(hdr)->itemNew.hItem);
    return 0;
  };
  EXPECT_EQ(Send(TVM_EXPAND, TVE_EXPAND, P), 0);
  // P took its children a and b along, which leaves Q.
  EXPECT_EQ(Send(TVM_GETCOUNT), 1);
  EXPECT_EQ(Rows(), (std::vector<HTREEITEM>{Q}));
  parent->answer.erase(TVN_ITEMEXPANDINGW);

  parent->answer[TVN_SELCHANGINGW] = [&](NMHDR* hdr) -> LRESULT {
    Send(TVM_DELETEITEM, 0, reinterpret_cast<NMTREEVIEWW*>(hdr)->itemNew.hItem);
    return 0;
  };
  EXPECT_EQ(Send(TVM_SELECTITEM, TVGN_CARET, Q), 0);
  EXPECT_EQ(Next(TVGN_CARET, 0), 0);
  // A selection abandoned halfway must not leave the deleted item counted.
  EXPECT_EQ(D().nSelected, 0u);
  EXPECT_EQ(Send(TVM_GETCOUNT), 0);
}

TEST_F(ParentTest, DeletionIsRefusedWhileTheControlSearchesSortedPlaces) {
  HTREEITEM cb = 0;
  parent->answer[TVN_GETDISPINFOW] = [&](NMHDR* hdr) -> LRESULT {
    auto* di = reinterpret_cast<NMTVDISPINFOW*>(hdr);
    // Static, because the control reads the text through this pointer after the handler has
    // returned.
    static std::u16string text = u"m";
    di->item.pszText = text.data();
    EXPECT_EQ(Send(TVM_DELETEITEM, 0, Q), 0);  // the sibling list must stay as it is
    // Insertion is refused for the same reason as deletion, and handle 0 reports it.
    EXPECT_EQ(Insert(TVI_ROOT, TVI_LAST, u"no"), 0u);
    return 0;
  };
  TVINSERTSTRUCTW ins{};
  ins.hParent = TVI_ROOT;
  ins.hInsertAfter = TVI_LAST;
  ins.item.mask = TVIF_TEXT;
  ins.item.pszText = LPSTR_TEXTCALLBACKW;
  cb = static_cast<HTREEITEM>(Send(TVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&ins)));
  ASSERT_NE(cb, 0u);
  // A sorted insertion compares "z" with its siblings, and reaching cb makes the control ask the
  // parent for its text.
  HTREEITEM z = Insert(TVI_ROOT, TVI_SORT, u"z");
  // Q is still there and "no" is absent, so both refused requests left no trace.
  EXPECT_EQ(Children(TVI_ROOT), (std::vector<HTREEITEM>{P, Q, cb, z}));
  EXPECT_EQ(Send(TVM_DELETEITEM, 0, Q), 1);  // allowed again afterwards
}

TEST_F(ParentTest, RefusedSelectionChangesNothing) {
  ASSERT_EQ(Send(TVM_SELECTITEM, TVGN_CARET, P), 1);
  // Selecting P was itself announced; without clearing, that notice would spoil the count of
  // TVN_SELCHANGEDW below.
  parent->Clear();
  parent->answer[TVN_SELCHANGINGW] = [](NMHDR*) -> LRESULT { return 1; };
  EXPECT_EQ(Send(TVM_SELECTITEM, TVGN_CARET, Q), 0);
  // Selecting a cell asks for the same permission as moving the caret.
  EXPECT_EQ(Send(TLM_SELECTCELL, 0, Q), 0);
  EXPECT_EQ(Next(TVGN_CARET, 0), static_cast<LRESULT>(P));
  EXPECT_NE(State(P) & TVIS_SELECTED, 0u);
  EXPECT_EQ(State(Q) & TVIS_SELECTED, 0u);
  EXPECT_EQ(parent->Count(TVN_SELCHANGEDW), 0);
  EXPECT_EQ(D().nSelected, 1u);
}

TEST_F(ParentTest, RefusedExpansionChangesNothing) {
  parent->answer[TVN_ITEMEXPANDINGW] = [](NMHDR*) -> LRESULT { return 1; };
  EXPECT_EQ(Send(TVM_EXPAND, TVE_EXPAND, P), 0);
  EXPECT_EQ(State(P) & TVIS_EXPANDED, 0u);
  EXPECT_EQ(parent->Count(TVN_ITEMEXPANDEDW), 0);
  EXPECT_EQ(Send(TLM_GETROWCOUNT), 2);
  // Through the item state the state is put back and the request fails.
  TVITEMW it{};
  it.mask = TVIF_STATE;
  it.hItem = P;
  it.state = TVIS_EXPANDED;
  it.stateMask = TVIS_EXPANDED;
  EXPECT_EQ(Send(TVM_SETITEMW, 0, reinterpret_cast<LPARAM>(&it)), 0);
  EXPECT_EQ(State(P) & TVIS_EXPANDED, 0u);
  // Bringing a hidden item into view needs its branch opened: refused, it stays hidden.
  EXPECT_EQ(Send(TVM_ENSUREVISIBLE, 0, a), 0);
  // Row -1 means the item exists but is not shown.
  EXPECT_EQ(Send(TLM_GETROWOFITEM, 0, a), -1);
}

TEST_F(ParentTest, RefusedCollapseKeepsTheCaretInsideTheBranch) {
  Expand(P);
  ASSERT_EQ(Send(TVM_SELECTITEM, TVGN_CARET, a), 1);
  // Installed after P was opened and the caret placed, because the same notification announces
  // opening and closing and this handler refuses both.
  parent->answer[TVN_ITEMEXPANDINGW] = [](NMHDR*) -> LRESULT { return 1; };
  EXPECT_EQ(Send(TVM_EXPAND, TVE_COLLAPSE, P), 0);
  EXPECT_EQ(Next(TVGN_CARET, 0), static_cast<LRESULT>(a));
  // P, a, b and Q still have their rows.
  EXPECT_EQ(Send(TLM_GETROWCOUNT), 4);
}

TEST_F(ParentTest, NotificationsCarryTheControlAsSender) {
  Send(TVM_SELECTITEM, TVGN_CARET, Q);
  // An empty list would let the loop below pass without checking anything.
  ASSERT_FALSE(parent->notices.empty());
  for (const Notice& n : parent->notices) {
    EXPECT_EQ(n.hwndFrom, tree->Handle());
    EXPECT_EQ(n.idFrom, kId);
    EXPECT_EQ(TreeListWnd::FromHandle(n.hwndFrom), tree);
  }
}

TEST_F(ParentTest, ANotifyTargetTakesThePlaceOfTheParent) {
  RecordingParent target;
  tree->SetNotifyTarget(&target);
  Send(TVM_SELECTITEM, TVGN_CARET, Q);
  EXPECT_EQ(parent->notices.size(), 0u);
  EXPECT_EQ(target.Count(TVN_SELCHANGEDW), 1);
  // The target is a local that dies before the control does, so the control must stop sending to
  // it first.
  tree->SetNotifyTarget(nullptr);
}

TEST_F(ParentTest, DestroyingTheControlDeletesItsItemsWithNotifications) {
  tree->SetNotifyTarget(parent.get());
  delete tree;
  tree = nullptr;
  // One notice each for P, a, b and Q; children of a collapsed parent are announced too.
  EXPECT_EQ(parent->Count(TVN_DELETEITEMW), 4);
  tree = new TreeListWnd(parent.get(), 0, kId);  // the fixture checks the new one
}

}  // namespace
