// The wrapper against the control: each member sends the message it stands for, read back
// through the control's raw messages and records.
#include "treelist_fixture.h"

#include "app/controls/TreeListCtrl.h"

#include <functional>

namespace {

// Builds a list under a recording parent and lets the helpers talk to it in raw TVM_ and TLM_
// messages, bypassing the wrapper's item members. A test changes something through the wrapper and
// reads it back through Raw, RawText, Caption or Column, or sets it with RawSet and reads it
// through the wrapper. Two parameterised suites build on this fixture: one takes rows of column
// arguments with the expected column record, the other takes lambdas run on a list with three
// columns and one row. TearDown closes each test with a check of the control's lock count.
class TreeListCtrlTest : public ::testing::Test {
 public:
  void SetUp() override {
    parent = std::make_unique<RecordingParent>();
    list = CTreeListCtrl::Create(CTreeListCtrl::WS_CHILD | TVS_HASBUTTONS, QRect(0, 0, 400, 200), parent.get(),
                                 123);
    // The size is also sent as a message, with the width 400 in the low word and the height 200 in
    // the high word of the parameter.
    list->SendMessage(WM_SIZE, 0, MAKELPARAM(400, 200));
  }
  void TearDown() override {
    // The count is read first because the list is a Qt child of the parent and dies with it in the
    // next step; after that the pointer dangles.
    EXPECT_EQ(list->LockViolations(), 0);
    parent.reset();
  }

  // Appends a top-level row after the last one and returns its handle. The record carries only a
  // pointer to the caller's text, so the string must outlive the call. The cast is there because
  // the record's text field is not const, though this message only reads it.
  HTREEITEM AddRow(const std::u16string& text) {
    TVINSERTSTRUCTW ins{};
    ins.hParent = TVI_ROOT;
    ins.hInsertAfter = TVI_LAST;
    ins.item.mask = TVIF_TEXT;
    ins.item.pszText = const_cast<LPWSTR>(text.c_str());
    return static_cast<HTREEITEM>(list->SendMessage(TVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&ins)));
  }
  // A cell read with the raw message (column 0: the item).
  TVITEMW Raw(HTREEITEM h, int column, UINT mask) {
    TVITEMW it{};
    it.mask = mask | TLIF_COLUMN;
    it.hItem = h;
    // With TLIF_COLUMN in the mask, cChildren carries the column index and not a child count.
    it.cChildren = column;
    // All state bits are requested, so a caller can test whichever bit it needs.
    it.stateMask = 0xFFFFFFFF;
    list->SendMessage(TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&it));
    return it;
  }
  std::u16string RawText(HTREEITEM h, int column) {
    TVITEMW it = Raw(h, column, TVIF_TEXT | TLIF_TEXTPTR);
    return it.pszText ? std::u16string(it.pszText) : u"<none>";
  }
  // Fills every field and lets the mask decide which of them count, so callers pass 0 or null for
  // the rest. The state serves as its own mask: passing TVIS_BOLD sets that bit and leaves the
  // others alone, so this helper can set state bits but not clear them.
  bool RawSet(HTREEITEM h, int column, UINT mask, const char16_t* text, int image, UINT state) {
    TVITEMW it{};
    it.mask = mask | TLIF_COLUMN;
    it.hItem = h;
    it.cChildren = column;
    it.pszText = const_cast<LPWSTR>(text);
    it.cchTextMax = 256;
    it.iImage = image;
    it.state = state;
    it.stateMask = state;
    return list->SendMessage(TVM_SETITEMW, 0, reinterpret_cast<LPARAM>(&it)) != 0;
  }
  std::u16string Caption(int column) {
    // The zeroed buffer makes the result an empty string when the message writes nothing, as with
    // a column that does not exist. Captions must fit 64 characters with the terminator.
    char16_t buffer[64] = {};
    tagTreeListColumn col{};
    col.mask = TLCF_TEXT;
    col.pszText = buffer;
    col.cchTextMax = 64;
    list->SendMessage(TLM_GETCOLUMN, static_cast<WPARAM>(column), reinterpret_cast<LPARAM>(&col));
    return buffer;
  }
  // Reads the control's own column record for values that the tests do not ask for by message. The
  // index must be that of an existing column; a negative one would turn into a huge index through
  // the cast.
  const tagTreeListColumnData& Column(int c) const { return list->Data()->columns[static_cast<std::size_t>(c)]; }

  std::unique_ptr<RecordingParent> parent;
  // Not owned here: the parent deletes it as a child widget.
  CTreeListCtrl* list = nullptr;
};

