// Tooltips over cut-off texts and tooltips asked from the parent: tracking on every mouse move,
// the timer that shows a delayed tip and hides a tip the mouse has left, and the tip window.
#include "app/controls/treelist/TreeListToolTip.h"

#include "app/controls/treelist/TreeListColor.h"
#include "app/controls/treelist/TreeListData.h"
#include "app/controls/treelist/TreeListWnd.h"

#include <QApplication>
#include <QCoreApplication>
#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>

// ---------------------------------------------------------------- the tip window

TreeListToolTipWnd::TreeListToolTipWnd(TreeListWnd* control)
    : QWidget(control, Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus),
      m_control(control) {
  // Showing the tip must not activate it, or the control would lose the keyboard to its own
  // tooltip.
  setAttribute(Qt::WA_ShowWithoutActivating);
  setFocusPolicy(Qt::NoFocus);
  // Without tracking, Qt reports moves only while a button is down, and mouseMoveEvent could not
  // pass plain hovering on to the control.
  setMouseTracking(true);
}

// The text is pulled, not passed in: the request goes through the control, and TreeListToolTipText
// supplies the string and sets this widget's font. It therefore has to come before the text is
// measured.
void TreeListToolTipWnd::TrackActivate(QPoint screenPos, int lineHeight) {
  NMTTDISPINFOW di{};
  di.hdr.hwndFrom = HandleOfObject(this);
  di.hdr.idFrom = TL_TOOLTIP_ID;
  di.hdr.code = TTN_GETDISPINFOW;
  m_control->SendMessage(WM_NOTIFY, TL_TOOLTIP_ID, reinterpret_cast<LPARAM>(&di));
  // fromUtf16 copies the characters, so later repaints do not depend on the control's buffer; a
  // null answer gives an empty tip.
  m_text = di.lpszText != nullptr ? QString::fromUtf16(di.lpszText) : QString();
  QFontMetrics fm(font());
  resize(fm.horizontalAdvance(m_text) + 6, std::max(lineHeight, fm.height() + 2));
  move(screenPos);
  show();
  update();
}

void TreeListToolTipWnd::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), palette().color(QPalette::ToolTipBase));
  p.setPen(palette().color(QPalette::ToolTipText));
  // A one-pixel outline is drawn one pixel beyond the rectangle's width and height, so both shrink
  // by 1 to keep the right and bottom edges inside the widget.
  p.drawRect(rect().adjusted(0, 0, -1, -1));
  p.setFont(font());
  p.drawText(rect().adjusted(2, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
             m_text);
}

// Turns a Qt button event into the matching window message for the control. button() is the button
// that changed and picks the message, while buttons() gives those still held; a button other than
// left or right is dropped.
void TreeListToolTipWnd::Forward(QMouseEvent* e, UINT leftMsg, UINT rightMsg) {
  UINT msg = e->button() == Qt::LeftButton    ? leftMsg
             : e->button() == Qt::RightButton ? rightMsg
                                              : 0;
  if (msg == 0) {
    return;
  }
  // Positions go through global coordinates because the tip's origin differs from the viewport's.
  QPoint p = m_control->viewport()->mapFromGlobal(e->globalPosition().toPoint());
  WPARAM keys = 0;
  if (e->buttons() & Qt::LeftButton) keys |= MK_LBUTTON;
  if (e->buttons() & Qt::RightButton) keys |= MK_RBUTTON;
  if (e->modifiers() & Qt::ShiftModifier) keys |= MK_SHIFT;
  if (e->modifiers() & Qt::ControlModifier) keys |= MK_CONTROL;
  m_control->SendMessage(msg, keys, MAKELPARAM(p.x(), p.y()));
}

