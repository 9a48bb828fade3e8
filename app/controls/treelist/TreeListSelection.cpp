// Choosing, finding and marking items and cells: the caret with its selection notifications,
// multi-selection and focus, scrolling into view and visibility, walking and finding items, hit
// testing, item rectangles, cell colours, the drop-highlight mark, the insert-mark placeholder,
// check boxes and the button-up notifications.
#include "app/controls/treelist/TreeListData.h"
#include "app/controls/treelist/TreeListWnd.h"

#include <QString>

#include <climits>

namespace {

// Larger than any column count, so TreeListEnsureVisible skips its horizontal part and scrolls by
// rows only.
constexpr UINT kNoColumn = UINT_MAX;
constexpr UINT kFlagKeepSelected = 0x4000;  // move the caret without selecting the new item
constexpr UINT kFlagOnlySelection = 0x8000;  // the new caret becomes the only selection

bool IsMulti(const tagTreeListData* pData) { return pData->dwExStyle & TVS_EX_MULTISELECT; }

// Leaves the record as it was, zeroed by the callers here, when there is no such item. The column
// travels in cChildren, and TLIF_COLUMN in the mask tells the receiver so.
void Describe(const tagTreeListData* pData, TVITEMW* it, HTREEITEM h, UINT column) {
  const tagTreeListItem* p = pData->Item(h);
  if (p == nullptr) {
    return;
  }
  it->mask = TVIF_HANDLE | TVIF_STATE | TVIF_PARAM | TLIF_COLUMN;
  it->hItem = h;
  it->state = TreeListCellState(pData, h, column);
  it->stateMask = 0xFFFFFFFF;
  it->lParam = p->lParam;
  it->cChildren = static_cast<int>(column);
}

// For TVN_SELCHANGINGW a result other than 0 is the parent's refusal, and the callers must then
// leave the selection alone.
LRESULT NotifySelection(tagTreeListData* pData, UINT code, UINT action, HTREEITEM hOld,
                        UINT oldColumn, HTREEITEM hNew, UINT newColumn) {
  NMTREEVIEWW nm{};
  nm.action = action;
  Describe(pData, &nm.itemOld, hOld, oldColumn);
  Describe(pData, &nm.itemNew, hNew, newColumn);
  return TreeListNotify(pData, &nm.hdr, code);
}

// Changes the selected bit and nSelected together. The early return keeps the counter right when
// an item already has the wanted state. It sends no notification and does not repaint; both are up
// to the caller.
void SetSelected(tagTreeListData* pData, tagTreeListItem* p, bool bSelected) {
  bool bWas = (p->state & TVIS_SELECTED) != 0;
  if (bWas == bSelected) {
    return;
  }
  if (bSelected) {
    p->state |= TVIS_SELECTED;
    ++pData->nSelected;
  } else {
    p->state &= ~TVIS_SELECTED;
    --pData->nSelected;
  }
}

void RefreshCaretArea(tagTreeListData* pData, HTREEITEM h, UINT column, bool bWholeRow) {
  if (bWholeRow || pData->nColumns == 0) {
    TreeListRefreshItem(pData, h);
  } else {
    TreeListRefreshCell(pData, h, column);
  }
}

// Climbs the parent links from h. An item does not count as its own ancestor, so callers compare
// for equality separately.
bool IsAncestor(const tagTreeListData* pData, HTREEITEM hAncestor, HTREEITEM h) {
  for (const tagTreeListItem* p = pData->Item(h); p != nullptr; p = pData->Item(p->hParent)) {
    if (p->hParent == hAncestor) {
      return true;
    }
  }
  return false;
}

// Single expansion: the old caret's branch closes and the new one's opens, up to the item both
// lie under.
void SingleExpand(tagTreeListData* pData, HTREEITEM hOld, HTREEITEM hNew, UINT flags) {
  NMTREEVIEWW nm{};
  nm.action = flags;
  Describe(pData, &nm.itemOld, hOld, 0);
  Describe(pData, &nm.itemNew, hNew, 0);
  LRESULT answer = TreeListNotify(pData, &nm.hdr, TVN_SINGLEEXPAND);
  // The paths are collected as handles before anything opens or closes. With A > B > C as the old
  // caret and A > D as the new one, oldPath is C, B and newPath is D; A is above both and stays
  // open.
  std::vector<HTREEITEM> oldPath;
  std::vector<HTREEITEM> newPath;
  for (HTREEITEM h = hOld; h != 0 && pData->Item(h) != nullptr; h = pData->Item(h)->hParent) {
    if (h == hNew || IsAncestor(pData, h, hNew)) {
      break;
    }
    oldPath.push_back(h);
  }
  for (HTREEITEM h = hNew; h != 0 && pData->Item(h) != nullptr; h = pData->Item(h)->hParent) {
    if (h == hOld || IsAncestor(pData, h, hOld)) {
      break;
    }
    newPath.push_back(h);
  }
  // Bit 0 of the parent's answer keeps the old branch open, and bit 1 below keeps the new one
  // closed. Each handle is looked up again because expanding can change the tree.
  if (!(answer & 1)) {
    for (HTREEITEM h : oldPath) {
      tagTreeListItem* p = pData->Item(h);
      if (p != nullptr && p->hFirstChild != 0 && (p->state & TVIS_EXPANDED)) {
        TreeListExpand(pData, h, TVE_COLLAPSE);
      }
    }
  }
  if (!(answer & 2)) {
    // The path was gathered from the item upwards, so walking it backwards opens the outermost
    // branch first.
    for (auto it = newPath.rbegin(); it != newPath.rend(); ++it) {
      tagTreeListItem* p = pData->Item(*it);
      if (p != nullptr && p->hFirstChild != 0 && !(p->state & TVIS_EXPANDED)) {
        TreeListExpand(pData, *it, TVE_EXPAND);
      }
    }
  }
}

// A callback text counts as present without asking the parent for it, so hit testing sends no
// request.
bool HasText(tagTreeListData* pData, HTREEITEM h, UINT column) {
  if (column == 0) {
    const tagTreeListItem* p = pData->Item(h);
    return p != nullptr && ((p->bCallback & TCB_TEXT) || !p->text.empty());
  }
  const tagTreeListCell* cell = pData->Cell(h, column);
  return cell != nullptr && ((cell->bCallback & TCB_TEXT) || (cell->bHasText && !cell->text.empty()));
}

// In bit mode the single bit 0x1000 is the check mark. Otherwise the state image number in bits 12
// to 15 counts, where 2 is checked and 1 is unchecked.
bool IsChecked(const tagTreeListData* pData, UINT state) {
  if (pData->dwExStyle & TVS_EX_BITCHECKBOX) {
    return (state & 0x1000) != 0;
  }
  return (state & TVIS_STATEIMAGEMASK) == 0x2000;
}

UINT Unchecked(const tagTreeListData* pData, UINT state) {
  if (pData->dwExStyle & TVS_EX_BITCHECKBOX) {
    return state & ~0x1000u;
  }
  return (state & ~TVIS_STATEIMAGEMASK) | 0x1000;
}

}  // namespace

