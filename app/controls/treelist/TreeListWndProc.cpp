// The window procedure: the one entry into the control. It dispatches every message to its
// handler under the control's lock (released around every notification), sends the
// notifications to the parent, and handles size, focus, enabling, styles, the extended style,
// the header's notifications and the editor's commands.
#include "app/controls/treelist/TreeListData.h"
#include "app/controls/treelist/TreeListHeader.h"
#include "app/controls/treelist/TreeListWnd.h"

#include <climits>

namespace {

// A single switch unpacks the message parameters and passes them to a handler, whose return value
// becomes the message's result. Many cases hold a TreeListLockGuard for the length of the call,
// while others, such as plain field reads, take none. Calls out to the host go through
// TreeListOutsideCall. Size, focus, enabled state and both style words are remembered in pData and
// compared with the incoming values, so only a real change causes work. Where a change affects the
// layout, row height or page size is worked out before the scroll bars that depend on it.
POINT PointOf(LPARAM lParam) { return POINT{LOWORD_S(lParam), HIWORD_S(lParam)}; }

// Item handles are plain numbers here, with 0 for no item. Handlers look them up with pData->Item
// and test the result for null.
HTREEITEM ItemOf(LPARAM lParam) { return static_cast<HTREEITEM>(static_cast<std::uintptr_t>(lParam)); }

// Views the sender's record in place without copying, so answers written into it reach the sender.
// The pointer is good only while the message is being handled, and a null lParam stays null.
template <class T>
T* RecordOf(LPARAM lParam) {
  return reinterpret_cast<T*>(lParam);
}

LRESULT OnSetFocus(tagTreeListData* pData, bool bFocus) {
  // A repeated focus message stops here, so the host hears one notification for each real change.
  if (pData->bHasFocus == (bFocus ? 1 : 0)) {
    return 0;
  }
  {
    // The guard's block ends before the notification. The host is told only after bHasFocus is
    // updated, so a query from its handler sees the new state.
    TreeListLockGuard lock(pData);
    pData->bHasFocus = bFocus ? 1 : 0;
    TreeListRefreshSelection(pData);
  }
  NMHDR hdr{};
  TreeListNotify(pData, &hdr, bFocus ? NM_SETFOCUS : NM_KILLFOCUS);
  return 0;
}

LRESULT OnShowWindow(tagTreeListData* pData, WPARAM bShown) {
  if (!bShown) {
    return 0;
  }
  pData->hWnd->SetScrollInfo(true, 0, 0, 0);
  pData->hWnd->SetScrollInfo(false, 0, 0, 0);
  TreeListLockGuard lock(pData);
  // The bars have just been reset, so the maxima remembered in pData no longer describe them. They
  // are overwritten before the two updates work out the real ranges.
  pData->nHScrollMax = 0xFFFF;
  pData->nVScrollMax = 0xFFFF;
  TreeListUpdateVScroll(pData);
  TreeListUpdateHScroll(pData);
  return 0;
}

LRESULT OnEnable(tagTreeListData* pData, WPARAM bEnable) {
  // Ends the round trip between widget and style. Disabling the widget sends WM_ENABLE with 0
  // while bEnabled is still 1, so SetStyle adds WS_DISABLED and WM_STYLECHANGED sets bEnabled to
  // 0. A further WM_ENABLE with 0 then finds nothing to do.
  if ((bEnable != 0) == (pData->bEnabled != 0)) {
    return 0;
  }
  UINT style = pData->hWnd->GetStyle();
  // No guard is held here, because SetStyle enters the window procedure again and the
  // WM_STYLECHANGED case takes its own.
  pData->hWnd->SetStyle(bEnable ? (style & ~WS_DISABLED) : (style | WS_DISABLED));
  return 0;
}

LRESULT OnSetFont(tagTreeListData* pData, WPARAM wParam) {
  TreeListLockGuard lock(pData);
  // wParam points to a QFont, whose value is copied; null selects the control's normal font.
  const QFont* font = reinterpret_cast<const QFont*>(wParam);
  pData->hFont = font != nullptr ? *font : TreeListNormalFont();
  // Only when TreeListSetupFont reports true is the layout redone, row height first, because the
  // vertical scroll range depends on it.
  if (TreeListSetupFont(pData)) {
    TreeListCalcRowHeight(pData);
    TreeListUpdateVScroll(pData);
    pData->hWnd->InvalidateRect(nullptr);
  }
  return 0;
}

LRESULT OnSysColorChange(tagTreeListData* pData) {
  TreeListLockGuard lock(pData);
  pData->hTreeTheme = true;
  // The colours are worked out before either repaint is requested, so both draw with the new ones.
  TreeListComputeColors(pData);
  if (pData->hHeader != nullptr) {
    pData->hHeader->update();
  }
  pData->hWnd->InvalidateRect(nullptr);
  return 0;
}

LRESULT OnNotify(tagTreeListData* pData, WPARAM wParam, LPARAM lParam) {
  auto* hdr = RecordOf<NMHDR>(lParam);
  if (hdr == nullptr) {
    return 0;
  }
  // wParam names the sender. These notification records all begin with an NMHDR, which is why the
  // same address can be read first as the header and then as the full record.
  if (wParam == TL_HEADER_ID) {
    TreeListLockGuard lock(pData);
    return TreeListOnHeaderNotify(pData, RecordOf<NMHEADERW>(lParam));
  }
  if (wParam == TL_TOOLTIP_ID && hdr->code == TTN_GETDISPINFOW) {
    TreeListLockGuard lock(pData);
    return TreeListToolTipText(pData, RecordOf<NMTTDISPINFOW>(lParam));
  }
  return 0;
}

LRESULT OnCommand(tagTreeListData* pData, WPARAM wParam) {
  // The low word is the sending control's id and the high word its code. Commands from anything
  // but the editor are ignored.
  if ((wParam & 0xFFFF) != TL_EDIT_ID) {
    return 0;
  }
  UINT code = static_cast<UINT>((wParam >> 16) & 0xFFFF);
  switch (code) {
    case EN_CHANGE:
    case CBN_SELCHANGE:
    case CBN_EDITCHANGE:
    case TL_EDIT_TEXTSET:
      // Text changes only set a mark here; the edit goes on.
      pData->bEditChanged = 1;
      return 0;
    case EN_KILLFOCUS:
    case CBN_KILLFOCUS:
    case TL_EDIT_COMMIT: {
      // With no edit in progress there is nothing to end, so a late focus loss or commit does no
      // harm.
      if (pData->hEditItem == 0) {
        return 0;
      }
      // Taken before the edit ends, because the focus decision below needs the kind of editor that
      // was open.
      UINT kind = pData->nEditKind;
      {
        TreeListLockGuard lock(pData);
        // The last argument tells how the edit ends: 2 for an explicit commit, 1 for lost focus,
        // and 0, used by TL_EDIT_CANCEL, to cancel.
        TreeListEndEdit(pData, code == TL_EDIT_COMMIT ? 2 : 1);
      }
      // After EN_KILLFOCUS the focus stays where it went; taking it back would pull it from the
      // widget that has just received it. The guard above is already gone, because TakeFocus can
      // lead straight to WM_SETFOCUS, which locks for itself.
      if (kind != 0 && code != EN_KILLFOCUS) {
        pData->hWnd->TakeFocus();
      }
      return 0;
    }
    case TL_EDIT_CANCEL: {
      if (pData->hEditItem == 0) {
        return 0;
      }
      UINT kind = pData->nEditKind;
      {
        TreeListLockGuard lock(pData);
        TreeListEndEdit(pData, 0);
      }
      if (kind != 0) {
        pData->hWnd->TakeFocus();
      }
      return 0;
    }
    default:
      return 0;
  }
}

LRESULT OnButton(tagTreeListData* pData, UINT msg, WPARAM wParam, LPARAM lParam) {
  TreeListLockGuard lock(pData);
  return TreeListOnButton(pData, msg, wParam, PointOf(lParam));
}

LRESULT OnLButtonUp(tagTreeListData* pData, WPARAM wParam, LPARAM lParam) {
  // Bit 0 of nDragButtons stands for the left button and bit 1, cleared in OnRButtonUp, for the
  // right. The bit is dropped first, so code called from here no longer sees the button as down.
  pData->nDragButtons &= ~1u;
  // A click left open by the button press is finished now. The two flags are cleared only after
  // TreeListOnButton, which can therefore still read them. Without an open click the release is
  // just notified.
  if (pData->bClickSelected || pData->bClickPending) {
    TreeListLockGuard lock(pData);
    TreeListOnButton(pData, WM_LBUTTONUP, wParam, PointOf(lParam));
    pData->bClickSelected = 0;
    pData->bClickPending = 0;
    return 0;
  }
  TreeListButtonUpNotify(pData, WM_LBUTTONUP, PointOf(lParam));
  return 0;
}

LRESULT OnRButtonUp(tagTreeListData* pData, LPARAM lParam) {
  pData->nDragButtons &= ~2u;
  // The host's notification comes before the context-menu request, so the host can act on the
  // click before it is asked for a menu.
  TreeListButtonUpNotify(pData, WM_RBUTTONUP, PointOf(lParam));
  // What the default procedure does: the parent gets its context-menu request.
  pData->hWnd->SendContextMenuToParent(PointOf(lParam));
  return 0;
}

LRESULT OnChar(tagTreeListData* pData, WPARAM ch, LPARAM flags) {
  TreeListLockGuard lock(pData);
  // The low word is the repeat count: keyPressEvent sends 1, a sender that passes 3 gets the
  // character handled three times, and 0 does nothing.
  UINT repeat = static_cast<UINT>(flags & 0xFFFF);
  for (UINT i = 0; i < repeat; ++i) {
    TreeListOnChar(pData, static_cast<UINT>(ch), flags);
  }
  return 0;
}

LRESULT OnGetDlgCode(LPARAM lParam) {
  const MSG* m = RecordOf<MSG>(lParam);
  // The control asks for all keys only when the message in question is Enter going down; otherwise
  // a dialog could take Enter for its default button. A null lParam is a general question and gets
  // the usual answer.
  if (m != nullptr && m->message == WM_KEYDOWN && m->wParam == VK_RETURN) {
    return DLGC_WANTALLKEYS;
  }
  return DLGC_WANTARROWS | DLGC_WANTCHARS;
}

LRESULT OnDrawItem(tagTreeListData* pData, WPARAM wParam, LPARAM lParam) {
  if (wParam != TL_HEADER_ID) {
    return 0;
  }
  // The header's drawing request is passed on to the host under this control's id, with the record
  // unchanged, and the host's answer goes back to the header.
  return TreeListOutsideCall(pData, [&] {
    return SendWinMessage(pData->hWnd->NotifyTarget(), WM_DRAWITEM, pData->hWnd->GetDlgCtrlID(),
                          lParam);
  });
}

LRESULT OnColor(tagTreeListData* pData, UINT slot, LPARAM color) {
  TreeListLockGuard lock(pData);
  return TreeListSetColor(pData, slot, static_cast<COLORREF>(color));
}

}  // namespace