TEST_F(TreeListCtrlTest, CreationPlacesAChildOfTheHostWithItsIdStyleAndFrame) {
  EXPECT_EQ(list->parentWidget(), parent.get());
  EXPECT_EQ(list->GetDlgCtrlID(), 123u);
  EXPECT_EQ(list->geometry(), QRect(0, 0, 400, 200));
  // The tree-view styles sit in the low word and the window styles such as WS_CHILD in the high
  // word, so the mask leaves just the former to compare.
  EXPECT_EQ(list->Data()->dwStyle & 0xFFFF, static_cast<UINT>(TVS_HASBUTTONS));
  // isVisibleTo asks whether the list would show if its parent did, so the test need not open a
  // window.
  EXPECT_FALSE(list->isVisibleTo(parent.get()));  // no WS_VISIBLE
  EXPECT_EQ(list->frameShape(), QFrame::NoFrame);  // no WS_BORDER

  // This second list also belongs to the parent and goes with it in TearDown.
  auto* shown = CTreeListCtrl::Create(CTreeListCtrl::WS_CHILD | CTreeListCtrl::WS_VISIBLE | CTreeListCtrl::WS_BORDER,
                                      QRect(5, 6, 70, 80), parent.get(), 124);
  EXPECT_TRUE(shown->isVisibleTo(parent.get()));
  EXPECT_EQ(shown->frameShape(), QFrame::StyledPanel);
  EXPECT_EQ(shown->geometry(), QRect(5, 6, 70, 80));

  // The dynamic class, and the handle that notifications carry, name the wrapper.
  EXPECT_STREQ(list->GetRuntimeClass()->className(), "CTreeListCtrl");
  EXPECT_EQ(qobject_cast<CTreeListCtrl*>(TreeListWnd::FromHandle(list->Handle())), list);
}

// InsertColumn(index, text, width, format, minimum width) and the column it makes.
struct ColumnCase {
  const char* what;
  const char16_t* text;
  // Zero or more is a fixed width in pixels; a negative value makes a variable column whose share
  // is its magnitude, so -3 gives share 3.
  int width;
  // With -1 no format is chosen, and the column gets alignment 0 and no mark.
  int format;
  // 0x8000 stands for no minimum given and yields 16, not kept. Otherwise the magnitude is the
  // minimum and the sign tells whether it is kept: 40 gives 40 kept, -40 gives 40 not kept, and 0
  // counts as kept.
  int minWidth;
  int share;  // 0: fixed
  int nominal;  // fixed columns only
  // 1 is centred and 2 is right; 0 is what a column without either flag gets.
  int align;
  int marked;
  int cxMin;
  int keepMin;
};
// GoogleTest finds this overload by the argument's type and prints the case name in failures in
// place of the raw bytes of the struct.
void PrintTo(const ColumnCase& c, std::ostream* os) { *os << c.what; }

class InsertColumnTest : public TreeListCtrlTest, public ::testing::WithParamInterface<ColumnCase> {};