// The state a notification reports for an item or one of its cells.
UINT TreeListCellState(const tagTreeListData* pData, HTREEITEM h, UINT column) {
  const tagTreeListItem* p = pData->Item(h);
  if (p == nullptr) {
    return 0;
  }
  if (column == 0) {
    return p->state;
  }
  const tagTreeListCell* cell = pData->Cell(h, column);
  // The bits in TL_ITEM_SHARED_STATE come from the item and the others from the cell, so a cell
  // without a record still reports its row's shared bits.
  return (p->state & TL_ITEM_SHARED_STATE) | (cell ? (cell->state & ~TL_ITEM_SHARED_STATE) : 0);
}

void TreeListDescribeCell(const tagTreeListData* pData, TVITEMW* pItem, HTREEITEM hItem,
                          UINT column, std::u16string& text) {
  const tagTreeListItem* p = pData->Item(hItem);
  pItem->mask = TVIF_HANDLE | TVIF_STATE | TVIF_PARAM | TLIF_COLUMN;
  pItem->hItem = hItem;
  pItem->state = TreeListCellState(pData, hItem, column);
  pItem->stateMask = 0xFFFFFFFF;
  // Points into the caller's string, which must therefore stay alive and unchanged while pItem is
  // in use.
  pItem->pszText = text.data();
  pItem->cchTextMax = static_cast<int>(text.size());
  pItem->cChildren = static_cast<int>(column);
  pItem->lParam = p != nullptr ? p->lParam : 0;
}

void TreeListSetTopRow(tagTreeListData* pData, long long top) {
  long long maxTop = static_cast<long long>(pData->nRowCount) -
                     static_cast<long long>(pData->nFullRows) + 1;
  // Signed 64-bit values let callers pass a negative row, and let a list shorter than the window
  // give a negative limit, without wrapping round; both end at 0.
  top = std::clamp<long long>(top, 0, std::max<long long>(maxTop, 0));
  if (static_cast<UINT>(top) == pData->nTopRow) {
    return;
  }
  pData->nTopRow = static_cast<UINT>(top);
  TreeListOutsideCall(pData, [&] {
    pData->hWnd->SetScrollPos(true, static_cast<int>(pData->nTopRow));
  });
  TreeListRefreshList(pData);
}

// ---------------------------------------------------------------- caret and selection

int TreeListSelectCaret(tagTreeListData* pData, HTREEITEM hItem, UINT column, UINT flags) {
  if (!(pData->dwExStyle & TVS_EX_SUBSELECT)) {
    column = 0;
  }
  if ((column != 0 && column >= pData->nColumns) || (hItem != 0 && pData->Item(hItem) == nullptr)) {
    return 0;
  }
  bool bMulti = IsMulti(pData);
  // With several items selected, choosing the present caret again is still a change, because the
  // other selections may have to go.
  if (hItem == pData->hCaret && column == pData->nCaretColumn &&
      (!bMulti || pData->nSelected <= 1)) {
    return 1;
  }
  HTREEITEM hOld = pData->hCaret;
  UINT oldColumn = pData->nCaretColumn;
  bool bDeselectOld = !bMulti;
  if (bMulti && (flags & kFlagOnlySelection)) {
    // The following item is found before this one is toggled, since toggling notifies the parent.
    // The old and new caret are left out here because the code below handles them within the main
    // change.
    for (HTREEITEM h = TreeListNextSelected(pData, TVI_ROOT, true); h != 0;) {
      HTREEITEM next = TreeListNextSelected(pData, h, true);
      if (h != hOld && h != hItem) {
        TreeListToggleSelect(pData, h, 0);
      }
      h = next;
    }
    bDeselectOld = true;
  }
  // The two internal flags are removed from the action the parent sees.
  if (NotifySelection(pData, TVN_SELCHANGINGW, flags & ~(kFlagKeepSelected | kFlagOnlySelection),
                      hOld, oldColumn, hItem, column) != 0) {
    return 0;
  }
  if (hItem != 0 && pData->Item(hItem) == nullptr) {
    return 0;  // the parent deleted the new caret meanwhile
  }
  if (column != 0 && column >= pData->nColumns) {
    return 0;
  }
  bool bWholeRow = (pData->dwExStyle & TVS_EX_FULLROWMARK) || pData->nCaretColumn != 0;
  if (tagTreeListItem* old = pData->Item(hOld)) {
    RefreshCaretArea(pData, hOld, oldColumn, bWholeRow);
    // A move between columns of one item must not deselect it.
    if (bDeselectOld && hOld != hItem) {
      SetSelected(pData, old, false);
    }
  }
  if (tagTreeListItem* p = pData->Item(hItem)) {
    SetSelected(pData, p, !(flags & kFlagKeepSelected));
    if (column != 0) {
      // The cell needs a record so that it can hold state of its own while it is the caret cell.
      TreeListMakeCell(pData, hItem, column);
    }
    RefreshCaretArea(pData, hItem, column,
                     (pData->dwExStyle & (TVS_EX_SUBSELECT | TVS_EX_FULLROWMARK)) != 0);
  }
  pData->hCaret = hItem;
  pData->nCaretColumn = hItem != 0 ? column : 0;
  NotifySelection(pData, TVN_SELCHANGEDW, flags & ~(kFlagKeepSelected | kFlagOnlySelection), hOld,
                  oldColumn, hItem, column);
  if ((pData->dwStyle & TVS_SINGLEEXPAND) && pData->Item(hItem) != nullptr) {
    SingleExpand(pData, hOld, hItem, flags);
  }
  // Uses the stored caret rather than hItem, because the notifications above may have moved it.
  if ((pData->dwStyle & TVS_SHOWSELALWAYS) && pData->Item(pData->hCaret) != nullptr) {
    TreeListEnsureVisible(pData, pData->hCaret, pData->nCaretColumn, false);
  }
  return 2;
}