// ---------------------------------------------------------------- notifications

LRESULT TreeListNotify(tagTreeListData* pData, NMHDR* pHdr, UINT code) {
  // Completes the three common header fields, so callers fill in only what is specific to their
  // record. pHdr must be the start of that record, because the host casts the address back to the
  // full type. The host's return value is handed to the caller, since some notifications ask a
  // question.
  TreeListWnd* wnd = pData->hWnd;
  pHdr->hwndFrom = wnd->Handle();
  pHdr->idFrom = wnd->GetDlgCtrlID();
  pHdr->code = code;
  return TreeListOutsideCall(pData, [&] {
    return SendWinMessage(wnd->NotifyTarget(), WM_NOTIFY, wnd->GetDlgCtrlID(),
                          reinterpret_cast<LPARAM>(pHdr));
  });
}

void TreeListFillMouseRecord(tagTreeListData* pData, NMTREEVIEWW* pNm, HTREEITEM hItem,
                             UINT column, POINT pt) {
  // Fills everything except the common header, which TreeListNotify adds. For an unknown item the
  // mask is still set but the handle and the other item fields stay zero, so a receiver has to
  // test hItem rather than the mask.
  const tagTreeListItem* p = pData->Item(hItem);
  pNm->action = 0;
  pNm->itemOld = TVITEMW{};
  TVITEMW& it = pNm->itemNew;
  it = TVITEMW{};
  it.mask = TVIF_HANDLE | TVIF_STATE | TVIF_PARAM | TLIF_HITCOLUMN;
  if (p != nullptr) {
    it.hItem = hItem;
    it.state = p->state;
    it.stateMask = 0xFFFFFFFF;
    // The text is not copied; this marker says that it has to be asked for.
    it.pszText = LPSTR_TEXTCALLBACKW;
    it.cchTextMax = -1;
    // The column hit travels in cChildren, announced by TLIF_HITCOLUMN instead of the usual
    // children flag.
    it.cChildren = static_cast<int>(column);
    it.lParam = p->lParam;
  }
  pNm->ptDrag = pt;
}

