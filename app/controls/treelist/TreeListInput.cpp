// Mouse, keyboard and scrolling: clicks on buttons, check boxes, items and cells, selection
// ranges, drag start, hot tracking, caret keys, typed characters (edit start or incremental
// search), the scroll bars and the wheel.
#include "app/controls/treelist/TreeListData.h"
#include "app/controls/treelist/TreeListHeader.h"
#include "app/controls/treelist/TreeListWnd.h"

#include "platform/clock.h"

#include <algorithm>
#include <cstdlib>

namespace {

// Flags that go to TreeListSelectCaret. kOnlySelection is left out when the old selection has to
// stay, as in a Ctrl click or a Shift+arrow range; kByMouse and kByKey tell it which input caused
// the change.
constexpr UINT kOnlySelection = 0x8000;
constexpr UINT kByMouse = 1;
constexpr UINT kByKey = 2;

// The incremental-search buffer, shared by every tree-list of the process (UI thread only).
struct SearchBuffer {
  // Holds upper-cased characters with a terminating zero. TreeListOnChar restarts at count 16, so
  // 16 characters plus the zero just fill the 17 places.
  WCHAR text[17] = {};
  int count = 0;
  // Time of the last character typed. Both the restart of a search and the answer of
  // TreeListGetISearchString depend on its age.
  std::int64_t lastMs = 0;
};

SearchBuffer& Search() {
  static SearchBuffer s;
  return s;
}

// Maps the message as TreeListOnButton finally sees it, so two presses joined into a double click
// report NM_DBLCLK. The default branch is the one that serves the release of the right button.
UINT NotificationOf(UINT msg) {
  switch (msg) {
    case WM_LBUTTONDOWN:
      return NM_CLICK;
    case WM_LBUTTONDBLCLK:
      return NM_DBLCLK;
    case WM_RBUTTONDOWN:
      return NM_RCLICK;
    case WM_RBUTTONDBLCLK:
      return NM_RDBLCLK;
    case WM_LBUTTONUP:
      return TLN_LBUTTONUP;
    default:
      return TLN_RBUTTONUP;
  }
}

// Each coordinate keeps only its low 16 bits, x in the lower half and y in the upper, so points
// have to fit in 16 bits to survive the round trip through UnpackPoint.
UINT PackPoint(POINT pt) { return static_cast<UINT>((pt.x & 0xFFFF) | ((pt.y & 0xFFFF) << 16)); }
POINT UnpackPoint(UINT v) { return POINT{LOWORD_S(v), HIWORD_S(v)}; }

bool IsMulti(const tagTreeListData* pData) { return pData->dwExStyle & TVS_EX_MULTISELECT; }

bool IsSelected(const tagTreeListData* pData, HTREEITEM h) {
  const tagTreeListItem* p = pData->Item(h);
  return p != nullptr && (p->state & TVIS_SELECTED);
}

bool IsCollapsed(const tagTreeListItem* p) { return !(p->state & TVIS_EXPANDED); }

// Selects or deselects the hidden descendants of a collapsed item together with it.
void SetDescendants(tagTreeListData* pData, HTREEITEM h, bool bSelect) {
  tagTreeListItem* p = pData->Item(h);
  if (p == nullptr || !IsCollapsed(p)) {
    return;
  }
  HTREEITEM end = TreeListNextDeep(pData, h);
  for (HTREEITEM c = p->hFirstChild; c != 0 && c != end;) {
    HTREEITEM next = TreeListNextDeep(pData, c);
    if (IsSelected(pData, c) != bSelect) {
      TreeListToggleSelect(pData, c, 0);
    }
    // Items below the collapsed one that are not its descendants end the walk.
    c = next;
    const tagTreeListItem* q = pData->Item(c);
    if (q == nullptr || q->nLevel <= p->nLevel) {
      break;
    }
  }
}

void SetSelectedTo(tagTreeListData* pData, HTREEITEM h, bool bSelect) {
  if (IsSelected(pData, h) != bSelect) {
    TreeListToggleSelect(pData, h, 0);
  }
  SetDescendants(pData, h, bSelect);
}

// nRow counts from 1 and 0 means the item has no row at present, for example below a collapsed
// parent. So nRow 1 gives row 0, and a missing or hidden item gives -1, which callers must test
// before indexing pRowItems.
int RowOf(const tagTreeListData* pData, HTREEITEM h) {
  const tagTreeListItem* p = pData->Item(h);
  return p != nullptr && p->nRow != 0 ? static_cast<int>(p->nRow) - 1 : -1;
}

// With columns the limit is the right edge of the last column less the client width rounded down
// to even: edge 800 and client 301 give 800 - 300 = 500. Without columns only half the client
// width is taken off the widest item, so 400 and 301 give 400 - 150 = 250. Content that fits gives
// 0, never a negative limit.
int HMax(const tagTreeListData* pData) {
  int cx = static_cast<int>(pData->cxClient);
  int m = pData->nColumns > 0 ? pData->xColumnEdges[pData->nColumns] - 2 * (cx / 2)
                              : pData->cxWidest - cx / 2;
  return std::max(m, 0);
}

// Takes any x and clamps it, so callers may add or subtract steps without checking the ends.
void SetXScroll(tagTreeListData* pData, int x) {
  x = std::clamp(x, 0, HMax(pData));
  if (x == pData->xScroll) {
    return;
  }
  // The new offset is stored before the scroll bar, header and list are touched, because they have
  // to follow the new value. A nested call for the same x then ends at the test above.
  pData->xScroll = x;
  TreeListOutsideCall(pData, [&] { pData->hWnd->SetScrollPos(false, x); });
  TreeListMoveHeader(pData);
  TreeListRefreshList(pData);
}

// Every shown item between two rows (both included), in row order.
std::vector<HTREEITEM> RowsBetween(const tagTreeListData* pData, int a, int b) {
  std::vector<HTREEITEM> out;
  // An item without a row arrives here as -1; the range is then empty instead of indexing
  // pRowItems with a negative number.
  if (a < 0 || b < 0) {
    return out;
  }
  for (int r = std::min(a, b); r <= std::max(a, b); ++r) {
    out.push_back(pData->pRowItems[static_cast<size_t>(r)]);
  }
  return out;
}

// Every item from one item to another in tree order, hidden descendants included.
std::vector<HTREEITEM> ItemsBetween(const tagTreeListData* pData, HTREEITEM a, HTREEITEM b) {
  std::vector<HTREEITEM> out;
  // The walk only goes forward, so the upper item has to come first. The items are compared by
  // row, which orders them properly only when both are shown. If b is not met after a, the list
  // runs on to the end of the tree.
  int ra = RowOf(pData, a);
  int rb = RowOf(pData, b);
  if (ra > rb) {
    std::swap(a, b);
  }
  for (HTREEITEM h = a; h != 0; h = TreeListNextDeep(pData, h)) {
    out.push_back(h);
    if (h == b) {
      break;
    }
  }
  return out;
}

struct Click {
  UINT msg;
  bool bShift;
  bool bCtrl;
  bool bLeftPress;  // press or double click of the left button
  bool bDouble;
  POINT pt;
};

// The plain click: the item becomes the caret; returns whether it already was.
bool PlainClick(tagTreeListData* pData, HTREEITEM h, UINT column, const Click& c) {
  // Must be read before TreeListSelectCaret below, which would make the answer true for every
  // click. TreeListOnButton uses it to tell a first click on a cell from a second one that may
  // start an edit.
  bool bWasCaret = pData->hCaret == h && pData->nCaretColumn == column;
  if (pData->hFocus != 0) {
    TreeListFocusItem(pData, 0, 0);
  }
  TreeListSelectCaret(pData, h, column, c.bCtrl ? kByMouse : (kOnlySelection | kByMouse));
  TreeListEnsureVisible(pData, h, column, false);
  return bWasCaret;
}

// Starts the edit of a column: its own mode when it has one (and the flags allow), else an
// edit request. True when an editor opened or something was done.
bool StartEdit(tagTreeListData* pData, HTREEITEM h, UINT column, UINT trigger, POINT pt,
               bool bOwnMode) {
  // TreeListAutoEdit is given no item, only the column, so h has to be the caret already. The
  // callers see to that by running PlainClick first.
  if (bOwnMode && column < pData->nColumns && pData->columns[column].nEditMode != 0) {
    return TreeListAutoEdit(pData, column, trigger, pt) != 0;
  }
  return TreeListEditRequest(pData, h, column, trigger, pt) != 0;
}

// Shift with a left press in multi-selection: a range from the anchor to the clicked item.
void ShiftRange(tagTreeListData* pData, HTREEITEM h) {
  pData->bClickPending = 0;
  // After a Ctrl click the range starts at the focused item, otherwise at the caret; hAnchor is
  // the fallback when that one is 0.
  HTREEITEM anchor = pData->bAnchorSet ? pData->hFocus : pData->hCaret;
  if (anchor == 0) {
    anchor = pData->hAnchor;
  }
  // If either end has no row there is no range to build, and the click selects just the clicked
  // item.
  if (RowOf(pData, anchor) < 0 || RowOf(pData, h) < 0) {
    TreeListSelectCaret(pData, h, 0, kOnlySelection | kByMouse);
    return;
  }
  // With at most one item selected a new range begins, so the present caret becomes its fixed end.
  // With more selected, hAnchor stays and later Shift clicks work from the same end.
  if (pData->nSelected <= 1) {
    pData->hAnchor = pData->hCaret;
  }
  if (pData->bAnchorSet) {
    // The selection is first reduced to the clicked item, then everything from the anchor to it is
    // added, including items hidden in collapsed branches. Clearing bAnchorSet makes the Ctrl
    // anchor good for one range only.
    TreeListSelectCaret(pData, h, 0, kOnlySelection | kByMouse);
    for (HTREEITEM x : ItemsBetween(pData, anchor, h)) {
      if (!IsSelected(pData, x)) {
        TreeListToggleSelect(pData, x, 0);
      }
    }
    pData->bAnchorSet = 0;
    return;
  }
  // Taken before TreeListSelectCaret moves the caret, since the old caret row is one end of the
  // rows to change. A caret without a row leaves only the clicked row in the range.
  int from = RowOf(pData, pData->hCaret);
  if (from < 0) {
    from = RowOf(pData, h);
  }
  HTREEITEM keep = pData->hAnchor;
  TreeListSelectCaret(pData, h, 0, 0x4000 | kByMouse);
  for (HTREEITEM x : RowsBetween(pData, from, RowOf(pData, h))) {
    if (x == keep) {
      continue;
    }
    // Rows are inverted, not simply selected, and the anchor is skipped so that it keeps its state
    // whichever way the range moves.
    bool bSelect = !IsSelected(pData, x);
    SetSelectedTo(pData, x, bSelect);
  }
  TreeListFocusItem(pData, h, 0);
}

// Ctrl on a selected item in multi-selection: it leaves the selection and keeps the focus.
void CtrlDeselect(tagTreeListData* pData, HTREEITEM h, UINT column) {
  // The caret must not stay on an item that is being deselected. With hCaret at 0, the arrow keys
  // in TreeListOnKeyDown start from hFocus, which is set at the end of this function.
  if (pData->hCaret == h) {
    pData->hCaret = 0;
    pData->nCaretColumn = 0;
  }
  SetSelectedTo(pData, h, false);
  TreeListFocusItem(pData, h, column);
}

}  // namespace