// Flips one item's selection without moving the caret. The parent sees the item as itemNew when it
// is being selected and as itemOld when it is being deselected; the other side stays empty.
// Returns 0 if the item is missing or the parent refuses.
int TreeListToggleSelect(tagTreeListData* pData, HTREEITEM hItem, UINT column) {
  tagTreeListItem* p = pData->Item(hItem);
  if (p == nullptr) {
    return 0;
  }
  bool bSelect = !(p->state & TVIS_SELECTED);
  HTREEITEM hOld = bSelect ? 0 : hItem;
  HTREEITEM hNew = bSelect ? hItem : 0;
  if (NotifySelection(pData, TVN_SELCHANGINGW, 0, hOld, column, hNew, column) != 0) {
    return 0;
  }
  // The parent may have deleted the item while it was being asked.
  if ((p = pData->Item(hItem)) == nullptr) {
    return 0;
  }
  SetSelected(pData, p, bSelect);
  NotifySelection(pData, TVN_SELCHANGEDW, 0, hOld, column, hNew, column);
  if (pData->dwExStyle & TVS_EX_FULLROWMARK) {
    TreeListRefreshItem(pData, hItem);
  } else {
    TreeListRefreshCell(pData, hItem, 0);
  }
  return 1;
}

// Works on hItem and the siblings after it, or on all root items for TVI_ROOT. Bit 0 of flags adds
// the items below them and bit 1 deselects instead of selecting. The result is 1 even if the
// parent refuses single items.
LRESULT TreeListSelectChildren(tagTreeListData* pData, WPARAM flags, HTREEITEM hItem) {
  if (!IsMulti(pData)) {
    return 0;
  }
  HTREEITEM start = hItem == TVI_ROOT ? pData->hFirstRoot : hItem;
  if (hItem != TVI_ROOT && pData->Item(hItem) == nullptr) {
    return 0;
  }
  bool bSelect = !(flags & 2);
  bool bDeep = (flags & 1) != 0;
  // The items are listed first because toggling notifies the parent, which could change the links
  // during the walk.
  std::vector<HTREEITEM> todo;
  for (HTREEITEM s = start; s != 0; s = pData->Item(s)->hNext) {
    todo.push_back(s);
    if (bDeep) {
      UINT level = pData->Item(s)->nLevel;
      // The items below s follow it directly in depth-first order, so the first one that is not
      // deeper than s ends the branch.
      for (HTREEITEM d = TreeListNextDeep(pData, s);
           d != 0 && pData->Item(d)->nLevel > level; d = TreeListNextDeep(pData, d)) {
        todo.push_back(d);
      }
    }
  }
  for (HTREEITEM h : todo) {
    tagTreeListItem* p = pData->Item(h);
    if (p != nullptr && ((p->state & TVIS_SELECTED) != 0) != bSelect) {
      TreeListToggleSelect(pData, h, 0);
    }
  }
  return 1;
}

// Depth-first step: first child, else next sibling, else the next sibling of the nearest ancestor
// that has one. With A > B > C and a root D after A, the order is A, B, C, D, then 0. Collapsed
// branches are walked as well.
HTREEITEM TreeListNextDeep(const tagTreeListData* pData, HTREEITEM hItem) {
  if (hItem == TVI_ROOT) {
    return pData->hFirstRoot;
  }
  const tagTreeListItem* p = pData->Item(hItem);
  if (p == nullptr) {
    return 0;
  }
  if (p->hFirstChild != 0) {
    return p->hFirstChild;
  }
  while (p != nullptr) {
    if (p->hNext != 0) {
      return p->hNext;
    }
    p = pData->Item(p->hParent);
  }
  return 0;
}

// Starts after hItem, so hItem itself is not reported. Passing false finds the next unselected
// item instead.
HTREEITEM TreeListNextSelected(const tagTreeListData* pData, HTREEITEM hItem, bool bSelected) {
  HTREEITEM h = hItem == TVI_ROOT ? pData->hFirstRoot : TreeListNextDeep(pData, hItem);
  for (; h != 0; h = TreeListNextDeep(pData, h)) {
    if (((pData->Item(h)->state & TVIS_SELECTED) != 0) == bSelected) {
      return h;
    }
  }
  return 0;
}

// ---------------------------------------------------------------- focus

int TreeListFocusItem(tagTreeListData* pData, HTREEITEM hItem, UINT column) {
  HTREEITEM hCurrent = pData->hFocus != 0 ? pData->hFocus : pData->hCaret;
  UINT curColumn = pData->hFocus != 0 ? pData->nFocusColumn : pData->nCaretColumn;
  if (hItem == static_cast<HTREEITEM>(-1)) {
    hItem = hCurrent;
  }
  if (column == static_cast<UINT>(-1)) {
    column = curColumn;
  }
  if (!(pData->dwExStyle & TVS_EX_SUBSELECT)) {
    column = 0;
  }
  if (hItem == hCurrent && column == curColumn) {
    return 1;
  }
  // The mark is kept on the item for column 0 and on the cell for other columns, so it has to be
  // cleared where it was set, before hFocus changes.
  auto clearMark = [&] {
    if (pData->hFocus == 0) {
      return;
    }
    if (pData->nFocusColumn == 0) {
      if (tagTreeListItem* p = pData->Item(pData->hFocus)) {
        p->flags &= static_cast<std::uint8_t>(~TIX_FOCUSMARK);
      }
    } else if (tagTreeListCell* c = pData->Cell(pData->hFocus, pData->nFocusColumn)) {
      c->flags &= static_cast<std::uint8_t>(~TIX_FOCUSMARK);
    }
    TreeListRefreshItem(pData, pData->hFocus);
  };
  if (hItem == 0) {
    clearMark();
    pData->hFocus = 0;
    pData->nFocusColumn = 0;
    return 1;
  }
  tagTreeListItem* p = pData->Item(hItem);
  if (p == nullptr || (column != 0 && column >= pData->nColumns)) {
    return 0;
  }
  if (!IsMulti(pData)) {
    TreeListSelectCaret(pData, hItem, column, 0);
    return 1;
  }
  clearMark();
  if (column == 0) {
    p->flags |= TIX_FOCUSMARK;
  } else if (tagTreeListCell* c = TreeListMakeCell(pData, hItem, column)) {
    c->flags |= TIX_FOCUSMARK;
  }
  pData->hFocus = hItem;
  pData->nFocusColumn = column;
  // Focusing an item that is already selected takes the caret along, without selection
  // notifications because the selection itself does not change.
  if (p->state & TVIS_SELECTED) {
    if (pData->hCaret != hItem) {
      TreeListRefreshItem(pData, pData->hCaret);
    }
    pData->hCaret = hItem;
    pData->nCaretColumn = column;
  }
  TreeListRefreshItem(pData, hItem);
  return 1;
}