// ---------------------------------------------------------------- size, styles, selection

void TreeListRefreshSelection(tagTreeListData* pData) {
  // Redraws no more than the selection needs: the whole list when several items are selected,
  // otherwise the caret's row or just its cell, depending on TVS_EX_FULLROWMARK. Without a valid
  // caret item nothing is redrawn.
  if (pData->nSelected > 1) {
    TreeListRefreshList(pData);
  } else if (pData->Item(pData->hCaret) != nullptr) {
    if (pData->dwExStyle & TVS_EX_FULLROWMARK) {
      TreeListRefreshItem(pData, pData->hCaret);
    } else {
      TreeListRefreshCell(pData, pData->hCaret, pData->nCaretColumn);
    }
  }
}

void TreeListOnSize(tagTreeListData* pData, int width, int height) {
  // A width or height of 0 is ignored, so a collapsed window keeps its last real size. The old
  // width is saved before cxClient changes, because TreeListWidthChanged needs both.
  if (width > 0 && static_cast<UINT>(width) != pData->cxClient) {
    int w0 = static_cast<int>(pData->cxClient);
    pData->cxClient = static_cast<UINT>(width);
    TreeListWidthChanged(pData, w0, width);
  }
  if (height > 0 && static_cast<UINT>(height) != pData->cyClient) {
    bool bGrew = static_cast<UINT>(height) > pData->cyClient;
    if (bGrew) {
      // Only the newly uncovered strip is invalidated: growing from 200 to 260 repaints 200 to 260
      // across the width.
      RECT r{0, static_cast<LONG>(pData->cyClient), static_cast<LONG>(pData->cxClient), height};
      pData->hWnd->InvalidateRect(&r);
    }
    pData->cyClient = static_cast<UINT>(height);
    // Must follow the new cyClient and come before nFullRows is read below.
    TreeListUpdatePages(pData);
    long long rows = pData->nRowCount;
    long long full = pData->nFullRows;
    long long top = pData->nTopRow;
    // After growing, a list scrolled near its end is pulled down to use the new space. With 100
    // rows, 20 full rows and top row 90, the top becomes 81. With 10 rows and 20 full rows the
    // difference is negative and gives 0; the signed 64-bit copies keep it from wrapping around.
    if (bGrew && full > 2 && top > 0 && rows < top + full + 1) {
      pData->nTopRow = static_cast<UINT>(std::max<long long>(0, rows - full + 1));
      TreeListRefreshList(pData);
    }
    TreeListUpdateVScroll(pData);
    if (bGrew && pData->hHeader != nullptr) {
      TreeListOutsideCall(pData, [&] { pData->hHeader->update(); });
    }
  }
}