std::int64_t TreeListNowMs() { return platform::MonotonicMs(); }

// Handles presses, double clicks and releases of both buttons in one path: settle which message it
// is, take the focus, hit test, act on the part that was hit, then notify the parent. Expanding
// through hToggle waits until the parent has answered. The return value is 0 in every case; the
// parent's answer is not passed on.
LRESULT TreeListOnButton(tagTreeListData* pData, UINT msg, WPARAM keys, POINT pt) {
  if (!pData->bEnabled) {
    return 0;
  }
  if (msg == WM_LBUTTONDOWN) {
    auto now = static_cast<UINT>(TreeListNowMs());
    if (pData->bClickArmed && pData->hTipItem != 0) {
      // The tooltip swallows the system's double click; two presses through it make one.
      pData->bClickArmed = 0;
      POINT last = UnpackPoint(pData->ptLastClick);
      // The unsigned difference stays right when the millisecond counter wraps. The distance is
      // the sum of both axes: 4 across and 2 down is 6 and still counts, 4 and 3 does not.
      if (now - pData->dwLastClickTime < 700 &&
          std::abs(pt.x - last.x) + std::abs(pt.y - last.y) <= 6) {
        msg = WM_LBUTTONDBLCLK;
      }
    } else {
      pData->dwLastClickTime = now;
      pData->ptLastClick = PackPoint(pt);
      pData->bClickArmed = 1;
    }
  } else if (msg != WM_LBUTTONUP) {
    // A real double click or any right button message breaks the pair. A left release does not, as
    // one always lies between the two presses.
    pData->bClickArmed = 0;
  }
  if (!pData->bHasFocus) {
    TreeListOutsideCall(pData, [&] { pData->hWnd->TakeFocus(); });
  }
  TVHITTESTINFO hit{};
  hit.pt = pt;
  HTREEITEM h = TreeListHitTest(pData, &hit);
  UINT flags = hit.flags;
  Click c{msg, (keys & MK_SHIFT) != 0, (keys & MK_CONTROL) != 0,
          msg == WM_LBUTTONDOWN || msg == WM_LBUTTONDBLCLK, msg == WM_LBUTTONDBLCLK, pt};
  bool bRelease = msg == WM_LBUTTONUP;
  // Says only that neither Shift nor Ctrl is down; the button itself is tested through msg
  // wherever this is used.
  bool bPlainLeft = !c.bShift && !c.bCtrl;
  HTREEITEM hToggle = 0;
  bool bFullRow = (pData->dwStyle & TVS_FULLROWSELECT) != 0;
  // Full row selection adds one bit to each mask (0x20 and 0x100000), so places that otherwise
  // count as outside the item or cell then act like a click on it.
  UINT itemPart = flags & (bFullRow ? 0x66u : 0x46u);
  UINT cellPart = flags & (bFullRow ? 0x700000u : 0x600000u);
  bool bEditClick = (pData->dwExStyle & TVS_EX_EDITCLICK) != 0;
  // Only a first press arms a drag. The button bits, 1 for left and 2 for right, are matched with
  // the held buttons in TreeListOnMouseMove, and the press point is stored as the origin for its
  // distance test.
  auto armDrag = [&](UINT column) {
    if ((pData->dwStyle & TVS_DISABLEDRAGDROP) ||
        (msg != WM_LBUTTONDOWN && msg != WM_RBUTTONDOWN)) {
      return;
    }
    pData->nDragButtons = msg == WM_LBUTTONDOWN ? 1 : 2;
    pData->hDragItem = h;
    pData->nDragColumn = column;
    pData->ptLastMouse = PackPoint(pt);
  };
  tagTreeListItem* p = pData->Item(h);
  if (p != nullptr && (flags & TVHT_ONITEMBUTTON)) {
    if (c.bLeftPress) {
      // A partly expanded item is expanded here at once, before the parent is notified, so the
      // parent's answer has no effect on it. Other button clicks go through hToggle and can be
      // refused.
      if ((p->state & TVIS_EXPANDED) && (p->state & TVIS_EXPANDPARTIAL)) {
        TreeListExpand(pData, h, 0);
      } else {
        hToggle = h;
      }
    }
  } else if (p != nullptr && (flags & TVHT_ONITEMSTATEICON) && c.bLeftPress &&
             (pData->dwStyle & TVS_CHECKBOXES)) {
    TreeListToggleCheck(pData, h, pt);
  } else if (p != nullptr && (itemPart != 0 || cellPart != 0)) {
    bool bCell = itemPart == 0;
    // The hit test puts the column in the top byte of the flags. hitColumn keeps the real column
    // for editing, while column, used for caret and drag, is 0 unless TVS_EX_SUBSELECT lets single
    // cells be selected.
    UINT hitColumn = bCell ? (flags >> 24) : 0;
    UINT column = (pData->dwExStyle & TVS_EX_SUBSELECT) ? hitColumn : 0;
    bool bOnBox = bCell && (flags & TVHT_ONSUBICON);
    bool bBeyondIcon = bCell ? !bOnBox : (flags & (TVHT_ONITEMLABEL | TVHT_ONITEMRIGHT)) != 0;
    armDrag(column);
    bool bSelected = (p->state & TVIS_SELECTED) != 0;
    bool bMulti = IsMulti(pData);
    bool bDone = false;
    if (bMulti) {
      // A press on an item that is already selected leaves the selection alone, so a drag that
      // starts from this press still finds the whole group selected.
      if (msg == WM_RBUTTONDOWN && bSelected && pData->nSelected > 1) {
        bDone = true;
      } else if (msg == WM_LBUTTONDOWN && bPlainLeft && bSelected && pData->nSelected > 0) {
        pData->bClickSelected = 1;
        bDone = true;
      } else if (c.bShift && c.bLeftPress) {
        ShiftRange(pData, h);
        bDone = true;
      } else if (c.bCtrl && !bRelease) {
        // Remembers the item as the start of a range; the next Shift click or Shift+key movement
        // sees bAnchorSet and selects from there.
        pData->hAnchor = h;
        pData->bAnchorSet = 1;
        if (bSelected) {
          if (c.bLeftPress) {
            CtrlDeselect(pData, h, column);
          }
          bDone = true;
        }
      }
    }
    if (!bDone) {
      bool bWasCaret = PlainClick(pData, h, column, c);
      // A column starts its own editor on a double click only with flag 0x02, or with 0x40 when
      // the click was on its box. Otherwise StartEdit falls back to an edit request.
      bool bOwnDouble = hitColumn < pData->nColumns &&
                        pData->columns[hitColumn].nEditMode != 0 &&
                        ((pData->columns[hitColumn].nEditFlags & 0x02) ||
                         (bOnBox && (pData->columns[hitColumn].nEditFlags & 0x40)));
      if (c.bDouble) {
        UINT trigger = bOnBox ? TLE_BOXCLICK : TLE_DBLCLICK;
        // When no editor opens, the double click expands or collapses the item instead, subject to
        // the parent's answer below.
        if (!StartEdit(pData, h, hitColumn, trigger, pt, bOwnDouble)) {
          hToggle = h;
        }
      } else if (msg == WM_LBUTTONDOWN) {
        if (bOnBox && hitColumn < pData->nColumns && pData->columns[hitColumn].nEditMode != 0 &&
            (pData->columns[hitColumn].nEditFlags & 0x40)) {
          TreeListAutoEdit(pData, hitColumn, TLE_BOXCLICK, pt);
        } else if (bEditClick && bPlainLeft && bBeyondIcon && bWasCaret &&
                   (!bCell || hitColumn > 0 || column == 0)) {
          pData->bClickPending = 1;
        }
      } else if (bRelease) {
        if (pData->bClickSelected && bEditClick && bWasCaret && bBeyondIcon) {
          pData->bClickPending = 1;
        }
        if (pData->bClickPending) {
          pData->bClickPending = 0;
          StartEdit(pData, h, hitColumn, TLE_CLICKAGAIN, pt, true);
        }
      }
    }
  }
  NMTREEVIEWW nm{};
  // Sent for clicks on empty space too, with item and column 0.
  TreeListFillMouseRecord(pData, &nm, h, h ? (flags >> 24) : 0, pt);
  LRESULT answer = TreeListNotify(pData, &nm.hdr, NotificationOf(msg));
  // A nonzero answer from the parent cancels the toggle. The item is looked up again because the
  // handler may have deleted it.
  if (answer == 0 && hToggle != 0 && pData->Item(hToggle) != nullptr) {
    TreeListExpand(pData, hToggle, 0);
  }
  return 0;
}