// ---------------------------------------------------------------- visibility and scrolling

int TreeListEnsureVisible(tagTreeListData* pData, HTREEITEM hItem, UINT column, bool bToTop) {
  tagTreeListItem* p = pData->Item(hItem);
  if (p == nullptr) {
    return -1;
  }
  // nRow counts from 1, and 0 means the item lies in a collapsed branch.
  bool bHadRow = p->nRow != 0;
  if (!bHadRow) {
    std::vector<HTREEITEM> ancestors;
    for (HTREEITEM h = p->hParent; h != 0; h = pData->Item(h)->hParent) {
      ancestors.push_back(h);
    }
    for (HTREEITEM h : ancestors) {
      tagTreeListItem* a = pData->Item(h);
      if (a == nullptr) {
        return 0;
      }
      if (!(a->state & TVIS_EXPANDED) && TreeListExpand(pData, h, TVE_EXPAND) != 0) {
        return 0;
      }
    }
    p = pData->Item(hItem);
    if (p == nullptr || p->nRow == 0) {
      return 0;
    }
  }
  long long row = static_cast<long long>(p->nRow) - 1;
  long long top = pData->nTopRow;
  if (bToTop || row < top) {
    top = row;
  } else if (row > top + static_cast<long long>(pData->nFullRows) - 1) {
    // Scrolls just far enough to make the item the last full row: with 5 full rows, row 17 gives a
    // top row of 13.
    top = row - static_cast<long long>(pData->nFullRows) + 1;
  }
  TreeListSetTopRow(pData, top);
  if (column < pData->nColumns) {
    int left = pData->xColumnEdges[column];
    int right = pData->xColumnEdges[column + 1];
    int w = static_cast<int>(pData->cxClient);
    int x = pData->xScroll;
    if (x + w <= left) {
      x = left;
    }
    if (x >= right) {
      x = left;
    }
    if (x + w < right) {
      x = right - w;
    }
    // For a column wider than the window its left edge wins. With a window of 300 and a column
    // from 400 to 900, the steps give 400, then 600, and this line brings it back to 400.
    x = std::min(x, left);
    // Limits the empty space after the last column to half the window.
    x = std::min(x, pData->xColumnEdges[pData->nColumns] - w / 2);
    x = std::max(x, 0);
    if (x != pData->xScroll) {
      pData->xScroll = x;
      TreeListOutsideCall(pData, [&] { pData->hWnd->SetScrollPos(false, x); });
      TreeListMoveHeader(pData);
      TreeListRefreshList(pData);
    }
  }
  return bHadRow ? 1 : 0;
}

// Returns -1 for an unknown item, 0 inside a collapsed branch, 1 out of view, 2 in the partly
// visible bottom row, 3 when the column is cut off at a side and 4 when it is fully in view. An
// invalid column means only the row is judged.
LRESULT TreeListGetItemVisibility(tagTreeListData* pData, HTREEITEM hItem, UINT column) {
  const tagTreeListItem* p = pData->Item(hItem);
  if (p == nullptr) {
    return -1;
  }
  if (p->nRow == 0) {
    return 0;
  }
  UINT r = p->nRow - 1;
  if (r < pData->nTopRow || r >= pData->nTopRow + pData->nPageRows) {
    return 1;
  }
  bool bNoColumn = column >= pData->nColumns;
  int left = bNoColumn ? 0 : pData->xColumnEdges[column];
  int right = bNoColumn ? 0 : pData->xColumnEdges[column + 1];
  int x0 = pData->xScroll;
  int x1 = pData->xScroll + static_cast<int>(pData->cxClient);
  if (r == pData->nTopRow + pData->nFullRows) {
    return (bNoColumn || (right > x0 && left < x1)) ? 2 : 1;
  }
  if (bNoColumn) {
    return 4;
  }
  if (right <= x0 || left >= x1) {
    return 1;
  }
  return (left < x0 || right > x1) ? 3 : 4;
}

// ---------------------------------------------------------------- walking

