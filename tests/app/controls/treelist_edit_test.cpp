// In-place editing through the real window: how edits start (click, double click, keys, the
// host's edit request), how they end (Enter, focus loss, Escape, the host refusing), the
// drop-down lists, option stepping and check boxes.
#include "treelist_fixture.h"

#include <QComboBox>
#include <QLineEdit>
#include <QListView>
#include <QScrollBar>
#include <QTest>
#include <QWindow>

namespace {

// Fixture for editing with real mouse and keyboard events. The control shows three rows a, b and c
// with "one", "two" and "three" in column 1 and nothing in column 2. Edit modes are left to each
// test, because they decide what a click or a key does.
class EditTest : public ::testing::Test, protected ShownTreeList {
 protected:
  void SetUp() override {
    ASSERT_TRUE(Show(TVS_EDITLABELS | TVS_HASBUTTONS | TVS_LINESATROOT, 11, QSize(460, 300),
                     QRect(0, 0, 420, 240)));
    // A second widget that can take the focus, placed below the control, whose area ends at y =
    // 240. Tests focus it to make an open editor lose the focus. The host owns it.
    other = new QLineEdit(host.get());
    other->setGeometry(0, 250, 100, 24);
    other->show();
    // With sub-selection on, the caret can stand on a single cell; without it a click selects the
    // row and the caret column is 0.
    Send(TVM_SETEXTENDEDSTYLE, TVS_EX_SUBSELECT, TVS_EX_SUBSELECT);
    AddColumns({150, 100, 100});
    const char16_t* cells[] = {u"one", u"two", u"three"};
    for (int i = 0; i < 3; ++i) {
      rows.push_back(InsertText(tree, TVI_ROOT, std::u16string(1, u'a' + i)));
      SetCell(rows.back(), 1, cells[i]);
    }
    tree->setFocus();
  }
  void TearDown() override {
    // Has to be read before the host is destroyed, since the control is the host's child and goes
    // with it.
    EXPECT_EQ(tree->LockViolations(), 0);
    host.reset();
  }
  // The column is passed in cChildren, which TLIF_COLUMN marks as a column number. The state mask
  // 0xF000 limits the change to the four bits that hold the check box and its lock.
  void SetCellState(HTREEITEM h, UINT column, UINT state) {
    TVITEMW it{};
    it.mask = TLIF_COLUMN | TVIF_STATE;
    it.hItem = h;
    it.cChildren = static_cast<int>(column);
    it.state = state;
    it.stateMask = 0xF000;
    Send(TVM_SETITEMW, 0, reinterpret_cast<LPARAM>(&it));
  }
  std::u16string Cell(HTREEITEM h, UINT column) {
    TVITEMW it{};
    it.mask = TLIF_TEXTPTR | TLIF_COLUMN | TVIF_TEXT;
    it.hItem = h;
    it.cChildren = static_cast<int>(column);
    Send(TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&it));
    return it.pszText != nullptr ? std::u16string(it.pszText) : u"<none>";
  }
  TVITEMW CellItem(HTREEITEM h, UINT column) {
    TVITEMW it{};
    it.mask = TLIF_COLUMN | TVIF_STATE | TVIF_IMAGE;
    it.hItem = h;
    it.stateMask = 0xFFFFFFFF;
    it.cChildren = static_cast<int>(column);
    Send(TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&it));
    return it;
  }
  // A point on a cell's text (or on its leading box) in window coordinates.
  QPoint At(int row, UINT column, bool bBox = false) {
    tree->viewport()->grab();  // painting measures the texts hit testing reads
    // The middle of the row, counted from the top of the client area below the header. This is
    // right only while the list is not scrolled, so that row 0 is the first one shown.
    int y = static_cast<int>(D().cyHeader) + row * D().nRowHeight + D().nRowHeight / 2;
    int x = D().xColumnEdges[column] + (bBox ? D().cxCellCheck / 2 : 8);
    // The tree column's text starts after the indent, so the point is taken from there and bBox
    // has no effect on it.
    if (column == 0) {
      x = D().nIndent + 6;
    }
    // The mouse events go to the host's window, so the point is converted from the viewport to the
    // host.
    return tree->viewport()->mapTo(host.get(), QPoint(x, y));
  }
  // Packs the message word: flags in bits 0 to 7, mode from bit 8, column from bit 11, separator
  // from bit 17 and count from bit 25. Column 1 with mode 1 and flags 0x86 gives 0x800 + 0x100 +
  // 0x86 = 0x986. A mode above 7 would run into the column bits. The ASSERT leaves only this
  // helper on failure, not the calling test.
  void SetMode(UINT column, UINT mode, UINT flags, const void* options = nullptr,
               UINT separator = 0, UINT count = 0) {
    WPARAM word = flags | (mode << 8) | (column << 11) | (separator << 17) | (count << 25);
    ASSERT_EQ(Send(TLM_SETCOLUMNEDITMODE, word, reinterpret_cast<LPARAM>(options)), 1);
  }
  void Caret(HTREEITEM h, UINT column) { Send(TLM_SELECTCELL, column, h); }
  bool Editing() const { return D().hEditItem != 0; }
  // The cast gives null when the current editor is of another kind, so a null check in a test also
  // checks which kind of editor was opened.
  QLineEdit* LineEdit() { return qobject_cast<QLineEdit*>(D().hEdit); }
  QComboBox* Combo() { return qobject_cast<QComboBox*>(D().hEdit); }
  const Notice* Last(UINT code) {
    for (auto it = host->notices.rbegin(); it != host->notices.rend(); ++it) {
      if (it->code == code) {
        return &*it;
      }
    }
    return nullptr;
  }
  // Records the end-of-edit record's mask and text as the host saw them.
  void RecordEnd() {
    // The text is copied during the call, because the record belongs to the sender. endAnswer is
    // read each time the handler runs, so a test may set it after calling this. A null text is
    // kept as "<null>" to tell it from an empty one.
    host->answer[TVN_ENDLABELEDITW] = [this](NMHDR* hdr) -> LRESULT {
      auto* di = reinterpret_cast<NMTVDISPINFOW*>(hdr);
      endMask = di->item.mask;
      endText = di->item.pszText != nullptr ? std::u16string(di->item.pszText) : u"<null>";
      return endAnswer;
    };
  }

  QLineEdit* other = nullptr;
  std::vector<HTREEITEM> rows;
  UINT endMask = 0;
  std::u16string endText;
  // 0 lets the new text be stored; 1 makes the control keep the old one.
  LRESULT endAnswer = 0;
};

