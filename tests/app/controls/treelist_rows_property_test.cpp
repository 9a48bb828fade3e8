// The row table against a plain model of the tree: random insertions at every position,
// deletions of items and of children, and expansions must keep the sibling order, the rows of
// the shown items and every item's row number as the model says.
#include "treelist_fixture.h"

#include <QString>

#include <random>

namespace {

// Runs the same random operations on the control and on a plain model of the tree, and compares
// the two after each step. ModelItem is one node, TreeModel holds the nodes by the handles the
// control gave out, and RowsPropertyTest::Check asks the control for counts, children, parents and
// rows. The model writes the root level as parent 0, while insertions into the control use
// TVI_ROOT. The seed is the test parameter, so a failing run can be repeated step by step.
struct ModelItem {
  HTREEITEM parent = 0;
  std::vector<HTREEITEM> children;
  bool expanded = false;
  std::u16string text;
};

class TreeModel {
 public:
  std::map<HTREEITEM, ModelItem> items;
  std::vector<HTREEITEM> roots;

  // Root items live in their own list. For any other parent the item must exist, since the map
  // would otherwise create an empty one.
  std::vector<HTREEITEM>& SiblingsOf(HTREEITEM parent) {
    return parent == 0 ? roots : items[parent].children;
  }

  // Where the control's binary search puts a sorted insertion.
  std::size_t SortedIndex(const std::vector<HTREEITEM>& sib, const std::u16string& text) {
    std::size_t lo = 0;
    std::size_t hi = sib.size();
    while (lo < hi) {
      // Siblings are also inserted at random places and need not be sorted, so the result depends
      // on which ones are probed. The midpoints must therefore match the control's. For "dA" among
      // "aA", "cA", "eB": mid 1 is smaller, lo becomes 2, mid 2 is greater, and the index is 2.
      std::size_t mid = (lo + hi) / 2;
      int cmp = QString::fromStdU16String(text).compare(
          QString::fromStdU16String(items[sib[mid]].text), Qt::CaseInsensitive);
      if (cmp < 0) {
        hi = mid;
      } else if (cmp > 0) {
        lo = mid + 1;
      } else {
        // An equal text takes the index of the sibling that was hit, so the new item goes in front
        // of it.
        return mid;
      }
    }
    return lo;
  }

  void Remove(HTREEITEM h) {
    // Walks a copy, because each nested Remove erases its item from the original children list.
    for (HTREEITEM c : std::vector<HTREEITEM>(items[h].children)) {
      Remove(c);
    }
    // Must come before items.erase(h), which discards the parent handle read here.
    auto& sib = SiblingsOf(items[h].parent);
    sib.erase(std::find(sib.begin(), sib.end(), h));
    items.erase(h);
  }