LRESULT TreeListGetNextItem(tagTreeListData* pData, UINT code, HTREEITEM hItem) {
  const tagTreeListItem* p = pData->Item(hItem);
  // Gives an item only for rows in the window, including the one cut off at the bottom; other rows
  // give 0.
  auto rowItem = [&](long long row) -> LRESULT {
    long long first = pData->nTopRow;
    long long last = static_cast<long long>(pData->nTopRow) + pData->nFullRows;
    if (row < first || row > last || row >= static_cast<long long>(pData->nRowCount) || row < 0) {
      return 0;
    }
    return pData->pRowItems[static_cast<std::size_t>(row)];
  };
  switch (code) {
    case TVGN_ROOT:
      return pData->hFirstRoot;
    case TVGN_NEXT:
      return p ? p->hNext : 0;
    case TVGN_PREVIOUS:
      return p ? p->hPrev : 0;
    case TVGN_PARENT:
      return p ? p->hParent : 0;
    case TVGN_CHILD:
      if (hItem == TVI_ROOT) {
        return pData->hFirstRoot;
      }
      return p ? p->hFirstChild : 0;
    case TVGN_FIRSTVISIBLE:
      return pData->nTopRow < pData->nRowCount ? pData->pRowItems[pData->nTopRow] : 0;
    case TVGN_NEXTVISIBLE:
      if (hItem == TVI_ROOT) {
        return pData->nTopRow == 0 ? pData->hFirstRoot : 0;
      }
      // nRow counts from 1 while pRowItems counts from 0, so nRow is already the index of the
      // following row and nRow - 2 that of the one before. An item with nRow 5 has index 4 and the
      // neighbours 5 and 3.
      return (p && p->nRow) ? rowItem(static_cast<long long>(p->nRow)) : 0;
    case TVGN_PREVIOUSVISIBLE:
      return (p && p->nRow) ? rowItem(static_cast<long long>(p->nRow) - 2) : 0;
    case TVGN_DROPHILITE:
      return pData->hMarkItem;
    case TVGN_CARET:
      return pData->hCaret;
    case TVGN_LASTVISIBLE:
      // The last row of the whole list, not the last one in the window.
      return pData->nRowCount ? pData->pRowItems[pData->nRowCount - 1] : 0;
    case TVGN_NEXTSELECTED:
      if (hItem != TVI_ROOT && p == nullptr) {
        return 0;
      }
      return TreeListNextSelected(pData, hItem, true);
    case TLGN_DROPHILITECOLUMN:
      return pData->nMarkColumn;
    case TLGN_CARETCOLUMN:
      return pData->nCaretColumn;
    case TLGN_FOCUS:
      return pData->Item(pData->hFocus) ? pData->hFocus : pData->hCaret;
    case TLGN_FOCUSCOLUMN:
      return pData->Item(pData->hFocus) ? pData->nFocusColumn : pData->nCaretColumn;
    case TLGN_NEXTSELECTEDDEEP: {
      if (hItem == TVI_ROOT) {
        return TreeListNextSelected(pData, TVI_ROOT, true);
      }
      if (p == nullptr || p->hFirstChild == 0) {
        return 0;
      }
      // Stays inside the branch of hItem: the walk ends at the first item that is not deeper.
      for (HTREEITEM h = p->hFirstChild; h != 0 && pData->Item(h)->nLevel > p->nLevel;
           h = TreeListNextDeep(pData, h)) {
        if (pData->Item(h)->state & TVIS_SELECTED) {
          return h;
        }
      }
      return 0;
    }
    case TLGN_LASTCHILD:
      if (hItem == TVI_ROOT) {
        return pData->hLastRoot;
      }
      return p ? p->hLastChild : 0;
    case TLGN_NEXTDEEP:
      if (hItem != TVI_ROOT && p == nullptr) {
        return 0;
      }
      return TreeListNextDeep(pData, hItem);
    default:
      return 0;
  }
}

LRESULT TreeListSelectItem(tagTreeListData* pData, WPARAM code, HTREEITEM hItem) {
  switch (code) {
    case TVGN_FIRSTVISIBLE:
      return TreeListEnsureVisible(pData, hItem, kNoColumn, true) >= 0 ? 1 : 0;
    case TVGN_DROPHILITE:
      return TreeListMarkCell(pData, hItem, 0);
    case TVGN_CARET:
      // A caret that is already in place counts as success too; only an invalid item or the
      // parent's refusal gives 0.
      return TreeListSelectCaret(pData, hItem, 0, 0) != 0 ? 1 : 0;
    default:
      return 0;
  }
}

LRESULT TreeListSelectCell(tagTreeListData* pData, UINT column, HTREEITEM hItem) {
  if (!(pData->dwExStyle & TVS_EX_SUBSELECT)) {
    column = 0;
  }
  return TreeListSelectCaret(pData, hItem, column, 0) != 0 ? 1 : 0;
}

// ---------------------------------------------------------------- finding

LRESULT TreeListFindItem(tagTreeListData* pData, HTREEITEM hStart, const tagTreeListFind* pFind) {
  if (pFind == nullptr) {
    return 0;
  }
  HTREEITEM h;
  if (pFind->uFlags & TLFIND_CHILDREN) {
    if (hStart == TVI_ROOT) {
      h = pData->hFirstRoot;
    } else {
      const tagTreeListItem* p = pData->Item(hStart);
      h = p ? p->hFirstChild : 0;
    }
  } else if (pFind->uFlags & TLFIND_NEXT) {
    const tagTreeListItem* p = pData->Item(hStart);
    h = p ? p->hNext : 0;
  } else {
    h = pData->Item(hStart) ? hStart : 0;
  }
  std::u16string wanted = pFind->pText != nullptr ? std::u16string(pFind->pText) : u"";
  while (h != 0) {
    tagTreeListItem* p = pData->Item(h);
    if (p == nullptr) {
      return 0;  // the parent deleted the item while its text was asked for
    }
    bool bMatch = true;
    if ((pFind->uFlags & TLFIND_PARAM) && p->lParam != pFind->lParam) {
      bMatch = false;
    }
    if (bMatch && (pFind->uFlags & TLFIND_STATE) &&
        ((p->state ^ pFind->uState) & pFind->uStateMask) != 0) {
      bMatch = false;
    }
    if (bMatch && (pFind->uFlags & TLFIND_TEXT)) {
      if (pFind->uColumn != 0 && pFind->uColumn >= pData->nColumns) {
        bMatch = false;
      } else {
        std::u16string text = TreeListDisplayText(pData, h, pFind->uColumn);
        // Fetching the text can call the parent, so the pointer is renewed before p->hNext is used
        // further down.
        if ((p = pData->Item(h)) == nullptr) {
          return 0;
        }
        if (text.size() != wanted.size()) {
          bMatch = false;
        } else if (pFind->uFlags & TLFIND_NOCASE) {
          bMatch = QString::fromStdU16String(text).compare(QString::fromStdU16String(wanted),
                                                           Qt::CaseInsensitive) == 0;
        } else {
          bMatch = text == wanted;
        }
      }
    }
    if (bMatch) {
      return h;
    }
    h = p->hNext;
  }
  return 0;
}

// ---------------------------------------------------------------- hit testing and rectangles