TEST_F(EditTest, ADoubleClickOpensAWholeCellEditorAndEnterStores) {
  SetMode(1, 1, 0x86);
  RecordEnd();
  QTest::mouseDClick(window, Qt::LeftButton, Qt::NoModifier, At(1, 1));
  ASSERT_TRUE(Editing());
  ASSERT_NE(LineEdit(), nullptr);
  EXPECT_TRUE(LineEdit()->isVisible());
  EXPECT_TRUE(LineEdit()->hasFocus());
  // The whole text starts out selected, so the keys typed next replace "two" instead of adding to
  // it.
  EXPECT_EQ(LineEdit()->selectedText(), "two");
  int cellWidth = D().xColumnEdges[2] - D().xColumnEdges[1];
  EXPECT_EQ(LineEdit()->width(), cellWidth - 2);
  QTest::keyClicks(LineEdit(), "22");
  QTest::keyClick(LineEdit(), Qt::Key_Return);
  EXPECT_FALSE(Editing());
  // The editor is hidden at the end of an edit, not destroyed, which is why it can still be asked
  // here.
  EXPECT_FALSE(LineEdit()->isVisible());
  EXPECT_EQ(Cell(rows[1], 1), u"22");
  EXPECT_EQ(endText, u"22");
  EXPECT_TRUE(endMask & 0x10000000);  // by Enter
  EXPECT_TRUE(endMask & 0x20000000);  // changed
}

