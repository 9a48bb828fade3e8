// The item store: insertion at every position, deletion with its notifications, reading and
// writing items and cells, display information from the parent, expansion, the row table of
// shown items, repainting and the vertical scroll range, drag images and user data.
#include "app/controls/treelist/TreeListColor.h"
#include "app/controls/treelist/TreeListData.h"
#include "app/controls/treelist/TreeListWnd.h"

#include <QPainter>
#include <QString>

#include <climits>

namespace {

// Keeps a tree of items as records reached by handle, linked to parent and siblings, and derives
// from it a flat table of the rows on show. Inserting, deleting and expanding first change the
// links or state, then rebuild the rows from the first affected item, which in turn repaints and
// adjusts the scroll range. Notifications and callbacks run program code that may change the tree,
// so record pointers are looked up again by handle after such a call. Texts, images and child
// flags marked as callbacks are requested from the parent window when needed. An item's nRow is
// one-based, with 0 for an item that has no row, while the row arguments of functions are
// zero-based.
bool HasChildren(const tagTreeListItem* p) { return p->hFirstChild != 0; }

bool IsExpanded(const tagTreeListItem* p) { return (p->state & TVIS_EXPANDED) != 0; }

int CompareNoCase(const std::u16string& a, const std::u16string& b) {
  return QString::fromStdU16String(a).compare(QString::fromStdU16String(b), Qt::CaseInsensitive);
}

// Compares the pointer value, not the characters. The marker is no readable string, so this test
// has to come before any code that reads the text.
bool IsTextCallback(LPCWSTR p) { return p == LPSTR_TEXTCALLBACKW; }

void CopyText(std::u16string& dst, LPCWSTR src) { dst = src != nullptr ? src : u""; }

// The client rectangle of row r, or false when the row is not inside the window.
bool RowRect(const tagTreeListData* pData, UINT row, RECT* pRect) {
  if (row < pData->nTopRow || row >= pData->nTopRow + pData->nPageRows) {
    return false;
  }
  pRect->left = 0;
  pRect->right = static_cast<LONG>(pData->cxClient);
  // With a header of 20, rows 16 high, nTopRow 10 and nPageRows 5, row 12 gets top 20 + 2 * 16 =
  // 52 and bottom 68, while row 15 has already been refused above.
  pRect->top = static_cast<LONG>(pData->cyHeader + (row - pData->nTopRow) * pData->nRowHeight);
  pRect->bottom = pRect->top + pData->nRowHeight;
  return true;
}

// Links an unlinked item into its parent's child list after hAfter (0: as the first child).
void LinkAfter(tagTreeListData* pData, HTREEITEM hItem, HTREEITEM hAfter) {
  tagTreeListItem* p = pData->Item(hItem);
  tagTreeListItem* parent = pData->Item(p->hParent);
  // References to the list ends let the same code serve a child list and the root list, which has
  // no parent record and keeps its ends in pData.
  HTREEITEM& first = parent ? parent->hFirstChild : pData->hFirstRoot;
  HTREEITEM& last = parent ? parent->hLastChild : pData->hLastRoot;
  p->hPrev = hAfter;
  // The successor has to be read before hAfter's hNext is overwritten below, or the rest of the
  // list would be lost.
  p->hNext = hAfter ? pData->Item(hAfter)->hNext : first;
  if (hAfter) {
    pData->Item(hAfter)->hNext = hItem;
  } else {
    first = hItem;
  }
  if (p->hNext) {
    pData->Item(p->hNext)->hPrev = hItem;
  } else {
    last = hItem;
  }
}

// Takes the item out of its sibling list but leaves its hParent and its own children alone.
// DeleteOne calls it once the children are gone.
void Unlink(tagTreeListData* pData, tagTreeListItem* p) {
  tagTreeListItem* parent = pData->Item(p->hParent);
  HTREEITEM& first = parent ? parent->hFirstChild : pData->hFirstRoot;
  HTREEITEM& last = parent ? parent->hLastChild : pData->hLastRoot;
  if (p->hPrev) {
    pData->Item(p->hPrev)->hNext = p->hNext;
  } else {
    first = p->hNext;
  }
  if (p->hNext) {
    pData->Item(p->hNext)->hPrev = p->hPrev;
  } else {
    last = p->hPrev;
  }
  // A parent that has just lost its last child also loses its button. The caller repaints the
  // parent's row.
  if (parent && parent->hFirstChild == 0) {
    parent->flags &= static_cast<std::uint8_t>(~TIX_BUTTON);
  }
  p->hPrev = p->hNext = 0;
}

// Returns a copy of the handles in list order, so a caller can index them like an array. The copy
// does not follow later changes to the list.
std::vector<HTREEITEM> Siblings(const tagTreeListData* pData, HTREEITEM hParent) {
  std::vector<HTREEITEM> out;
  const tagTreeListItem* parent = pData->Item(hParent);
  for (HTREEITEM h = parent ? parent->hFirstChild : pData->hFirstRoot; h != 0;
       h = pData->Item(h)->hNext) {
    out.push_back(h);
  }
  return out;
}

// The sibling the new item goes after (0: first) for the sorted positions; the parent is asked
// for callback texts with the lock released, while bBusy keeps the structure fixed.
HTREEITEM SortedPlace(tagTreeListData* pData, HTREEITEM hItem, HTREEITEM hParent,
                      PFNTVINSERTCOMPARE pfn) {
  std::vector<HTREEITEM> sib = Siblings(pData, hParent);
  std::uint8_t wasBusy = pData->bBusy;
  pData->bBusy = 1;
  // The new item is already in the table, so its text can be asked for by handle, but it is not
  // linked yet and therefore does not appear in sib.
  std::u16string newText = TreeListDisplayText(pData, hItem, 0);
  std::size_t lo = 0;
  std::size_t hi = sib.size();
  while (lo < hi) {
    std::size_t mid = (lo + hi) / 2;
    tagTreeListItem* s = pData->Item(sib[mid]);
    tagTreeListItem* n = pData->Item(hItem);
    // The comparison and the text request run program code, so both records are looked up on each
    // pass; if either is gone the search stops at the place reached so far.
    if (s == nullptr || n == nullptr) {
      break;
    }
    std::u16string sibText = TreeListDisplayText(pData, sib[mid], 0, true);
    int cmp;
    if (pfn != nullptr) {
      // Both lParam values are read here, before the outside call, so the call itself does not
      // touch the records.
      LPARAM ls = s->lParam;
      LPARAM ln = n->lParam;
      HWND hwnd = pData->hWnd->Handle();
      cmp = TreeListOutsideCall(pData, [&] {
        return pfn(hwnd, sib[mid], sibText.c_str(), newText.c_str(), ls, ln);
      });
    } else {
      cmp = CompareNoCase(newText, sibText);
    }
    if (cmp < 0) {
      hi = mid;
    } else if (cmp > 0) {
      lo = mid + 1;
    } else {
      lo = mid;
      break;
    }
  }
  pData->bBusy = wasBusy;
  // Without a compare function, siblings b, d, f and new item e go as follows: mid 1 is d, so lo
  // becomes 2; mid 2 is f, so hi becomes 2; the result is sib[1], and e lands after d. For a new d
  // the match at mid 1 leaves lo at 1 and returns b, so the new item goes in front of the equal
  // sibling that was found.
  return lo == 0 ? 0 : sib[lo - 1];
}

HTREEITEM NthChild(const tagTreeListData* pData, HTREEITEM hParent, UINT n) {
  std::vector<HTREEITEM> sib = Siblings(pData, hParent);
  if (n == 0) {
    return 0;
  }
  if (sib.empty()) {
    return 0;
  }
  // The result is the sibling to insert after, so n is the zero-based position of the new item.
  // With three children, n = 2 returns the second child and the new item becomes the third; n = 3
  // or more appends.
  return n >= sib.size() ? sib.back() : sib[n - 1];
}

HTREEITEM LastChild(const tagTreeListData* pData, HTREEITEM hParent) {
  const tagTreeListItem* parent = pData->Item(hParent);
  return parent ? parent->hLastChild : pData->hLastRoot;
}

// Sends a notification record about one item (TVN_DELETEITEMW and the expansion pair).
LRESULT NotifyItem(tagTreeListData* pData, UINT code, UINT action, HTREEITEM hItem, bool bOld) {
  // The record is used without a null test, so callers must make sure the item exists. Only one of
  // itemOld and itemNew is filled, chosen by bOld; the other stays zero.
  tagTreeListItem* p = pData->Item(hItem);
  NMTREEVIEWW nm{};
  nm.action = action;
  TVITEMW& it = bOld ? nm.itemOld : nm.itemNew;
  it.mask = TVIF_HANDLE | TVIF_STATE | TVIF_PARAM;
  it.hItem = hItem;
  it.state = p->state;
  it.stateMask = 0xFFFFFFFF;
  it.lParam = p->lParam;
  return TreeListNotify(pData, &nm.hdr, code);
}

bool DeleteOne(tagTreeListData* pData, HTREEITEM hItem, bool bOutside);

void DeleteChildren(tagTreeListData* pData, HTREEITEM hItem) {
  // Last child first; a child the parent re-inserts during a notification is deleted as well,
  // but a child that cannot be deleted ends the loop.
  for (;;) {
    // Looked up on every pass, because the notifications for a child may also remove the item
    // itself.
    tagTreeListItem* p = pData->Item(hItem);
    if (p == nullptr || p->hLastChild == 0) {
      return;
    }
    if (!DeleteOne(pData, p->hLastChild, false)) {
      return;
    }
  }
}

// Deletes the whole subtree from the bottom up and returns false only if the item did not exist at
// the start. With bOutside set it also brings the rows and the scroll position up to date; nested
// calls pass false, so this happens once for the whole subtree.
bool DeleteOne(tagTreeListData* pData, HTREEITEM hItem, bool bOutside) {
  if (pData->Item(hItem) == nullptr) {
    return false;
  }
  DeleteChildren(pData, hItem);
  tagTreeListItem* p = pData->Item(hItem);
  // The item may have been removed while its children sent their notifications. The goal is then
  // reached, so this counts as success.
  if (p == nullptr) {
    return true;
  }
  if (pData->hCaret == hItem) {
    NMTREEVIEWW nm{};
    nm.itemOld.mask = TVIF_HANDLE | TVIF_STATE | TVIF_PARAM;
    nm.itemOld.hItem = hItem;
    nm.itemOld.state = p->state & ~TVIS_SELECTED;
    nm.itemOld.stateMask = 0xFFFFFFFF;
    nm.itemOld.lParam = p->lParam;
    // A caret outside column 0 is reported by putting the column into cChildren and marking that
    // with TLIF_COLUMN, the same convention TreeListSetItem and TreeListGetItem use.
    if (pData->nCaretColumn) {
      nm.itemOld.mask |= TLIF_COLUMN;
      nm.itemOld.cChildren = static_cast<int>(pData->nCaretColumn);
    }
    TreeListNotify(pData, &nm.hdr, TVN_SELCHANGEDW);
    // The handler may have moved the caret to another item, and that choice must not be wiped out.
    if (pData->hCaret == hItem) {
      pData->hCaret = 0;
      pData->nCaretColumn = 0;
    }
  }
  // The selection notification may have removed the item, and NotifyItem needs an existing record.
  if (pData->Item(hItem) != nullptr) {
    NotifyItem(pData, TVN_DELETEITEMW, 0, hItem, true);
  }
  p = pData->Item(hItem);
  if (p == nullptr) {
    return true;
  }
  if (pData->hMarkItem == hItem) {
    pData->hMarkItem = 0;
    pData->nMarkColumn = 0;
  }
  if (pData->hInsertMark == hItem) {
    pData->hInsertMark = 0;
  }
  if (pData->hCheckedItem == hItem) {
    pData->hCheckedItem = 0;
  }
  // A handle is reused once the counter wraps; the focus and anchor must not outlive their item.
  if (pData->hFocus == hItem) {
    pData->hFocus = 0;
    pData->nFocusColumn = 0;
  }
  if (pData->hAnchor == hItem) {
    pData->hAnchor = 0;
    pData->bAnchorSet = 0;
  }
  if (pData->hDragItem == hItem) {
    pData->hDragItem = 0;
    pData->nDragButtons = 0;
  }
  if (pData->hTipItem == hItem) {
    TreeListHideToolTip(pData);
  }
  // These values are saved now because Unlink clears the sibling links and the record itself is
  // freed before the rows are updated.
  HTREEITEM hParent = p->hParent;
  HTREEITEM hPrev = p->hPrev;
  bool bHadSibling = p->hPrev != 0 || p->hNext != 0;
  bool bShown = p->nRow != 0;
  Unlink(pData, p);
  // Column 0 is stored in the item itself, so cells start at 1. The loop runs over every possible
  // column with storage, not just those below nColumns, so that a reused handle finds no old cell.
  for (UINT c = 1; c < TL_MAX_COLUMNS; ++c) {
    if (!pData->ppCells[c].empty()) {
      pData->ppCells[c][hItem].reset();
    }
  }
  if (p->state & TVIS_SELECTED) {
    --pData->nSelected;
  }
  p->nRow = 0;
  pData->pItems[hItem].reset();
  --pData->nItemCount;
  if (bOutside) {
    // The rows are rebuilt from the previous sibling, whose own row is unaffected. Without one
    // hPrev is 0, which rebuilds the table from the first root. An item that had no row leaves the
    // table as it was.
    if (bHadSibling) {
      if (bShown) {
        TreeListUpdateRows(pData, hPrev);
      }
    } else {
      // This was the only child. Without a parent the tree is now empty; otherwise the parent has
      // lost its button in Unlink, so its row is repainted even if no row number changed.
      tagTreeListItem* parent = pData->Item(hParent);
      if (parent == nullptr) {
        TreeListUpdateRows(pData, 0);
      } else if (parent->nRow != 0) {
        TreeListUpdateRows(pData, hParent);
        TreeListRefreshItem(pData, hParent);
      }
    }
    TreeListClampTopRow(pData);
  }
  return true;
}

}  // namespace