HTREEITEM TreeListHitTest(tagTreeListData* pData, TVHITTESTINFO* pInfo) {
  int x = pInfo->pt.x;
  int y = pInfo->pt.y;
  UINT flags = 0;
  pInfo->hItem = 0;
  if (x >= static_cast<int>(pData->cxClient)) {
    flags |= TVHT_TORIGHT;
  } else if (x < 0) {
    flags |= TVHT_TOLEFT;
  }
  if (y < static_cast<int>(pData->cyHeader)) {
    flags |= TVHT_ABOVE;
  } else if (y >= static_cast<int>(pData->cyHeader + pData->cyClient)) {
    flags |= TVHT_BELOW;
  }
  if (flags != 0) {
    pInfo->flags = flags;
    return 0;
  }
  UINT rowInWindow = static_cast<UINT>(y - static_cast<int>(pData->cyHeader)) /
                     static_cast<UINT>(std::max(pData->nRowHeight, 1));
  // Dividing by at least 1 above protects against a row height of 0.
  UINT row = rowInWindow + pData->nTopRow;
  if (row >= pData->nRowCount) {
    pInfo->flags = TVHT_NOWHERE;
    return 0;
  }
  HTREEITEM h = pData->pRowItems[row];
  tagTreeListItem* p = pData->Item(h);
  if (p == nullptr) {
    pInfo->flags = TVHT_NOWHERE;
    return 0;
  }
  int xs = x + pData->xScroll;
  bool bLines = (pData->dwExStyle & TVS_EX_ITEMLINES) != 0;
  if (pData->nColumns == 0 || xs < pData->xColumnEdges[1]) {
    // Moves the item's own indentation step to 0 in both styles. With nIndent 16 and level 2, x 40
    // with lines at the root and x 24 without them both become 8.
    if (!pData->bLinesAtRoot) {
      xs += pData->nIndent;
    }
    xs -= pData->nIndent * static_cast<int>(p->nLevel);
    if (xs < pData->nIndent) {
      int top = static_cast<int>(pData->cyHeader + rowInWindow * pData->nRowHeight);
      int centre = top + pData->nRowHeight / 2;
      // The sensitive area is larger than the 9 pixel box that DrawButton paints, which makes the
      // button easier to hit.
      bool bOnButton = (pData->dwStyle & TVS_HASBUTTONS) && (p->flags & TIX_BUTTON) &&
                       xs >= pData->xButton - 6 && xs <= pData->xButton + 7 &&
                       y >= centre - 6 && y <= centre + 7;
      flags = bOnButton ? TVHT_ONITEMBUTTON : TVHT_ONITEMINDENT;
    } else {
      xs -= pData->nIndent + (bLines ? 1 : 0);
      if (pData->hStateImages != nullptr && xs < pData->cxStateImage) {
        flags = TVHT_ONITEMSTATEICON;
      } else {
        if (pData->hStateImages != nullptr) {
          xs -= pData->cxStateImage;
        }
        // Must match the width DrawColumn0 took for the image, including the extra pixel with item
        // lines.
        int image = (p->flags & TIX_HASIMAGE) ? pData->cxImage + (bLines ? 1 : 0) : 0;
        if (xs < image) {
          flags = TVHT_ONITEMICON;
        } else {
          xs -= image;
          // An item without text has nothing to be beside, so the space after its images counts as
          // the label.
          flags = (xs >= p->cxText + 5 && HasText(pData, h, 0)) ? TVHT_ONITEMRIGHT
                                                                  : TVHT_ONITEMLABEL;
        }
      }
    }
  } else if (xs >= pData->xColumnEdges[pData->nColumns]) {
    flags = TVHT_ONRIGHTSPACE;
  } else {
    UINT c = 1;
    // Stops at the last column at the latest; points past its right edge were handled above.
    while (c + 1 < pData->nColumns && xs >= pData->xColumnEdges[c + 1]) {
      ++c;
    }
    const tagTreeListCell* cell = pData->Cell(h, c);
    int left = pData->xColumnEdges[c];
    int right = pData->xColumnEdges[c + 1];
    int box = 0;
    if (pData->columns[c].nEditMode >= 6) {
      box = pData->cxCellCheck;
    } else if (cell != nullptr && (cell->flags & TIX_HASIMAGE)) {
      box = pData->cxCellImage;
    }
    flags = c << 24;
    if (xs < left + box) {
      flags |= TVHT_ONSUBICON;
    } else {
      flags |= TVHT_ONSUBLABEL;
      if (HasText(pData, h, c)) {
        int cx = cell != nullptr ? cell->cxText : 0;
        bool bBeside = false;
        switch (pData->columns[c].nAlign) {
          case 1: {
            // The text is centred between the image and the right edge. With left 100, a box of 16
            // and right 216 the middle is 166, so a text 40 wide counts as hit up to 23 pixels to
            // either side.
            int mid = (left + box + right) / 2;
            bBeside = std::abs(xs - mid) > cx / 2 + 3;
            break;
          }
          case 2:
            bBeside = xs < right - 2 - cx - 5;
            break;
          default:
            bBeside = xs >= left + box + 2 + cx + 5;
            break;
        }
        if (bBeside) {
          flags = (flags & ~TVHT_ONSUBLABEL) | TVHT_ONSUBITEMRIGHT;
        }
      }
    }
  }
  pInfo->flags = flags;
  pInfo->hItem = h;
  return h;
}