// The flags differ from the test above only in bit 0. Enter on the caret cell opens the editor and
// Enter inside it ends the edit. With "one" unchanged the caret stays in row 0; after typing "uno"
// it goes to row 1 in the same column.
TEST_F(EditTest, WithTheNextRowFlagOnlyAChangeMovesTheCaret) {
  SetMode(1, 1, 0x87);
  Caret(rows[0], 1);
  QTest::keyClick(window, Qt::Key_Return);
  ASSERT_TRUE(Editing());
  QTest::keyClick(LineEdit(), Qt::Key_Return);
  EXPECT_EQ(D().hCaret, rows[0]);
  EXPECT_EQ(Cell(rows[0], 1), u"one");
  QTest::keyClick(window, Qt::Key_Return);
  ASSERT_TRUE(Editing());
  QTest::keyClicks(LineEdit(), "uno");
  QTest::keyClick(LineEdit(), Qt::Key_Return);
  EXPECT_EQ(Cell(rows[0], 1), u"uno");
  EXPECT_EQ(D().hCaret, rows[1]);
  EXPECT_EQ(D().nCaretColumn, 1u);
}

TEST_F(EditTest, FocusLossCommitsAndEscapeCancels) {
  SetMode(1, 1, 0x02);
  RecordEnd();
  QTest::mouseDClick(window, Qt::LeftButton, Qt::NoModifier, At(0, 1));
  ASSERT_TRUE(Editing());
  // End drops the initial selection, so that the x is added to "one" rather than replacing it.
  QTest::keyClick(LineEdit(), Qt::Key_End);
  QTest::keyClicks(LineEdit(), "x");
  other->setFocus();
  EXPECT_FALSE(Editing());
  EXPECT_EQ(Cell(rows[0], 1), u"onex");
  EXPECT_FALSE(endMask & 0x10000000);  // not by Enter

  QTest::mouseDClick(window, Qt::LeftButton, Qt::NoModifier, At(2, 1));
  ASSERT_TRUE(Editing());
  QTest::keyClicks(LineEdit(), "zzz");
  // Clears the log so that the loop below sees only what the Escape caused. RecordEnd's handler
  // must survive this, as the end record is checked next.
  host->Clear();
  QTest::keyClick(LineEdit(), Qt::Key_Escape);
  EXPECT_FALSE(Editing());
  EXPECT_EQ(endMask, 0x0100801Cu);
  EXPECT_EQ(endText, u"<null>");
  EXPECT_EQ(Cell(rows[2], 1), u"three");
  // The dialog around the control never saw the Escape.
  for (const std::string& e : host->events) {
    // A search with rfind from position 0 can match only at the start of the string, so this tests
    // for the prefix that the host gives to the keys it receives.
    EXPECT_EQ(e.rfind("key:", 0), std::string::npos) << e;
  }
}

// The host sees the new text "bad" in the record and answers 1. The edit still ends, but the cell
// keeps "one".
TEST_F(EditTest, TheHostsAnswerKeepsTheOldText) {
  SetMode(1, 1, 0x02);
  RecordEnd();
  endAnswer = 1;
  QTest::mouseDClick(window, Qt::LeftButton, Qt::NoModifier, At(0, 1));
  QTest::keyClicks(LineEdit(), "bad");
  QTest::keyClick(LineEdit(), Qt::Key_Return);
  EXPECT_FALSE(Editing());
  EXPECT_EQ(endText, u"bad");
  EXPECT_EQ(Cell(rows[0], 1), u"one");
}

// Any edit the host refuses at the start must also bring no end notice, so a host may pair the two
// notices.
TEST_F(EditTest, TheHostRefusingTheStartShowsNoEditor) {
  SetMode(1, 1, 0x02);
  host->answer[TVN_BEGINLABELEDITW] = [](NMHDR*) { return 1; };
  QTest::mouseDClick(window, Qt::LeftButton, Qt::NoModifier, At(0, 1));
  EXPECT_FALSE(Editing());
  EXPECT_EQ(host->Count(TVN_ENDLABELEDITW), 0);
}