void TreeListOnStyleChanged(tagTreeListData* pData, UINT oldStyle, UINT newStyle) {
  // Stored first, so the helpers called below already work with the new style. d holds just the
  // bits that differ, and each block reacts only to its own.
  pData->dwStyle = newStyle;
  UINT d = oldStyle ^ newStyle;
  if (d & (TVS_CHECKBOXES | TVS_NONEVENHEIGHT)) {
    if (newStyle & TVS_CHECKBOXES) {
      // A state image list that is already set is kept; check boxes are made only when there is
      // none.
      if (pData->hStateImages == nullptr) {
        TreeListMakeCheckBoxes(pData, false);
      }
    } else if (pData->bOwnStateImages) {
      if (pData->hStateImages != HIMAGELIST_THEME) {
        delete pData->hStateImages;
      }
      pData->hStateImages = nullptr;
      pData->bOwnStateImages = 0;
      pData->cxStateImage = pData->cyStateImage = 0;
    }
    TreeListCalcRowHeight(pData);
    TreeListUpdateVScroll(pData);
  }
  if (d & 0x347) {
    // TVS_LINESATROOT counts only together with buttons or lines; alone it leaves this off.
    pData->bLinesAtRoot = (newStyle & (TVS_HASBUTTONS | TVS_HASLINES)) &&
                          (newStyle & TVS_LINESATROOT);
    TreeListRefreshList(pData);
  }
  if (d & TVS_NOSCROLL) {
    pData->nHScrollMax = 0xFFFF;
    pData->nVScrollMax = 0xFFFF;
    TreeListUpdateVScroll(pData);
    TreeListUpdateHScroll(pData);
  }
  if ((d & TVS_NOTOOLTIPS) && (newStyle & TVS_NOTOOLTIPS)) {
    TreeListHideToolTip(pData);
  }
  if (d & WS_DISABLED) {
    // OnEnable and SetStyle both rely on this assignment: it is what lets the follow-up WM_ENABLE
    // be recognised as already done.
    pData->bEnabled = (newStyle & WS_DISABLED) ? 0 : 1;
    TreeListRefreshList(pData);
    if (!pData->bEnabled) {
      TreeListHideToolTip(pData);
    }
  }
}