LRESULT TreeListOnMouseMove(tagTreeListData* pData, WPARAM keys, POINT pt) {
  if (!(pData->dwStyle & TVS_NOTOOLTIPS)) {
    if (!pData->bEnabled) {
      return 0;
    }
    TreeListLockGuard lock(pData);
    TVHITTESTINFO hit{};
    hit.pt = pt;
    HTREEITEM h = TreeListHitTest(pData, &hit);
    TreeListTrackToolTip(pData, h, hit.flags);
  }
  if ((pData->dwStyle & TVS_TRACKSELECT) && pData->bEnabled) {
    TreeListLockGuard lock(pData);
    TVHITTESTINFO hit{};
    hit.pt = pt;
    HTREEITEM h = TreeListHitTest(pData, &hit);
    if (h != 0 && (hit.flags & (TVHT_ONITEMICON | TVHT_ONITEMLABEL | TVHT_ONITEMSTATEICON |
                                TVHT_ONSUBICON | TVHT_ONSUBLABEL))) {
      TreeListMarkCell(pData, h, (hit.flags & 0x600000) ? (hit.flags >> 24) : 0);
    }
  }
  // The armed button must still be down now. A button released since the press no longer matches
  // the key state, so plain movement does not start a drag.
  bool bHeld = ((pData->nDragButtons & 1) && (keys & MK_LBUTTON)) ||
               ((pData->nDragButtons & 2) && (keys & MK_RBUTTON));
  if (bHeld) {
    POINT last = UnpackPoint(pData->ptLastMouse);
    // Up to 2 pixels on each axis is taken as a shaky click. The early return leaves ptLastMouse
    // at the press point, so slow movement adds up: three steps of 1 pixel reach 3 and start the
    // drag.
    if (std::abs(pt.x - last.x) <= 2 && std::abs(pt.y - last.y) <= 2) {
      return 0;
    }
    TreeListLockGuard lock(pData);
    HTREEITEM h = pData->hDragItem;
    const tagTreeListItem* p = pData->Item(h);
    // Disarmed before the notification, so one press reports at most one drag. The pending click
    // and edit are dropped too, since the gesture is no longer a click.
    pData->nDragButtons = 0;
    pData->bClickSelected = 0;
    pData->bClickPending = 0;
    if (p != nullptr) {
      NMTREEVIEWW nm{};
      TreeListFillMouseRecord(pData, &nm, h, pData->nDragColumn, pt);
      nm.action = (p->state & TVIS_EXPANDED) ? 1 : 2;
      TreeListNotify(pData, &nm.hdr, TVN_BEGINDRAGW);
    }
  }
  pData->ptLastMouse = PackPoint(pt);
  return 0;
}

