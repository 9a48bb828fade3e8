// Sorting the children of an item (or the top-level items), optionally through the whole
// subtree, by text or by a host comparison. Only the sibling links change; handles, cells and
// states stay. The order of items that compare equal is kept.
#include "app/controls/treelist/TreeListData.h"
#include "app/controls/treelist/TreeListWnd.h"

#include <QString>

#include <algorithm>
#include <functional>
#include <new>
#include <vector>

namespace {

// Negative when the first item goes before the second.
using Compare = std::function<int(HTREEITEM, HTREEITEM)>;

struct Children {
  HTREEITEM* pFirst;
  HTREEITEM* pLast;
};

bool ChildrenOf(tagTreeListData* pData, HTREEITEM hParent, Children* out) {
  if (hParent == TVI_ROOT) {
    *out = Children{&pData->hFirstRoot, &pData->hLastRoot};
    return true;
  }
  tagTreeListItem* p = pData->Item(hParent);
  if (p == nullptr) {
    return false;
  }
  *out = Children{&p->hFirstChild, &p->hLastChild};
  return true;
}

// Sorts one level (and, recursively, the levels below); 0 for a bad parent or no memory.
LRESULT SortLevel(tagTreeListData* pData, HTREEITEM hParent, bool bRecursive, const Compare& cmp) {
  Children kids{};
  if (!ChildrenOf(pData, hParent, &kids)) {
    return 0;
  }
  HTREEITEM first = *kids.pFirst;
  if (first == 0) {
    return 1;
  }
  if (first == *kids.pLast) {
    if (pData->Item(first)->hFirstChild != 0) {
      return SortLevel(pData, first, bRecursive, cmp);
    }
    return 1;
  }
  std::vector<HTREEITEM> order;
  try {
    for (HTREEITEM h = first; h != 0; h = pData->Item(h)->hNext) {
      order.push_back(h);
    }
  } catch (const std::bad_alloc&) {
    return 0;
  }
  if (bRecursive) {
    for (HTREEITEM h : order) {
      if (pData->Item(h)->hFirstChild != 0 && SortLevel(pData, h, true, cmp) == 0) {
        return 0;
      }
    }
  }
  // The comparisons call into the host, which may send messages meanwhile; insertions and
  // deletions are refused while bBusy is set, so the children stay what was collected.
  pData->bBusy = 1;
  bool bSorted = TreeListOutsideCall(pData, [&] {
    try {
      std::stable_sort(order.begin(), order.end(),
                       [&](HTREEITEM a, HTREEITEM b) { return cmp(a, b) < 0; });
      return true;
    } catch (const std::bad_alloc&) {
      return false;
    }
  });
  pData->bBusy = 0;
  if (!bSorted) {
    return 0;
  }
  *kids.pFirst = order.front();
  *kids.pLast = order.back();
  for (size_t i = 0; i < order.size(); ++i) {
    tagTreeListItem* p = pData->Item(order[i]);
    p->hPrev = i > 0 ? order[i - 1] : 0;
    p->hNext = i + 1 < order.size() ? order[i + 1] : 0;
  }
  return 1;
}

// The outermost sort: sorts, then shows the new order.
LRESULT Sort(tagTreeListData* pData, HTREEITEM hParent, bool bRecursive, const Compare& cmp) {
  if (hParent != TVI_ROOT && (hParent > pData->nTableTop || pData->Item(hParent) == nullptr)) {
    return 0;
  }
  if (SortLevel(pData, hParent, bRecursive, cmp) == 0) {
    return 0;
  }
  const tagTreeListItem* p = pData->Item(hParent);
  if (hParent == TVI_ROOT || (p != nullptr && p->nRow != 0 && (p->state & TVIS_EXPANDED))) {
    TreeListUpdateRows(pData, hParent == TVI_ROOT ? 0 : hParent);
    TreeListRefreshList(pData);
    if ((pData->dwStyle & TVS_SHOWSELALWAYS) && pData->Item(pData->hCaret) != nullptr) {
      TreeListEnsureVisible(pData, pData->hCaret, pData->nCaretColumn, false);
    }
  }
  return 1;
}

int CompareTexts(tagTreeListData* pData, HTREEITEM a, HTREEITEM b) {
  // The lock is held only while a text is asked from the parent.
  auto textOf = [&](HTREEITEM h, bool bSecond) {
    const tagTreeListItem* p = pData->Item(h);
    if (!(p->bCallback & TCB_TEXT)) {
      return QString::fromStdU16String(p->text);
    }
    TreeListLockGuard lock(pData);
    return QString::fromStdU16String(TreeListDisplayText(pData, h, 0, bSecond));
  };
  return QString::compare(textOf(a, false), textOf(b, true), Qt::CaseInsensitive);
}

}  // namespace

LRESULT TreeListSortChildren(tagTreeListData* pData, HTREEITEM hParent, bool bRecursive) {
  return Sort(pData, hParent, bRecursive,
              [pData](HTREEITEM a, HTREEITEM b) { return CompareTexts(pData, a, b); });
}

LRESULT TreeListSortChildrenCB(tagTreeListData* pData, const TVSORTCB* pSort, bool bRecursive) {
  if (pSort == nullptr || pSort->lpfnCompare == nullptr) {
    return 0;
  }
  auto fn = reinterpret_cast<PFNTVCOMPARE>(pSort->lpfnCompare);
  LPARAM sortParam = pSort->lParam;
  return Sort(pData, pSort->hParent, bRecursive, [=](HTREEITEM a, HTREEITEM b) {
    return fn(pData->Item(a)->lParam, pData->Item(b)->lParam, sortParam);
  });
}

LRESULT TreeListSortChildrenItemCB(tagTreeListData* pData, const TVSORTCB* pSort,
                                   bool bRecursive) {
  if (pSort == nullptr || pSort->lpfnCompare == nullptr) {
    return 0;
  }
  auto fn = reinterpret_cast<PFNTVCOMPAREITEM>(pSort->lpfnCompare);
  LPARAM sortParam = pSort->lParam;
  HWND hwnd = pData->hWnd->Handle();
  return Sort(pData, pSort->hParent, bRecursive, [=](HTREEITEM a, HTREEITEM b) {
    return fn(hwnd, a, b, pData->Item(a)->lParam, pData->Item(b)->lParam, sortParam);
  });
}
