// Mouse and keyboard through the real window, as vectors: each case is a list of input steps
// on a shown control and the caret, selection, expansion and scroll position they lead to.
#include "treelist_fixture.h"

#include "platform/clock.h"

#include <QScrollBar>
#include <QTest>
#include <QWheelEvent>
#include <QWindow>

#include <functional>

namespace {

// Feeds simulated mouse, keyboard and wheel input to a tree list in a shown window and compares
// the control's state afterwards with expected values. Helper functions build Step values, a
// Vector bundles a list of them with its expectations, and MouseKeysTest::Run performs them one at
// a time. Run asks At for the point to click only when a step is due, so rows that earlier steps
// scrolled or expanded are still hit. Pauses come from a manual clock that moves only on request.
// MouseKeysDetailTest reuses the same fixture for cases written out by hand, which send their own
// messages where a Step is too coarse.
enum class Where { Label, Button, Check };

// Which fields count depends on kind: the clicks read row, where and mods, Key reads key and mods,
// Type reads text, Wait and Wheel read value. ClickRow and DoubleRow fill the struct by position,
// so the order of the first four members must stay as it is.
struct Step {
  enum Kind { Click, DoubleClick, RightClick, Key, Type, Wait, Wheel } kind;
  int row = 0;
  Where where = Where::Label;
  Qt::KeyboardModifiers mods = Qt::NoModifier;
  int key = 0;
  const char* text = "";
  int value = 0;  // ms for Wait, delta for Wheel
};

// The modifiers come before the part here, the reverse of their order in Step. A plain click on
// the button therefore needs an empty placeholder: ClickRow(0, {}, Where::Button).
Step ClickRow(int row, Qt::KeyboardModifiers mods = Qt::NoModifier, Where w = Where::Label) {
  return Step{Step::Click, row, w, mods};
}
Step DoubleRow(int row) { return Step{Step::DoubleClick, row}; }
Step Press(int key, Qt::KeyboardModifiers mods = Qt::NoModifier) {
  Step s{Step::Key};
  s.key = key;
  s.mods = mods;
  return s;
}
// Only the pointer is kept, and the step runs long after the table is built, so pass a string
// literal or something else that lives as long.
Step Type(const char* text) {
  Step s{Step::Type};
  s.text = text;
  return s;
}
Step Wait(int ms) {
  Step s{Step::Wait};
  s.value = ms;
  return s;
}
// A negative delta moves towards later rows: -120 from the top leads to top row 2.
Step WheelBy(int delta, Qt::KeyboardModifiers mods = Qt::NoModifier) {
  Step s{Step::Wheel};
  s.value = delta;
  s.mods = mods;
  return s;
}

using Value = std::function<int(const tagTreeListData&)>;
// Expectations are functions of the control's data because the number of whole rows is known only
// once the window is laid out. This one ignores the data and suits rows that do not depend on the
// page size.
Value Is(int v) {
  return [v](const tagTreeListData&) { return v; };
}
// With 10 whole rows in the window this gives 9: paging keeps one row of the old page in view.
Value PageMinusOne() {
  return [](const tagTreeListData& d) { return static_cast<int>(d.nFullRows) - 1; };
}

// The table fills this by position and leaves off trailing fields, which then stay -1 and are not
// checked. To check only the last field, the ones before it are written as -1, as in "-1, -1, 1".
struct Vector {
  const char* name;
  UINT exStyle;
  std::vector<Step> steps;
  Value caretRow;             // row of the caret after the steps
  Value topRow;               // nTopRow after the steps
  int selected = -1;          // number of selected items (-1: not checked)
  int alphaExpanded = -1;     // 1 expanded, 0 collapsed (-1: not checked)
  int alphaChecked = -1;      // state image of row 0 is 2 (-1: not checked)
};

// GoogleTest finds this through argument-dependent lookup and prints the case name instead of the
// raw bytes of the struct.
void PrintTo(const Vector& v, std::ostream* os) { *os << v.name; }

// While Alpha is collapsed, items[i] is the item in row i. Alpha's two children are inserted
// without being recorded in items, so that this stays simple.
class MouseKeysTest : public ::testing::TestWithParam<Vector>, protected ShownTreeList {
 protected:
  void SetUp() override {
    ASSERT_TRUE(Show(TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT | TVS_CHECKBOXES, 9,
                     QSize(420, 260), QRect(0, 0, 420, 260)));
    // Two names start with B so that the search cases can tell "b" (row 1), "bb" (row 2, the next
    // match) and "br" (row 2, by its second letter) apart.
    std::vector<std::u16string> names = {u"Alpha", u"Beta", u"Bravo", u"Charlie", u"Delta",
                                         u"Echo"};
    // The number in the text equals the row, padded to two digits: "Item 07" is row 7. Together
    // with the six names this makes 30 top-level rows, the total that the End and wheel cases
    // calculate with.
    for (int i = 6; i < 30; ++i) {
      names.push_back(u"Item " + QString::number(i).rightJustified(2, '0').toStdU16String());
    }
    for (const auto& n : names) {
      items.push_back(Insert(TVI_ROOT, n));
    }
    // The children stay hidden until Alpha is expanded. From then on Apple is row 1, Avocado row 2
    // and Beta moves from row 1 to row 3.
    Insert(items[0], u"Apple");
    Insert(items[0], u"Avocado");
    // Key events are sent to the window, which hands them to its focus widget, so the tree must
    // have the focus.
    tree->setFocus();
  }
  void TearDown() override {
    // Must be read before the host goes, because the tree is a descendant of the host and is
    // destroyed with it.
    EXPECT_EQ(tree->LockViolations(), 0);
    host.reset();
  }
  HTREEITEM Insert(HTREEITEM parentItem, const std::u16string& text) {
    return InsertText(tree, parentItem, text);
  }
  // Takes a row counted from the top of the list, not of the window, and returns a point in the
  // host's coordinates. The row must exist in pRowItems; the method does not scroll, so a row
  // outside the window gives a point outside it.
  QPoint At(int row, Where w) {
    tree->viewport()->grab();  // painting measures the texts that hit testing reads
    // With nTopRow 2, row 5 is 3 rows down, and y becomes the header height plus three and a half
    // row heights, the middle of that row.
    int rowInWindow = row - static_cast<int>(D().nTopRow);
    int y = static_cast<int>(D().cyHeader) + rowInWindow * D().nRowHeight + D().nRowHeight / 2;
    HTREEITEM h = D().pRowItems[static_cast<size_t>(row)];
    const tagTreeListItem* p = D().Item(h);
    // The indentation up to the item's own content: one step for a top-level item, two for its
    // child, as the control is made with TVS_LINESATROOT.
    int indent = (static_cast<int>(p->nLevel) + 1) * D().nIndent;
    int x = 0;
    switch (w) {
      case Where::Button:
        // The button sits in the last indentation step, so that step is taken off again before its
        // offset is added.
        x = indent - D().nIndent + D().xButton;
        break;
      case Where::Check:
        x = indent + D().cxStateImage / 2;
        break;
      case Where::Label: {
        RECT r{};
        // TVM_GETITEMRECT reads the item handle from the start of the same RECT that it fills with
        // the answer. The 1 in wParam asks for the text part only, so r.left is where the label
        // begins.
        r.left = static_cast<LONG>(h);
        Send(TVM_GETITEMRECT, 1, reinterpret_cast<LPARAM>(&r));
        x = r.left + 6;
        break;
      }
    }
    // The mouse events go to the window, so the viewport point has to be translated first.
    return tree->viewport()->mapTo(host.get(), QPoint(x, y));
  }
  void Run(const Step& s) {
    switch (s.kind) {
      case Step::Click:
        QTest::mouseClick(window, Qt::LeftButton, s.mods, At(s.row, s.where));
        break;
      case Step::DoubleClick:
        QTest::mouseDClick(window, Qt::LeftButton, s.mods, At(s.row, s.where));
        break;
      case Step::RightClick:
        QTest::mouseClick(window, Qt::RightButton, s.mods, At(s.row, s.where));
        break;
      case Step::Key:
        QTest::keyClick(window, static_cast<Qt::Key>(s.key), s.mods);
        break;
      case Step::Type:
        // The clock stands still between characters, so a string counts as typed at once; only a
        // Wait step puts time between letters.
        for (const char* c = s.text; *c != 0; ++c) {
          QTest::keyClick(window, *c);
        }
        break;
      case Step::Wait:
        clock.Advance(s.value);
        break;
      case Step::Wheel: {
        // The wheel event goes straight to the viewport instead of through the window. The delta
        // is passed as the vertical angle and the pixel delta stays empty.
        QPointF pos(50, 50);
        QWheelEvent e(pos, tree->viewport()->mapToGlobal(pos), QPoint(), QPoint(0, s.value),
                      QGuiApplication::mouseButtons(), s.mods, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(tree->viewport(), &e);
        break;
      }
    }
  }
  // Returns -1 when there is no caret, so a lost caret cannot be mistaken for row 0.
  int CaretRow() {
    auto caret = static_cast<HTREEITEM>(Send(TVM_GETNEXTITEM, TVGN_CARET, 0));
    return caret != 0 ? static_cast<int>(Send(TLM_GETROWOFITEM, 0, caret)) : -1;
  }

  platform::ManualClock clock;
  std::vector<HTREEITEM> items;
};

TEST_P(MouseKeysTest, Vector) {
  const Vector& v = GetParam();
  // The style is set before the first click, so that click already follows the single or multiple
  // selection rules of the case. A zero mask means the whole value is replaced.
  Send(TVM_SETEXTENDEDSTYLE, 0, v.exStyle);
  clock.Advance(5000);  // no search buffer or click left over from an earlier case
  // Every vector starts with row 0 as the selected caret. That item counts in the totals: two
  // Shift+Down presses end with 3 selected items, not 2.
  Run(ClickRow(0));
  ASSERT_EQ(CaretRow(), 0);
  for (const Step& s : v.steps) {
    Run(s);
  }
  EXPECT_EQ(CaretRow(), v.caretRow(D()));
  EXPECT_EQ(static_cast<int>(D().nTopRow), v.topRow(D()));
  if (v.selected >= 0) {
    EXPECT_EQ(static_cast<int>(D().nSelected), v.selected);
  }
  if (v.alphaExpanded >= 0) {
    EXPECT_EQ((D().Item(items[0])->state & TVIS_EXPANDED) != 0, v.alphaExpanded == 1);
  }
  if (v.alphaChecked >= 0) {
    // The state image index is kept in bits 12 to 15, so 0x2000 is image 2, the checked box, and
    // 0x1000 the unchecked one.
    EXPECT_EQ((D().Item(items[0])->state & TVIS_STATEIMAGEMASK) == 0x2000, v.alphaChecked == 1);
  }
}

const Qt::KeyboardModifiers kShift = Qt::ShiftModifier;
const Qt::KeyboardModifiers kCtrl = Qt::ControlModifier;

// The search cases pin down a time limit that grows with the text: 900 ms after "it" the letter
// "e" starts afresh and finds Echo in row 5, but 900 ms after "ite" the rest is still added and
// finds "Item 07". The Ctrl wheel case is capped by the end of the list: with 14 whole rows,
// min(18, 31 - 14) gives top row 17. The names become test names, so they must be unique and hold
// only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Input, MouseKeysTest,
    ::testing::Values(
        // clicks
        Vector{"ClickOnARowMakesItTheCaret", 0, {ClickRow(3)}, Is(3), Is(0), 1},
        Vector{"ClickOnTheButtonExpands", 0, {ClickRow(0, {}, Where::Button)}, Is(0), Is(0), -1, 1},
        Vector{"ClickOnTheCheckBoxChecks", 0, {ClickRow(0, {}, Where::Check)}, Is(0), Is(0), -1, -1, 1},
        Vector{"DoubleClickWithoutEditorExpands", 0, {DoubleRow(0)}, Is(0), Is(0), -1, 1},
        Vector{"DoubleClickTwiceCollapsesAgain", 0, {DoubleRow(0), Wait(1000), DoubleRow(0)}, Is(0), Is(0), -1, 0},
        Vector{"ShiftClickSelectsARange", TVS_EX_MULTISELECT, {ClickRow(1), ClickRow(4, kShift)}, Is(4), Is(0), 4},
        Vector{"CtrlClickAddsToTheSelection", TVS_EX_MULTISELECT, {ClickRow(1), ClickRow(3, kCtrl), ClickRow(5, kCtrl)}, Is(5), Is(0), 3},
        Vector{"CtrlClickOnASelectedItemRemovesIt", TVS_EX_MULTISELECT, {ClickRow(1), ClickRow(3, kCtrl), ClickRow(1, kCtrl)}, Is(3), Is(0), 1},
        Vector{"WithoutMultiSelectionShiftClickMovesTheCaret", 0, {ClickRow(1), ClickRow(4, kShift)}, Is(4), Is(0), 1},
        // keys
        Vector{"DownAndUp", 0, {Press(Qt::Key_Down), Press(Qt::Key_Down), Press(Qt::Key_Up)}, Is(1), Is(0), 1},
        Vector{"EndAndHome", 0, {Press(Qt::Key_End)}, Is(29), [](const tagTreeListData& d) { return 30 - static_cast<int>(d.nFullRows); }},
        Vector{"HomeAfterEnd", 0, {Press(Qt::Key_End), Press(Qt::Key_Home)}, Is(0), Is(0)},
        Vector{"PageDownMovesByAPageLessOne", 0, {Press(Qt::Key_PageDown)}, PageMinusOne(), Is(0)},
        Vector{"CtrlPageDownScrollsAndKeepsTheCaret", 0, {Press(Qt::Key_PageDown, kCtrl)}, Is(0), PageMinusOne()},
        Vector{"CtrlDownScrollsOneRow", 0, {Press(Qt::Key_Down, kCtrl), Press(Qt::Key_Down, kCtrl)}, Is(0), Is(2)},
        Vector{"CtrlEndShowsTheLastPage", 0, {Press(Qt::Key_End, kCtrl)}, Is(0), [](const tagTreeListData& d) { return 30 - static_cast<int>(d.nFullRows); }},
        Vector{"RightExpandsThenEntersTheChild", 0, {Press(Qt::Key_Right), Press(Qt::Key_Right)}, Is(1), Is(0), 1, 1},
        Vector{"LeftOnAChildGoesToItsParent", 0, {Press(Qt::Key_Right), Press(Qt::Key_Right), Press(Qt::Key_Left)}, Is(0), Is(0), 1, 1},
        Vector{"LeftOnAnExpandedParentCollapses", 0, {Press(Qt::Key_Right), Press(Qt::Key_Left)}, Is(0), Is(0), 1, 0},
        Vector{"BackspaceOnATopLevelItemGoesToRowZero", 0, {ClickRow(4), Press(Qt::Key_Backspace)}, Is(0), Is(0)},
        Vector{"SpaceTogglesTheCheckBox", 0, {Press(Qt::Key_Space)}, Is(0), Is(0), -1, -1, 1},
        Vector{"ShiftDownExtendsInMultiSelection", TVS_EX_MULTISELECT, {Press(Qt::Key_Down, kShift), Press(Qt::Key_Down, kShift)}, Is(2), Is(0), 3},
        // incremental search
        Vector{"TypingALetterFindsTheNextRowWithIt", 0, {Type("b")}, Is(1), Is(0)},
        Vector{"TheSameLetterAgainStepsToTheNextMatch", 0, {Type("bb")}, Is(2), Is(0)},
        Vector{"TwoLettersWithinTheirTimeFindBoth", 0, {Type("br")}, Is(2), Is(0)},
        Vector{"ASlowSecondLetterStartsANewSearch", 0, {Type("b"), Wait(800), Type("r")}, Is(1), Is(0)},
        Vector{"AFourthLetterAfter900MsIsStillAdded", 0, {Type("ite"), Wait(900), Type("m 07")}, Is(7), Is(0)},
        Vector{"AThirdLetterAfter900MsStartsAgain", 0, {Type("it"), Wait(900), Type("e")}, Is(5), Is(0)},
        Vector{"AMissedSearchRetriesWithTheLastLetter", 0, {Type("bx")}, Is(1), Is(0)},
        // wheel
        Vector{"AWheelNotchScrollsTwoRows", 0, {WheelBy(-120)}, Is(0), Is(2)},
        Vector{"WithShiftSixRows", 0, {WheelBy(-120, kShift)}, Is(0), Is(6)},
        Vector{"WithCtrlEighteenRows", 0, {WheelBy(-120, kCtrl)}, Is(0), [](const tagTreeListData& d) { return std::min(18, 31 - static_cast<int>(d.nFullRows)); }},
        Vector{"WheelUpStopsAtTheTop", 0, {WheelBy(-120), WheelBy(360)}, Is(0), Is(0)}),
    [](const ::testing::TestParamInfo<Vector>& info) { return std::string(info.param.name); });

// Cases that need more than a vector: notifications, drags, timing through the tooltip,
// scroll bar actions.
class MouseKeysDetailTest : public MouseKeysTest {};

// The answer 1 claims the notification, which keeps the control from expanding; unanswered, the
// same step expands Alpha. Detail tests have no parameter, so they must not call GetParam, and the
// starting click of the vector test does not run for them.
TEST_F(MouseKeysDetailTest, ADoubleClickAnsweredByTheParentDoesNotExpand) {
  host->answer[NM_DBLCLK] = [](NMHDR*) { return 1; };
  Run(DoubleRow(0));
  EXPECT_FALSE(D().Item(items[0])->state & TVIS_EXPANDED);
  EXPECT_EQ(host->Count(NM_DBLCLK), 1);
}

TEST_F(MouseKeysDetailTest, ADragStartsAfterAMoveOfMoreThanTwoPixels) {
  // The two distances lie on either side of the limit: 2 pixels is still a click, 3 pixels begins
  // a drag.
  for (int dx : {2, 3}) {
    host->Clear();
    QPoint p = At(2, Where::Label);
    QTest::mousePress(window, Qt::LeftButton, Qt::NoModifier, p);
    QTest::mouseMove(window, p + QPoint(dx, 0));
    QTest::mouseRelease(window, Qt::LeftButton, Qt::NoModifier, p + QPoint(dx, 0));
    ASSERT_EQ(host->Count(TVN_BEGINDRAGW), dx == 3 ? 1 : 0) << dx;
    if (dx == 3) {
      for (const Notice& n : host->notices) {
        if (n.code == TVN_BEGINDRAGW) {
          EXPECT_EQ(n.hNew, items[2]);
          EXPECT_EQ(n.action, 2u);  // not expanded
        }
      }
    }
  }
  // The move of 10 pixels is far over the limit, so only the style can hold the notification back.
  // The notices must be cleared again because the 3-pixel pass has left one.
  tree->SetStyle(tree->GetStyle() | TVS_DISABLEDRAGDROP);
  host->Clear();
  QPoint p = At(2, Where::Label);
  QTest::mousePress(window, Qt::LeftButton, Qt::NoModifier, p);
  QTest::mouseMove(window, p + QPoint(10, 0));
  QTest::mouseRelease(window, Qt::LeftButton, Qt::NoModifier, p + QPoint(10, 0));
  EXPECT_EQ(host->Count(TVN_BEGINDRAGW), 0);
}

TEST_F(MouseKeysDetailTest, TwoPressesThroughATooltipBecomeADoubleClickOnlyWhenQuick) {
  // Time and distance between the presses, and the double clicks expected. The first case passes
  // both limits; each of the others breaks just one, 700 ms by time and 7 pixels by distance.
  struct Case {
    int ms;
    int dx;
    int doubles;
  } cases[] = {{600, 4, 1}, {700, 4, 0}, {600, 7, 0}};
  for (const Case& c : cases) {
    // Set directly in the control's data, so no real tooltip has to appear. It must name the item
    // that is pressed, here the one in row 3.
    tree->Data()->hTipItem = items[3];  // as while a tooltip covers the row
    // Without this, the first press of a case could pair with the last press of the case before.
    tree->Data()->bClickArmed = 0;
    host->Clear();
    QPoint p = At(3, Where::Label);
    // Two separate button-down messages are sent, never a double-click message, so the control has
    // to recognise the pair by itself.
    Send(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(p.x(), p.y()));
    Send(WM_LBUTTONUP, 0, MAKELPARAM(p.x(), p.y()));
    clock.Advance(c.ms);
    Send(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(p.x() + c.dx, p.y()));
    Send(WM_LBUTTONUP, 0, MAKELPARAM(p.x() + c.dx, p.y()));
    EXPECT_EQ(host->Count(NM_DBLCLK), c.doubles) << c.ms << " ms, " << c.dx << " px";
    tree->Data()->hTipItem = 0;
    clock.Advance(2000);
  }
}

TEST_F(MouseKeysDetailTest, TheWheelDoesNothingWhileAButtonIsHeld) {
  // The low word of wParam holds the held buttons and the high word the wheel delta. The answer 0
  // goes with an unmoved top row, the answer 1 with a scroll of two rows.
  EXPECT_EQ(Send(WM_MOUSEWHEEL, MAKEWPARAM(MK_LBUTTON, -120)), 0);
  EXPECT_EQ(D().nTopRow, 0u);
  EXPECT_EQ(Send(WM_MOUSEWHEEL, MAKEWPARAM(0, -120)), 1);
  EXPECT_EQ(D().nTopRow, 2u);
}

TEST_F(MouseKeysDetailTest, ScrollBarActionsMoveTheTopRowAndTheBarFollows) {
  // The -2 entries hold no row of their own; the loop works out their expectation from the action.
  struct Case {
    QAbstractSlider::SliderAction action;
    int top;  // -1: a page less one
  } cases[] = {{QAbstractSlider::SliderSingleStepAdd, 1},
               {QAbstractSlider::SliderPageStepAdd, -1},
               {QAbstractSlider::SliderSingleStepSub, -2},
               {QAbstractSlider::SliderToMinimum, -2}};
  // Carried from case to case, so the order of the table matters. With 10 whole rows the top row
  // goes 1, 10, 9 and stays 9 for SliderToMinimum.
  int expected = 0;
  for (const Case& c : cases) {
    int page = static_cast<int>(D().nFullRows) - 1;
    if (c.top == 1) {
      expected = 1;
    } else if (c.top == -1) {
      expected += page;
    } else if (c.action == QAbstractSlider::SliderSingleStepSub) {
      expected -= 1;
    }  // SB_TOP is not one of the actions the control follows
    // The bar would move itself for the last action as well, so the check on its value shows that
    // the control puts it back to the top row.
    tree->verticalScrollBar()->triggerAction(c.action);
    EXPECT_EQ(static_cast<int>(D().nTopRow), expected);
    EXPECT_EQ(tree->verticalScrollBar()->value(), expected);
  }
}

TEST_F(MouseKeysDetailTest, TheSearchStringAgesOut) {
  Run(Type("it"));
  WCHAR buffer[20] = {};
  // Without a buffer the message answers the length; with one it copies the text and answers 1.
  // The text comes back in capitals although small letters were typed.
  EXPECT_EQ(Send(TVM_GETISEARCHSTRINGW, 0, 0), 2);
  EXPECT_EQ(Send(TVM_GETISEARCHSTRINGW, 0, reinterpret_cast<LPARAM>(buffer)), 1);
  EXPECT_EQ(std::u16string(buffer), u"IT");
  clock.Advance(800);
  // Once the string is too old the answer is 0 and the buffer is emptied, so the earlier "IT" does
  // not linger in it.
  EXPECT_EQ(Send(TVM_GETISEARCHSTRINGW, 0, reinterpret_cast<LPARAM>(buffer)), 0);
  EXPECT_EQ(buffer[0], 0);
  EXPECT_EQ(Send(TVM_GETISEARCHSTRINGW, 0, 0), 0);
  // A 17th quick character starts a new search.
  Insert(TVI_ROOT, u"abcdefghijklmnopq");
  // The new item is the 31st at the top level, hence row 30. Its first 16 letters fill the search
  // string to its limit.
  Run(Type("abcdefghijklmnop"));
  EXPECT_EQ(CaretRow(), 30);
  EXPECT_EQ(Send(TVM_GETISEARCHSTRINGW, 0, 0), 16);
  // No time has passed since the 16th letter, so the drop in length to 1 comes from the limit on
  // length and not from age.
  Run(Type("q"));
  EXPECT_EQ(Send(TVM_GETISEARCHSTRINGW, 0, 0), 1);
}

TEST_F(MouseKeysDetailTest, AKeyAnsweredByTheParentStopsItsCharacters) {
  // Answering the key-down notification with 1 must also swallow the character that follows it;
  // otherwise "b" would search and move the caret to Beta in row 1, as it does once the answer is
  // removed.
  host->answer[TVN_KEYDOWN] = [](NMHDR*) { return 1; };
  QTest::keyClick(window, Qt::Key_B);
  EXPECT_EQ(CaretRow(), 0);
  host->answer.clear();
  QTest::keyClick(window, Qt::Key_B);
  EXPECT_EQ(CaretRow(), 1);
}

}  // namespace