void TreeListClampTopRow(tagTreeListData* pData) {
  // The highest top row is nRowCount - nFullRows + 1, the limit a Win32 scroll bar has for a range
  // of 0 to nRowCount. For 20 rows and 5 full rows this is 16. Signed 64-bit arithmetic is needed
  // because 3 rows with 10 full rows gives -6, which would wrap around as UINT instead of becoming
  // 0.
  long long maxTop = static_cast<long long>(pData->nRowCount) -
                     static_cast<long long>(pData->nFullRows) + 1;
  if (maxTop < 0) {
    maxTop = 0;
  }
  if (static_cast<long long>(pData->nTopRow) > maxTop) {
    pData->nTopRow = static_cast<UINT>(maxTop);
    TreeListOutsideCall(pData, [&] {
      pData->hWnd->SetScrollPos(true, static_cast<int>(pData->nTopRow));
    });
    TreeListRefreshList(pData);
  }
}

// ---------------------------------------------------------------- repainting

void TreeListRefreshItem(tagTreeListData* pData, HTREEITEM hItem) {
  tagTreeListItem* p = pData->Item(hItem);
  RECT r;
  if (p != nullptr && p->nRow != 0 && RowRect(pData, p->nRow - 1, &r)) {
    pData->hWnd->InvalidateRect(&r);
  }
}

// Repaints one cell. If there are no columns, or the column is out of range, the rectangle stays
// that of the entire row. An item without a row, or one outside the window, is skipped.
void TreeListRefreshCell(tagTreeListData* pData, HTREEITEM hItem, UINT column) {
  tagTreeListItem* p = pData->Item(hItem);
  RECT r;
  if (p == nullptr || p->nRow == 0 || !RowRect(pData, p->nRow - 1, &r)) {
    return;
  }
  if (pData->nColumns > 0 && column < pData->nColumns) {
    // Column edges are kept in unscrolled coordinates, so xScroll is subtracted. Column c lies
    // between edges c and c + 1, which means the array holds one edge more than there are columns.
    r.left = pData->xColumnEdges[column] - pData->xScroll;
    r.right = pData->xColumnEdges[column + 1] - pData->xScroll;
  }
  pData->hWnd->InvalidateRect(&r);
}