// ---------------------------------------------------------------- keys

LRESULT TreeListOnKeyDown(tagTreeListData* pData, UINT vKey, LPARAM flags) {
  if (!pData->bEnabled) {
    return 0;
  }
  if (!pData->bHasFocus) {
    TreeListOutsideCall(pData, [&] { pData->hWnd->TakeFocus(); });
  }
  bool bCtrl = pData->hWnd->KeyHeld(VK_CONTROL);
  bool bShift = pData->hWnd->KeyHeld(VK_SHIFT);
  if (vKey == VK_RETURN) {
    NMKEY nk{};
    nk.nVKey = VK_RETURN;
    nk.uFlags = static_cast<UINT>(flags);
    TreeListNotify(pData, &nk.hdr, NM_RETURN);
    // Column and caret are read after NM_RETURN, because its handler may have moved the caret or
    // deleted the item.
    UINT column = pData->nCaretColumn;
    if (pData->Item(pData->hCaret) != nullptr) {
      if (column < pData->nColumns && pData->columns[column].nEditMode != 0) {
        TreeListAutoEdit(pData, column, bCtrl ? TLE_BOXCLICK : TLE_ENTER, POINT{0, 0});
      } else {
        TreeListEditRequest(pData, pData->hCaret, column, TLE_ENTER, POINT{0, 0});
      }
    }
    return 0;
  }
  // With this style Home and End move the caret even while Ctrl is held, instead of only
  // scrolling.
  bool bHomeEndAsPlain = (pData->dwExStyle & TVS_EX_HOMEENDSELECT) &&
                         (vKey == VK_HOME || vKey == VK_END);
  if (bCtrl && !bShift && !bHomeEndAsPlain) {
    // Ctrl without Shift scrolls and leaves the caret where it is. The row is signed and wide, so
    // a step up from row 0 gives -1 instead of wrapping. A page is one row less than fits, so 20
    // full rows move 19 and one row stays in view.
    long long top = pData->nTopRow;
    int x = pData->xScroll;
    long long page = std::max<long long>(static_cast<long long>(pData->nFullRows) - 1, 1);
    switch (vKey) {
      case VK_SPACE:
        if (tagTreeListItem* p = pData->Item(pData->hCaret); p && (p->flags & TIX_BUTTON)) {
          TreeListExpand(pData, pData->hCaret, 0);
        }
        break;
      case VK_PRIOR:
        top -= page;
        break;
      case VK_NEXT:
        top += page;
        break;
      case VK_HOME:
        top = 0;
        break;
      case VK_END:
        top = static_cast<long long>(pData->nRowCount) - pData->nFullRows;
        break;
      case VK_UP:
        --top;
        break;
      case VK_DOWN:
        ++top;
        break;
      case VK_LEFT:
        x -= 16;
        break;
      case VK_RIGHT:
        x += 16;
        break;
      default:
        break;
    }
    if (!(pData->dwStyle & TVS_NOSCROLL)) {
      TreeListSetTopRow(pData, top);
      SetXScroll(pData, x);
    }
  } else {
    HTREEITEM hFrom = pData->hCaret;
    UINT column = pData->nCaretColumn;
    // Without a caret, as after a Ctrl click that deselected it, movement starts from the focused
    // item. If that is hidden in a collapsed branch, the loop climbs to the nearest ancestor that
    // has a row.
    if (pData->Item(hFrom) == nullptr && pData->Item(pData->hFocus) != nullptr) {
      hFrom = pData->hFocus;
      column = pData->nFocusColumn;
      while (pData->Item(hFrom) != nullptr && pData->Item(hFrom)->nRow == 0) {
        hFrom = pData->Item(hFrom)->hParent;
      }
    }
    int row0 = RowOf(pData, hFrom);
    int row = std::max(row0, 0);
    long long col = column;
    bool bSub = (pData->dwExStyle & TVS_EX_SUBSELECT) && pData->nColumns > 1;
    const tagTreeListItem* p = pData->Item(hFrom);
    int page = std::max(static_cast<int>(pData->nFullRows) - 1, 1);
    switch (vKey) {
      case VK_UP:
        --row;
        break;
      case VK_DOWN:
        ++row;
        break;
      case VK_PRIOR:
        row -= page;
        break;
      case VK_NEXT:
        row += page;
        break;
      case VK_HOME:
        row = 0;
        break;
      case VK_END:
        row = static_cast<int>(pData->nRowCount) - 1;
        break;
      case VK_BACK:
        row = (p != nullptr && p->hParent != 0) ? RowOf(pData, p->hParent) : 0;
        break;
      case VK_LEFT:
        // With selectable cells Left and Right move between columns. Otherwise Left collapses an
        // expanded item that has children and a button, and on a collapsed or childless item goes
        // to the parent; Right expands first and moves down a row on the next press.
        if (bSub) {
          --col;
        } else if (p != nullptr && (p->state & TVIS_EXPANDED) && p->hFirstChild != 0) {
          if (p->flags & TIX_BUTTON) {
            TreeListExpand(pData, hFrom, TVE_COLLAPSE);
          }
        } else if (p != nullptr && p->hParent != 0) {
          row = RowOf(pData, p->hParent);
        }
        break;
      case VK_RIGHT:
        if (bSub) {
          ++col;
        } else if (p != nullptr && !(p->state & TVIS_EXPANDED)) {
          if (p->flags & TIX_BUTTON) {
            TreeListExpand(pData, hFrom, TVE_EXPAND);
          }
        } else if (p != nullptr) {
          ++row;
        }
        break;
      case VK_SPACE:
        if (pData->nCaretColumn == 0 && (pData->dwStyle & TVS_CHECKBOXES) &&
            pData->Item(pData->hCaret) != nullptr) {
          TreeListToggleCheck(pData, pData->hCaret, POINT{0, 0});
        }
        break;
      default:
        break;
    }
    // Uses the row count as it is after the switch, since expanding or collapsing above may have
    // changed it. With no rows at all the result is 0, and the test below keeps it from being used
    // as an index.
    row = std::clamp(row, 0, std::max(static_cast<int>(pData->nRowCount) - 1, 0));
    col = bSub ? std::clamp<long long>(col, 0, pData->nColumns - 1) : 0;
    if (pData->nRowCount > 0 && (row != row0 || col != static_cast<long long>(column))) {
      HTREEITEM hOld = pData->hCaret;
      int oldRow = RowOf(pData, hOld);
      if (pData->nSelected <= 1) {
        pData->hAnchor = hOld;
      } else if (pData->hFocus != 0) {
        TreeListFocusItem(pData, 0, 0);
      }
      HTREEITEM hNew = pData->pRowItems[static_cast<size_t>(row)];
      // Shift has two forms. After a Ctrl click set an anchor, the selection is replaced by
      // everything from that anchor to the new item, hidden items included. Otherwise the old
      // selection stays and the rows passed over are added: from row 3 to row 6 selects 3, 4, 5
      // and 6.
      bool bKeep = bShift && !pData->bAnchorSet && IsMulti(pData);
      bool bAnchorRange = bShift && pData->bAnchorSet && IsMulti(pData);
      // Copied before TreeListSelectCaret runs, so the range uses the anchor as it stood when the
      // key was pressed.
      HTREEITEM anchor = pData->hAnchor;
      TreeListSelectCaret(pData, hNew, static_cast<UINT>(col),
                          (bKeep ? 0 : kOnlySelection) | kByKey);
      if (bAnchorRange) {
        for (HTREEITEM x : ItemsBetween(pData, anchor, hNew)) {
          if (!IsSelected(pData, x)) {
            TreeListToggleSelect(pData, x, 0);
          }
        }
        pData->bAnchorSet = 0;
      } else if (bKeep && oldRow >= 0) {
        for (HTREEITEM x : RowsBetween(pData, oldRow, row)) {
          SetSelectedTo(pData, x, true);
        }
      }
      if (!(pData->dwStyle & TVS_NOSCROLL) && pData->Item(pData->hCaret) != nullptr) {
        TreeListEnsureVisible(pData, pData->hCaret, pData->nCaretColumn, false);
      }
    }
  }
  NMTVKEYDOWN nk{};
  nk.wVKey = static_cast<WORD>(vKey);
  nk.flags = static_cast<UINT>(flags);
  // Sent after the caret has moved, so the parent cannot stop the movement. A nonzero answer only
  // makes TreeListOnChar ignore the character that belongs to this key.
  pData->bKeyHandled = TreeListNotify(pData, &nk.hdr, TVN_KEYDOWN) != 0 ? 1 : 0;
  return 0;
}