TEST_F(EditTest, ADropDownListPreselectsAndGivesTheChosenImage) {
  // The list ends with a null pointer instead of a count. It is static, so the strings stay valid
  // for as long as the control refers to them.
  static const char16_t* options[] = {u"one", u"two", u"three", nullptr};
  SetMode(1, 2, 0x08, options);
  ASSERT_EQ(Send(TLM_SETCOLUMNEDITIMAGE, 1, 10), 1);
  Caret(rows[0], 1);
  QTest::keyClick(window, Qt::Key_Return);
  ASSERT_TRUE(Editing());
  QComboBox* combo = Combo();
  ASSERT_NE(combo, nullptr);
  EXPECT_FALSE(combo->isEditable());
  ASSERT_EQ(combo->count(), 3);
  EXPECT_EQ(combo->currentIndex(), 0);
  combo->setCurrentIndex(1);
  // Qt sends activated only for a choice made by the user, not for setCurrentIndex, so the test
  // emits it itself.
  emit combo->activated(1);
  QTest::keyClick(combo, Qt::Key_Return);
  EXPECT_FALSE(Editing());
  EXPECT_EQ(Cell(rows[0], 1), u"two");
  // The image is the base set for the column plus the index of the chosen entry: 10 + 1 = 11.
  EXPECT_EQ(CellItem(rows[0], 1).iImage, 11);
  EXPECT_TRUE(tree->hasFocus());  // a combo box gives the focus back
}

// Opening and closing the list moves input to a popup and back, which must not count as the focus
// loss that ends an edit. Only focusing the other widget ends it, and with exactly one notice.
TEST_F(EditTest, OpeningTheDropDownDoesNotCommit) {
  static const char16_t* options[] = {u"one", u"two", nullptr};
  SetMode(1, 2, 0x88, options);
  RecordEnd();
  Caret(rows[1], 1);
  QTest::keyClick(window, Qt::Key_Return);
  ASSERT_TRUE(Editing());
  QComboBox* combo = Combo();
  EXPECT_TRUE(combo->view()->isVisible());  // flag 0x80: dropped down at once
  EXPECT_EQ(combo->currentIndex(), 1);
  combo->hidePopup();
  EXPECT_TRUE(Editing());
  EXPECT_EQ(host->Count(TVN_ENDLABELEDITW), 0);
  combo->showPopup();
  combo->hidePopup();
  EXPECT_TRUE(Editing());
  other->setFocus();
  EXPECT_FALSE(Editing());
  EXPECT_EQ(host->Count(TVN_ENDLABELEDITW), 1);
}

// Enter replaces the text at once and opens no editor. With the list x, y, z the text y becomes z,
// z wraps around to x, and w, which is not in the list, starts at the first entry. Each step sends
// one notice.
TEST_F(EditTest, OptionSteppingWalksTheListAndWrapsAround) {
  static const char16_t options[] = u"x;y;z";
  SetMode(1, 4, 0, options, ';');
  struct Case {
    const char16_t* before;
    const char16_t* after;
  } cases[] = {{u"y", u"z"}, {u"z", u"x"}, {u"w", u"x"}, {u"x", u"y"}};
  Caret(rows[0], 1);
  for (const Case& c : cases) {
    SetCell(rows[0], 1, c.before);
    host->Clear();
    QTest::keyClick(window, Qt::Key_Return);
    EXPECT_FALSE(Editing());
    EXPECT_EQ(Cell(rows[0], 1), c.after);
    EXPECT_EQ(host->Count(TLN_OPTIONSTEPPED), 1);
  }
}