// The caller passes the item handle in pRect->left, so it has to be read before the rectangle is
// cleared. Bit 0 of wParam asks for the text part only, and 0x80 in the low byte says that the top
// byte holds a column: 0x02000081 is the text part of column 2.
int TreeListGetItemRect(tagTreeListData* pData, WPARAM wParam, RECT* pRect) {
  if (pRect == nullptr) {
    return 0;
  }
  HTREEITEM h = static_cast<HTREEITEM>(pRect->left);
  tagTreeListItem* p = pData->Item(h);
  *pRect = RECT{0, 0, 0, 0};
  // Rows outside the window give 0 and an empty rectangle. Testing nRow for 0 first keeps the
  // subtractions from wrapping round.
  if (p == nullptr || p->nRow == 0 || p->nRow - 1 < pData->nTopRow ||
      p->nRow - 1 - pData->nTopRow >= pData->nPageRows) {
    return 0;
  }
  UINT row = p->nRow - 1;
  pRect->top = static_cast<LONG>(pData->cyHeader + (row - pData->nTopRow) * pData->nRowHeight);
  pRect->bottom = pRect->top + pData->nRowHeight;
  UINT column = 0;
  if ((wParam & 0xFC) == 0x80) {
    column = static_cast<UINT>((wParam >> 24) & 0xFF);
    if (column >= pData->nColumns) {
      column = 0;
    }
  }
  if ((wParam & 0xFC) == 0x80 && pData->nColumns > 0) {
    pRect->left = pData->xColumnEdges[column] - pData->xScroll;
    pRect->right = pData->xColumnEdges[column + 1] - pData->xScroll;
  } else {
    pRect->left = -pData->xScroll;
    pRect->right = static_cast<LONG>(pData->cxClient);
  }
  if (wParam & 1) {
    if (column == 0) {
      bool bImage = (p->flags & TIX_HASIMAGE) != 0;
      if (pData->bLinesAtRoot) {
        pRect->left += pData->nIndent;
      }
      pRect->left += pData->nIndent * static_cast<int>(p->nLevel);
      if (pData->hStateImages != nullptr) {
        pRect->left += pData->cxStateImage;
      }
      if (!(pData->dwStyle & TVS_HASLINES)) {
        pRect->left -= 1;
      }
      if (pData->dwExStyle & TVS_EX_ITEMLINES) {
        pRect->left += bImage ? 2 : 1;
      }
      if (bImage) {
        pRect->left += pData->cxImage;
      }
    } else {
      const tagTreeListCell* cell = pData->Cell(h, column);
      if (pData->columns[column].nEditMode == 6) {
        pRect->left += pData->cxCellCheck;
      } else if (cell != nullptr && (cell->flags & TIX_HASIMAGE)) {
        pRect->left += pData->cxImage;
      } else {
        return 1;
      }
    }
    // In a narrow column the images can take more than its width; this gives an empty rectangle
    // instead of a reversed one.
    pRect->left = std::min(pRect->left, pRect->right);
  }
  return 1;
}

// ---------------------------------------------------------------- cell colours and marks

LRESULT TreeListSetCellColor(tagTreeListData* pData, WPARAM itemAndColumn, LPARAM color,
                             bool bBack) {
  HTREEITEM h = static_cast<HTREEITEM>(itemAndColumn & 0xFFFFFF);
  UINT column = static_cast<UINT>((itemAndColumn >> 24) & 0xFF);
  tagTreeListItem* p = pData->Item(h);
  if (p == nullptr || (column >= pData->nColumns && column < 255 && column != 0)) {
    return -1;
  }
  bool bClear = static_cast<COLORREF>(color) == static_cast<COLORREF>(-1);
  std::uint8_t flag = bBack ? TIX_BKCOLOR : TIX_TEXTCOLOR;
  auto apply = [&](std::uint8_t& flags, COLORREF& slot, UINT c) -> LRESULT {
    LRESULT previous = (flags & flag) ? static_cast<LRESULT>(slot) : -1;
    LRESULT next = -1;
    if (bClear) {
      flags &= static_cast<std::uint8_t>(~flag);
    } else {
      flags |= flag;
      slot = static_cast<COLORREF>(color);
      next = static_cast<LRESULT>(slot);
    }
    // Setting the same colour again causes no repaint.
    if (next != previous) {
      TreeListRefreshCell(pData, h, c);
    }
    return previous;
  };
  auto applyTo = [&](UINT c) -> LRESULT {
    if (c == 0) {
      return apply(p->flags, bBack ? p->crBack : p->crText, 0);
    }
    tagTreeListCell* cell = TreeListMakeCell(pData, h, c);
    return cell ? apply(cell->flags, bBack ? cell->crBack : cell->crText, c) : -1;
  };
  if (column >= 255) {
    // Runs from the last column down to 1, so with 3 columns it does 2 and 1. Column 0 comes last
    // because its previous colour is the result for the whole row.
    for (UINT c = pData->nColumns; c-- > 1;) {
      applyTo(c);
    }
    return applyTo(0);
  }
  return applyTo(column);
}

LRESULT TreeListGetCellColor(tagTreeListData* pData, HTREEITEM hItem, UINT column, bool bBack) {
  const tagTreeListItem* p = pData->Item(hItem);
  if (p == nullptr || (column != 0 && column >= pData->nColumns)) {
    return -1;
  }
  std::uint8_t flag = bBack ? TIX_BKCOLOR : TIX_TEXTCOLOR;
  if (column == 0) {
    return (p->flags & flag) ? static_cast<LRESULT>(bBack ? p->crBack : p->crText) : -1;
  }
  const tagTreeListCell* cell = pData->Cell(hItem, column);
  if (cell == nullptr || !(cell->flags & flag)) {
    return -1;
  }
  return static_cast<LRESULT>(bBack ? cell->crBack : cell->crText);
}

// Moves the drop mark. The old mark is removed before the new target is used, so an invalid target
// still clears it and returns 0. Passing 0 as the item only clears it and returns 1.
int TreeListMarkCell(tagTreeListData* pData, HTREEITEM hItem, UINT column) {
  if (!(pData->dwExStyle & TVS_EX_SUBSELECT)) {
    column = 0;
  }
  bool bBad = hItem != 0 && (pData->Item(hItem) == nullptr ||
                             (column != 0 && column >= pData->nColumns));
  if (hItem == pData->hMarkItem && column == pData->nMarkColumn && !bBad) {
    return 1;
  }
  auto flagsOf = [&](HTREEITEM h, UINT c) -> std::uint8_t* {
    if (c == 0) {
      tagTreeListItem* p = pData->Item(h);
      return p ? &p->flags : nullptr;
    }
    tagTreeListCell* cell = pData->Cell(h, c);
    return cell ? &cell->flags : nullptr;
  };
  if (std::uint8_t* f = flagsOf(pData->hMarkItem, pData->nMarkColumn)) {
    *f &= static_cast<std::uint8_t>(~TIX_MARKED);
    if (pData->nMarkColumn == 0) {
      // Forces DrawText to measure the text again at the next paint.
      pData->Item(pData->hMarkItem)->cxText = 0;
    }
    TreeListRefreshCell(pData, pData->hMarkItem, pData->nMarkColumn);
  }
  pData->hMarkItem = 0;
  pData->nMarkColumn = 0;
  if (bBad) {
    return 0;
  }
  if (hItem == 0) {
    return 1;
  }
  std::uint8_t* f = flagsOf(hItem, column);
  // A cell without a record cannot carry the mark, and none is created for it.
  if (f == nullptr) {
    return 0;
  }
  *f |= TIX_MARKED;
  pData->hMarkItem = hItem;
  pData->nMarkColumn = column;
  TreeListRefreshCell(pData, hItem, column);
  return 1;
}