// ---------------------------------------------------------------- typed characters

namespace {

// Folds a to z and the Latin-1 letters from 0xE0 to 0xFE, so 0xE9 becomes 0xC9. Characters outside
// these ranges stay as they are and match only themselves.
UINT SearchUpper(UINT ch) {
  if ((ch >= 'a' && ch <= 'z') || (ch >= 0xE0 && ch <= 0xFE)) {
    return ch - 0x20;
  }
  return ch;
}

bool RowMatches(tagTreeListData* pData, UINT row, UINT column, const WCHAR* text, int n) {
  HTREEITEM h = pData->pRowItems[row];
  std::u16string s = TreeListDisplayText(pData, h, column);
  // A prefix test: the cell text may be longer, never shorter. text must already be folded with
  // SearchUpper, since only the cell side is folded here.
  if (static_cast<int>(s.size()) < n) {
    return false;
  }
  for (int i = 0; i < n; ++i) {
    if (SearchUpper(s[static_cast<size_t>(i)]) != text[i]) {
      return false;
    }
  }
  return true;
}

int FindRow(tagTreeListData* pData, UINT start, UINT column, const WCHAR* text, int n) {
  UINT rows = pData->nRowCount;
  for (UINT i = 0; i < rows; ++i) {
    // Starts at the given row and wraps, so each row is tried once. A start just past the end is
    // fine: with 10 rows and the caret in row 9, start 10 becomes row 0.
    UINT row = (start + i) % rows;
    if (row < pData->nRowCount && RowMatches(pData, row, column, text, n)) {
      return static_cast<int>(row);
    }
    rows = std::min(rows, pData->nRowCount);  // the parent may delete rows while asked
  }
  return -1;
}

}  // namespace