void TreeListRefreshColumn(tagTreeListData* pData, UINT column) {
  if (column >= pData->nColumns) {
    return;
  }
  // The rectangle begins at 0 rather than cyHeader, so the header above the column is repainted
  // with it.
  RECT r{pData->xColumnEdges[column] - pData->xScroll, 0,
         pData->xColumnEdges[column + 1] - pData->xScroll, static_cast<LONG>(pData->cyClient)};
  pData->hWnd->InvalidateRect(&r);
}

void TreeListRefreshList(tagTreeListData* pData) {
  RECT r{0, static_cast<LONG>(pData->cyHeader), static_cast<LONG>(pData->cxClient),
         static_cast<LONG>(pData->cyClient)};
  pData->hWnd->InvalidateRect(&r);
}

void TreeListRefreshFromRow(tagTreeListData* pData, UINT row) {
  if (row >= pData->nTopRow + pData->nPageRows) {
    return;
  }
  RECT r{0, static_cast<LONG>(pData->cyHeader), static_cast<LONG>(pData->cxClient),
         static_cast<LONG>(pData->cyClient)};
  // A row at or above the top row repaints the entire list area. With nTopRow 10, row 12 and rows
  // 16 high, the top moves down by 32 pixels.
  if (row > pData->nTopRow) {
    r.top += static_cast<LONG>((row - pData->nTopRow) * pData->nRowHeight);
  }
  pData->hWnd->InvalidateRect(&r);
}

// ---------------------------------------------------------------- rows and scrolling

void TreeListUpdateRows(tagTreeListData* pData, HTREEITEM hItem) {
  UINT oldCount = pData->nRowCount;
  tagTreeListItem* start = pData->Item(hItem);
  UINT row = 0;
  HTREEITEM h = pData->hFirstRoot;
  if (start != nullptr && hItem != pData->hFirstRoot && start->nRow != 0) {
    row = start->nRow - 1;
    h = hItem;
  }
  // All old rows from the start on are marked as not shown first. The walk below numbers the items
  // that remain; those now hidden under a collapsed parent keep 0. A deleted item may still be
  // listed here, hence the test of the lookup.
  for (UINT r = row; r < oldCount; ++r) {
    if (tagTreeListItem* q = pData->Item(pData->pRowItems[r])) {
      q->nRow = 0;
    }
  }
  // Holds the first row whose handle differs from before, so only the part from there down is
  // repainted. If A, B, C are shown and collapsing A hides B, row 0 is still A but row 1 changes
  // from B to C, and the repaint starts at row 1.
  UINT firstChanged = UINT_MAX;
  while (h != 0) {
    tagTreeListItem* p = pData->Item(h);
    if (row >= oldCount || pData->pRowItems[row] != h) {
      firstChanged = std::min(firstChanged, row);
    }
    pData->pRowItems[row] = h;
    p->nRow = ++row;
    // The walk visits an item, then its shown children, then its next sibling. This is the order
    // in which the rows appear on the screen.
    if (IsExpanded(p) && p->hFirstChild != 0) {
      h = p->hFirstChild;
      continue;
    }
    // After the last sibling it climbs until an ancestor has a next sibling. Climbing past a root
    // item gives 0 and ends the walk.
    while (h != 0 && pData->Item(h)->hNext == 0) {
      h = pData->Item(h)->hParent;
    }
    if (h != 0) {
      h = pData->Item(h)->hNext;
    }
  }
  for (UINT r = row; r < oldCount; ++r) {
    pData->pRowItems[r] = 0;
  }
  pData->nRowCount = row;
  // When rows were only cut off at the end, no handle in the loop differed, so the first freed row
  // is what starts the repaint.
  if (row < oldCount) {
    firstChanged = std::min(firstChanged, row);
  }
  if (pData->nItemCount == 0) {
    pData->hWnd->InvalidateRect(nullptr);
  } else if (firstChanged != UINT_MAX) {
    TreeListRefreshFromRow(pData, firstChanged);
  }
  if (pData->nRowCount != oldCount) {
    TreeListUpdateVScroll(pData);
  }
}

// Passes range, page and position to the scroll bar, but only if the row count or the number of
// full rows changed since the last call. A change of nTopRow alone does not get through here;
// TreeListClampTopRow sets the position itself.
void TreeListUpdateVScroll(tagTreeListData* pData) {
  if (static_cast<int>(pData->nRowCount) == pData->nVScrollMax &&
      static_cast<int>(pData->nFullRows) == pData->nVScrollPage) {
    return;
  }
  pData->nVScrollMax = static_cast<int>(pData->nRowCount);
  pData->nVScrollPage = static_cast<int>(pData->nFullRows);
  int nMax = (pData->dwStyle & TVS_NOSCROLL) ? 0 : pData->nVScrollMax;
  // With 5 rows and room for 8 everything fits, so the list goes back to its first row.
  // TVS_NOSCROLL makes nMax 0, so any page of at least one row counts as covering.
  bool bCovers = pData->nVScrollPage > nMax;
  if (bCovers && pData->nTopRow != 0) {
    pData->nTopRow = 0;
    TreeListRefreshList(pData);
  }
  int page = pData->nVScrollPage;
  int pos = static_cast<int>(pData->nTopRow);
  TreeListOutsideCall(pData, [&] { pData->hWnd->SetScrollInfo(true, nMax, page, pos); });
}

// Turns the one-based nRow into a zero-based row; -1 stands for an item that does not exist or has
// no row.
LRESULT TreeListGetRowOfItem(const tagTreeListData* pData, HTREEITEM hItem) {
  const tagTreeListItem* p = pData->Item(hItem);
  return (p == nullptr || p->nRow == 0) ? -1 : static_cast<LRESULT>(p->nRow - 1);
}

LRESULT TreeListGetItemOfRow(const tagTreeListData* pData, UINT row) {
  return row < pData->nRowCount ? static_cast<LRESULT>(pData->pRowItems[row]) : 0;
}

// ---------------------------------------------------------------- insertion