TEST_P(InsertColumnTest, MakesTheColumnItDescribes) {
  const ColumnCase& c = GetParam();
  // One column is already there, so the tested one goes in at index 1 and the returned index can
  // be told from a plain 0.
  list->InsertColumn(0, u"first", 50);
  // Fatal on failure, since the lines below read the record of column 1.
  ASSERT_EQ(list->InsertColumn(1, c.text, c.width, c.format, c.minWidth), 1);
  EXPECT_EQ(Column(1).nShare, c.share);
  // A variable column's nominal width is not compared; the 0 in those rows is only a filler.
  if (c.share == 0) {
    EXPECT_EQ(Column(1).cxNominal, c.nominal);
  }
  EXPECT_EQ(Column(1).nAlign, c.align);
  EXPECT_EQ(Column(1).bMarked, c.marked);
  EXPECT_EQ(Column(1).cxMin, c.cxMin);
  EXPECT_EQ(Column(1).bKeepMin, c.keepMin);
  // A null caption must read back as an empty one.
  EXPECT_EQ(Caption(1), c.text ? c.text : u"");
}

INSTANTIATE_TEST_SUITE_P(
    Members, InsertColumnTest,
    ::testing::Values(ColumnCase{"fixed", u"Code", 80, -1, 0x8000, 0, 80, 0, 0, 16, 0},
                      ColumnCase{"variable share 3", u"Name", -3, -1, 0x8000, 3, 0, 0, 0, 16, 0},
                      ColumnCase{"centred", u"Value", 60, TLCFMT_CENTER, 0x8000, 0, 60, 1, 0, 16, 0},
                      ColumnCase{"right", u"Unit", 60, TLCFMT_RIGHT, 0x8000, 0, 60, 2, 0, 16, 0},
                      ColumnCase{"marked", u"Mark", 60, TLCFMT_CENTER | TLCFMT_MARK, 0x8000, 0, 60, 1, 1, 16, 0},
                      ColumnCase{"minimum kept", u"Min", -1, -1, 40, 1, 0, 0, 0, 40, 1},
                      ColumnCase{"minimum not kept", u"Min", -1, -1, -40, 1, 0, 0, 0, 40, 0},
                      ColumnCase{"zero minimum", u"Zero", 30, -1, 0, 0, 30, 0, 0, 0, 1},
                      ColumnCase{"no caption", nullptr, 30, -1, 0x8000, 0, 30, 0, 0, 16, 0}),
    [](const auto& info) {
      // GoogleTest accepts only letters, digits and underscores in a parameter name, so "variable
      // share 3" becomes variable_share_3. The results must also differ from one another.
      std::string name = info.param.what;
      for (char& ch : name) {
        if (ch == ' ') ch = '_';
      }
      return name;
    });

TEST_F(TreeListCtrlTest, InsertColumnAppendsTakesUtf8AndReportsFailure) {
  // The narrow overload takes UTF-8: the two bytes C2 B5 must arrive as the single character
  // U+00B5.
  EXPECT_EQ(list->InsertColumn(0, std::string("Wert \xC2\xB5"), 80), 0);
  EXPECT_EQ(Caption(0), u"Wert \u00B5");
  EXPECT_EQ(list->InsertColumn(99, u"end", -1), 1);  // an index beyond the count appends
  // Two columns exist by now, so indices 2 to 31 bring the count to 32, the most the control
  // takes; the next insertion returns -1.
  for (int c = 2; c < 32; ++c) ASSERT_EQ(list->InsertColumn(c, u"c", 10), c);
  EXPECT_EQ(list->InsertColumn(32, u"33rd", 10), -1);
}

// The item members: each row calls one member with its arguments and reads the effect back
// through the raw messages.
struct ItemCase {
  const char* what;
  // Receives the fixture for its raw helpers, the wrapper under test and the handle of the one
  // row. An ASSERT inside leaves only the lambda, not the test that called it.
  std::function<void(TreeListCtrlTest&, CTreeListCtrl&, HTREEITEM)> run;
};
void PrintTo(const ItemCase& c, std::ostream* os) { *os << c.what; }

class ItemMemberTest : public TreeListCtrlTest, public ::testing::WithParamInterface<ItemCase> {};