LRESULT TreeListOnChar(tagTreeListData* pData, UINT ch, LPARAM) {
  // Drops control characters such as Return and Backspace, and characters whose key the parent
  // handled in TVN_KEYDOWN. What remains goes to the column's own editor, then to an edit request,
  // and only then to the search.
  if (ch < 32 || pData->bKeyHandled) {
    return 0;
  }
  UINT column = pData->nCaretColumn;
  if (column < pData->nColumns) {
    const tagTreeListColumnData& col = pData->columns[column];
    UINT mode = col.nEditMode;
    if ((mode == 1 || mode == 2 || mode == 5 || mode == 7) && !(col.nEditFlags & 0x10)) {
      TreeListAutoEdit(pData, column, ch, POINT{0, 0});
      return 0;
    }
  }
  if (pData->Item(pData->hCaret) != nullptr &&
      TreeListEditRequest(pData, pData->hCaret, column, ch | TLE_REQUESTCHAR, POINT{0, 0})) {
    return 0;
  }
  if ((pData->dwExStyle & TVS_EX_NOCHARSELCET) || pData->nRowCount == 0) {
    return 0;
  }
  SearchBuffer& s = Search();
  UINT up = SearchUpper(ch);
  std::int64_t now = TreeListNowMs();
  std::int64_t age = now - s.lastMs;
  // The pause allowed grows with the text: 750 ms after one or two characters, 1000 ms after more.
  // Typing the same first letter again also restarts, which is how repeated presses of S step
  // through the items beginning with S.
  std::int64_t limit = s.count == 0 ? 500 : s.count <= 2 ? 750 : 1000;
  if (age > limit || s.count >= 16 || (s.count == 1 && s.text[0] == up)) {
    s.count = 0;
  }
  s.text[s.count++] = static_cast<WCHAR>(up);
  s.text[s.count] = 0;
  s.lastMs = now;
  int caretRow = std::max(RowOf(pData, pData->hCaret), -1);
  // A longer text starts at the caret row, so S followed by E stays on an item that already begins
  // with SE. A single letter starts one row further on, to leave the present match.
  UINT start = s.count > 1 ? static_cast<UINT>(std::max(caretRow, 0))
                           : static_cast<UINT>(caretRow + 1);
  int found = FindRow(pData, start, column, s.text, s.count);
  // Nothing begins with the longer text, so the last character alone starts a new search, from the
  // row after the caret.
  if (found < 0 && s.count > 1) {
    s.count = 0;
    s.text[s.count++] = static_cast<WCHAR>(up);
    s.text[s.count] = 0;
    found = FindRow(pData, start + 1, column, s.text, s.count);
  }
  // Checked against the current row count, because fetching texts during the search may have let
  // the parent delete rows.
  if (found >= 0 && static_cast<UINT>(found) < pData->nRowCount) {
    HTREEITEM h = pData->pRowItems[static_cast<size_t>(found)];
    TreeListSelectCaret(pData, h, column, kOnlySelection | kByKey);
    if (pData->Item(h) != nullptr) {
      TreeListEnsureVisible(pData, h, column, false);
    }
  }
  return 0;
}