HTREEITEM TreeListInsertItem(tagTreeListData* pData, const TVINSERTSTRUCTW* pInsert) {
  if (pData->bBusy || pInsert == nullptr) {
    return 0;
  }
  HTREEITEM hParent = pInsert->hParent;
  HTREEITEM hAfter = pInsert->hInsertAfter;
  if (hParent == TVI_ROOT || hAfter == TVI_ROOT) {
    hParent = 0;
  }
  if (hParent != 0 && pData->Item(hParent) == nullptr) {
    return 0;
  }
  // As a sibling of the given item: the new item's parent is that item's parent.
  HTREEITEM hSibling = 0;
  if (hAfter == TVI_AFTER || hAfter == TVI_BEFORE) {
    if (hParent == 0) {
      return 0;
    }
    hSibling = hParent;
    hParent = pData->Item(hSibling)->hParent;
  }
  // Growing the table before a handle is chosen guarantees a free slot; without one the search
  // loop below would never end.
  if (pData->nItemCount + 1 > pData->nTableTop && !TreeListGrowTables(pData)) {
    return 0;
  }
  auto rec = std::make_unique<tagTreeListItem>();
  if (pData->cbUserData > 0) {
    rec->pUserData = std::make_unique<unsigned char[]>(pData->cbUserData);
  }
  HTREEITEM h = pData->nLastHandle;
  do {
    // Handles are given out in a circle from 1 to nTableTop, skipping those in use, and 0 stays
    // reserved for no item. With nTableTop 8, a last handle of 3 tries 4 next and a last handle of
    // 8 tries 1. A freed handle is thus not normally the next one given out.
    h = (h >= pData->nTableTop) ? 1 : h + 1;
  } while (pData->pItems[h] != nullptr);
  pData->nLastHandle = h;

  const TVITEMW& it = pInsert->item;
  if (it.mask & TVIF_STATE) {
    // In ordinary check box mode a new item starts with state image 1, which IsChecked reads as
    // unchecked. With TVS_EX_BITCHECKBOX the same bit 0x1000 means checked, so no default is set
    // there.
    rec->state = it.state & it.stateMask;
  } else if ((pData->dwStyle & TVS_CHECKBOXES) && !(pData->dwExStyle & TVS_EX_BITCHECKBOX)) {
    rec->state = 0x1000;
  }
  if (it.mask & TVIF_PARAM) {
    rec->lParam = it.lParam;
  }
  if (it.mask & TVIF_IMAGE) {
    rec->iImage = it.iImage;
    if (it.iImage == I_IMAGECALLBACK) {
      rec->bCallback |= TCB_IMAGE;
    }
  }
  if (it.mask & TVIF_SELECTEDIMAGE) {
    rec->iSelectedImage = it.iSelectedImage;
    if (it.iSelectedImage == I_IMAGECALLBACK) {
      rec->bCallback |= TCB_SELIMAGE;
    }
  }
  // A count of 1 gives a fixed button and any other non-zero count an automatic one, which appears
  // when a child is linked. A count of 0 sets neither flag, so linking a child below does not add
  // a button. Without TVIF_CHILDREN the button is automatic.
  if (it.mask & TVIF_CHILDREN) {
    if (it.cChildren == I_CHILDRENCALLBACK) {
      rec->bCallback |= TCB_CHILDREN;
    } else if (it.cChildren == 1) {
      rec->flags |= TIX_BUTTON;
    } else if (it.cChildren != 0) {
      rec->flags |= TIX_AUTOBUTTON;
    }
  } else {
    rec->flags |= TIX_AUTOBUTTON;
  }
  if (pData->dwStyle & TVS_SINGLEEXPAND) {
    rec->state &= ~TVIS_EXPANDED;
  }
  if (it.mask & TVIF_TEXT) {
    if (IsTextCallback(it.pszText)) {
      rec->bCallback |= TCB_TEXT;
    } else {
      CopyText(rec->text, it.pszText);
      // The stored length stops at 65535, while the text keeps its full length.
      rec->cchText = static_cast<std::uint16_t>(std::min<std::size_t>(rec->text.size(), 0xFFFF));
    }
  }
  tagTreeListItem* parent = pData->Item(hParent);
  rec->hParent = hParent;
  rec->nLevel = parent ? parent->nLevel + 1 : 0;
  // Has to be read before LinkAfter, after which the parent has a child in any case.
  bool bParentHadChildren = parent && parent->hFirstChild != 0;
  bool bSelected = (rec->state & TVIS_SELECTED) != 0;
  rec->state &= ~TVIS_SELECTED;  // the caret selection below sets it with its notifications
  // The record must be in the table before SortedPlace runs, because texts are looked up there by
  // handle. From here on rec is empty and the item is reached through h.
  pData->pItems[h] = std::move(rec);
  ++pData->nItemCount;

  HTREEITEM hPrev;
  if (hSibling != 0) {
    hPrev = (hAfter == TVI_AFTER) ? hSibling : pData->Item(hSibling)->hPrev;
  } else if (hAfter == TVI_FIRST) {
    hPrev = 0;
  } else if (hAfter == TVI_SORT || hAfter == TVI_SORTEX) {
    hPrev = SortedPlace(pData, h, hParent, hAfter == TVI_SORTEX ? pInsert->pfnCompare : nullptr);
    // The chosen sibling may have disappeared while texts were requested; the item is then
    // appended.
    if (hPrev != 0 && pData->Item(hPrev) == nullptr) {
      hPrev = LastChild(pData, hParent);
    }
  } else if (hAfter >= TVI_ROW && hAfter < TVI_ROW + 0x100000) {
    hPrev = NthChild(pData, hParent, hAfter - TVI_ROW);
  } else if (pData->Item(hAfter) != nullptr && pData->Item(hAfter)->hParent == hParent &&
             hAfter != h) {
    hPrev = hAfter;
  } else {
    hPrev = LastChild(pData, hParent);
  }
  if (pData->Item(hParent) == nullptr && hParent != 0) {
    // The parent went away while its text was asked for; nothing is kept.
    pData->pItems[h].reset();
    --pData->nItemCount;
    return 0;
  }
  LinkAfter(pData, h, hPrev);
  parent = pData->Item(hParent);
  if (parent != nullptr && (parent->flags & TIX_AUTOBUTTON) && !(parent->flags & TIX_BUTTON)) {
    parent->flags |= TIX_BUTTON;
    TreeListRefreshItem(pData, hParent);
  }
  // A further child under a collapsed parent changes no row, so the table is left alone.
  bool bCanShow = parent == nullptr || !bParentHadChildren || IsExpanded(parent);
  if (bCanShow) {
    // The new item has no row yet, so the rebuild starts at its previous sibling, or at the parent
    // if it is the first child. Both keep their own rows.
    HTREEITEM from = hPrev != 0 ? hPrev : hParent;
    if (from == 0) {
      TreeListUpdateRows(pData, 0);
    } else if (pData->Item(from)->nRow != 0) {
      TreeListUpdateRows(pData, from);
    }
  }
  // Selecting comes last, when the item is linked and numbered, because the caret code works on a
  // finished tree and sends notifications.
  if (bSelected) {
    TreeListSelectCaret(pData, h, 0, 0);
  }
  return h;
}

// ---------------------------------------------------------------- deletion

int TreeListDeleteItem(tagTreeListData* pData, HTREEITEM hItem, int mode) {
  if (pData->bBusy) {
    return 0;
  }
  if (hItem == 0 || hItem == TVI_ROOT) {
    bool bHadItems = pData->hFirstRoot != 0;
    // The row table is emptied up front, so the deletions that follow cause no rebuild or repaint
    // for each item.
    for (UINT r = 0; r < pData->nRowCount; ++r) {
      if (tagTreeListItem* p = pData->Item(pData->pRowItems[r])) {
        p->nRow = 0;
      }
      pData->pRowItems[r] = 0;
    }
    pData->nRowCount = 0;
    // Runs until no root item is left, so items added by a notification handler go as well. The
    // row count is reset again afterwards in case such an insertion raised it.
    while (pData->hFirstRoot != 0) {
      if (!DeleteOne(pData, pData->hFirstRoot, false)) {
        break;
      }
    }
    pData->nRowCount = 0;
    pData->nTopRow = 0;
    TreeListUpdateVScroll(pData);
    pData->hWnd->InvalidateRect(nullptr);
    return bHadItems ? 1 : 0;
  }
  tagTreeListItem* p = pData->Item(hItem);
  if (p == nullptr) {
    return 0;
  }
  if (mode == static_cast<int>(TVDI_CHILDREN)) {
    if (p->hFirstChild == 0) {
      return 0;
    }
    DeleteChildren(pData, hItem);
    p = pData->Item(hItem);
    if (p != nullptr && p->nRow != 0) {
      TreeListUpdateRows(pData, hItem);
      TreeListRefreshItem(pData, hItem);
    }
    TreeListClampTopRow(pData);
    return 1;
  }
  return DeleteOne(pData, hItem, true) ? 1 : 0;
}

LRESULT TreeListDeleteItemMsg(tagTreeListData* pData, WPARAM wParam, HTREEITEM hItem) {
  return TreeListDeleteItem(pData, hItem, wParam == TVDI_CHILDREN ? static_cast<int>(TVDI_CHILDREN)
                                                                   : 0);
}

// ---------------------------------------------------------------- cells, get and set