  // Lists each item before its children and goes down only through expanded ones, which is the
  // order of the control's rows.
  void Rows(const std::vector<HTREEITEM>& level, std::vector<HTREEITEM>& out) {
    for (HTREEITEM h : level) {
      out.push_back(h);
      if (items[h].expanded) {
        Rows(items[h].children, out);
      }
    }
  }
};

class RowsPropertyTest : public TreeListTest, public ::testing::WithParamInterface<unsigned> {
 protected:
  void Check(TreeModel& m, int step) {
    SCOPED_TRACE(::testing::Message() << "after step " << step);
    ASSERT_EQ(Send(TVM_GETCOUNT), static_cast<LRESULT>(m.items.size()));
    ASSERT_EQ(Children(TVI_ROOT), m.roots);
    for (auto& [h, item] : m.items) {
      ASSERT_EQ(Children(h), item.children) << "children of " << h;
      ASSERT_EQ(Next(TVGN_PARENT, h), static_cast<LRESULT>(item.parent));
    }
    std::vector<HTREEITEM> rows;
    m.Rows(m.roots, rows);
    ASSERT_EQ(Rows(), rows);
    std::set<HTREEITEM> shown(rows.begin(), rows.end());
    for (std::size_t r = 0; r < rows.size(); ++r) {
      ASSERT_EQ(Send(TLM_GETROWOFITEM, 0, rows[r]), static_cast<LRESULT>(r));
    }
    for (auto& [h, item] : m.items) {
      if (!shown.count(h)) {
        ASSERT_EQ(Send(TLM_GETROWOFITEM, 0, h), -1);
      }
    }
    // One row beyond the last full page is allowed: 20 rows with 8 full ones give 13. Signed
    // arithmetic matters for short lists, where 5 - 8 + 1 = -2 is raised to 0.
    long long maxTop = static_cast<long long>(D().nRowCount) - D().nFullRows + 1;
    ASSERT_LE(static_cast<long long>(D().nTopRow), std::max(0LL, maxTop));
    ASSERT_EQ(tree->LockViolations(), 0);
  }
};

TEST_P(RowsPropertyTest, RowTableFollowsTheModel) {
  std::mt19937 rng(GetParam());
  TreeModel m;
  // Gives 0 to n - 1. n must be at least 1, since n - 1 would wrap around for 0.
  auto pick = [&](std::size_t n) {
    return static_cast<std::size_t>(std::uniform_int_distribution<std::size_t>(0, n - 1)(rng));
  };
  auto anyItem = [&]() -> HTREEITEM {
    auto it = m.items.begin();
    std::advance(it, static_cast<long>(pick(m.items.size())));
    return it->first;
  };
  for (int step = 0; step < 400; ++step) {
    // An empty tree leaves only operation 0, an insertion, so the other branches can rely on
    // anyItem finding something. Otherwise half of the steps insert, which lets the tree grow.
    int op = static_cast<int>(pick(m.items.empty() ? 1 : 10));
    if (op <= 4) {
      // Insert under a random parent at a random position.
      HTREEITEM parentItem = (m.items.empty() || pick(4) == 0) ? 0 : anyItem();
      std::vector<HTREEITEM>& sib = m.SiblingsOf(parentItem);
      // One of 26 letters and one of 3 make just 78 texts, so equal keys turn up and exercise the
      // sorted insertion.
      std::u16string text(1, static_cast<char16_t>(u'a' + pick(26)));
      text += static_cast<char16_t>(u'A' + pick(3));
      HTREEITEM after = 0;
      std::size_t index = 0;
      switch (pick(5)) {
        case 0:
          after = TVI_FIRST;
          index = 0;
          break;
        case 1:
          after = TVI_LAST;
          index = sib.size();
          break;
        case 2:
          after = TVI_SORT;
          index = m.SortedIndex(sib, text);
          break;
        case 3: {
          // Reaches up to two past the end. With 3 siblings n can be 5, and the item is then
          // appended at index 3.
          auto n = static_cast<UINT>(pick(sib.size() + 3));
          after = TVI_ROW + n;
          index = std::min<std::size_t>(n, sib.size());
          break;
        }
        default:
          if (sib.empty()) {
            after = TVI_LAST;
            index = 0;
          } else {
            index = pick(sib.size());
            after = sib[index];
            // The new item goes behind the chosen sibling.
            ++index;
          }
          break;
      }
      HTREEITEM h = Insert(parentItem == 0 ? TVI_ROOT : parentItem, after, text);
      ASSERT_NE(h, 0u);
      // A handle may come back after its item was deleted, but not while the model still holds it.
      ASSERT_EQ(m.items.count(h), 0u) << "handle " << h << " still in use";
      m.items[h].parent = parentItem;
      m.items[h].text = text;
      std::vector<HTREEITEM>& sib2 = m.SiblingsOf(parentItem);
      sib2.insert(sib2.begin() + static_cast<long>(index), h);
    } else if (op <= 6) {
      HTREEITEM h = anyItem();
      bool expand = !m.items[h].expanded;
      Send(TVM_EXPAND, expand ? TVE_EXPAND : TVE_COLLAPSE, h);
      // Flipped for childless items as well, so children inserted under such an item later count
      // as shown.
      m.items[h].expanded = expand;
    } else if (op == 7) {
      HTREEITEM h = anyItem();
      ASSERT_EQ(Send(TVM_DELETEITEM, 0, h), 1);
      m.Remove(h);
    } else if (op == 8) {
      HTREEITEM h = anyItem();
      bool hadChildren = !m.items[h].children.empty();
      // Deleting the children of an item that has none reports 0.
      ASSERT_EQ(Send(TVM_DELETEITEM, TVDI_CHILDREN, h), hadChildren ? 1 : 0);
      for (HTREEITEM c : std::vector<HTREEITEM>(m.items[h].children)) {
        m.Remove(c);
      }
    } else if (pick(8) == 0) {
      Send(TVM_DELETEITEM, 0, TVI_ROOT);
      m = TreeModel{};
    } else {
      // Scroll somewhere, so that deletions must clamp the top row.
      HTREEITEM h = anyItem();
      Send(TVM_SELECTITEM, TVGN_FIRSTVISIBLE, h);
      // Scrolling to a hidden item opens the branches above it. The model marks each ancestor as
      // expanded, but leaves h itself as it was.
      for (HTREEITEM x = h; x != 0; x = m.items[x].parent) {
        if (m.items[x].parent != 0) {
          m.items[m.items[x].parent].expanded = true;
        }
      }
    }
    Check(m, step);
    // A failed ASSERT in Check returns only from Check, so the loop has to stop here before the
    // differences pile up.
    if (HasFatalFailure()) {
      return;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Seeds, RowsPropertyTest, ::testing::Values(1u, 2u, 3u, 17u, 2024u));

}  // namespace
