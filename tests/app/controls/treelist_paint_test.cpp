// What the user sees: pictures of a shown control taken with grab(), read pixel by pixel.
#include "treelist_fixture.h"

#include "app/controls/treelist/TreeListColor.h"
#include "platform/message.h"

#include <QFontMetrics>
#include <QImage>
#include <QTest>

namespace {

// Shows a TreeListWnd inside a RecordingParent, drives it with messages, grabs its viewport into a
// QImage and compares pixels with the control's own colour slots. The geometry helpers read column
// edges, row height and header height from the live tagTreeListData, so positions follow the
// current layout and must be taken after columns or styles change. Make builds the pair anew, and
// a test that needs another style calls it again before inserting anything. The control is a child
// widget of host and dies with it.
class PaintTest : public ::testing::Test {
 protected:
  void SetUp() override { Make(TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT); }
  void TearDown() override {
    // Read before host.reset(), because the control is destroyed together with its parent.
    EXPECT_EQ(tree->LockViolations(), 0);
    host.reset();
  }
  void Make(UINT style) {
    // Destroys the previous control before the next one is built; the assignment alone would build
    // the new parent first and delete the old one afterwards.
    host.reset();
    host = std::make_unique<RecordingParent>();
    host->resize(420, 260);
    tree = new TreeListWnd(host.get(), style, 5);
    tree->setGeometry(0, 0, 420, 260);
    host->show();
    // Nothing can be judged before the window is up. ASSERT_TRUE leaves only Make itself, which
    // therefore has to return void.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(host.get()));
  }
  LRESULT Send(UINT msg, WPARAM w = 0, LPARAM l = 0) { return tree->SendMessage(msg, w, l); }
  HTREEITEM Insert(const std::u16string& text, HTREEITEM parentItem = TVI_ROOT) {
    return InsertText(tree, parentItem, text);
  }
  // Position 99 lies beyond the columns a test adds, so new columns land at the right end and the
  // first call yields column 0.
  void AddColumn(int width, bool bMarked = false, int fmt = TLCFMT_LEFT) {
    tagTreeListColumn col{};
    col.mask = TLCF_WIDTH | TLCF_FMT | TLCF_MARK;
    col.cx = width;
    col.fmt = fmt | (bMarked ? TLCFMT_MARK : 0);
    Send(TLM_INSERTCOLUMN, 99, reinterpret_cast<LPARAM>(&col));
  }
  // The state is sent only with a non-zero stateMask; a plain text change leaves the cell's state
  // out of the request.
  void SetCell(HTREEITEM h, UINT column, const std::u16string& text, UINT state = 0,
               UINT stateMask = 0) {
    TVITEMW it{};
    it.mask = TLIF_COLUMN | TVIF_TEXT | (stateMask ? TVIF_STATE : 0);
    it.hItem = h;
    // With TLIF_COLUMN in the mask, cChildren carries the column index instead of a child count.
    it.cChildren = static_cast<int>(column);
    it.pszText = const_cast<LPWSTR>(text.c_str());
    it.state = state;
    it.stateMask = stateMask;
    Send(TVM_SETITEMW, 0, reinterpret_cast<LPARAM>(&it));
  }
  QImage Grab() { return tree->viewport()->grab().toImage(); }
  const tagTreeListData& D() const { return *tree->Data(); }
  // Colours are held as COLORREF, with red in the low byte, and must be converted before they can
  // be compared with image pixels.
  QColor Slot(int slot) const { return ColorRefToQColor(D().colors[slot]); }
  // Counts rows from the top of the window, since nTopRow takes no part. With a header of 20 and
  // rows of 18, row 2 starts at 20 + 2 * 18 = 56.
  int RowTop(int row) const { return static_cast<int>(D().cyHeader) + row * D().nRowHeight; }
  int RowMid(int row) const { return RowTop(row) + D().nRowHeight / 2; }
  // A pixel at the right end of a row, where no text is drawn.
  QColor RowBack(const QImage& img, int row) const {
    return img.pixelColor(static_cast<int>(D().cxClient) - 3, RowMid(row));
  }
  // Leaves out one pixel on each side so that column edges and row lines stay out of picture
  // comparisons. A column 70 wide gives an image 68 wide.
  QImage Cell(const QImage& img, int column, int row) const {
    return img.copy(D().xColumnEdges[column] + 1, RowTop(row) + 1,
                    D().xColumnEdges[column + 1] - D().xColumnEdges[column] - 2,
                    D().nRowHeight - 2);
  }