tagTreeListCell* TreeListMakeCell(tagTreeListData* pData, HTREEITEM hItem, UINT column) {
  tagTreeListItem* p = pData->Item(hItem);
  if (p == nullptr || column == 0 || column >= pData->nColumns || pData->ppCells[column].empty()) {
    return nullptr;
  }
  auto& slot = pData->ppCells[column][hItem];
  if (!slot) {
    slot = std::make_unique<tagTreeListCell>();
    // A new cell starts with the item's focus and bold bits, so it initially agrees with the rest
    // of the row.
    slot->state = p->state & (TVIS_FOCUSED | TVIS_BOLD);
  }
  return slot.get();
}

namespace {

// Stores a text or the callback marker and returns true if this made a difference. Changing
// between callback and stored text counts, as does the first text for a cell, even an empty one.
// The width in cx is cleared each time, so that none is kept from an earlier text.
bool SetTextField(std::u16string& text, std::uint16_t& cch, int& cx, std::uint8_t& cb,
                  LPCWSTR src, bool* pHasText) {
  if (IsTextCallback(src)) {
    bool changed = !(cb & TCB_TEXT);
    text.clear();
    cch = 0;
    cb |= TCB_TEXT;
    if (pHasText) {
      *pHasText = false;
    }
    cx = 0;
    return changed;
  }
  // The source is copied before the old text is replaced. It may point into that very text, since
  // GetTextField hands out such pointers for TLIF_TEXTPTR.
  std::u16string next = src != nullptr ? std::u16string(src) : std::u16string();
  bool changed = (cb & TCB_TEXT) || next != text || (pHasText && !*pHasText);
  text = std::move(next);
  cch = static_cast<std::uint16_t>(std::min<std::size_t>(text.size(), 0xFFFF));
  cb &= static_cast<std::uint8_t>(~TCB_TEXT);
  cx = 0;
  if (pHasText) {
    *pHasText = true;
  }
  return changed;
}

// With TVS_EX_BITCHECKBOX only bit 0x1000 counts. Otherwise the state image bits must equal
// 0x2000, so a state of 0x1000 is checked in the first mode and unchecked in the second.
bool IsChecked(const tagTreeListData* pData, UINT state) {
  if (pData->dwExStyle & TVS_EX_BITCHECKBOX) {
    return (state & 0x1000) != 0;
  }
  return (state & TVIS_STATEIMAGEMASK) == 0x2000;
}

// The selection part of a state change: the caret follows a selected item; in multi-selection a
// deselected item only loses its own selection.
void ApplySelection(tagTreeListData* pData, HTREEITEM hItem, UINT column, bool bSelect) {
  if (bSelect) {
    UINT c = (pData->dwExStyle & TVS_EX_SUBSELECT) ? column : 0;
    TreeListSelectCaret(pData, hItem, c, 0);
    return;
  }
  if (pData->dwExStyle & TVS_EX_MULTISELECT) {
    if (pData->hCaret == hItem) {
      pData->hCaret = 0;
      pData->nCaretColumn = 0;
    }
    TreeListToggleSelect(pData, hItem, column);
    return;
  }
  // In single selection only the caret item is selected, so deselecting any other item has nothing
  // to do.
  if (pData->hCaret == hItem) {
    TreeListSelectCaret(pData, 0, 0, 0);
  }
}

int SetCell(tagTreeListData* pData, const TVITEMW* pItem, UINT column) {
  HTREEITEM h = pItem->hItem;
  tagTreeListCell* cell = TreeListMakeCell(pData, h, column);
  if (cell == nullptr) {
    return 0;
  }
  tagTreeListItem* p = pData->Item(h);
  bool bVisible = false;
  if (pItem->mask & TVIF_PARAM) {
    // A row has one lParam, kept in the item, so setting it through a cell changes it for the
    // other columns too.
    p->lParam = pItem->lParam;
  }
  if (pItem->mask & TVIF_IMAGE) {
    int old = cell->iImage;
    cell->iImage = pItem->iImage;
    if (pItem->iImage == I_IMAGECALLBACK) {
      cell->bCallback |= TCB_IMAGE;
    } else {
      cell->bCallback &= static_cast<std::uint8_t>(~TCB_IMAGE);
    }
    bVisible |= old != pItem->iImage && pData->hCellImages != nullptr;
  }
  if (pItem->mask & TVIF_TEXT) {
    bVisible |= SetTextField(cell->text, cell->cchText, cell->cxText, cell->bCallback,
                             pItem->pszText, &cell->bHasText);
  }
  bool bExpandChange = false;
  bool bSelectChange = false;
  bool bSelect = false;
  if (pItem->mask & TVIF_STATE) {
    // The shared bits belong to the item and are kept out of the cell. For the same reason the
    // expansion and selection tests below compare with p->state and not with the cell.
    UINT mask = pItem->stateMask & ~TL_ITEM_SHARED_STATE;
    UINT old = cell->state;
    cell->state = (cell->state & ~mask) | (pItem->state & mask);
    if ((old ^ cell->state) & (TVIS_BOLD | TVIS_DROPHILITED)) {
      cell->cxText = 0;
    }
    bVisible |= old != cell->state;
    bExpandChange = (pItem->stateMask & TVIS_EXPANDED) &&
                    ((pItem->state ^ p->state) & TVIS_EXPANDED) && HasChildren(p);
    bSelectChange = (pItem->stateMask & TVIS_SELECTED) &&
                    ((pItem->state ^ p->state) & TVIS_SELECTED);
    bSelect = (pItem->state & TVIS_SELECTED) != 0;
  }
  if (bVisible) {
    TreeListRefreshCell(pData, h, column);
  }
  // Only a negative result, meaning the item is gone, counts as failure. A refusal by the parent
  // window returns 1 and is accepted here, unlike in SetItemOwn.
  if (bExpandChange && TreeListExpand(pData, h, 0) < 0) {
    return 0;
  }
  if (bSelectChange && pData->Item(h) != nullptr) {
    ApplySelection(pData, h, column, bSelect);
  }
  return pData->Item(h) != nullptr ? 1 : 0;
}

int SetItemOwn(tagTreeListData* pData, const TVITEMW* pItem) {
  HTREEITEM h = pItem->hItem;
  tagTreeListItem* p = pData->Item(h);
  bool bVisible = false;
  if (pItem->mask & TVIF_PARAM) {
    p->lParam = pItem->lParam;
  }
  bool bSelectedNow = (p->state & TVIS_SELECTED) != 0;
  if (pItem->mask & TVIF_IMAGE) {
    int old = p->iImage;
    p->iImage = pItem->iImage;
    if (pItem->iImage == I_IMAGECALLBACK) {
      p->bCallback |= TCB_IMAGE;
    } else {
      p->bCallback &= static_cast<std::uint8_t>(~TCB_IMAGE);
    }
    // The normal image shows only while the item is not selected and iSelectedImage only while it
    // is, so a change to the one not in use needs no repaint.
    bVisible |= old != p->iImage && !bSelectedNow && pData->hImages != nullptr;
  }
  if (pItem->mask & TVIF_SELECTEDIMAGE) {
    int old = p->iSelectedImage;
    p->iSelectedImage = pItem->iSelectedImage;
    if (pItem->iSelectedImage == I_IMAGECALLBACK) {
      p->bCallback |= TCB_SELIMAGE;
    } else {
      p->bCallback &= static_cast<std::uint8_t>(~TCB_SELIMAGE);
    }
    bVisible |= old != p->iSelectedImage && bSelectedNow && pData->hImages != nullptr;
  }
  if (pItem->mask & TVIF_CHILDREN) {
    std::uint8_t oldFlags = p->flags;
    if (pItem->cChildren == I_CHILDRENCALLBACK) {
      p->bCallback |= TCB_CHILDREN;
      p->flags &= static_cast<std::uint8_t>(~TIX_AUTOBUTTON);
    } else {
      p->bCallback &= static_cast<std::uint8_t>(~TCB_CHILDREN);
      // A count of 0 removes the button but lets it return with the next child, 1 fixes it, and
      // any other value makes it follow whether children exist at this moment.
      if (pItem->cChildren == 0) {
        p->flags = static_cast<std::uint8_t>((p->flags | TIX_AUTOBUTTON) & ~TIX_BUTTON);
      } else if (pItem->cChildren == 1) {
        p->flags = static_cast<std::uint8_t>((p->flags | TIX_BUTTON) & ~TIX_AUTOBUTTON);
      } else {
        p->flags |= TIX_AUTOBUTTON;
        if (HasChildren(p)) {
          p->flags |= TIX_BUTTON;
        } else {
          p->flags &= static_cast<std::uint8_t>(~TIX_BUTTON);
        }
      }
    }
    bVisible |= oldFlags != p->flags;
  }
  if (pItem->mask & TVIF_TEXT) {
    bVisible |= SetTextField(p->text, p->cchText, p->cxText, p->bCallback, pItem->pszText,
                             nullptr);
  }
  bool bExpandChange = false;
  bool bSelectChange = false;
  bool bSelect = false;
  UINT oldState = p->state;
  if (pItem->mask & TVIF_STATE) {
    UINT mask = pItem->stateMask;
    if (pData->dwStyle & TVS_SINGLEEXPAND) {
      mask &= ~TVIS_EXPANDED;
    }
    bExpandChange = (mask & TVIS_EXPANDED) && ((pItem->state ^ p->state) & TVIS_EXPANDED) &&
                    HasChildren(p);
    bSelectChange = (mask & TVIS_SELECTED) && ((pItem->state ^ p->state) & TVIS_SELECTED);
    bSelect = (pItem->state & TVIS_SELECTED) != 0;
    // Selection and expansion change through their own operations below, with notifications.
    UINT plain = mask & ~(TVIS_SELECTED | TVIS_EXPANDED | TVIS_EXPANDPARTIAL);
    // If no real expansion follows, for instance because the item has no children, the expansion
    // bits are simply stored. Otherwise they stay untouched here, so that TreeListExpand still
    // sees the old state and can report the change.
    if (!bExpandChange) {
      plain |= mask & (TVIS_EXPANDED | TVIS_EXPANDPARTIAL);
    }
    p->state = (p->state & ~plain) | (pItem->state & plain);
    // hCheckedItem follows the last item that became checked and is cleared when that same item is
    // unchecked.
    if ((oldState ^ p->state) & TVIS_STATEIMAGEMASK) {
      if (IsChecked(pData, p->state)) {
        pData->hCheckedItem = h;
      } else if (pData->hCheckedItem == h) {
        pData->hCheckedItem = 0;
      }
    }
    if ((oldState ^ p->state) & (TVIS_BOLD | TVIS_DROPHILITED)) {
      p->cxText = 0;
    }
    bVisible |= oldState != p->state;
  }
  if (bVisible) {
    TreeListRefreshItem(pData, h);
  }
  if (bSelectChange) {
    ApplySelection(pData, h, 0, bSelect);
    // The selection notifications may have removed the item, and its expansion could then no
    // longer be changed.
    if (pData->Item(h) == nullptr) {
      return 0;
    }
  }
  if (bExpandChange) {
    UINT partial = pItem->state & TVIS_EXPANDPARTIAL;
    // The partial bit travels in the high word of the action, where TreeListExpand takes it out
    // again.
    UINT action = ((pItem->state & TVIS_EXPANDED) ? TVE_EXPAND : TVE_COLLAPSE) | (partial << 16);
    int r = TreeListExpand(pData, h, action);
    if (r != 0) {
      return 0;
    }
  }
  return 1;
}

}  // namespace