// Shows the insert position as a real, empty item in the tree, so at most one exists at a time and
// the old one is deleted first. Returns the new item's handle, or for an hItem of 0 whether an old
// mark was removed.
LRESULT TreeListSetInsertMark(tagTreeListData* pData, WPARAM before, HTREEITEM hItem) {
  bool bRemoved = false;
  if (pData->hInsertMark != 0) {
    HTREEITEM old = pData->hInsertMark;
    // Cleared before deleting, so that code run by the deletion does not find a handle to an item
    // that is going away.
    pData->hInsertMark = 0;
    bRemoved = TreeListDeleteItem(pData, old, 0) != 0;
  }
  if (hItem == 0) {
    return bRemoved ? 1 : 0;
  }
  tagTreeListItem* p = pData->Item(hItem);
  if (p == nullptr) {
    return 0;
  }
  TVINSERTSTRUCTW ins{};
  ins.hParent = p->hParent != 0 ? p->hParent : TVI_ROOT;
  if (before == 0) {
    ins.hInsertAfter = hItem;
  } else {
    // To stand before an item is to follow its previous sibling; a first child has none, so the
    // mark then goes to the front of the list.
    ins.hInsertAfter = p->hPrev != 0 ? p->hPrev : TVI_FIRST;
  }
  static WCHAR empty[1] = {0};
  ins.item.mask = TVIF_TEXT | TVIF_IMAGE | TVIF_SELECTEDIMAGE;
  ins.item.pszText = empty;
  // -2 makes DrawColumn0 leave out the image area.
  ins.item.iImage = -2;
  ins.item.iSelectedImage = -2;
  HTREEITEM h = TreeListInsertItem(pData, &ins);
  tagTreeListItem* mark = pData->Item(h);
  if (mark == nullptr) {
    return 0;
  }
  COLORREF back = pData->colors[TVC_INSERT];
  mark->crBack = back;
  mark->flags |= TIX_BKCOLOR;
  // Each cell has its own background, so the cells need records to make the coloured bar span the
  // columns.
  for (UINT c = 1; c < pData->nColumns; ++c) {
    if (tagTreeListCell* cell = TreeListMakeCell(pData, h, c)) {
      cell->crBack = back;
      cell->flags |= TIX_BKCOLOR;
    }
  }
  pData->hInsertMark = h;
  TreeListRefreshItem(pData, h);
  return h;
}

// ---------------------------------------------------------------- check boxes and buttons

int TreeListToggleCheck(tagTreeListData* pData, HTREEITEM hItem, POINT pt) {
  tagTreeListItem* p = pData->Item(hItem);
  if (p == nullptr) {
    return 0;
  }
  bool bSingle = (pData->dwExStyle & TVS_EX_SINGLECHECKBOX) != 0;
  NMTREEVIEWW nm{};
  std::u16string oldText;
  if (bSingle) {
    if (pData->hCheckedItem == hItem && IsChecked(pData, p->state)) {
      return 0;
    }
    if (tagTreeListItem* prev = pData->Item(pData->hCheckedItem);
        prev != nullptr && pData->hCheckedItem != hItem) {
      prev->state = Unchecked(pData, prev->state);
      TreeListRefreshItem(pData, pData->hCheckedItem);
      // The copy lives until the end of the function because itemOld points into it during the
      // notification.
      oldText = prev->text;
      nm.itemOld.mask = TVIF_TEXT | TVIF_STATE | TVIF_HANDLE | TVIF_PARAM;
      nm.itemOld.hItem = pData->hCheckedItem;
      nm.itemOld.state = prev->state;
      nm.itemOld.stateMask = 0xFFFFFFFF;
      nm.itemOld.pszText = oldText.data();
      nm.itemOld.cchTextMax = static_cast<int>(oldText.size());
      nm.itemOld.lParam = prev->lParam;
      pData->hCheckedItem = 0;
    }
  }
  if (pData->dwExStyle & TVS_EX_BITCHECKBOX) {
    p->state ^= 0x1000;
  } else {
    UINT image = (p->state & TVIS_STATEIMAGEMASK) >> 12;
    // State image 1 becomes 2, and every other number, 0 included, becomes 1.
    p->state = (p->state & ~TVIS_STATEIMAGEMASK) | ((image == 1 ? 2u : 1u) << 12);
  }
  if (IsChecked(pData, p->state)) {
    pData->hCheckedItem = hItem;
  } else if (pData->hCheckedItem == hItem) {
    pData->hCheckedItem = 0;
  }
  TreeListRefreshItem(pData, hItem);
  std::u16string text = p->text;
  nm.action = 0x10000;
  nm.itemNew.mask = TVIF_TEXT | TVIF_STATE | TVIF_HANDLE | TVIF_PARAM;
  nm.itemNew.hItem = hItem;
  nm.itemNew.state = p->state;
  nm.itemNew.stateMask = 0xFFFFFFFF;
  nm.itemNew.pszText = text.data();
  nm.itemNew.cchTextMax = static_cast<int>(text.size());
  nm.itemNew.lParam = p->lParam;
  nm.ptDrag = pt;
  TreeListNotify(pData, &nm.hdr, TLN_CHECKCHANGED);
  return 1;
}

// Tells the parent which item and column lie under the released button. The notification is sent
// even when no item was hit, with a handle of 0 and column 0.
void TreeListButtonUpNotify(tagTreeListData* pData, UINT msg, POINT pt) {
  TVHITTESTINFO hit{};
  hit.pt = pt;
  HTREEITEM h;
  {
    // Covers the hit test only; the lock is released before the parent is called.
    TreeListLockGuard lock(pData);
    h = TreeListHitTest(pData, &hit);
  }
  NMTREEVIEWW nm{};
  TreeListFillMouseRecord(pData, &nm, h, h ? (hit.flags >> 24) : 0, pt);
  TreeListNotify(pData, &nm.hdr, msg == WM_LBUTTONUP ? TLN_LBUTTONUP : TLN_RBUTTONUP);
}