LRESULT TreeListSetExtendedStyle(tagTreeListData* pData, UINT mask, UINT bits) {
  // A mask of 0 means all bits. Otherwise only masked bits change: old 0110 with mask 0011 and
  // bits 0001 gives 0101. The result is the style now in force, not the previous one.
  if (mask == 0) {
    mask = 0xFFFFFFFF;
  }
  UINT oldStyle = pData->dwExStyle;
  UINT newStyle = (oldStyle & ~mask) | (bits & mask);
  if (newStyle == oldStyle) {
    return newStyle;
  }
  TreeListLockGuard lock(pData);
  UINT d = newStyle ^ oldStyle;
  pData->dwExStyle = newStyle;
  if (d & TVS_EX_NOHSCROLL) {
    // No real scroll range has this value, so the remembered maximum cannot match what the update
    // works out.
    pData->nHScrollMax = INT_MIN;
    TreeListUpdateHScroll(pData);
  }
  // This bit matters only while the control is disabled, so an enabled list is not redrawn for it.
  if ((d & TVS_EX_GRAYEDDISABLE) && !pData->bEnabled) {
    TreeListRefreshList(pData);
  }
  if (d & TVS_EX_ITEMLINES) {
    TreeListCalcRowHeight(pData);
    TreeListUpdateVScroll(pData);
  }
  if (d & 0x40E0002) {
    TreeListRefreshList(pData);
  }
  // Once cells can no longer be selected on their own, a caret in another column would be left
  // stranded, so it moves to column 0 of the same item.
  if ((d & TVS_EX_SUBSELECT) && !(newStyle & TVS_EX_SUBSELECT) &&
      pData->Item(pData->hCaret) != nullptr && pData->nCaretColumn != 0) {
    TreeListSelectCaret(pData, pData->hCaret, 0, 0);
  }
  if ((d & TVS_EX_HIDEHEADERS) && pData->hHeader != nullptr) {
    // The header height comes first, because the page size and the header's position depend on it;
    // the scroll range and the repaint follow.
    pData->cyHeader = static_cast<UINT>(TreeListHeaderHeight(pData));
    TreeListUpdatePages(pData);
    TreeListMoveHeader(pData);
    TreeListUpdateVScroll(pData);
    TreeListRefreshList(pData);
  }
  return pData->dwExStyle;
}

// ---------------------------------------------------------------- the dispatch