int TreeListSetItem(tagTreeListData* pData, const TVITEMW* pItem) {
  if (pItem == nullptr || pData->Item(pItem->hItem) == nullptr) {
    return 0;
  }
  // With TLIF_COLUMN set, cChildren carries the column instead of a child count. A negative value
  // becomes a very large UINT and fails the range check below.
  UINT column = (pItem->mask & TLIF_COLUMN) ? static_cast<UINT>(pItem->cChildren) : 0;
  if (column > 0) {
    if (column >= pData->nColumns) {
      return 0;
    }
    return SetCell(pData, pItem, column);
  }
  return SetItemOwn(pData, pItem);
}

namespace {

// Returns text in one of two ways. TLIF_TEXTPTR hands out a pointer to the stored text, which
// holds only until the text is changed or the item deleted; a null pointer then means callback
// text. Otherwise the text is copied into the caller's buffer.
void GetTextField(TVITEMW* pItem, const std::u16string& text, bool bHasText, bool bCallback) {
  static WCHAR empty[1] = {0};
  if (pItem->mask & TLIF_TEXTPTR) {
    if (bCallback) {
      pItem->pszText = nullptr;
      pItem->cchTextMax = 0;
    } else if (!bHasText) {
      pItem->pszText = empty;
      pItem->cchTextMax = 0;
    } else {
      pItem->pszText = const_cast<LPWSTR>(text.c_str());
      pItem->cchTextMax = static_cast<int>(text.size()) + 1;
    }
    return;
  }
  if (pItem->pszText == nullptr || pItem->cchTextMax <= 0 || IsTextCallback(pItem->pszText)) {
    return;
  }
  // One place is kept for the terminator: with cchTextMax 5, the text abcdefg is returned as abcd.
  // A callback text gives an empty string; the parent is not asked here.
  std::size_t n = bCallback ? 0 : std::min<std::size_t>(text.size(), pItem->cchTextMax - 1);
  std::copy_n(text.data(), n, pItem->pszText);
  pItem->pszText[n] = 0;
}

}  // namespace

int TreeListGetItem(tagTreeListData* pData, TVITEMW* pItem) {
  if (pItem == nullptr) {
    return 0;
  }
  tagTreeListItem* p = pData->Item(pItem->hItem);
  if (p == nullptr) {
    return 0;
  }
  UINT column = (pItem->mask & TLIF_COLUMN) ? static_cast<UINT>(pItem->cChildren) : 0;
  if (column > 0) {
    if (column >= pData->nColumns) {
      return 0;
    }
    // Reading creates a missing cell as well, so a cell that was never set returns its default
    // values and not an error.
    tagTreeListCell* cell = TreeListMakeCell(pData, pItem->hItem, column);
    if (cell == nullptr) {
      return 0;
    }
    if (pItem->mask & TVIF_PARAM) {
      pItem->lParam = p->lParam;
    }
    if (pItem->mask & TVIF_IMAGE) {
      pItem->iImage = cell->iImage;
    }
    if (pItem->mask & TVIF_TEXT) {
      GetTextField(pItem, cell->text, cell->bHasText, (cell->bCallback & TCB_TEXT) != 0);
    }
    if (pItem->mask & TVIF_STATE) {
      pItem->state = cell->state & pItem->stateMask & ~TL_ITEM_SHARED_STATE;
    }
    return 1;
  }
  if (pItem->mask & TVIF_PARAM) {
    pItem->lParam = p->lParam;
  }
  if (pItem->mask & TVIF_IMAGE) {
    pItem->iImage = p->iImage;
  }
  if (pItem->mask & TVIF_SELECTEDIMAGE) {
    pItem->iSelectedImage = p->iSelectedImage;
  }
  if (pItem->mask & TVIF_CHILDREN) {
    pItem->cChildren = (p->bCallback & TCB_CHILDREN) ? I_CHILDRENCALLBACK : HasChildren(p) ? 1 : 0;
  }
  if (pItem->mask & TVIF_TEXT) {
    GetTextField(pItem, p->text, true, (p->bCallback & TCB_TEXT) != 0);
  }
  if (pItem->mask & TVIF_STATE) {
    pItem->state = p->state & pItem->stateMask;
  }
  return 1;
}

// ---------------------------------------------------------------- display information