TEST_F(EditTest, ACheckColumnTogglesOnItsBoxUnlessLocked) {
  SetMode(2, 6, 0x40 | 0x20);
  SetCellState(rows[0], 2, 0x1000);
  // Bits 12 to 14 of the state hold the box's value. It starts at 1 from 0x1000, so three clicks
  // give 2, 1 and 2.
  for (UINT expected : {2u, 1u, 2u}) {
    host->Clear();
    QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, At(0, 2, true));
    EXPECT_EQ((CellItem(rows[0], 2).state >> 12) & 7, expected);
    EXPECT_EQ(host->Count(TLN_CHECKCHANGED), 1);
  }
  SetCellState(rows[1], 2, 0x9000);  // locked
  host->Clear();
  QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, At(1, 2, true));
  // 0x9000 is the lock bit 0x8000 together with box value 1; both must be unchanged after the
  // click.
  EXPECT_EQ(CellItem(rows[1], 2).state & 0xF000, 0x9000u);
  EXPECT_EQ(host->Count(TLN_CHECKCHANGED), 0);
}

// With no flags the typed character opens the editor and replaces the text. With flag 0x10 the
// same kind of key looks for a row whose text starts with it, and 7 finds "7up" in row 2.
TEST_F(EditTest, ATypedCharacterStartsTheEditOrTheSearch) {
  SetMode(1, 1, 0);
  Caret(rows[0], 1);
  QTest::keyClick(window, Qt::Key_5);
  ASSERT_TRUE(Editing());
  EXPECT_EQ(LineEdit()->text(), "5");
  QTest::keyClick(LineEdit(), Qt::Key_Return);
  EXPECT_EQ(Cell(rows[0], 1), u"5");

  SetMode(1, 1, 0x10);
  SetCell(rows[2], 1, u"7up");
  QTest::keyClick(window, Qt::Key_7);
  EXPECT_FALSE(Editing());
  EXPECT_EQ(D().hCaret, rows[2]);  // searched in the caret column
}

TEST_F(EditTest, TheEditRequestOpensAComboWithTheHostsOptions) {
  static const char16_t entries[] = u"red|green|blue";
  UINT trigger = 0;
  // Column 2 has no edit mode, so the host decides how to edit. The handler may use EXPECT but not
  // ASSERT, because ASSERT returns without a value and would not compile in a function that
  // returns LRESULT.
  host->answer[TLN_EDITREQUEST] = [&](NMHDR* hdr) -> LRESULT {
    auto* rq = reinterpret_cast<NMTREELISTEDIT*>(hdr);
    trigger = rq->uAction;
    EXPECT_EQ(rq->item.mask, 0x801Cu);
    EXPECT_EQ(rq->item.cChildren, 2);
    EXPECT_EQ(rq->uSize, 255u);
    rq->pTextEntries = entries;
    // The answer carries the kind of editor in its flags and the character that separates the
    // entries from bit 8 on.
    return TLNRET_COMBO | TLNRET_EDITABLE | ('|' << 8);
  };
  SetCell(rows[0], 2, u"green");
  Caret(rows[0], 2);
  QTest::keyClick(window, Qt::Key_Return);
  // 13 is the code of the Enter key that asked for the edit. A typed character arrives as its code
  // combined with TLE_REQUESTCHAR, as checked below.
  EXPECT_EQ(trigger, 13u);
  ASSERT_TRUE(Editing());
  QComboBox* combo = Combo();
  ASSERT_NE(combo, nullptr);
  EXPECT_TRUE(combo->isEditable());
  EXPECT_EQ(combo->count(), 3);
  EXPECT_EQ(combo->currentIndex(), 1);
  EXPECT_EQ(combo->currentText(), "green");
  QTest::keyClick(combo, Qt::Key_Escape);
  EXPECT_FALSE(Editing());

  QTest::keyClick(window, Qt::Key_Q);
  EXPECT_EQ(trigger, 'q' | TLE_REQUESTCHAR);
  ASSERT_TRUE(Editing());
  EXPECT_EQ(Combo()->currentText(), "q");
  QTest::keyClick(Combo(), Qt::Key_Return);
  // "q" is not one of the host's entries; an editable combo box stores free text as well.
  EXPECT_EQ(Cell(rows[0], 2), u"q");
}