// The tip swallows the system's double click: the control makes one of two quick presses.
void TreeListToolTipWnd::mousePressEvent(QMouseEvent* e) {
  Forward(e, WM_LBUTTONDOWN, WM_RBUTTONDOWN);
}
void TreeListToolTipWnd::mouseDoubleClickEvent(QMouseEvent* e) {
  Forward(e, WM_LBUTTONDOWN, WM_RBUTTONDOWN);
}
void TreeListToolTipWnd::mouseReleaseEvent(QMouseEvent* e) {
  Forward(e, WM_LBUTTONUP, WM_RBUTTONUP);
}
void TreeListToolTipWnd::mouseMoveEvent(QMouseEvent* e) {
  QPoint p = m_control->viewport()->mapFromGlobal(e->globalPosition().toPoint());
  WPARAM keys = 0;
  if (e->buttons() & Qt::LeftButton) keys |= MK_LBUTTON;
  if (e->buttons() & Qt::RightButton) keys |= MK_RBUTTON;
  m_control->SendMessage(WM_MOUSEMOVE, keys, MAKELPARAM(p.x(), p.y()));
}
void TreeListToolTipWnd::wheelEvent(QWheelEvent* e) {
  QCoreApplication::sendEvent(m_control->viewport(), e);
}

// ---------------------------------------------------------------- tracking

namespace {

// Creates the tip on first use, as a child of the control, and reuses it afterwards. The result is
// null when hToolTip holds a widget of another class, so callers must check it.
TreeListToolTipWnd* TipOf(tagTreeListData* pData) {
  if (pData->hToolTip == nullptr) {
    pData->hToolTip = new TreeListToolTipWnd(pData->hWnd);
  }
  return qobject_cast<TreeListToolTipWnd*>(pData->hToolTip);
}

// Shows a tip at a client position and records it as the current one; an empty text hides the tip
// instead. pTipText and hTipFont must be set before TrackActivate, which asks for them while it
// runs.
void Show(tagTreeListData* pData, HTREEITEM h, UINT column, const std::u16string& text,
          bool bBold, POINT pt) {
  if (text.empty()) {
    TreeListHideToolTip(pData);
    return;
  }
  if (text.size() + 1 > pData->cchTipText) {
    // Rounds the length with its terminator up to a multiple of 256: 255 characters give 256, 256
    // characters give 512.
    pData->cchTipText = static_cast<UINT>((text.size() + 1 + 255) / 256 * 256);
  }
  pData->pTipText = text;
  pData->hTipFont = bBold ? pData->hBoldFont : pData->hFont;
  QPoint screen = pData->hWnd->viewport()->mapToGlobal(QPoint(pt.x, pt.y));
  pData->xTip = screen.x();
  pData->yTip = screen.y();
  TreeListToolTipWnd* tip = TipOf(pData);
  int line = pData->nRowHeight - ((pData->dwExStyle & TVS_EX_ITEMLINES) ? 1 : 0);
  TreeListOutsideCall(pData, [&] {
    if (pData->hToolTip->isVisible()) {
      pData->hToolTip->hide();
    }
    if (tip != nullptr) {
      tip->TrackActivate(screen, line);
    }
  });
  pData->hTipItem = h;
  pData->nTipColumn = column;
  // A countdown of 0 with hTipItem set means the tip is shown, not pending; from here the timer
  // only checks whether the mouse is still there.
  pData->nTipCountdown = 0;
  pData->hWnd->SetTimer(TL_TOOLTIP_TIMER, 1500);
}

// The label of an item (column 0) or the text part of a cell, in client coordinates.
bool LabelRect(tagTreeListData* pData, HTREEITEM h, UINT column, RECT* r) {
  *r = RECT{};
  // The item handle travels in the rectangle's left field, which the call then overwrites with the
  // result.
  r->left = static_cast<LONG>(h);
  // For a cell the column sits in the top byte: column 3 gives 0x03000081.
  WPARAM how = column == 0 ? 1 : ((static_cast<WPARAM>(column) << 24) | 0x81);
  if (TreeListGetItemRect(pData, how, r) == 0) {
    return false;
  }
  // A label may run past its column, so it is clipped at the first column's scrolled right edge:
  // an edge at 200 with a scroll of 50 limits it to 150.
  if (column == 0 && pData->nColumns > 0) {
    r->right = std::min<LONG>(r->right, pData->xColumnEdges[1] - pData->xScroll);
  }
  return true;
}

}  // namespace