bool TreeListGetDispInfo(tagTreeListData* pData, HTREEITEM hItem, UINT column, TVITEMW* pOut,
                         bool bSecondBuffer) {
  tagTreeListItem* p = pData->Item(hItem);
  if (p == nullptr) {
    return false;
  }
  // The parent normally writes its text into this buffer, and the answer points there. It
  // therefore holds only until the next request that uses the same buffer; the second buffer lets
  // two answers exist side by side.
  auto& buffer = bSecondBuffer ? pData->szDispText2 : pData->szDispText;
  buffer[0] = 0;
  NMTVDISPINFOW nm{};
  TVITEMW& it = nm.item;
  it.hItem = hItem;
  it.lParam = p->lParam;
  it.stateMask = 0xFFFFFFFF;
  it.iImage = -1;
  it.iSelectedImage = -1;
  it.pszText = buffer.data();
  it.cchTextMax = static_cast<int>(buffer.size()) - 1;
  it.mask = TVIF_HANDLE | TVIF_STATE | TVIF_PARAM;
  std::uint8_t asked;
  if (column == 0) {
    // Remembered from before the request, because the handler may change the callback flags, while
    // the answer belongs to the parts that were asked for.
    asked = p->bCallback;
    it.state = p->state;
    if (asked & TCB_TEXT) it.mask |= TVIF_TEXT;
    if (asked & TCB_IMAGE) it.mask |= TVIF_IMAGE;
    if (asked & TCB_SELIMAGE) it.mask |= TVIF_SELECTEDIMAGE;
    if (asked & TCB_CHILDREN) it.mask |= TVIF_CHILDREN;
  } else {
    tagTreeListCell* cell = pData->Cell(hItem, column);
    asked = cell ? cell->bCallback : 0;
    it.mask |= TLIF_COLUMN;
    it.cChildren = static_cast<int>(column);
    it.state = (p->state & TL_ITEM_SHARED_STATE) | (cell ? cell->state : 0);
    if (asked & TCB_TEXT) it.mask |= TVIF_TEXT;
    if (asked & TCB_IMAGE) it.mask |= TVIF_IMAGE;
  }
  TreeListNotify(pData, &nm.hdr, TVN_GETDISPINFOW);
  p = pData->Item(hItem);
  if (p == nullptr) {
    return false;
  }
  if (column == 0) {
    // The answer updates the button flags, but the callback bit stays set, so the next request
    // asks again.
    if (asked & TCB_CHILDREN) {
      if (it.cChildren == 0) {
        p->flags = static_cast<std::uint8_t>((p->flags | TIX_AUTOBUTTON) & ~TIX_BUTTON);
      } else if (it.cChildren == 1) {
        p->flags = static_cast<std::uint8_t>((p->flags | TIX_BUTTON) & ~TIX_AUTOBUTTON);
      } else {
        p->flags |= TIX_AUTOBUTTON;
        p->flags = HasChildren(p) ? (p->flags | TIX_BUTTON)
                                  : static_cast<std::uint8_t>(p->flags & ~TIX_BUTTON);
      }
    }
    if (asked & TCB_TEXT) {
      // A callback text can differ from one request to the next, so an earlier width must not be
      // kept.
      p->cxText = 0;
    }
    bool bSelected = (p->state & TVIS_SELECTED) != 0;
    if ((asked & TCB_IMAGE) && bSelected) {
      it.iImage = p->iImage;
    }
    if (!(asked & TCB_IMAGE) && (asked & TCB_SELIMAGE) && !bSelected) {
      it.iSelectedImage = p->iSelectedImage;
    }
  } else if (tagTreeListCell* cell = pData->Cell(hItem, column); cell && (asked & TCB_TEXT)) {
    cell->cxText = 0;
  }
  *pOut = it;
  return true;
}

// Returns the stored text or, for a callback, the parent's answer. The result is a copy, so it
// survives later requests and the deletion of the item. A missing item, a missing cell or an
// answer without usable text gives an empty string.
std::u16string TreeListDisplayText(tagTreeListData* pData, HTREEITEM hItem, UINT column,
                                   bool bSecondBuffer) {
  tagTreeListItem* p = pData->Item(hItem);
  if (p == nullptr) {
    return {};
  }
  bool bCallback;
  const std::u16string* own;
  if (column == 0) {
    bCallback = (p->bCallback & TCB_TEXT) != 0;
    own = &p->text;
  } else {
    tagTreeListCell* cell = pData->Cell(hItem, column);
    if (cell == nullptr) {
      return {};
    }
    bCallback = (cell->bCallback & TCB_TEXT) != 0;
    own = &cell->text;
  }
  if (!bCallback) {
    return *own;
  }
  TVITEMW answer{};
  if (!TreeListGetDispInfo(pData, hItem, column, &answer, bSecondBuffer) ||
      answer.pszText == nullptr || IsTextCallback(answer.pszText)) {
    return {};
  }
  return std::u16string(answer.pszText);
}

// ---------------------------------------------------------------- expansion

int TreeListExpand(tagTreeListData* pData, HTREEITEM hItem, UINT action) {
  tagTreeListItem* p = pData->Item(hItem);
  if (p == nullptr) {
    return -1;
  }
  UINT code = action & 0xFFFF;
  UINT partial = (action >> 16) & TVIS_EXPANDPARTIAL;
  // Code 0 toggles. A partly expanded item does not count as expanded here, so toggling it expands
  // it fully.
  if (code == 0) {
    bool bExpanded = (p->state & TVIS_EXPANDED) && !(p->state & TVIS_EXPANDPARTIAL);
    code = bExpanded ? TVE_COLLAPSE : TVE_EXPAND;
  }
  if (NotifyItem(pData, TVN_ITEMEXPANDINGW, code, hItem, false) != 0) {
    return pData->Item(hItem) != nullptr ? 1 : -1;
  }
  p = pData->Item(hItem);
  if (p == nullptr) {
    return -1;
  }
  UINT old = p->state;
  if (code == TVE_EXPAND) {
    p->state |= TVIS_EXPANDED;
  } else {
    p->state &= ~TVIS_EXPANDED;
  }
  // The partial bit is always replaced by the one requested, so a plain expansion turns a partly
  // expanded item into a fully expanded one.
  p->state = (p->state & ~TVIS_EXPANDPARTIAL) | partial;
  bool bChanged = ((old ^ p->state) & TVIS_EXPANDED) != 0;
  if (old != p->state) {
    TreeListRefreshItem(pData, hItem);
  }
  // Going from partial to full leaves TVIS_EXPANDED as it was and so changes no rows. Under a
  // collapsed ancestor the item has no row, and there is nothing to rebuild either.
  if (p->nRow != 0 && bChanged) {
    TreeListUpdateRows(pData, hItem);
    TreeListClampTopRow(pData);
  }
  NotifyItem(pData, TVN_ITEMEXPANDEDW, code, hItem, false);
  p = pData->Item(hItem);
  if (p == nullptr) {
    return -1;
  }
  if (code == TVE_EXPAND) {
    // Set after the notification, so during the first expansion the handler still receives a state
    // without this bit.
    p->state |= TVIS_EXPANDEDONCE;
  }
  tagTreeListItem* caret = pData->Item(pData->hCaret);
  // If the caret item is hidden, the caret moves to its nearest shown ancestor. With C under B
  // under A and the caret on C, collapsing A leaves B and C without a row, so A gets the caret. If
  // no ancestor is shown, it stays.
  if (caret != nullptr && caret->nRow == 0) {
    HTREEITEM h = caret->hParent;
    while (h != 0 && pData->Item(h)->nRow == 0) {
      h = pData->Item(h)->hParent;
    }
    if (h != 0) {
      TreeListSelectCaret(pData, h, pData->nCaretColumn, 0);
    }
  }
  return 0;
}

