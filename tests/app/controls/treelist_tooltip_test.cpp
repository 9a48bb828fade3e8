// Tooltips through the real window: shown over cut-off texts only, laid over the text, asked
// from the host with a delay counted in timer ticks, hidden by leaving and by editing, and
// transparent for the mouse.
#include "treelist_fixture.h"

#include "app/controls/treelist/TreeListToolTip.h"

#include <QTest>
#include <QWindow>

namespace {

class ToolTipTest : public ::testing::Test, protected ShownTreeList {
 protected:
  void SetUp() override {
    ASSERT_TRUE(Show(TVS_HASBUTTONS | TVS_LINESATROOT | TVS_EDITLABELS, 13, QSize(420, 260),
                     QRect(0, 0, 420, 260)));
    Send(TVM_SETEXTENDEDSTYLE, TVS_EX_SUBSELECT, TVS_EX_SUBSELECT);
    AddColumns({120, 80, 100});
    fits = InsertText(tree, TVI_ROOT, u"short");
    cut = InsertText(tree, TVI_ROOT, u"a rather long item text that is cut off");
    SetCell(fits, 1, u"a cell text far too long for it");
    SetCell(fits, 2, u"fits");
    tree->viewport()->grab();  // texts measured as the user sees them
    TreeListWnd::SetCursorSource([this] { return cursor; });
  }
  void TearDown() override {
    TreeListWnd::SetCursorSource(nullptr);
    EXPECT_EQ(tree->LockViolations(), 0);
    host.reset();
  }
  RECT Label(HTREEITEM h, UINT column) {
    RECT r{};
    r.left = static_cast<LONG>(h);
    Send(TVM_GETITEMRECT, column == 0 ? 1 : ((column << 24) | 0x81), reinterpret_cast<LPARAM>(&r));
    return r;
  }
  // Moves the mouse onto an item's or a cell's text (or anywhere in the list).
  void MoveTo(QPoint inList) {
    cursor = tree->viewport()->mapToGlobal(inList);
    QTest::mouseMove(window, tree->viewport()->mapTo(host.get(), inList));
  }
  void MoveOnto(HTREEITEM h, UINT column, int dx = 6) {
    RECT r = Label(h, column);
    MoveTo(QPoint(r.left + dx, (r.top + r.bottom) / 2));
  }
  void Tick() { Send(WM_TIMER, TL_TOOLTIP_TIMER); }
  TreeListToolTipWnd* Tip() { return qobject_cast<TreeListToolTipWnd*>(D().hToolTip); }
  bool TipShown() { return Tip() != nullptr && Tip()->isVisible(); }