void TreeListHideToolTip(tagTreeListData* pData) {
  if (pData->hToolTip != nullptr && pData->hToolTip->isVisible()) {
    QWidget* tip = pData->hToolTip;
    TreeListOutsideCall(pData, [&] { tip->hide(); });
  }
  pData->hTipItem = 0;
  pData->nTipCountdown = 0;
  pData->nTipColumn = 0;
  if (pData->hWnd != nullptr) {
    pData->hWnd->KillTimer(TL_TOOLTIP_TIMER);
  }
}

// Decides which tip belongs under the mouse. The item's icon, label and state icon count as column
// 0; for cell hits the column is the top byte of the flags. Parts outside both masks hide the tip.
void TreeListTrackToolTip(tagTreeListData* pData, HTREEITEM hItem, UINT hitFlags) {
  UINT itemPart = hitFlags & 0x46;
  UINT cellPart = hitFlags & 0x600000;
  if (hItem == 0 || pData->Item(hItem) == nullptr || (itemPart == 0 && cellPart == 0)) {
    TreeListHideToolTip(pData);
    return;
  }
  UINT column = itemPart != 0 ? 0 : (hitFlags >> 24);
  if (pData->hEditItem == hItem && pData->nEditColumn == column) {
    TreeListHideToolTip(pData);
    return;
  }
  if (pData->hTipItem == hItem && pData->nTipColumn == column) {
    return;  // already shown or pending over this item or cell
  }
  RECT r;
  if (!LabelRect(pData, hItem, column, &r)) {
    TreeListHideToolTip(pData);
    return;
  }
  std::u16string text = TreeListDisplayText(pData, hItem, column);
  // Fetching the text can call the parent, so the item is looked up again afterwards.
  tagTreeListItem* p = pData->Item(hItem);
  if (p == nullptr) {
    TreeListHideToolTip(pData);
    return;
  }
  bool bBold = column == 0 ? (p->state & TVIS_BOLD) != 0
                           : (TreeListCellState(pData, hItem, column) & TVIS_BOLD) != 0;
  POINT corner{r.left, r.top};
  if (pData->dwExStyle & TVS_EX_TOOLTIPNOTIFY) {
    NMTREELISTTIP nm{};
    TreeListDescribeCell(pData, &nm.item, hItem, column, text);
    nm.pt = corner;
    LRESULT answer = TreeListNotify(pData, &nm.hdr, TLN_ITEMTOOLTIP);
    if (pData->Item(hItem) == nullptr) {
      TreeListHideToolTip(pData);
      return;
    }
    if (answer != 0) {
      // The callback marker is not a real string and must not be read; it counts as empty, which
      // makes Show hide the tip.
      std::u16string tipText = nm.item.pszText != nullptr && nm.item.pszText != LPSTR_TEXTCALLBACKW
                                   ? std::u16string(nm.item.pszText)
                                   : std::u16string();
      auto delay = static_cast<long long>(nm.item.lParam);
      if (!tipText.empty() && (nm.item.mask & TLIF_TIPDELAY) && delay > 0) {
        // Hiding comes first because it clears hTipItem, the column and the countdown, which are
        // filled in below.
        TreeListHideToolTip(pData);
        pData->pPendingTip = tipText;
        pData->bPendingTipBold = bBold ? 1 : 0;
        QPoint screen = pData->hWnd->viewport()->mapToGlobal(QPoint(nm.pt.x, nm.pt.y));
        pData->xTip = screen.x();
        pData->yTip = screen.y();
        pData->hTipItem = hItem;
        pData->nTipColumn = column;
        // The delay becomes 500 ms ticks, rounded up: 1200 ms gives 3 ticks, 1 ms gives 1.
        pData->nTipCountdown = static_cast<UINT>((delay + 499) / 500);
        pData->hWnd->SetTimer(TL_TOOLTIP_TIMER, 500);
        return;
      }
      Show(pData, hItem, column, tipText, bBold, nm.pt);
      return;
    }
  }
  if (column == 0 && (pData->dwStyle & TVS_INFOTIP)) {
    // The hosts of this system ignore what precedes an info tip; it carries the item only.
    NMTREELISTTIP nm{};
    nm.item.mask = TVIF_HANDLE | TVIF_PARAM;
    nm.item.hItem = hItem;
    nm.item.lParam = p->lParam;
    nm.pt = corner;
    TreeListNotify(pData, &nm.hdr, TLN_ITEMTOOLTIP);
    if (pData->Item(hItem) == nullptr) {
      TreeListHideToolTip(pData);
      return;
    }
    // This tip appears even when the label is not cut off, limited to 1023 characters.
    Show(pData, hItem, column, text.substr(0, 1023), bBold, corner);
    return;
  }
  int cxText;
  if (column == 0) {
    cxText = p->cxText;
  } else {
    const tagTreeListCell* cell = pData->Cell(hItem, column);
    cxText = cell != nullptr ? cell->cxText : 0;
  }
  // A stored width of 0 is taken as not measured yet, so the text is measured here in the font it
  // is drawn with.
  if (cxText == 0 && !text.empty()) {
    cxText = TreeListTextWidth(bBold ? pData->hBoldFont : pData->hFont, text);
  }
  // Only the part inside the client area counts. With left 100, right 300 and a client width of
  // 250, 150 pixels are visible, so a text 146 wide gets a tip and one 145 wide does not.
  int visible = std::min(r.right, static_cast<LONG>(pData->cxClient)) - r.left;
  if (!text.empty() && cxText + 4 >= visible) {
    Show(pData, hItem, column, text, bBold, corner);
  } else {
    TreeListHideToolTip(pData);
  }
}