LRESULT TreeListExpandMsg(tagTreeListData* pData, WPARAM code, HTREEITEM hItem) {
  tagTreeListItem* p = pData->Item(hItem);
  if (p == nullptr) {
    return 0;
  }
  if (code & TVE_EXPANDNEXT) {
    // TVE_EXPANDNEXT applies the action to the parent; a root item has none, and the message
    // succeeds without doing anything.
    if (p->hParent == 0) {
      return 1;
    }
    hItem = p->hParent;
    p = pData->Item(hItem);
  }
  switch (code & 0xF) {
    case TVE_COLLAPSE: {
      LRESULT result = 1;
      if (p->state & TVIS_EXPANDED) {
        result = TreeListExpand(pData, hItem, TVE_COLLAPSE) == 0 ? 1 : 0;
      } else {
        // An item that is already collapsed counts as success; only a leftover partial bit is
        // removed.
        p->state &= ~TVIS_EXPANDPARTIAL;
      }
      if (code & TVE_COLLAPSERESET) {
        if ((p = pData->Item(hItem)) == nullptr) {
          return 0;
        }
        p->state &= ~(TVIS_EXPANDED | TVIS_EXPANDPARTIAL);
        // The item and its first child are looked up again after every deletion. A deletion that
        // returns 0, as it does while bBusy is set, ends the loop, which would otherwise repeat
        // forever.
        for (;;) {
          p = pData->Item(hItem);
          if (p == nullptr || p->hFirstChild == 0 ||
              TreeListDeleteItem(pData, p->hFirstChild, 0) == 0) {
            break;
          }
        }
      }
      return result;
    }
    case TVE_EXPAND:
      for (;;) {
        p = pData->Item(hItem);
        if (p == nullptr) {
          return 0;
        }
        int r = 0;
        bool bPartial = (code & TVE_EXPANDPARTIAL) != 0;
        if (!(p->state & TVIS_EXPANDED)) {
          r = TreeListExpand(pData, hItem, TVE_EXPAND | (bPartial ? TVIS_EXPANDPARTIAL << 16 : 0));
        } else if (bPartial) {
          bool bOnceAndPartial = (p->state & TVIS_EXPANDEDONCE) && (p->state & TVIS_EXPANDPARTIAL);
          if (!(code & TVE_EXPANDFORCE) && !bOnceAndPartial) {
            r = TreeListExpand(pData, hItem, TVE_EXPAND | (TVIS_EXPANDPARTIAL << 16));
          }
        } else if (p->state & TVIS_EXPANDPARTIAL) {
          r = TreeListExpand(pData, hItem, TVE_EXPAND);
        }
        if (r != 0) {
          return 0;
        }
        p = pData->Item(hItem);
        // With TVE_EXPANDRECURSIVE the loop climbs: for C under B under A it expands C, then B,
        // then A, so that the start item ends up visible. If one step fails the message returns 0,
        // and the levels expanded before it stay expanded.
        if (!(code & TVE_EXPANDRECURSIVE) || p == nullptr || p->hParent == 0) {
          return 1;
        }
        hItem = p->hParent;
      }
    case TVE_TOGGLE:
      return TreeListExpand(pData, hItem, 0) == 0 ? 1 : 0;
    default:
      return 0;
  }
}

// ---------------------------------------------------------------- small messages

LRESULT TreeListSetUserDataSize(tagTreeListData* pData, LPARAM size) {
  if (size < 0 || size > 0x1000000) {
    return -1;
  }
  // The size can change only while the tree is empty, because each record allocates its block at
  // insertion with the size valid then.
  if (pData->nItemCount > 0) {
    return 0;
  }
  pData->cbUserData = static_cast<UINT>(size);
  return size;
}

LRESULT TreeListGetUserData(tagTreeListData* pData, HTREEITEM hItem) {
  tagTreeListItem* p = pData->Item(hItem);
  if (p == nullptr || pData->cbUserData == 0 || !p->pUserData) {
    return 0;
  }
  // The block belongs to the item and is freed with it, so the caller must not keep the pointer
  // beyond that. It starts out filled with zeros.
  return reinterpret_cast<LRESULT>(p->pUserData.get());
}

LRESULT TreeListOptionValue(tagTreeListData* pData, WPARAM code, LPARAM value) {
  LRESULT previous = pData->nImageOffset;
  if (code == TLOV_GETIMAGEOFFSET) {
    return previous;
  }
  if (code != TLOV_SETIMAGEOFFSET) {
    return 0;
  }
  if (static_cast<int>(value) != pData->nImageOffset) {
    TreeListLockGuard lock(pData);
    pData->nImageOffset = static_cast<int>(value);
    if (pData->nRowCount > 0) {
      TreeListRefreshList(pData);
    }
  }
  return previous;
}

LRESULT TreeListSetIndent(tagTreeListData* pData, int indent) {
  LRESULT previous = pData->nIndent;
  // The indent is held between 5 and 64, so 2 becomes 5 and 100 becomes 64. The comparison uses
  // the limited value, and a request that ends up at the current indent causes no repaint.
  indent = std::clamp(indent, 5, 64);
  if (indent != pData->nIndent) {
    TreeListLockGuard lock(pData);
    pData->nIndent = indent;
    TreeListRefreshList(pData);
  }
  return previous;
}

LRESULT TreeListCreateDragImage(tagTreeListData* pData, UINT column, HTREEITEM hItem) {
  tagTreeListItem* p = pData->Item(hItem);
  if (p == nullptr || (column > 0 && column >= pData->nColumns)) {
    return 0;
  }
  std::u16string text;
  int image = -1;
  int cx;
  bool bBold;
  if (column == 0) {
    text = TreeListDisplayText(pData, hItem, 0);
    // The text request may have removed the item, so the record is looked up again before its
    // image and state are read. The cell branch does the same.
    if ((p = pData->Item(hItem)) == nullptr) {
      return 0;
    }
    image = (p->state & TVIS_SELECTED) ? p->iSelectedImage : p->iImage;
    bBold = (p->state & TVIS_BOLD) != 0;
    cx = TreeListTextWidth(bBold ? pData->hBoldFont : pData->hFont, text);
  } else if (tagTreeListCell* cell = pData->Cell(hItem, column)) {
    text = TreeListDisplayText(pData, hItem, column);
    if ((cell = pData->Cell(hItem, column)) == nullptr) {
      return 0;
    }
    image = cell->iImage;
    bBold = (cell->state & TVIS_BOLD) != 0;
    cx = TreeListTextWidth(bBold ? pData->hBoldFont : pData->hFont, text);
  } else {
    // A cell that was never created has no text, so a placeholder is drawn with an estimated width
    // of four font heights.
    text = u"????";
    bBold = false;
    cx = 4 * pData->nFontHeight;
  }
  // HIMAGELIST_THEME is a marker and not a real list, so it must not be dereferenced further down.
  // A negative index, such as the callback value, means there is no image to draw.
  bool bImage = pData->hImages != nullptr && pData->hImages != HIMAGELIST_THEME && image >= 0;
  // An image 16 wide and a text 50 wide give 16 + 2 + 50 = 68 pixels. The result is then limited
  // to 240 by 32, and longer text is cut off.
  int width = cx + (bImage ? pData->cxImage + 2 : 0);
  int height = std::max(pData->nFontHeight, bImage ? pData->cyImage : 0);
  width = std::clamp(width, 1, 240);
  height = std::clamp(height, 1, 32);
  // The background gets a colour of its own, which is turned into the transparent part of the mask
  // after drawing.
  const QColor key = ColorRefToQColor(0x5B4D7B);
  QPixmap pm(width, height);
  pm.fill(key);
  {
    // The painter lives in its own block so that it has finished before the mask is set; Qt does
    // not define setMask on a pixmap that is still being painted.
    QPainter painter(&pm);
    painter.setFont(bBold ? pData->hBoldFont : pData->hFont);
    painter.setPen(ColorRefToQColor(pData->colors[TVC_TEXT]));
    int x = bImage ? pData->cxImage + 2 : 0;
    painter.drawText(QRect(x, 0, width - x, height), Qt::AlignVCenter | Qt::AlignLeft,
                     QString::fromStdU16String(text));
    if (bImage && image < static_cast<int>(pData->hImages->images.size())) {
      painter.drawPixmap(0, (height - pData->cyImage) / 2, pData->hImages->images[image]);
    }
  }
  pm.setMask(pm.createMaskFromColor(key));
  // The new list is handed over to the caller through the return value; nothing here keeps or
  // frees it.
  auto* list = new TreeListImageList;
  list->cx = width;
  list->cy = height;
  list->images.push_back(pm);
  return reinterpret_cast<LRESULT>(list);
}
