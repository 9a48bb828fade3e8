// Mouse, keyboard and scrolling. Selection by mouse and keys, dragging, incremental search,
// scroll bars and the wheel are not built yet: a press hit-tests and notifies the parent, and
// everything else leaves the control as it is.
#include "app/controls/treelist/TreeListData.h"
#include "app/controls/treelist/TreeListWnd.h"

namespace {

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

}  // namespace

LRESULT TreeListOnButton(tagTreeListData* pData, UINT msg, WPARAM, POINT pt) {
  if (!pData->bEnabled) {
    return 0;
  }
  if (msg != WM_LBUTTONDOWN) {
    pData->bClickArmed = 0;
  }
  if (!pData->bHasFocus) {
    TreeListOutsideCall(pData, [&] { pData->hWnd->TakeFocus(); });
  }
  TVHITTESTINFO hit{};
  hit.pt = pt;
  HTREEITEM h = TreeListHitTest(pData, &hit);
  NMTREEVIEWW nm{};
  TreeListFillMouseRecord(pData, &nm, h, h ? (hit.flags >> 24) : 0, pt);
  TreeListNotify(pData, &nm.hdr, NotificationOf(msg));
  return 0;
}

LRESULT TreeListOnKeyDown(tagTreeListData*, UINT, LPARAM) { return 0; }

LRESULT TreeListOnChar(tagTreeListData*, UINT, LPARAM) { return 0; }

LRESULT TreeListOnMouseMove(tagTreeListData* pData, WPARAM, POINT pt) {
  pData->ptLastMouse = static_cast<UINT>((pt.x & 0xFFFF) | ((pt.y & 0xFFFF) << 16));
  return 0;
}

LRESULT TreeListOnVScroll(tagTreeListData*, int, int) { return 0; }

LRESULT TreeListOnHScroll(tagTreeListData*, int, int) { return 0; }

LRESULT TreeListOnMouseWheel(tagTreeListData*, WPARAM) { return 0; }

LRESULT TreeListGetISearchString(tagTreeListData*, LPWSTR pBuffer) {
  if (pBuffer != nullptr) {
    pBuffer[0] = 0;
  }
  return 0;
}