TEST_F(EditTest, AClickOnTheCaretCellEditsOnRelease) {
  SetMode(1, 1, 0);
  Send(TVM_SETEXTENDEDSTYLE, TVS_EX_EDITCLICK, TVS_EX_EDITCLICK);
  QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, At(1, 1));
  EXPECT_FALSE(Editing());  // the first click only moves the caret
  // The delay of 1000 ms keeps this press from being joined with the click before it into a double
  // click, which would be a different way to start an edit.
  QTest::mousePress(window, Qt::LeftButton, Qt::NoModifier, At(1, 1), 1000);
  EXPECT_FALSE(Editing());
  QTest::mouseRelease(window, Qt::LeftButton, Qt::NoModifier, At(1, 1));
  ASSERT_TRUE(Editing());
  EXPECT_FALSE(LineEdit()->hasSelectedText());  // the caret at the clicked place
}

// The extra rows make the list longer than the window, so that a line down could really scroll.
// Both the scroll message and the wheel leave row 0 on top during the edit; once it is ended, the
// same message moves the top row to 1.
TEST_F(EditTest, ScrollingIsIgnoredWhileAnEditIsOpen) {
  for (int i = 0; i < 30; ++i) {
    InsertText(tree, TVI_ROOT, u"more");
  }
  SetMode(1, 1, 0x02);
  QTest::mouseDClick(window, Qt::LeftButton, Qt::NoModifier, At(0, 1));
  ASSERT_TRUE(Editing());
  Send(WM_VSCROLL, SB_LINEDOWN);
  EXPECT_EQ(Send(WM_MOUSEWHEEL, MAKEWPARAM(0, -120)), 0);
  EXPECT_EQ(D().nTopRow, 0u);
  Send(TVM_ENDEDITLABELNOW, 1);
  EXPECT_FALSE(Editing());
  Send(WM_VSCROLL, SB_LINEDOWN);
  EXPECT_EQ(D().nTopRow, 1u);
}

TEST_F(EditTest, MessagesThatRefuse) {
  EXPECT_EQ(Send(TLM_SETCOLUMNEDITMODE, (6u << 8), 0), 0);  // a check box in column 0
  EXPECT_EQ(Send(TLM_SETCOLUMNEDITMODE, (1u << 8) | (5u << 11), 0), 0);  // no such column
  EXPECT_EQ(Send(TLM_SETCOLUMNEDITIMAGE, 2, 4), 0);  // a column without edit mode
  // Without TVS_EDITLABELS the request fails before the host is asked, so no notice at all may
  // arrive.
  tree->SetStyle(tree->GetStyle() & ~TVS_EDITLABELS);
  host->Clear();
  EXPECT_EQ(Send(TVM_EDITLABELW, 0xF5A5A502, rows[0]), 0);
  EXPECT_TRUE(host->notices.empty());
}

// The arrow first stores the text and then moves the caret one row down in the same column. Both
// steps run from the event queue, so nothing can be checked until it has been emptied.
TEST_F(EditTest, AnArrowStepsOutOfTheEditorAndMovesTheCaret) {
  SetMode(1, 1, 0x02);
  Send(TVM_SETEXTENDEDSTYLE, TVS_EX_STEPOUT, TVS_EX_STEPOUT);
  QTest::mouseDClick(window, Qt::LeftButton, Qt::NoModifier, At(0, 1));
  ASSERT_TRUE(Editing());
  QTest::keyClick(LineEdit(), Qt::Key_End);
  QTest::keyClicks(LineEdit(), "!");
  QTest::keyClick(LineEdit(), Qt::Key_Down);
  QCoreApplication::sendPostedEvents();  // the commit and the key are posted to the control
  EXPECT_FALSE(Editing());
  EXPECT_EQ(Cell(rows[0], 1), u"one!");
  EXPECT_EQ(D().hCaret, rows[1]);
  EXPECT_EQ(D().nCaretColumn, 1u);
  // With Shift the arrow stays in the editor.
  QTest::mouseDClick(window, Qt::LeftButton, Qt::NoModifier, At(1, 1));
  ASSERT_TRUE(Editing());
  QTest::keyClick(LineEdit(), Qt::Key_Down, Qt::ShiftModifier);
  // Needed although nothing should happen: a commit wrongly posted by the key would otherwise
  // still be waiting and go unseen.
  QCoreApplication::sendPostedEvents();
  EXPECT_TRUE(Editing());
}