  std::unique_ptr<RecordingParent> host;
  TreeListWnd* tree = nullptr;
};

TEST_F(PaintTest, AlternatingRowsCountFromTheFirstRowOfTheList) {
  Send(TVM_SETEXTENDEDSTYLE, TVS_EX_ALTERNATECOLOR, TVS_EX_ALTERNATECOLOR);
  for (int i = 0; i < 30; ++i) {
    Insert(u"row");
  }
  // With equal colours the row checks below could not tell odd from even.
  ASSERT_NE(D().colors[TVC_ODD], D().colors[TVC_EVEN]);
  QImage img = Grab();
  EXPECT_EQ(RowBack(img, 0), Slot(TVC_EVEN));
  EXPECT_EQ(RowBack(img, 1), Slot(TVC_ODD));
  EXPECT_EQ(RowBack(img, 2), Slot(TVC_EVEN));
  // Rows count from 0, so 29 is the last of the 30 inserted.
  HTREEITEM last = static_cast<HTREEITEM>(Send(TLM_GETITEMOFROW, 0, 29));
  Send(TVM_ENSUREVISIBLE, 0, last);
  // The scrolled half of the test means something only if the list really moved.
  ASSERT_GT(D().nTopRow, 0u);
  bool bTopOdd = (D().nTopRow & 1) != 0;  // the colour follows the list row, not the window row
  img = Grab();
  // With nTopRow 17, for example, window row 0 shows list row 17 and takes the odd colour, and
  // window row 1 shows row 18 and takes the even one.
  EXPECT_EQ(RowBack(img, 0), Slot(bTopOdd ? TVC_ODD : TVC_EVEN));
  EXPECT_EQ(RowBack(img, 1), Slot(bTopOdd ? TVC_EVEN : TVC_ODD));
}

TEST_F(PaintTest, FullRowCaretPaintsTheRowAndPostsWithAlternatingRows) {
  auto sink = std::make_shared<platform::QueueSink>();
  // The notify window is a global of the control's code, so the test must register its own sink
  // and put the global back to null at the end.
  g_hTreeListNotifyWnd = platform::RegisterMessageSink(sink);
  Insert(u"a");
  HTREEITEM b = Insert(u"b");
  Send(TVM_SETEXTENDEDSTYLE, TVS_EX_FULLROWMARK, TVS_EX_FULLROWMARK);
  Send(TVM_SELECTITEM, TVGN_CARET, b);
  QImage img = Grab();
  EXPECT_EQ(RowBack(img, 1), Slot(TVC_MARKODD));
  EXPECT_EQ(RowBack(img, 0), Slot(TVC_BK));
  // The control has been painted with a full-row caret by now, yet without alternating rows
  // nothing is posted.
  EXPECT_EQ(sink->Size(), 0u);

  Send(TVM_SETEXTENDEDSTYLE, TVS_EX_ALTERNATECOLOR, TVS_EX_ALTERNATECOLOR);
  img = Grab();
  // In COLORREF order 0x00FFFF is red FF, green FF and blue 00, so the caret row turns yellow here
  // instead of taking the TVC_MARKODD slot.
  EXPECT_EQ(RowBack(img, 1), ColorRefToQColor(0x00FFFF));
  auto posted = sink->TryPop();
  ASSERT_TRUE(posted.has_value());
  EXPECT_EQ(posted->msg, WM_TREELIST_SELECTION);
  EXPECT_EQ(posted->wParam, 0u);
  EXPECT_EQ(posted->lParam, 0);
  // The first message was taken out above, so another one in the queue must come from a later
  // paint.
  Grab();
  EXPECT_TRUE(sink->TryPop().has_value());  // every paint posts again
  platform::UnregisterMessageSink(g_hTreeListNotifyWnd);
  g_hTreeListNotifyWnd = nullptr;
}

TEST_F(PaintTest, MarkedColumnsAndGridLines) {
  AddColumn(100);
  AddColumn(100, true);
  AddColumn(100);
  HTREEITEM a = Insert(u"a");
  Insert(u"b");
  SetCell(a, 1, u"x");
  QImage img = Grab();
  // Ninety pixels into a column 100 wide is clear of the short texts and still inside the column.
  // With edges at 0, 100 and 200 the two probes are at x 190 and 290.
  int inMarked = D().xColumnEdges[1] + 90;
  int inPlain = D().xColumnEdges[2] + 90;
  EXPECT_EQ(img.pixelColor(inMarked, RowMid(0)), Slot(TVC_COLBK));
  EXPECT_EQ(img.pixelColor(inPlain, RowMid(0)), Slot(TVC_BK));
  // Below the last row the marked column keeps its colour.
  EXPECT_EQ(img.pixelColor(inMarked, RowMid(5)), Slot(TVC_COLBK));
  EXPECT_EQ(img.pixelColor(inPlain, RowMid(5)), Slot(TVC_BK));
  // Needed for the line checks: a frame colour equal to the background would make a drawn line
  // invisible to them.
  EXPECT_NE(D().colors[TVC_FRAME], D().colors[TVC_BK]);
  // The pixel line just above row 1 is the last one of row 0, where TVS_EX_ITEMLINES puts the row
  // line. Without the style it must not have the frame colour.
  EXPECT_NE(img.pixelColor(inPlain, RowTop(1) - 1), Slot(TVC_FRAME));

  Send(TVM_SETEXTENDEDSTYLE, TVS_EX_ITEMLINES, TVS_EX_ITEMLINES);
  img = Grab();
  EXPECT_EQ(img.pixelColor(inPlain, RowTop(1) - 1), Slot(TVC_FRAME));  // bottom of row 0
  EXPECT_EQ(img.pixelColor(D().xColumnEdges[2], RowMid(0)), Slot(TVC_FRAME));  // column edge
  EXPECT_EQ(img.pixelColor(inPlain, RowMid(0)), Slot(TVC_BK));
}

TEST_F(PaintTest, PlusAndMinusButtonsAndLines) {
  // COLORREF 0x0000FF is pure red, easily told from the background and the text.
  Send(TVM_SETLINECOLOR, 0, 0x0000FF);
  HTREEITEM parentItem = Insert(u"parent");
  Insert(u"child", parentItem);
  HTREEITEM other = Insert(u"other");
  Insert(u"child", other);
  Send(TVM_EXPAND, TVE_EXPAND, other);
  // The second request marks the already open branch as partially expanded; its child keeps its
  // row.
  Send(TVM_EXPAND, TVE_EXPAND | TVE_EXPANDPARTIAL, other);
  HTREEITEM third = Insert(u"third");
  Insert(u"child", third);
  Send(TVM_EXPAND, TVE_EXPAND, third);
  // rows: parent (collapsed), other (partially expanded), its child, third (expanded), child
  auto rowOf = [&](HTREEITEM h) { return static_cast<int>(Send(TLM_GETROWOFITEM, 0, h)); };
  QImage img = Grab();
  int cx = D().xButton;
  QColor line = ColorRefToQColor(0x0000FF);
  // Two pixels above the button's centre lies the vertical bar, which a plus has and a minus
  // lacks.
  auto hasBar = [&](HTREEITEM h) { return img.pixelColor(cx, RowMid(rowOf(h)) - 2) == line; };
  // Two pixels left of the centre lies the horizontal bar. Plus and minus share it, so this proves
  // a button is there, and hasBar decides which kind.
  auto hasMinus = [&](HTREEITEM h) { return img.pixelColor(cx - 2, RowMid(rowOf(h))) == line; };
  EXPECT_TRUE(hasMinus(parentItem));
  EXPECT_TRUE(hasBar(parentItem));  // plus
  EXPECT_TRUE(hasBar(other));       // partially expanded shows a plus
  EXPECT_TRUE(hasMinus(third));
  EXPECT_FALSE(hasBar(third));  // minus
  // The dotted line of the child's own step.
  int childRow = rowOf(third) + 1;
  // The line is dotted, so a single pixel could fall into a gap; one hit anywhere in the upper
  // half of the row is enough.
  bool bDot = false;
  for (int y = RowTop(childRow); y < RowMid(childRow); ++y) {
    // The child is one level deeper, so its line runs one nIndent to the right of the root
    // buttons.
    bDot = bDot || img.pixelColor(D().nIndent + cx, y) == line;
  }
  EXPECT_TRUE(bDot);

  // Buttons without lines: no dotted line at all in the child's step.
  tree->SetStyle(TVS_HASBUTTONS | TVS_LINESATROOT);
  img = Grab();
  // The button keeps the line colour even though TVS_HASLINES is gone.
  EXPECT_TRUE(img.pixelColor(cx - 2, RowMid(rowOf(third))) == line);
  // Scans the full height of the row, since a leftover dot could sit on any pixel.
  for (int y = RowTop(childRow); y < RowTop(childRow + 1); ++y) {
    EXPECT_NE(img.pixelColor(D().nIndent + cx, y), line) << y;
  }
}

TEST_F(PaintTest, CheckBoxesOfItemsAndOfACheckColumn) {
  // Without buttons and root lines the state image starts at x 0, where the copies below are
  // taken.
  Make(TVS_CHECKBOXES);
  HTREEITEM a = Insert(u"a");
  HTREEITEM b = Insert(u"b");
  TVITEMW it{};
  it.mask = TVIF_STATE;
  it.hItem = b;
  // The state image index sits in bits 12 to 15: 0x2000 is index 2, the checked box, and 0x1000 is
  // index 1, the unchecked one.
  it.state = 0x2000;
  it.stateMask = TVIS_STATEIMAGEMASK;
  Send(TVM_SETITEMW, 0, reinterpret_cast<LPARAM>(&it));
  it.hItem = a;
  it.state = 0x1000;
  Send(TVM_SETITEMW, 0, reinterpret_cast<LPARAM>(&it));
  QImage img = Grab();
  int w = D().cxStateImage;
  QImage unchecked = img.copy(0, RowTop(0), w, D().nRowHeight);
  QImage checked = img.copy(0, RowTop(1), w, D().nRowHeight);
  EXPECT_NE(unchecked, checked);

  // A check column with the lock flag: a locked checked cell (0xA000) is a checked box.
  AddColumn(100);
  AddColumn(100);
  AddColumn(60);
  ASSERT_EQ(Send(TLM_SETCOLUMNEDITMODE, (2u << 11) | (6u << 8) | 0x20), 1);
  SetCell(a, 2, u"", 0x1000, TVIS_STATEIMAGEMASK);
  // 0xA000 is 0x2000, the checked state, with bit 0x8000 added, so the mask has to cover the whole
  // of 0xF000.
  SetCell(b, 2, u"", 0xA000, 0xF000);
  img = Grab();
  int x = D().xColumnEdges[2] + 1;
  QImage cellOff = img.copy(x, RowTop(0), D().cxCellCheck, D().nRowHeight);
  QImage cellOn = img.copy(x, RowTop(1), D().cxCellCheck, D().nRowHeight);
  EXPECT_NE(cellOff, cellOn);
  // An unlocked checked cell must give the same picture as the locked one, so the lock bit does
  // not change the drawing.
  SetCell(a, 2, u"", 0x2000, TVIS_STATEIMAGEMASK);
  img = Grab();
  EXPECT_EQ(img.copy(x, RowTop(0), D().cxCellCheck, D().nRowHeight), cellOn);
}

TEST_F(PaintTest, CutTextsEndInEllipsis) {
  AddColumn(100);
  AddColumn(70);
  AddColumn(30);
  std::vector<HTREEITEM> rows;
  // Row 0 holds the text to be cut, and rows 1 to 11 hold the candidates for prefix lengths 0 to
  // 10.
  for (int i = 0; i < 12; ++i) {
    rows.push_back(Insert(u"r"));
  }
  const std::u16string longText = u"Frequency reference";
  SetCell(rows[0], 1, longText);
  // Candidates: every prefix of the text with "..." after it.
  for (size_t n = 0; n < 11; ++n) {
    // Length 4, for instance, puts "Freq..." into row 5.
    SetCell(rows[n + 1], 1, longText.substr(0, n) + u"...");
  }
  QImage img = Grab();
  QImage cut = Cell(img, 1, 0);
  int match = -1;
  for (size_t n = 0; n < 11; ++n) {
    // Keeps the first hit, which is the shortest matching prefix.
    if (match < 0 && Cell(img, 1, static_cast<int>(n + 1)) == cut) {
      match = static_cast<int>(n);  // a longer candidate is itself cut to the same picture
    }
  }
  EXPECT_GT(match, 0) << "the cut text is a prefix followed by \"...\"";
  // The prefix is the longest that leaves room for the ellipsis.
  QFontMetrics fm(D().hFont);
  // The column is 70 wide, so 66 pixels remain for the prefix and its dots.
  int avail = D().xColumnEdges[2] - D().xColumnEdges[1] - 4;
  EXPECT_LE(fm.horizontalAdvance(QString::fromStdU16String(longText.substr(0, match) + u"...")),
            avail);

  // A column narrower than "..." plus 3 pixels shows only "...".
  Send(TLM_SETCOLUMNWIDTH, 2, D().cxEllipsis + 6);
  SetCell(rows[0], 2, u"abcdef");
  // A literal "..." in the same column serves as the reference picture.
  SetCell(rows[1], 2, u"...");
  img = Grab();
  EXPECT_EQ(Cell(img, 2, 0), Cell(img, 2, 1));
}

TEST_F(PaintTest, ACellWithoutImageReservesNoSpace) {
  auto* list = new TreeListImageList;
  QPixmap red(16, 16);
  red.fill(Qt::red);
  list->images = {red, red};
  AddColumn(100);
  AddColumn(100);
  Send(TVM_SETIMAGELIST, TVSIL_SUBIMAGES, reinterpret_cast<LPARAM>(list));
  HTREEITEM a = Insert(u"a");
  HTREEITEM b = Insert(u"b");
  SetCell(a, 1, u"W");
  SetCell(b, 1, u"W");
  TVITEMW it{};
  // TLIF_COLUMN directs the image to the cell named by cChildren, here column 1 of item a; item b
  // gets no image.
  it.mask = TLIF_COLUMN | TVIF_IMAGE;
  it.hItem = a;
  it.cChildren = 1;
  it.iImage = 1;
  Send(TVM_SETITEMW, 0, reinterpret_cast<LPARAM>(&it));
  QImage img = Grab();
  int x = D().xColumnEdges[1];
  // Five pixels in falls inside the 16 pixel wide red image. In row b the same place belongs to
  // the text.
  EXPECT_EQ(img.pixelColor(x + 5, RowMid(0)), QColor(Qt::red));
  EXPECT_NE(img.pixelColor(x + 5, RowMid(1)), QColor(Qt::red));
  // Cells are looked up by column first, then by item handle.
  EXPECT_TRUE(D().ppCells[1][a]->flags & TIX_HASIMAGE);
  EXPECT_FALSE(D().ppCells[1][b]->flags & TIX_HASIMAGE);
}

TEST_F(PaintTest, DisabledControlWithGreyingPaintsSlot15BelowTheRows) {
  Insert(u"a");
  Send(TVM_SETEXTENDEDSTYLE, TVS_EX_GRAYEDDISABLE, TVS_EX_GRAYEDDISABLE);
  QImage img = Grab();
  // One item exists, so row 6 is empty background.
  EXPECT_EQ(img.pixelColor(200, RowMid(6)), Slot(TVC_BK));
  tree->setEnabled(false);
  img = Grab();
  EXPECT_EQ(img.pixelColor(200, RowMid(6)), Slot(TVC_GRAYED));
  EXPECT_NE(D().colors[TVC_GRAYED], D().colors[TVC_BK]);
}

TEST_F(PaintTest, AnItemDeletedWhileItsTextIsAskedEndsThePainting) {
  TVINSERTSTRUCTW ins{};
  ins.hParent = TVI_ROOT;
  ins.hInsertAfter = TVI_LAST;
  ins.item.mask = TVIF_TEXT;
  // The control holds no text for this item and has to ask the parent with TVN_GETDISPINFOW while
  // it paints.
  ins.item.pszText = LPSTR_TEXTCALLBACKW;
  auto h = static_cast<HTREEITEM>(Send(TVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&ins)));
  Insert(u"after");
  host->answer[TVN_GETDISPINFOW] = [&](NMHDR*) {
    // Deletes the item in the middle of the paint that is asking for it, so painting must not go
    // on using it.
    Send(TVM_DELETEITEM, 0, h);
    return 0;
  };
  Grab();
  EXPECT_EQ(Send(TVM_GETCOUNT), 1);
  // The handler refers to locals of this test and to a deleted handle, so it is removed before the
  // remaining item is painted.
  host->answer.clear();
  Grab();
}

TEST_F(PaintTest, PaintingMeasuresTextsAndTheWidestEnd) {
  HTREEITEM a = Insert(u"a much longer text");
  Insert(u"b");
  Grab();
  const tagTreeListItem* p = D().Item(a);
  EXPECT_EQ(p->cxText, QFontMetrics(D().hFont).horizontalAdvance("a much longer text"));
  // cxWidest is a right end and not a width: it also covers the space to the left of the text,
  // hence greater and not equal.
  EXPECT_GT(D().cxWidest, p->cxText);
}

}  // namespace