// Serves both timer uses: counting down a delayed tip, and rechecking the mouse position under a
// shown one.
void TreeListOnTimer(tagTreeListData* pData, WPARAM) {
  if (pData->hTipItem == 0) {
    pData->hWnd->KillTimer(TL_TOOLTIP_TIMER);
    return;
  }
  QPoint global = pData->hWnd->CursorPos();
  QWidget* under = QApplication::widgetAt(global);
  QWidget* viewport = pData->hWnd->viewport();
  // The tip lies over the row, so the mouse on the tip still counts as being on the control.
  bool bOurs = under != nullptr && (under == viewport || under == pData->hToolTip);
  QPoint local = viewport->mapFromGlobal(global);
  TVHITTESTINFO hit{};
  hit.pt = bOurs ? POINT{local.x(), local.y()} : POINT{-1, -1};
  HTREEITEM h = bOurs ? TreeListHitTest(pData, &hit) : 0;
  if (!bOurs) {
    hit.flags = 0;
  }
  if (pData->nTipCountdown > 0) {
    // With 3 ticks, the first two only count down and the third goes on to show the tip.
    if (--pData->nTipCountdown > 0) {
      return;
    }
    UINT column = pData->nTipColumn;
    // The delayed tip appears only if the mouse is still on the same item and column; otherwise
    // the pending entry is cleared and tracking starts anew for the current place.
    bool bSame = h == pData->hTipItem &&
                 (column == 0 ? (hit.flags & 0x46) != 0
                              : (hit.flags & 0x600000) != 0 && (hit.flags >> 24) == column);
    if (bSame) {
      QPoint client = viewport->mapFromGlobal(QPoint(pData->xTip, pData->yTip));
      std::u16string text = pData->pPendingTip;
      Show(pData, h, column, text, pData->bPendingTipBold != 0, POINT{client.x(), client.y()});
      return;
    }
    pData->hTipItem = 0;
    pData->nTipColumn = 0;
  }
  // Over the same cell this returns early and the tip stays; off the control, item 0 makes it
  // hide.
  TreeListTrackToolTip(pData, h, hit.flags);
}

// Hands out a pointer into pTipText, valid only until that string changes; the tip copies it at
// once.
LRESULT TreeListToolTipText(tagTreeListData* pData, NMTTDISPINFOW* pInfo) {
  pInfo->lpszText = pData->pTipText.c_str();
  if (pData->hToolTip != nullptr) {
    pData->hToolTip->setFont(pData->hTipFont);
  }
  return 0;
}