  HTREEITEM fits = 0;
  HTREEITEM cut = 0;
  QPoint cursor;
};

TEST_F(ToolTipTest, OnlyACutOffTextShowsItsFullTextOverIt) {
  MoveOnto(fits, 0);
  EXPECT_FALSE(TipShown());
  EXPECT_EQ(D().hTipItem, 0u);
  MoveOnto(cut, 0);
  ASSERT_TRUE(TipShown());
  EXPECT_EQ(Tip()->Text(), "a rather long item text that is cut off");
  RECT r = Label(cut, 0);
  EXPECT_EQ(Tip()->pos(), tree->viewport()->mapToGlobal(QPoint(r.left, r.top)));
  EXPECT_GT(Tip()->width(), D().xColumnEdges[1] - r.left);  // wider than the cut label
  // Cells likewise.
  MoveOnto(fits, 2);
  EXPECT_FALSE(TipShown());
  MoveOnto(fits, 1);
  ASSERT_TRUE(TipShown());
  EXPECT_EQ(Tip()->Text(), "a cell text far too long for it");
  EXPECT_EQ(D().nTipColumn, 1u);
}

TEST_F(ToolTipTest, LeavingTheTextHidesTheTip) {
  MoveOnto(cut, 0);
  ASSERT_TRUE(TipShown());
  MoveTo(QPoint(200, static_cast<int>(D().cyHeader) + 6 * D().nRowHeight));  // below the rows
  EXPECT_FALSE(TipShown());
  EXPECT_EQ(D().hTipItem, 0u);

  // Leaving the window sends no move; the next tick of the timer sees it.
  MoveOnto(cut, 0);
  ASSERT_TRUE(TipShown());
  cursor = host->mapToGlobal(QPoint(2000, 2000));
  Tick();
  EXPECT_FALSE(TipShown());
}

TEST_F(ToolTipTest, TheHostsTipWithADelayShowsAfterThreeTicks) {
  Send(TVM_SETEXTENDEDSTYLE, TVS_EX_TOOLTIPNOTIFY, TVS_EX_TOOLTIPNOTIFY);
  static WCHAR text[] = u"from the host";
  host->answer[TLN_ITEMTOOLTIP] = [](NMHDR* hdr) -> LRESULT {
    auto* tip = reinterpret_cast<NMTREELISTTIP*>(hdr);
    tip->item.pszText = text;
    tip->item.mask |= TLIF_TIPDELAY;
    tip->item.lParam = 1200;
    return 1;
  };
  MoveOnto(fits, 0);
  EXPECT_EQ(D().nTipCountdown, 3u);
  Tick();
  Tick();
  EXPECT_FALSE(TipShown());
  Tick();
  ASSERT_TRUE(TipShown());
  EXPECT_EQ(Tip()->Text(), "from the host");
  EXPECT_EQ(host->Count(TLN_ITEMTOOLTIP), 1);
  MoveOnto(fits, 0, 10);  // within the same item: not asked again, not moved
  EXPECT_EQ(host->Count(TLN_ITEMTOOLTIP), 1);

  // Moved to another item before the countdown ends: that tip never shows.
  MoveTo(QPoint(200, static_cast<int>(D().cyHeader) + 6 * D().nRowHeight));
  EXPECT_FALSE(TipShown());
  host->Clear();
  MoveOnto(fits, 0);
  EXPECT_EQ(D().nTipCountdown, 3u);
  RECT r = Label(fits, 2);
  cursor = tree->viewport()->mapToGlobal(QPoint(r.left + 4, (r.top + r.bottom) / 2));
  Tick();
  Tick();
  Tick();
  EXPECT_FALSE(TipShown());
  EXPECT_EQ(D().nTipColumn, 2u);  // the cell now under the mouse asked for its own
}

TEST_F(ToolTipTest, AnEmptyAnswerShowsNothing) {
  Send(TVM_SETEXTENDEDSTYLE, TVS_EX_TOOLTIPNOTIFY, TVS_EX_TOOLTIPNOTIFY);
  static WCHAR empty[] = u"";
  host->answer[TLN_ITEMTOOLTIP] = [](NMHDR* hdr) -> LRESULT {
    reinterpret_cast<NMTREELISTTIP*>(hdr)->item.pszText = empty;
    return 1;
  };
  MoveOnto(cut, 0);
  EXPECT_FALSE(TipShown());
}

TEST_F(ToolTipTest, EditingHidesTheTipAndNoneShowsOverTheEditedCell) {
  MoveOnto(fits, 1);
  ASSERT_TRUE(TipShown());
  ASSERT_NE(Send(TVM_EDITLABELW, 1, fits), 0);
  EXPECT_FALSE(TipShown());
  MoveOnto(fits, 1, 12);
  EXPECT_FALSE(TipShown());
  Send(TVM_ENDEDITLABELNOW, 1);
  MoveOnto(fits, 1, 14);
  EXPECT_TRUE(TipShown());
}

TEST_F(ToolTipTest, TheMousePassesThroughTheTip) {
  MoveOnto(cut, 0);
  ASSERT_TRUE(TipShown());
  host->Clear();
  QTest::mouseClick(Tip()->windowHandle(), Qt::LeftButton, Qt::NoModifier, QPoint(8, 4));
  ASSERT_EQ(host->Count(NM_CLICK), 1);
  for (const Notice& n : host->notices) {
    if (n.code == NM_CLICK) {
      EXPECT_EQ(n.hNew, cut);
    }
  }
  EXPECT_EQ(D().hCaret, cut);
}

TEST_F(ToolTipTest, NoTipsWithTheNoTooltipStyleOrWhenDisabled) {
  tree->SetStyle(tree->GetStyle() | TVS_NOTOOLTIPS);
  MoveOnto(cut, 0);
  EXPECT_FALSE(TipShown());
  tree->SetStyle(tree->GetStyle() & ~TVS_NOTOOLTIPS);
  MoveOnto(cut, 0, 8);
  ASSERT_TRUE(TipShown());
  tree->SetStyle(tree->GetStyle() | TVS_NOTOOLTIPS);  // gaining the style hides it
  EXPECT_FALSE(TipShown());
}

}  // namespace
