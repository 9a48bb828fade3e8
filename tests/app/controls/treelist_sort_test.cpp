// Sorting children by text and by host comparisons: the order that comes out, the levels that
// are sorted, the rows shown, and what the host may and may not do from inside a comparison.
#include "treelist_fixture.h"

#include <algorithm>
#include <random>

namespace {

// Sorts children through the text, callback and item callback messages and checks the resulting
// order. Tests insert items, send a sort message, and read the order back through Children, Texts
// or Rows; ExpectLinked checks that the sibling links were rebuilt in step. Host comparisons are
// plain function pointers, so what they need or report passes through static variables that each
// test sets before sorting. The last tests let the host call the control while a sort is running.
class SortTest : public TreeListTest {
 protected:
  std::vector<std::u16string> Texts(HTREEITEM parentItem) {
    std::vector<std::u16string> out;
    for (HTREEITEM h : Children(parentItem)) {
      out.push_back(Text(h));
    }
    return out;
  }
  // The sibling links agree in both directions and with the first and last child.
  void ExpectLinked(HTREEITEM parentItem) {
    std::vector<HTREEITEM> kids = Children(parentItem);
    HTREEITEM prev = 0;
    for (HTREEITEM h : kids) {
      EXPECT_EQ(D().Item(h)->hPrev, prev);
      prev = h;
    }
    if (!kids.empty()) {
      // The last root is kept in the control's data, because TVI_ROOT has no item of its own.
      HTREEITEM last = parentItem == TVI_ROOT ? D().hLastRoot : D().Item(parentItem)->hLastChild;
      EXPECT_EQ(last, kids.back());
    }
  }
};

// One table row: the texts as inserted and as expected. The name becomes part of the test's name,
// so it may hold only letters, digits and underscores.
struct TextCase {
  const char* name;
  std::vector<std::u16string> in;
  std::vector<std::u16string> out;
};

class SortTextTest : public SortTest, public ::testing::WithParamInterface<TextCase> {};

TEST_P(SortTextTest, ChildrenComeOutInCaseInsensitiveOrder) {
  HTREEITEM top = Insert(TVI_ROOT, TVI_LAST, u"top");
  for (const auto& t : GetParam().in) {
    Insert(top, TVI_LAST, t);
  }
  // Succeeds for an item with no child or a single one too, as the None and One cases show.
  EXPECT_EQ(Send(TVM_SORTCHILDREN, 0, top), 1);
  EXPECT_EQ(Texts(top), GetParam().out);
  ExpectLinked(top);
}

INSTANTIATE_TEST_SUITE_P(
    Orders, SortTextTest,
    ::testing::Values(
        TextCase{"MixedCase", {u"b", u"A", u"c"}, {u"A", u"b", u"c"}},
        TextCase{"TwoReversed", {u"b", u"a"}, {u"a", u"b"}},
        TextCase{"AlreadySorted", {u"a", u"b", u"c", u"d"}, {u"a", u"b", u"c", u"d"}},
        TextCase{"Reversed", {u"e", u"d", u"c", u"b", u"a"}, {u"a", u"b", u"c", u"d", u"e"}},
        TextCase{"EqualKeepTheirOrder", {u"x", u"X", u"x"}, {u"x", u"X", u"x"}},
        TextCase{"None", {}, {}},
        TextCase{"One", {u"z"}, {u"z"}}),
    [](const ::testing::TestParamInfo<TextCase>& info) { return std::string(info.param.name); });

TEST_F(SortTest, AllEqualKeysKeepTheirOrderAndHandles) {
  std::vector<HTREEITEM> before;
  for (int i = 0; i < 40; ++i) {
    before.push_back(Insert(TVI_ROOT, TVI_LAST, u"same"));
  }
  EXPECT_EQ(Send(TVM_SORTCHILDREN, 0, TVI_ROOT), 1);
  // The texts are identical, so only the handles can reveal that two items changed places.
  EXPECT_EQ(Children(TVI_ROOT), before);
}

TEST_F(SortTest, TwoHundredChildrenByCallback) {
  std::mt19937 rng(7);
  std::vector<int> keys(200);
  for (int& k : keys) {
    // 200 keys out of 1000 values from a fixed seed are likely to repeat, which puts the order of
    // equal keys to the test.
    k = static_cast<int>(rng() % 1000);
  }
  std::vector<HTREEITEM> handles;
  for (int k : keys) {
    handles.push_back(Insert(TVI_ROOT, TVI_LAST, u"n", k));
  }
  TVSORTCB sort{};
  sort.hParent = TVI_ROOT;
  static int s_calls;
  // Set on each run, since a static keeps its value when the test is repeated in one process.
  s_calls = 0;
  // The plus turns the lambda into a plain function pointer, which works only because it captures
  // nothing.
  sort.lpfnCompare = reinterpret_cast<void*>(+[](LPARAM a, LPARAM b, LPARAM sign) -> int {
    ++s_calls;
    // With sign -1, keys 3 and 5 give (3 - 5) * -1 = 2, so the 3 goes after the 5.
    return static_cast<int>((a - b) * sign);
  });
  sort.lParam = -1;  // descending
  EXPECT_EQ(Send(TVM_SORTCHILDRENCB, 0, reinterpret_cast<LPARAM>(&sort)), 1);
  std::vector<std::pair<int, HTREEITEM>> expected;
  for (size_t i = 0; i < keys.size(); ++i) {
    expected.emplace_back(keys[i], handles[i]);
  }
  // A stable sort leaves equal keys in insertion order, so the comparison by handle demands the
  // same of the control.
  std::stable_sort(expected.begin(), expected.end(),
                   [](const auto& a, const auto& b) { return a.first > b.first; });
  std::vector<HTREEITEM> want;
  for (const auto& e : expected) {
    want.push_back(e.second);
  }
  EXPECT_EQ(Children(TVI_ROOT), want);
  EXPECT_EQ(Rows(), want);  // the rows follow at once
  ExpectLinked(TVI_ROOT);
  EXPECT_GT(s_calls, 0);
}

TEST_F(SortTest, TheItemCallbackGetsTheControlAndBothHandles) {
  // The lParam values run against the insertion order, so a correct sort has to swap the two.
  HTREEITEM a = Insert(TVI_ROOT, TVI_LAST, u"a", 2);
  HTREEITEM b = Insert(TVI_ROOT, TVI_LAST, u"b", 1);
  static HWND s_hwnd;
  static bool s_handlesMatch;
  static const tagTreeListData* s_data;
  s_hwnd = nullptr;
  s_handlesMatch = true;
  s_data = &D();
  TVSORTCB sort{};
  sort.hParent = TVI_ROOT;
  sort.lpfnCompare = reinterpret_cast<void*>(
      +[](HWND hwnd, HTREEITEM h1, HTREEITEM h2, LPARAM l1, LPARAM l2, LPARAM) -> int {
        s_hwnd = hwnd;
        // Looks up each handle and compares its stored lParam with the one passed, which shows
        // that handles and values arrive as matching pairs.
        s_handlesMatch = s_handlesMatch && s_data->Item(h1)->lParam == l1 &&
                         s_data->Item(h2)->lParam == l2;
        return static_cast<int>(l1 - l2);
      });
  EXPECT_EQ(Send(TLM_SORTCHILDRENITEMCB, 0, reinterpret_cast<LPARAM>(&sort)), 1);
  EXPECT_EQ(Children(TVI_ROOT), (std::vector<HTREEITEM>{b, a}));
  EXPECT_EQ(s_hwnd, tree->Handle());
  EXPECT_TRUE(s_handlesMatch);
}

TEST_F(SortTest, LevelsThatAreSorted) {
  HTREEITEM only = Insert(TVI_ROOT, TVI_LAST, u"only");
  Insert(only, TVI_LAST, u"z");
  Insert(only, TVI_LAST, u"y");
  // A single child's own children are sorted even without the recursion flag.
  EXPECT_EQ(Send(TVM_SORTCHILDREN, 0, TVI_ROOT), 1);
  EXPECT_EQ(Texts(only), (std::vector<std::u16string>{u"y", u"z"}));

  // Placed in front of "only", so the root level is out of order. With two roots the single child
  // rule no longer applies.
  HTREEITEM second = Insert(TVI_ROOT, TVI_FIRST, u"second");
  HTREEITEM g = Insert(second, TVI_LAST, u"q");
  Insert(second, TVI_LAST, u"p");
  Insert(g, TVI_LAST, u"2");
  Insert(g, TVI_LAST, u"1");
  Expand(second);
  Expand(g);
  EXPECT_EQ(Send(TVM_SORTCHILDREN, 0, TVI_ROOT), 1);  // not recursive: the levels below stay
  EXPECT_EQ(Texts(second), (std::vector<std::u16string>{u"q", u"p"}));
  // wParam 1 asks for the levels below as well.
  EXPECT_EQ(Send(TVM_SORTCHILDREN, 1, TVI_ROOT), 1);
  EXPECT_EQ(Texts(TVI_ROOT), (std::vector<std::u16string>{u"only", u"second"}));
  EXPECT_EQ(Texts(second), (std::vector<std::u16string>{u"p", u"q"}));
  EXPECT_EQ(Texts(g), (std::vector<std::u16string>{u"1", u"2"}));
  std::vector<std::u16string> shown;
  for (HTREEITEM h : Rows()) {
    shown.push_back(Text(h));
  }
  // "only" was never opened, so its children y and z have no rows.
  EXPECT_EQ(shown, (std::vector<std::u16string>{u"only", u"second", u"p", u"q", u"1", u"2"}));
}

TEST_F(SortTest, ACollapsedParentsRowsChangeOnlyWhenExpanded) {
  HTREEITEM top = Insert(TVI_ROOT, TVI_LAST, u"top");
  HTREEITEM b = Insert(top, TVI_LAST, u"b");
  HTREEITEM a = Insert(top, TVI_LAST, u"a");
  std::vector<HTREEITEM> rows = Rows();
  EXPECT_EQ(Send(TVM_SORTCHILDREN, 0, top), 1);
  // The children have no rows while top is closed, so the table stays the same although their
  // order has changed.
  EXPECT_EQ(Rows(), rows);
  Expand(top);
  EXPECT_EQ(Rows(), (std::vector<HTREEITEM>{top, a, b}));
}

TEST_F(SortTest, BadParentsAndInsertionsFromAComparison) {
  EXPECT_EQ(Send(TVM_SORTCHILDREN, 0, 999), 0);
  // The root level must be named as TVI_ROOT; handle 0 is refused like the unknown 999.
  EXPECT_EQ(Send(TVM_SORTCHILDREN, 0, 0), 0);
  EXPECT_EQ(Send(TVM_SORTCHILDRENCB, 0, 0), 0);
  Insert(TVI_ROOT, TVI_LAST, u"b", 2);
  Insert(TVI_ROOT, TVI_LAST, u"a", 1);
  static TreeListWnd* s_tree;
  static LRESULT s_inserted;
  s_tree = tree;
  // Starts at -1 so that the 0 expected below proves that the comparison ran and its insertion was
  // refused.
  s_inserted = -1;
  TVSORTCB sort{};
  sort.hParent = TVI_ROOT;
  sort.lpfnCompare = reinterpret_cast<void*>(+[](LPARAM a, LPARAM b, LPARAM) -> int {
    TVINSERTSTRUCTW ins{};
    ins.hParent = TVI_ROOT;
    ins.hInsertAfter = TVI_LAST;
    ins.item.mask = TVIF_TEXT;
    static WCHAR text[] = u"new";
    ins.item.pszText = text;
    s_inserted = s_tree->SendMessage(TVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&ins));
    // The comparison still gives a proper answer, so the sort finishes despite the refused
    // insertion.
    return static_cast<int>(a - b);
  });
  EXPECT_EQ(Send(TVM_SORTCHILDRENCB, 0, reinterpret_cast<LPARAM>(&sort)), 1);
  EXPECT_EQ(s_inserted, 0);
  EXPECT_EQ(Send(TVM_GETCOUNT), 2);
  EXPECT_EQ(Texts(TVI_ROOT), (std::vector<std::u16string>{u"a", u"b"}));
}