// Gives each case the same start: columns 0 to 2 and one row with the text P00.01. Column 3 is
// therefore the first index out of range, which the refusal cases rely on.
TEST_P(ItemMemberTest, CallsTheMessageItStandsFor) {
  list->InsertColumn(0, u"Code", 80);
  list->InsertColumn(1, u"Name", -1);
  list->InsertColumn(2, u"Value", 80);
  HTREEITEM h = AddRow(u"P00.01");
  ASSERT_NE(h, 0u);
  GetParam().run(*this, *list, h);
}

// A handle the list has not given out; the cases that use it hold a single row.
constexpr HTREEITEM kBadItem = 999;

INSTANTIATE_TEST_SUITE_P(
    Members, ItemMemberTest,
    ::testing::Values(
        ItemCase{"SetItemTextSetsTheCell",
                 [](TreeListCtrlTest& t, CTreeListCtrl& l, HTREEITEM h) {
                   EXPECT_EQ(l.SetItemText(h, 2, u"42"), 1);
                   EXPECT_EQ(t.RawText(h, 2), u"42");
                   EXPECT_EQ(t.RawText(h, 1), u"");  // no other cell
                 }},
        ItemCase{"SetItemTextColumn0SetsTheItem",
                 [](TreeListCtrlTest& t, CTreeListCtrl& l, HTREEITEM h) {
                   EXPECT_EQ(l.SetItemText(h, 0, std::string("P01.02")), 1);
                   EXPECT_EQ(t.RawText(h, 0), u"P01.02");
                 }},
        ItemCase{"SetItemTextTakesUtf8",
                 [](TreeListCtrlTest& t, CTreeListCtrl& l, HTREEITEM h) {
                   EXPECT_EQ(l.SetItemText(h, 1, std::string("Drehzahl \xC3\xBC")), 1);
                   EXPECT_EQ(t.RawText(h, 1), u"Drehzahl \u00FC");
                 }},
        ItemCase{"SetItemTextRefusesBadItemsAndColumns",
                 [](TreeListCtrlTest&, CTreeListCtrl& l, HTREEITEM h) {
                   EXPECT_EQ(l.SetItemText(kBadItem, 1, u"x"), 0);
                   EXPECT_EQ(l.SetItemText(h, 3, u"x"), 0);
                 }},
        ItemCase{"SetItemSetsTextAndImageOfACell",
                 [](TreeListCtrlTest& t, CTreeListCtrl& l, HTREEITEM h) {
                   // After the mask and text come image, selected image, state, state mask and
                   // item value. Only the fields named in the mask may take effect.
                   EXPECT_EQ(l.SetItem(h, 2, TVIF_TEXT | TVIF_IMAGE, u"7.5", 5, 0, 0, 0, 0), 1);
                   EXPECT_EQ(t.RawText(h, 2), u"7.5");
                   EXPECT_EQ(t.Raw(h, 2, TVIF_IMAGE).iImage, 5);
                   EXPECT_EQ(t.Raw(h, 0, TVIF_IMAGE).iImage, 0);  // the item keeps its own
                 }},
        ItemCase{"SetItemColumn0SetsStateImagesAndValue",
                 [](TreeListCtrlTest& t, CTreeListCtrl& l, HTREEITEM h) {
                   EXPECT_EQ(l.SetItem(h, 0, TVIF_STATE | TVIF_PARAM | TVIF_IMAGE | TVIF_SELECTEDIMAGE, nullptr,
                                       3, 4, TVIS_BOLD, TVIS_BOLD, 77),
                             1);
                   // The message goes out with 0 as its state mask, and the bold bit is expected
                   // back all the same.
                   EXPECT_NE(l.SendMessage(TVM_GETITEMSTATE, h, 0) & TVIS_BOLD, 0);
                   TVITEMW it = t.Raw(h, 0, TVIF_PARAM | TVIF_IMAGE | TVIF_SELECTEDIMAGE);
                   EXPECT_EQ(it.lParam, 77);
                   EXPECT_EQ(it.iImage, 3);
                   EXPECT_EQ(it.iSelectedImage, 4);
                   EXPECT_EQ(t.RawText(h, 0), u"P00.01");  // no text in the mask
                 }},
        ItemCase{"SetItemOnACellStillSetsTheItemValue",
                 [](TreeListCtrlTest& t, CTreeListCtrl& l, HTREEITEM h) {
                   // The value belongs to the row and not to a cell: it is written through column
                   // 1 and read through column 0.
                   EXPECT_EQ(l.SetItem(h, 1, TVIF_PARAM, nullptr, 0, 0, 0, 0, 1234), 1);
                   EXPECT_EQ(t.Raw(h, 0, TVIF_PARAM).lParam, 1234);
                 }},
        ItemCase{"SetItemRefusesBadItemsAndColumns",
                 [](TreeListCtrlTest&, CTreeListCtrl& l, HTREEITEM h) {
                   EXPECT_EQ(l.SetItem(kBadItem, 0, TVIF_TEXT, u"x", 0, 0, 0, 0, 0), 0);
                   EXPECT_EQ(l.SetItem(h, 5, TVIF_TEXT, u"x", 0, 0, 0, 0, 0), 0);
                 }},
        ItemCase{"GetItemStateReadsUnderTheMask",
                 [](TreeListCtrlTest& t, CTreeListCtrl& l, HTREEITEM h) {
                   // Bits 12 to 15 hold the state image index, so 0x2000 is index 2. Bold and
                   // index are set together to show that each mask picks out its own part.
                   ASSERT_TRUE(t.RawSet(h, 0, TVIF_STATE, nullptr, 0, TVIS_BOLD | 0x2000));
                   EXPECT_EQ(l.GetItemState(h, TVIS_BOLD), static_cast<UINT>(TVIS_BOLD));
                   EXPECT_EQ(l.GetItemState(h, TVIS_STATEIMAGEMASK), 0x2000u);
                   EXPECT_EQ(l.GetItemState(h, TVIS_EXPANDED), 0u);
                   // A bad item gives 0 even when all bits are asked for, so the result alone does
                   // not tell failure from an empty state.
                   EXPECT_EQ(l.GetItemState(kBadItem, 0xFFFFFFFF), 0u);
                 }},
        ItemCase{"GetItemStateAlwaysReadsColumn0",
                 [](TreeListCtrlTest& t, CTreeListCtrl& l, HTREEITEM h) {
                   // The bold bit goes to the cell in column 2 only. GetItemState has no column
                   // argument, so it must not see that bit.
                   ASSERT_TRUE(t.RawSet(h, 2, TVIF_STATE, nullptr, 0, TVIS_BOLD));
                   EXPECT_EQ(t.Raw(h, 2, TVIF_STATE).state & TVIS_BOLD, static_cast<UINT>(TVIS_BOLD));
                   EXPECT_EQ(l.GetItemState(h, TVIS_BOLD), 0u);
                 }},
        ItemCase{"GetItemTextGivesTheControlsOwnText",
                 [](TreeListCtrlTest& t, CTreeListCtrl& l, HTREEITEM h) {
                   ASSERT_TRUE(t.RawSet(h, 1, TVIF_TEXT, u"Speed", 0, 0));
                   LPCWSTR first = l.GetItemText(h, 1);
                   ASSERT_NE(first, nullptr);
                   EXPECT_EQ(std::u16string(first), u"Speed");
                   // Compares addresses, not characters: a second call must return the very same
                   // pointer. A caller therefore must not free or change the text.
                   EXPECT_EQ(l.GetItemText(h, 1), first);  // not a copy
                   EXPECT_EQ(std::u16string(l.GetItemText(h, 0)), u"P00.01");
                 }},
        ItemCase{"GetItemTextOfACellNeverSetIsEmpty",
                 [](TreeListCtrlTest& t, CTreeListCtrl& l, HTREEITEM h) {
                   LPCWSTR text = l.GetItemText(h, 2);
                   ASSERT_NE(text, nullptr);
                   EXPECT_EQ(std::u16string(text), u"");
                   // The request made the cell: it has the image of a new cell.
                   EXPECT_EQ(t.Raw(h, 2, TVIF_IMAGE).iImage, -2);
                 }},
        ItemCase{"GetItemTextFailsOnBadItemsAndColumns",
                 [](TreeListCtrlTest&, CTreeListCtrl& l, HTREEITEM h) {
                   EXPECT_EQ(l.GetItemText(kBadItem, 0), nullptr);
                   EXPECT_EQ(l.GetItemText(h, 3), nullptr);
                 }},
        ItemCase{"GetItemImageReadsTheCell",
                 [](TreeListCtrlTest& t, CTreeListCtrl& l, HTREEITEM h) {
                   ASSERT_TRUE(t.RawSet(h, 1, TVIF_IMAGE, nullptr, 6, 0));
                   ASSERT_TRUE(t.RawSet(h, 0, TVIF_IMAGE, nullptr, 2, 0));
                   EXPECT_EQ(l.GetItemImage(h, 1), 6);
                   EXPECT_EQ(l.GetItemImage(h, 0), 2);
                   // -1 is the failure result for a bad item as well as for a bad column.
                   EXPECT_EQ(l.GetItemImage(kBadItem, 0), -1);
                   EXPECT_EQ(l.GetItemImage(h, 3), -1);
                 }},
        ItemCase{"DeleteColumnAndGetColumnCount",
                 [](TreeListCtrlTest& t, CTreeListCtrl& l, HTREEITEM) {
                   EXPECT_EQ(l.GetColumnCount(), 3);
                   EXPECT_EQ(l.DeleteColumn(1), 1);
                   EXPECT_EQ(l.GetColumnCount(), 2);
                   // Columns behind the deleted one move up: Value was at index 2 and is now at 1,
                   // which makes 2 out of range for the next call.
                   EXPECT_EQ(t.Caption(1), u"Value");
                   EXPECT_EQ(l.DeleteColumn(2), 0);
                   EXPECT_EQ(l.DeleteColumn(-1), 0);
                   EXPECT_EQ(l.DeleteColumn(1), 1);
                   // Column 0 goes last, when it is the only one left; the list may end up with no
                   // columns.
                   EXPECT_EQ(l.DeleteColumn(0), 1);
                   EXPECT_EQ(l.GetColumnCount(), 0);
                 }},
        ItemCase{"EnsureVisibleScrollsTheRowIntoView",
                 [](TreeListCtrlTest& t, CTreeListCtrl& l, HTREEITEM h) {
                   HTREEITEM last = h;
                   // Sixty rows after the first make 61, far more than a control 200 pixels high
                   // can show, so reaching the last one has to scroll.
                   for (int k = 0; k < 60; ++k) last = t.AddRow(u"row");
                   // The starting point: without the first row on top, the later checks would not
                   // prove any scrolling.
                   EXPECT_EQ(static_cast<HTREEITEM>(l.SendMessage(TVM_GETNEXTITEM, TVGN_FIRSTVISIBLE, 0)), h);
                   EXPECT_EQ(l.EnsureVisible(last), 1);
                   EXPECT_NE(static_cast<HTREEITEM>(l.SendMessage(TVM_GETNEXTITEM, TVGN_FIRSTVISIBLE, 0)), h);
                   EXPECT_EQ(l.EnsureVisible(h), 1);
                   EXPECT_EQ(static_cast<HTREEITEM>(l.SendMessage(TVM_GETNEXTITEM, TVGN_FIRSTVISIBLE, 0)), h);
                 }}),
    [](const auto& info) { return std::string(info.param.what); });

}  // namespace