// Without a buffer it returns the length, with one it copies the text and returns 1. Text older
// than 750 ms counts as gone and gives 0 and an empty string. No size is passed, so the buffer
// needs room for 17 characters. The text comes back upper-cased, as it was stored.
LRESULT TreeListGetISearchString(tagTreeListData*, LPWSTR pBuffer) {
  const SearchBuffer& s = Search();
  bool bFresh = TreeListNowMs() - s.lastMs <= 750;
  if (pBuffer == nullptr) {
    return bFresh ? s.count : 0;
  }
  if (!bFresh) {
    pBuffer[0] = 0;
    return 0;
  }
  std::copy(s.text, s.text + s.count, pBuffer);
  pBuffer[s.count] = 0;
  return 1;
}

// ---------------------------------------------------------------- scroll bars and the wheel

LRESULT TreeListOnVScroll(tagTreeListData* pData, int code, int pos) {
  // Scrolling by bar or wheel is ignored while a cell is being edited.
  if (pData->hEditItem != 0) {
    return 0;
  }
  long long top = pData->nTopRow;
  // The guard keeps a page at one row at least when the window shows none or one in full.
  long long page = pData->nFullRows < 2 ? 1 : pData->nFullRows - 1;
  switch (code) {
    case SB_LINEUP:
      --top;
      break;
    case SB_LINEDOWN:
      ++top;
      break;
    case SB_PAGEUP:
      top -= page;
      break;
    case SB_PAGEDOWN:
      top += page;
      break;
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK:
      // The 16-bit position of the message cannot carry large row numbers.
      top = pData->nRowCount > 32511 ? pData->hWnd->ScrollTrackPos(true) : (pos & 0xFFFF);
      break;
    default:
      return 0;
  }
  TreeListSetTopRow(pData, top);
  return 0;
}