LRESULT TreeListWindowProc(tagTreeListData* pData, UINT msg, WPARAM wParam, LPARAM lParam) {
  // Each guard lives in the braces of its case. The return expression is evaluated before the
  // guard is destroyed, so the handler's whole call runs under the lock.
  switch (msg) {
    case WM_CREATE:
      // The constructor takes 0 as success and leaves the control inert for any other value.
      return TreeListCreate(pData);
    case WM_DESTROY:
      TreeListDestroy(pData);
      return 0;
    case WM_NCDESTROY:
      TreeListNcDestroy(pData);
      return 0;
    case WM_SIZE: {
      TreeListLockGuard lock(pData);
      // Both sizes are read as unsigned 16-bit values, so neither can come out negative.
      TreeListOnSize(pData, static_cast<int>(lParam & 0xFFFF),
                     static_cast<int>((lParam >> 16) & 0xFFFF));
      return 0;
    }
    case WM_SHOWWINDOW:
      return OnShowWindow(pData, wParam);
    case WM_SETFOCUS:
      return OnSetFocus(pData, true);
    case WM_KILLFOCUS:
      return OnSetFocus(pData, false);
    case WM_ENABLE:
      return OnEnable(pData, wParam);
    case WM_STYLECHANGED: {
      const auto* ss = RecordOf<STYLESTRUCT>(lParam);
      if (wParam == GWL_STYLE && ss != nullptr) {
        TreeListLockGuard lock(pData);
        TreeListOnStyleChanged(pData, ss->styleOld, ss->styleNew);
      }
      return 0;
    }
    case WM_SETFONT:
      return OnSetFont(pData, wParam);
    case WM_SYSCOLORCHANGE:
      return OnSysColorChange(pData);
    case WM_PAINT:
      // wParam carries the QPainter and lParam the rectangle to draw. Both belong to paintEvent
      // and end with the call.
      TreeListPaint(pData, reinterpret_cast<QPainter*>(wParam), RecordOf<const RECT>(lParam));
      return 0;
    case WM_DRAWITEM:
      return OnDrawItem(pData, wParam, lParam);
    case WM_NOTIFY:
      return OnNotify(pData, wParam, lParam);
    case WM_GETDLGCODE:
      return OnGetDlgCode(lParam);
    case WM_KEYDOWN: {
      TreeListLockGuard lock(pData);
      return TreeListOnKeyDown(pData, static_cast<UINT>(wParam), lParam);
    }
    case WM_KEYUP:
      return 1;
    case WM_CHAR:
      return OnChar(pData, wParam, lParam);
    case WM_COMMAND:
      return OnCommand(pData, wParam);
    case WM_TIMER:
      // Only the tooltip timer is acted on; any other id is ignored.
      if (wParam == TL_TOOLTIP_TIMER) {
        TreeListLockGuard lock(pData);
        TreeListOnTimer(pData, wParam);
      }
      return 0;
    case WM_HSCROLL: {
      TreeListLockGuard lock(pData);
      return TreeListOnHScroll(pData, static_cast<int>(wParam & 0xFFFF), HIWORD_S(wParam));
    }
    case WM_VSCROLL: {
      TreeListLockGuard lock(pData);
      return TreeListOnVScroll(pData, static_cast<int>(wParam & 0xFFFF), HIWORD_S(wParam));
    }
    case WM_MOUSEWHEEL: {
      TreeListLockGuard lock(pData);
      return TreeListOnMouseWheel(pData, wParam);
    }
    case WM_MOUSEMOVE:
      return TreeListOnMouseMove(pData, wParam, PointOf(lParam));
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONDBLCLK:
      return OnButton(pData, msg, wParam, lParam);
    case WM_LBUTTONUP:
      return OnLButtonUp(pData, wParam, lParam);
    case WM_RBUTTONUP:
      return OnRButtonUp(pData, lParam);
    case WM_CUT:
    case WM_COPY:
    case WM_PASTE:
    case WM_CLEAR:
      // Clipboard commands belong to the open editor. They are posted, so the editor handles them
      // after the current message has finished; without an editor they do nothing.
      if (pData->hEdit != nullptr) {
        PostWinMessage(pData->hEdit, msg, 0, 0);
      }
      return 0;
    case CCM_GETUNICODEFORMAT:
      return 1;

    case TVM_DELETEITEM: {
      TreeListLockGuard lock(pData);
      return TreeListDeleteItemMsg(pData, wParam, ItemOf(lParam));
    }
    case TVM_EXPAND: {
      TreeListLockGuard lock(pData);
      return TreeListExpandMsg(pData, wParam, ItemOf(lParam));
    }
    case TVM_GETITEMRECT: {
      TreeListLockGuard lock(pData);
      return TreeListGetItemRect(pData, wParam, RecordOf<RECT>(lParam));
    }
    case TVM_GETCOUNT:
      return pData->nItemCount;
    case TVM_GETINDENT:
      return pData->nIndent;
    case TVM_SETINDENT:
      return TreeListSetIndent(pData, static_cast<int>(static_cast<std::intptr_t>(wParam)));
    case TVM_GETIMAGELIST:
      return TreeListGetImageList(pData, wParam);
    case TVM_SETIMAGELIST: {
      TreeListLockGuard lock(pData);
      return TreeListSetImageList(pData, wParam, RecordOf<TreeListImageList>(lParam));
    }
    case TVM_GETNEXTITEM: {
      TreeListLockGuard lock(pData);
      return TreeListGetNextItem(pData, static_cast<UINT>(wParam), ItemOf(lParam));
    }
    case TVM_SELECTITEM: {
      TreeListLockGuard lock(pData);
      return TreeListSelectItem(pData, wParam, ItemOf(lParam));
    }
    case TVM_GETEDITCONTROL:
      return reinterpret_cast<LRESULT>(pData->hEdit);
    case TVM_GETVISIBLECOUNT:
      return pData->nFullRows;
    case TVM_HITTEST: {
      TreeListLockGuard lock(pData);
      auto* info = RecordOf<TVHITTESTINFO>(lParam);
      return info != nullptr ? TreeListHitTest(pData, info) : 0;
    }
    case TVM_CREATEDRAGIMAGE: {
      TreeListLockGuard lock(pData);
      return TreeListCreateDragImage(pData, static_cast<UINT>(wParam), ItemOf(lParam));
    }
    case TVM_SORTCHILDREN: {
      TreeListLockGuard lock(pData);
      return TreeListSortChildren(pData, ItemOf(lParam), wParam != 0);
    }
    case TVM_ENSUREVISIBLE: {
      TreeListLockGuard lock(pData);
      return TreeListEnsureVisible(pData, ItemOf(lParam), static_cast<UINT>(wParam), false);
    }
    case TVM_SORTCHILDRENCB: {
      TreeListLockGuard lock(pData);
      return TreeListSortChildrenCB(pData, RecordOf<const TVSORTCB>(lParam), wParam != 0);
    }
    case TVM_ENDEDITLABELNOW: {
      TreeListLockGuard lock(pData);
      // A nonzero wParam cancels, like TL_EDIT_CANCEL; zero ends the edit the way a loss of focus
      // does.
      TreeListEndEdit(pData, wParam != 0 ? 0 : 1);
      return 0;
    }
    case TVM_SETTOOLTIPS: {
      // Read before the assignment, since the sender gets the former tooltip back.
      LRESULT previous = reinterpret_cast<LRESULT>(pData->hToolTip);
      pData->hToolTip = reinterpret_cast<QWidget*>(wParam);
      return previous;
    }
    case TVM_GETTOOLTIPS:
      return reinterpret_cast<LRESULT>(pData->hToolTip);
    case TVM_SETINSERTMARK: {
      TreeListLockGuard lock(pData);
      return TreeListSetInsertMark(pData, wParam, ItemOf(lParam));
    }
    case TVM_SETITEMHEIGHT: {
      TreeListLockGuard lock(pData);
      return TreeListSetItemHeight(pData, LOWORD_S(wParam));
    }
    case TVM_GETITEMHEIGHT:
      return pData->nRowHeight;
    case TVM_SETBKCOLOR:
      // The slot is tested at full width before it is narrowed, so a large value cannot wrap into
      // a valid slot. A slot out of range gives -1 and changes nothing.
      return wParam < TL_COLOR_SLOTS ? OnColor(pData, static_cast<UINT>(wParam), lParam) : -1;
    case TVM_GETBKCOLOR:
      // The limit keeps a huge slot number large. A plain cast of 0x100000002 would turn it into
      // slot 2.
      return TreeListGetColor(pData, static_cast<UINT>(std::min<WPARAM>(wParam, 0xFFFF)));
    case TVM_SETTEXTCOLOR:
      return OnColor(pData, TVC_TEXT, lParam);
    case TVM_GETTEXTCOLOR:
      return TreeListGetColor(pData, TVC_TEXT);
    case TVM_SETINSERTMARKCOLOR:
      return OnColor(pData, TVC_INSERT, lParam);
    case TVM_GETINSERTMARKCOLOR:
      return TreeListGetColor(pData, TVC_INSERT);
    case TVM_SETLINECOLOR:
      return OnColor(pData, TVC_LINE, lParam);
    case TVM_GETLINECOLOR:
      return TreeListGetColor(pData, TVC_LINE);
    case TVM_GETITEMSTATE: {
      TreeListLockGuard lock(pData);
      // Here the item comes in wParam. The whole state word is returned without applying a mask,
      // and an unknown item gives 0.
      const tagTreeListItem* p = pData->Item(ItemOf(static_cast<LPARAM>(wParam)));
      return p != nullptr ? static_cast<LRESULT>(p->state) : 0;
    }
    case TVM_SETEXTENDEDSTYLE:
      return TreeListSetExtendedStyle(pData, static_cast<UINT>(wParam), static_cast<UINT>(lParam));
    case TVM_GETEXTENDEDSTYLE:
      return pData->dwExStyle;
    case TVM_INSERTITEMW: {
      TreeListLockGuard lock(pData);
      return TreeListInsertItem(pData, RecordOf<const TVINSERTSTRUCTW>(lParam));
    }
    case TVM_GETITEMW: {
      TreeListLockGuard lock(pData);
      return TreeListGetItem(pData, RecordOf<TVITEMW>(lParam));
    }
    case TVM_SETITEMW: {
      TreeListLockGuard lock(pData);
      return TreeListSetItem(pData, RecordOf<const TVITEMW>(lParam));
    }
    case TVM_GETISEARCHSTRINGW:
      return TreeListGetISearchString(pData, RecordOf<WCHAR>(lParam));
    case TVM_EDITLABELW: {
      if (!(pData->dwStyle & TVS_EDITLABELS)) {
        return 0;
      }
      TreeListLockGuard lock(pData);
      return TreeListEditLabel(pData, wParam, ItemOf(lParam));
    }

    case TLM_FOCUSITEM: {
      TreeListLockGuard lock(pData);
      return TreeListFocusItem(pData, ItemOf(lParam), static_cast<UINT>(wParam));
    }
    case TLM_GETITEMVISIBILITY: {
      TreeListLockGuard lock(pData);
      return TreeListGetItemVisibility(pData, ItemOf(lParam), static_cast<UINT>(wParam));
    }
    case TLM_OPTIONVALUE:
      return TreeListOptionValue(pData, wParam, lParam);
    case TLM_SELECTCHILDREN: {
      TreeListLockGuard lock(pData);
      return TreeListSelectChildren(pData, wParam, ItemOf(lParam));
    }
    case TLM_FINDITEM: {
      TreeListLockGuard lock(pData);
      return TreeListFindItem(pData, static_cast<HTREEITEM>(wParam),
                              RecordOf<const tagTreeListFind>(lParam));
    }
    case TLM_GETPAGEROWCOUNT:
      return pData->nPageRows;
    case TLM_SETCOLUMNEDITIMAGE:
      return TreeListSetColumnEditImage(pData, static_cast<UINT>(wParam), static_cast<int>(lParam));
    case TLM_SETCOLUMNEDITMODE:
      return TreeListSetColumnEditMode(pData, wParam, lParam);
    case TLM_SORTCHILDRENITEMCB: {
      TreeListLockGuard lock(pData);
      return TreeListSortChildrenItemCB(pData, RecordOf<const TVSORTCB>(lParam), wParam != 0);
    }
    case TLM_GETUSERDATA:
      return TreeListGetUserData(pData, ItemOf(lParam));
    case TLM_GETUSERDATASIZE:
      return pData->cbUserData;
    case TLM_SETUSERDATASIZE: {
      TreeListLockGuard lock(pData);
      return TreeListSetUserDataSize(pData, lParam);
    }
    case TLM_GETCOLUMNWIDTH:
      return TreeListGetColumnWidth(pData, static_cast<UINT>(wParam));
    case TLM_SETCOLUMNWIDTH:
      return TreeListSetColumnWidth(pData, static_cast<UINT>(wParam), lParam);
    case TLM_GETCOLUMN:
      return TreeListGetColumn(pData, static_cast<UINT>(wParam), RecordOf<tagTreeListColumn>(lParam));
    case TLM_SETCOLUMN:
      return TreeListSetColumn(pData, static_cast<UINT>(wParam),
                               RecordOf<const tagTreeListColumn>(lParam));
    case TLM_GETROWOFITEM: {
      TreeListLockGuard lock(pData);
      return TreeListGetRowOfItem(pData, ItemOf(lParam));
    }
    case TLM_GETROWCOUNT:
      return pData->nRowCount;
    case TLM_GETITEMOFROW: {
      TreeListLockGuard lock(pData);
      // Rows are limited to what a UINT holds: -3 asks for row 0, and anything above UINT_MAX asks
      // for UINT_MAX.
      return TreeListGetItemOfRow(pData, static_cast<UINT>(std::min<LPARAM>(
                                             std::max<LPARAM>(lParam, 0), UINT_MAX)));
    }
    case TLM_GETCELLTEXTCOLOR:
    case TLM_GETCELLBKCOLOR: {
      TreeListLockGuard lock(pData);
      // Both messages share one handler; the last argument selects the background colour over the
      // text colour.
      return TreeListGetCellColor(pData, static_cast<HTREEITEM>(wParam),
                                  static_cast<UINT>(lParam), msg == TLM_GETCELLBKCOLOR);
    }
    case TLM_SETCELLTEXTCOLOR:
    case TLM_SETCELLBKCOLOR: {
      TreeListLockGuard lock(pData);
      return TreeListSetCellColor(pData, wParam, lParam, msg == TLM_SETCELLBKCOLOR);
    }
    case TLM_MARKCELL: {
      TreeListLockGuard lock(pData);
      return TreeListMarkCell(pData, ItemOf(lParam), static_cast<UINT>(wParam));
    }
    case TLM_SELECTCELL: {
      TreeListLockGuard lock(pData);
      return TreeListSelectCell(pData, static_cast<UINT>(wParam), ItemOf(lParam));
    }
    case TLM_INSERTCOLUMN: {
      TreeListLockGuard lock(pData);
      // An index too large for a UINT becomes UINT_MAX instead of wrapping around to a low column.
      return TreeListInsertColumn(pData, static_cast<UINT>(std::min<WPARAM>(wParam, UINT_MAX)),
                                  RecordOf<const tagTreeListColumn>(lParam));
    }
    case TLM_DELETECOLUMN: {
      TreeListLockGuard lock(pData);
      return TreeListDeleteColumn(pData, static_cast<UINT>(std::min<WPARAM>(wParam, UINT_MAX)));
    }
    case TLM_GETCOLUMNCOUNT:
      return pData->nColumns;
    case TLM_GETHEADER:
      return reinterpret_cast<LRESULT>(pData->hHeader);
    default:
      // No default procedure stands behind this one, so a message without a case gets 0, the same
      // answer many handled messages give.
      return 0;
  }
}