TEST_F(EditTest, HotTrackingMarksTheCellUnderTheMouse) {
  tree->SetStyle(tree->GetStyle() | TVS_TRACKSELECT);
  QTest::mouseMove(window, At(0, 0));  // a move to where the mouse already is would be dropped
  QTest::mouseMove(window, At(1, 1));
  EXPECT_EQ(D().hMarkItem, rows[1]);
  EXPECT_EQ(D().nMarkColumn, 1u);
  // The mark is held twice, as item and column in the control's data and as a flag on the cell
  // itself. The cell table is indexed by column first and then by item handle.
  EXPECT_TRUE(D().ppCells[1][rows[1]]->flags & TIX_MARKED);
  // Empty space leaves the mark where it is.
  QTest::mouseMove(window, tree->viewport()->mapTo(host.get(), QPoint(200, 200)));
  EXPECT_EQ(D().hMarkItem, rows[1]);
}

TEST_F(EditTest, AClickOnACellMakesItTheCaretCell) {
  QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, At(2, 1));
  EXPECT_EQ(D().hCaret, rows[2]);
  EXPECT_EQ(D().nCaretColumn, 1u);
  // The mask names only the sub-selection bit and the value is 0, so that one style is switched
  // off.
  Send(TVM_SETEXTENDEDSTYLE, TVS_EX_SUBSELECT, 0);
  QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, At(0, 2), 1000);
  EXPECT_EQ(D().hCaret, rows[0]);
  EXPECT_EQ(D().nCaretColumn, 0u);  // without sub-selection a cell selects its row
}

// The messages go to the control, which passes them on to the open editor through the event queue;
// each check therefore follows a flush. The cut puts "one" on the clipboard and two pastes give
// "oneone".
TEST_F(EditTest, ClipboardCommandsReachTheEditor) {
  SetMode(1, 1, 0x02);
  QTest::mouseDClick(window, Qt::LeftButton, Qt::NoModifier, At(0, 1));
  ASSERT_TRUE(Editing());
  ASSERT_EQ(LineEdit()->selectedText(), "one");
  Send(WM_CUT);
  QCoreApplication::sendPostedEvents();
  EXPECT_EQ(LineEdit()->text(), "");
  Send(WM_PASTE);
  Send(WM_PASTE);
  QCoreApplication::sendPostedEvents();
  EXPECT_EQ(LineEdit()->text(), "oneone");
}

// Starting an edit by message while another is open throws the typed text away: no end notice is
// sent and row 0 keeps "one". The new editor shows "three", the text of column 1 in row 2, as the
// message's first parameter gives the column.
TEST_F(EditTest, OpeningAnotherEditDropsTheOpenOne) {
  SetMode(1, 1, 0x02);
  QTest::mouseDClick(window, Qt::LeftButton, Qt::NoModifier, At(0, 1));
  ASSERT_TRUE(Editing());
  QTest::keyClicks(LineEdit(), "lost");
  host->Clear();
  ASSERT_NE(Send(TVM_EDITLABELW, 1, rows[2]), 0);
  EXPECT_EQ(D().hEditItem, rows[2]);
  EXPECT_EQ(host->Count(TVN_ENDLABELEDITW), 0);
  EXPECT_EQ(Cell(rows[0], 1), u"one");
  EXPECT_EQ(LineEdit()->text(), "three");
}

}  // namespace