LRESULT TreeListOnHScroll(tagTreeListData* pData, int code, int pos) {
  if (pData->hEditItem != 0) {
    return 0;
  }
  int x = pData->xScroll;
  switch (code) {
    case SB_LINELEFT:
      x -= 16;
      break;
    case SB_LINERIGHT:
      x += 16;
      break;
    // A page sideways is the full client width; SetXScroll trims what goes past either end.
    case SB_PAGELEFT:
      x -= static_cast<int>(pData->cxClient);
      break;
    case SB_PAGERIGHT:
      x += static_cast<int>(pData->cxClient);
      break;
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK:
      x = pos & 0xFFFF;
      break;
    default:
      return 0;
  }
  SetXScroll(pData, x);
  return 0;
}

LRESULT TreeListOnMouseWheel(tagTreeListData* pData, WPARAM keysAndDelta) {
  UINT keys = static_cast<UINT>(keysAndDelta & 0xFFFF);
  if ((keys & (MK_LBUTTON | MK_RBUTTON | MK_MBUTTON)) || pData->hEditItem != 0) {
    return 0;
  }
  // A standard wheel notch of 120 gives 2 rows, 6 with Shift and 18 with Ctrl; Ctrl wins when both
  // are held. Turning the wheel away from the user is positive and is subtracted, which moves the
  // list towards its start.
  int rows = HIWORD_S(keysAndDelta) / 60;
  if (keys & MK_CONTROL) {
    rows *= 9;
  } else if (keys & MK_SHIFT) {
    rows *= 3;
  }
  if (!(pData->dwStyle & TVS_NOSCROLL)) {
    TreeListSetTopRow(pData, static_cast<long long>(pData->nTopRow) - rows);
  }
  // Reports the wheel as handled even when TVS_NOSCROLL kept the list still, unlike the 0 returned
  // above for a held button or an open editor.
  return 1;
}
