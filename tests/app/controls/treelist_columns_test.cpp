// Columns: insertion and deletion, the width shares of variable columns, the header and its
// width rules, and the column messages.
#include "treelist_fixture.h"

#include "app/controls/treelist/TreeListHeader.h"

namespace {

// Reads the width a column shows, cxWidth, and not cxNominal; the two differ when a minimum
// applies.
std::vector<int> Widths(const tagTreeListData& d) {
  std::vector<int> out;
  for (UINT c = 0; c < d.nColumns; ++c) {
    out.push_back(d.columns[c].cxWidth);
  }
  return out;
}

int Sum(const std::vector<int>& v) { return std::accumulate(v.begin(), v.end(), 0); }

// The variable columns have shares 1, 1 and 2, so nShareSum is 4 and the client width of 400
// splits into 400 * 1 / 4 = 100, 100 and 400 * 2 / 4 = 200.
TEST_F(TreeListTest, SharesSplitTheWidthAndRemaindersRotate) {
  AddColumn(0, -1);
  AddColumn(1, -1);
  AddColumn(2, -2);
  EXPECT_EQ(Widths(D()), (std::vector<int>{100, 100, 200}));
  EXPECT_EQ(D().cxVariable, 400);
  EXPECT_EQ(D().nShareSum, 4);
  Resize(403, 200);
  EXPECT_EQ(Sum(Widths(D())), 403);  // exactly the 3 new pixels are handed out
  // Widening by one pixel at a time gives the pixel to different columns in turn.
  std::set<int> receivers;
  // Eight steps of one pixel, from 404 to 411. The sum is checked at every step, so no pixel is
  // lost or invented. The set of receivers must end with all three columns; giving the odd pixel
  // to one fixed column would leave it too small.
  for (int w = 404; w < 412; ++w) {
    std::vector<int> before = Widths(D());
    Resize(w, 200);
    std::vector<int> after = Widths(D());
    ASSERT_EQ(Sum(after), w);
    for (std::size_t c = 0; c < after.size(); ++c) {
      if (after[c] != before[c]) {
        receivers.insert(static_cast<int>(c));
      }
    }
  }
  EXPECT_EQ(receivers.size(), 3u);
  Resize(300, 200);
  EXPECT_EQ(Sum(Widths(D())), 300);
}

// Fixed widths come off the client width first and the variable columns get the rest: 400 - 80 =
// 320, and 500 - 80 = 420 after the resize.
TEST_F(TreeListTest, FixedColumnsTakeTheirWidthFromTheVariableOnes) {
  AddColumn(0, -1);
  EXPECT_EQ(Widths(D()), (std::vector<int>{400}));
  AddColumn(1, 80);
  EXPECT_EQ(Widths(D()), (std::vector<int>{320, 80}));
  EXPECT_EQ(D().cxFixed, 80);
  EXPECT_EQ(D().cxVariable, 320);
  Resize(500, 200);  // only variable columns follow the window
  EXPECT_EQ(Widths(D()), (std::vector<int>{420, 80}));
  // Deleting the only variable column leaves the fixed ones as they were.
  EXPECT_EQ(Send(TLM_DELETECOLUMN, 0), 1);
  EXPECT_EQ(Widths(D()), (std::vector<int>{80}));
  EXPECT_EQ(D().cxVariable, 0);
  EXPECT_EQ(D().nVariableColumns, 0u);
}

// The two equal shares split 400 - 100 = 300 into 150 each. With one of them deleted, the other
// takes the whole 300 and the fixed column keeps its 100. Index 5 names no column, so that
// deletion returns 0.
TEST_F(TreeListTest, DeletingAVariableColumnGivesItsWidthToTheOthers) {
  AddColumn(0, 100);
  AddColumn(1, -1);
  AddColumn(2, -1);
  EXPECT_EQ(Widths(D()), (std::vector<int>{100, 150, 150}));
  EXPECT_EQ(Send(TLM_DELETECOLUMN, 2), 1);
  EXPECT_EQ(Widths(D()), (std::vector<int>{100, 300}));
  EXPECT_EQ(Send(TLM_DELETECOLUMN, 5), 0);
}

// cxNominal keeps the computed share, 400 - 380 = 20, while cxWidth is raised to the minimum of
// 50, so the columns together may be wider than the client area. At 600 the share is 220, above
// the minimum, and both fields agree again.
TEST_F(TreeListTest, AVariableColumnNeverShowsNarrowerThanItsMinimum) {
  AddColumn(0, 380);
  AddColumn(1, -1, 50);
  EXPECT_EQ(D().columns[1].cxNominal, 20);
  EXPECT_EQ(D().columns[1].cxWidth, 50);
  EXPECT_EQ(Send(TLM_GETCOLUMNWIDTH, 1), 50);
  Resize(600, 200);
  EXPECT_EQ(D().columns[1].cxNominal, 220);
  EXPECT_EQ(D().columns[1].cxWidth, 220);
}

TEST_F(TreeListTest, ColumnEdges) {
  AddColumn(0, 100);
  AddColumn(1, 50);
  // A reference to the live edge table, so the check after the third column sees the new edges
  // without fetching them again.
  const auto& e = D().xColumnEdges;
  EXPECT_EQ(e[0], 0);
  EXPECT_EQ(e[1], 99);  // the tree column gives up its last pixel
  EXPECT_EQ(e[2], 149);
  EXPECT_EQ(e[3], 401);  // the entry after the last column is the client width + 1
  AddColumn(2, 300);
  // The third column would end at 149 + 300 = 449. That is beyond the client width of 400, so the
  // edge becomes 450.
  EXPECT_EQ(e[3], 450);  // a last edge at or beyond the client's right side moves one further
}

TEST_F(TreeListTest, HeaderLivesWithTheColumns) {
  EXPECT_EQ(Send(TLM_GETHEADER), 0);
  EXPECT_EQ(D().cyHeader, 0u);
  // The row count without a header, compared twice: it must drop while the header takes up height
  // and come back once the last column is gone.
  UINT rowsWithoutHeader = D().nFullRows;
  ASSERT_EQ(AddColumn(0, 100), 0);
  EXPECT_NE(Send(TLM_GETHEADER), 0);
  EXPECT_GT(D().cyHeader, 0u);
  EXPECT_LT(D().nFullRows, rowsWithoutHeader);
  // Columns 1 to 31 fill the control up to its limit of 32. The message returns the index the
  // column really got, which is how the test sees that index 99 was turned into an append.
  for (int i = 1; i < 32; ++i) {
    ASSERT_EQ(AddColumn(99, 10), i);  // a large index appends
  }
  EXPECT_EQ(AddColumn(0, 10), -1);  // the 33rd column
  EXPECT_EQ(Send(TLM_GETCOLUMNCOUNT), 32);
  // Deleting index 0 again and again works because the later columns move down by one each time.
  // Column 0 can be deleted while others remain.
  while (Send(TLM_GETCOLUMNCOUNT) > 0) {
    ASSERT_EQ(Send(TLM_DELETECOLUMN, 0), 1);
  }
  EXPECT_EQ(Send(TLM_GETHEADER), 0);
  EXPECT_EQ(D().cyHeader, 0u);
  EXPECT_EQ(D().nFullRows, rowsWithoutHeader);
}

// Column by column the row reads item, one, two. The insertion at 1 makes it item, empty, one,
// two, and deleting column 2 takes "one" away, so "two" moves down to index 2.
TEST_F(TreeListTest, CellDataStaysWithItsColumnAcrossInsertAndDelete) {
  AddColumn(0, 100);
  AddColumn(1, 100);
  AddColumn(2, 100);
  HTREEITEM h = Insert(TVI_ROOT, TVI_LAST, u"item");
  SetCellText(h, 1, u"one");
  SetCellText(h, 2, u"two");
  AddColumn(1, 50);  // new empty column 1
  EXPECT_EQ(Text(h, 1), u"");
  EXPECT_EQ(Text(h, 2), u"one");
  EXPECT_EQ(Text(h, 3), u"two");
  Send(TLM_DELETECOLUMN, 2);
  EXPECT_EQ(Text(h, 2), u"two");
  EXPECT_EQ(Text(h, 0), u"item");
}

TEST_F(TreeListTest, ColumnMessages) {
  EXPECT_EQ(Send(TLM_GETCOLUMNWIDTH, 0), 0);  // no header yet
  // The value 0x8000 tells AddColumn to send no minimum width at all.
  AddColumn(0, 100, 0x8000, TLCFMT_CENTER, u"Name");
  AddColumn(1, 100);
  EXPECT_EQ(D().columns[0].nAlign, 1);
  EXPECT_EQ(Send(TLM_SETCOLUMNWIDTH, 1, 120), 1);
  EXPECT_EQ(Send(TLM_GETCOLUMNWIDTH, 1), 120);
  EXPECT_EQ(D().columns[1].cxNominal, 120);
  EXPECT_EQ(D().xColumnEdges[2], 99 + 120);
  // A negative width and a column that does not exist are both refused with 0.
  EXPECT_EQ(Send(TLM_SETCOLUMNWIDTH, 1, -5), 0);
  EXPECT_EQ(Send(TLM_SETCOLUMNWIDTH, 7, 10), 0);

  WCHAR text[8] = {};
  tagTreeListColumn get{};
  get.mask = TLCF_TEXT;
  get.pszText = text;
  get.cchTextMax = 8;
  ASSERT_EQ(Send(TLM_GETCOLUMN, 0, reinterpret_cast<LPARAM>(&get)), 1);
  // Only the text was asked for, yet the reply's mask names more fields, and the width and format
  // checked below were filled in too.
  EXPECT_EQ(get.mask, 0x17u);
  EXPECT_EQ(std::u16string(text), u"Name");
  EXPECT_EQ(get.cx, 100);
  EXPECT_EQ(get.fmt & HDF_JUSTIFYMASK, HDF_CENTER);

  std::u16string renamed = u"Value";
  tagTreeListColumn set{};
  set.mask = TLCF_TEXT | TLCF_FMT | TLCF_WIDTH | TLCF_FIXED | TLCF_MARK;
  set.pszText = renamed.data();
  set.fmt = TLCFMT_RIGHT | TLCFMT_FIXED | TLCFMT_MARK;
  set.cx = 90;
  ASSERT_EQ(Send(TLM_SETCOLUMN, 1, reinterpret_cast<LPARAM>(&set)), 1);
  EXPECT_EQ(D().columns[1].nAlign, 2);
  EXPECT_EQ(D().columns[1].bFixedWidth, 1);
  EXPECT_EQ(D().columns[1].bMarked, 1);
  EXPECT_EQ(D().nMarkedColumns, 1u);
  EXPECT_EQ(D().columns[1].cxNominal, 90);
  EXPECT_EQ(D().columns[1].cxWidth, 90);
  // The mask has to be set again, since the reply to the first request overwrote it.
  get.mask = TLCF_TEXT;
  Send(TLM_GETCOLUMN, 1, reinterpret_cast<LPARAM>(&get));
  EXPECT_EQ(std::u16string(text), u"Value");
  EXPECT_EQ(Send(TLM_SETCOLUMN, 5, reinterpret_cast<LPARAM>(&set)), 0);
}

// The header's own notifications, as its mouse handling sends them.
class HeaderRulesTest : public TreeListTest {
 protected:
  // Builds the record a header control sends when the mouse works on a divider and passes it to
  // the tree list as WM_NOTIFY. The width travels both ways: the control may change hd.cxy while
  // it handles the message, so it is read back into lastWidth afterwards. Codes that need no width
  // are sent with 0.
  LRESULT Header(UINT code, int item, int width = 0) {
    HDITEMW hd{};
    hd.mask = HDI_WIDTH;
    hd.cxy = width;
    NMHEADERW nm{};
    nm.hdr.code = code;
    nm.hdr.idFrom = TL_HEADER_ID;
    nm.iItem = item;
    nm.pitem = &hd;
    LRESULT r = Send(WM_NOTIFY, TL_HEADER_ID, reinterpret_cast<LPARAM>(&nm));
    lastWidth = hd.cxy;
    return r;
  }
  int lastWidth = 0;
};

// An answer of 1 refuses the drag and 0 lets it start. In neighbour mode column 0 needs a column
// to its right that can give or take width; the only one is column 1, which is fixed, so a drag
// that was allowed before is now refused.
TEST_F(HeaderRulesTest, DragsAreRefusedWhereTheColumnMayNotBeResized) {
  AddColumn(0, 100);
  AddColumn(1, 100);
  tagTreeListColumn fixed{};
  fixed.mask = TLCF_FIXED;
  fixed.fmt = TLCFMT_FIXED;
  Send(TLM_SETCOLUMN, 1, reinterpret_cast<LPARAM>(&fixed));
  EXPECT_EQ(Header(HDN_BEGINTRACKW, 0), 0);
  EXPECT_EQ(Header(HDN_BEGINTRACKW, 1), 1);  // a fixed-width column
  Send(TVM_SETEXTENDEDSTYLE, 0, TVS_EX_FIXEDCOLSIZE);
  EXPECT_EQ(Header(HDN_BEGINTRACKW, 0), 1);  // neighbour mode without a resizable neighbour
  Send(TVM_SETEXTENDEDSTYLE, 0, TVS_EX_NOCOLUMNRESIZE);
  EXPECT_EQ(Header(HDN_BEGINTRACKW, 0), 1);
  EXPECT_EQ(Header(HDN_DIVIDERDBLCLICKW, 1), 1);
}

TEST_F(HeaderRulesTest, TrackingClampsToTheMinimumAndWritesItBack) {
  AddColumn(0, 100, 60);
  AddColumn(1, 100);
  Header(HDN_TRACKW, 0, 30);
  EXPECT_EQ(lastWidth, 60);
  EXPECT_EQ(D().columns[0].cxWidth, 60);
  EXPECT_EQ(Send(TLM_GETCOLUMNWIDTH, 0), 60);
  // 140 is above the minimum of 60 and is taken as it is. The edge lies at 139 because the tree
  // column gives up its last pixel.
  Header(HDN_ENDTRACKW, 0, 140);
  EXPECT_EQ(Send(TLM_GETCOLUMNWIDTH, 0), 140);
  EXPECT_EQ(D().xColumnEdges[1], 139);
  // A negative minimum is a minimum the drag may pass.
  AddColumn(2, 100, -70);
  // 20 is accepted although it is smaller than 70, the size of the negative minimum.
  Header(HDN_TRACKW, 2, 20);
  EXPECT_EQ(Send(TLM_GETCOLUMNWIDTH, 2), 20);
}

// What one column gains its right neighbour loses, so the sum stays 300. Dragging to 190 asks for
// 60 more than 130, but the neighbour can only go from 70 down to 40, which gives 130 + 30 = 160.
// Column 2 has no minimum and can give all its 100, so column 1 ends at 40 + 100 = 140.
TEST_F(HeaderRulesTest, NeighbourModeMovesTheNextResizableColumn) {
  Send(TVM_SETEXTENDEDSTYLE, 0, TVS_EX_FIXEDCOLSIZE);
  AddColumn(0, 100);
  AddColumn(1, 100, 40);
  AddColumn(2, 100);
  Header(HDN_TRACKW, 0, 130);
  EXPECT_EQ(Widths(D()), (std::vector<int>{130, 70, 100}));
  Header(HDN_TRACKW, 0, 190);  // the neighbour stops at its minimum
  EXPECT_EQ(Widths(D()), (std::vector<int>{160, 40, 100}));
  EXPECT_EQ(lastWidth, 160);
  Header(HDN_TRACKW, 1, 400);  // the neighbour stops at 0
  EXPECT_EQ(Widths(D()), (std::vector<int>{160, 140, 0}));
}

TEST_F(HeaderRulesTest, DividerDoubleClickSetsTheOptimalWidth) {
  AddColumn(0, 200);
  HTREEITEM h = Insert(TVI_ROOT, TVI_LAST, u"x");
  // The test does not paint the window, so the measured text width is put into the item by hand.
  // The optimal width is that width plus 8 pixels, here 58.
  tree->Data()->Item(h)->cxText = 50;  // as painting measured it
  Header(HDN_DIVIDERDBLCLICKW, 0);
  EXPECT_EQ(Send(TLM_GETCOLUMNWIDTH, 0), 50 + 8);
}

TEST_F(HeaderRulesTest, HeaderClicksReachTheParentAsTheControls) {
  AddColumn(0, 100);
  // Drops whatever building the column may have sent, so that the list of codes holds the click
  // alone.
  parent->Clear();
  EXPECT_EQ(Header(HDN_ITEMCLICKW, 0), 0);
  ASSERT_EQ(parent->Codes(), (std::vector<UINT>{HDN_ITEMCLICKW}));
  // The notice is sent on under the tree list's own handle and id, not under TL_HEADER_ID, and the
  // index of the clicked column is kept.
  EXPECT_EQ(parent->notices[0].hwndFrom, tree->Handle());
  EXPECT_EQ(parent->notices[0].idFrom, kId);
  EXPECT_EQ(parent->notices[0].headerItem, 0);
}

}  // namespace