TEST_F(SortTest, TextsFromTheParentAreAskedWithTheLockFree) {
  TVINSERTSTRUCTW ins{};
  ins.hParent = TVI_ROOT;
  ins.hInsertAfter = TVI_LAST;
  ins.item.mask = TVIF_TEXT | TVIF_PARAM;
  ins.item.pszText = LPSTR_TEXTCALLBACKW;
  // Inserted as 3, 1, 2, so that the order has to change.
  for (LPARAM l : {3, 1, 2}) {
    ins.item.lParam = l;
    Send(TVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&ins));
  }
  parent->answer[TVN_GETDISPINFOW] = [this](NMHDR* hdr) -> LRESULT {
    auto* di = reinterpret_cast<NMTVDISPINFOW*>(hdr);
    std::u16string t = u"k" + std::u16string(1, static_cast<char16_t>(u'0' + di->item.lParam));
    // Writes into the buffer the control supplied, ending with a zero: lParam 3 becomes "k3" and a
    // terminator.
    std::copy(t.begin(), t.end(), di->item.pszText);
    di->item.pszText[t.size()] = 0;
    Send(TVM_GETCOUNT);  // the parent may talk to the control meanwhile
    return 0;
  };
  EXPECT_EQ(Send(TVM_SORTCHILDREN, 0, TVI_ROOT), 1);
  std::vector<LPARAM> order;
  for (HTREEITEM h : Children(TVI_ROOT)) {
    // The items hold no text of their own, so the order is read from lParam.
    order.push_back(D().Item(h)->lParam);
  }
  EXPECT_EQ(order, (std::vector<LPARAM>{1, 2, 3}));
}

}  // namespace
