/*
 * Turns plain calls into tree-list messages: a member fills a zeroed record or packs its arguments
 * into the two parameters, sends the message to its own control and narrows the answer to the
 * result type. The mask in a record says which fields count, so the others may stay zero. The
 * UTF-8 overloads convert to UTF-16 and go through the wide-character ones.
 */
#include "app/controls/TreeListCtrl.h"

#include "app/controls/tree_list_hosts.h"

#include "app/controls/treelist/TreeListData.h"

#include <QString>

namespace {

constexpr int kTextCapacity = 256;

std::u16string Utf16(const std::string& text) { return QString::fromStdString(text).toStdU16String(); }

// The record is a local of the calling member, so the resulting number is good only until that
// member returns.
template <class Record>
LPARAM RecordParam(Record* record) {
  return reinterpret_cast<LPARAM>(record);
}

}  // namespace

CTreeListCtrl::CTreeListCtrl(QWidget* parent, UINT style, UINT id) : TreeListWnd(parent, style, id) {}

CTreeListCtrl::~CTreeListCtrl() = default;

CTreeListCtrl* CTreeListCtrl::Create(UINT style, const QRect& rect, QWidget* parent, UINT id) {
  RegisterTreeListClass();
  auto* list = new CTreeListCtrl(parent, style, id);
  list->setFrameShape((style & WS_BORDER) ? QFrame::StyledPanel : QFrame::NoFrame);
  list->setGeometry(rect);
  // Visibility comes last, when frame and place are already set.
  list->setVisible((style & WS_VISIBLE) != 0);
  return list;
}

// Each part of the record is filled together with its mask bit, so an argument left at its default
// stays out of the request. The width is sent in either case: 120 becomes a fixed cx of 120, and
// -3 a variable column with cx 3.
int CTreeListCtrl::InsertColumn(int nCol, LPCWSTR pszText, int nWidth, int nFormat, int nMinWidth) {
  tagTreeListColumn col{};
  if (pszText != nullptr) {
    col.mask |= TLCF_TEXT;
    col.pszText = const_cast<LPWSTR>(pszText);
    col.cchTextMax = kTextCapacity;
  }
  if (nFormat >= 0) {
    col.mask |= TLCF_FMT | TLCF_MARK;
    col.fmt = nFormat;
  }
  if (nMinWidth != kDefaultMinWidth) {
    col.mask |= TLCF_MINWIDTH;
    col.cxMin = nMinWidth;
  }
  if (nWidth >= 0) {
    col.mask |= TLCF_WIDTH;
    col.cx = nWidth;
  } else {
    col.mask |= TLCF_VWIDTH;
    col.cx = -nWidth;
  }
  return static_cast<int>(SendMessage(TLM_INSERTCOLUMN, static_cast<WPARAM>(nCol), RecordParam(&col)));
}

int CTreeListCtrl::InsertColumn(int nCol, const std::string& text, int nWidth, int nFormat, int nMinWidth) {
  // Held in a named local so that the pointer stays good until the inner call has returned.
  const std::u16string buffer = Utf16(text);
  return InsertColumn(nCol, buffer.c_str(), nWidth, nFormat, nMinWidth);
}

BOOL CTreeListCtrl::DeleteColumn(int nCol) {
  // A negative column stops here, because the cast to WPARAM would turn -1 into a huge index.
  return nCol >= 0 && SendMessage(TLM_DELETECOLUMN, static_cast<WPARAM>(nCol)) ? 1 : 0;
}

int CTreeListCtrl::GetColumnCount() { return static_cast<int>(SendMessage(TLM_GETCOLUMNCOUNT)); }

BOOL CTreeListCtrl::SetItem(HTREEITEM hItem, int nCol, UINT nMask, LPCWSTR pszText, int nImage,
                            int nSelectedImage, UINT nState, UINT nStateMask, LPARAM lParam) {
  TVITEMW item{};
  item.mask = nMask | TLIF_COLUMN;
  item.hItem = hItem;
  // The record has no field for a column, so cChildren carries it and TLIF_COLUMN announces that;
  // it is not a child count here.
  item.cChildren = nCol;
  item.pszText = const_cast<LPWSTR>(pszText);
  item.cchTextMax = pszText != nullptr ? kTextCapacity : 0;
  item.iImage = nImage;
  item.iSelectedImage = nSelectedImage;
  item.state = nState;
  item.stateMask = nStateMask;
  item.lParam = lParam;
  return SendMessage(TVM_SETITEMW, 0, RecordParam(&item)) != 0 ? 1 : 0;
}

BOOL CTreeListCtrl::SetItemText(HTREEITEM hItem, int nCol, LPCWSTR pszText) {
  // Only TVIF_TEXT is asked for, so the zeros for image, state and value are mere fillers.
  return SetItem(hItem, nCol, TVIF_TEXT, pszText, 0, 0, 0, 0, 0);
}

BOOL CTreeListCtrl::SetItemText(HTREEITEM hItem, int nCol, const std::string& text) {
  const std::u16string buffer = Utf16(text);
  return SetItemText(hItem, nCol, buffer.c_str());
}

BOOL CTreeListCtrl::GetCheck(HTREEITEM hItem) {
  // The state image sits in bits 12 to 15, so ticked is 2 << 12 = 0x2000. An item that cannot be
  // read gives state 0 and so counts as not ticked.
  return GetItemState(hItem, TVIS_STATEIMAGEMASK) == (2u << 12) ? 1 : 0;
}

BOOL CTreeListCtrl::SetCheck(HTREEITEM hItem, BOOL bCheck) {
  TVITEMW item{};
  item.mask = TVIF_STATE | TVIF_HANDLE;
  item.hItem = hItem;
  item.state = (bCheck ? 2u : 1u) << 12;
  // Limits the change to the state image, so that selection, expansion and other state bits are
  // kept.
  item.stateMask = TVIS_STATEIMAGEMASK;
  return SendMessage(TVM_SETITEMW, 0, RecordParam(&item)) != 0 ? 1 : 0;
}

UINT CTreeListCtrl::GetItemState(HTREEITEM hItem, UINT nStateMask) {
  TVITEMW item{};
  item.mask = TLIF_COLUMN | TVIF_STATE | TVIF_HANDLE;
  item.hItem = hItem;
  item.cChildren = 0;
  item.stateMask = nStateMask;
  // A failed request and a state without the asked bits both come back as 0.
  if (SendMessage(TVM_GETITEMW, 0, RecordParam(&item)) == 0) return 0;
  return item.state & nStateMask;
}

LPCWSTR CTreeListCtrl::GetItemText(HTREEITEM hItem, int nCol) {
  TVITEMW item{};
  // TLIF_TEXTPTR asks for the control's own pointer, which is why no buffer or size is given.
  item.mask = TLIF_TEXTPTR | TLIF_COLUMN | TVIF_TEXT;
  item.hItem = hItem;
  item.cChildren = nCol;
  if (SendMessage(TVM_GETITEMW, 0, RecordParam(&item)) == 0) return nullptr;
  return item.pszText;
}

int CTreeListCtrl::GetItemImage(HTREEITEM hItem, int nCol) {
  TVITEMW item{};
  item.mask = TLIF_COLUMN | TVIF_IMAGE;
  item.hItem = hItem;
  item.cChildren = nCol;
  if (SendMessage(TVM_GETITEMW, 0, RecordParam(&item)) == 0) return -1;
  return item.iImage;
}

HTREEITEM CTreeListCtrl::InsertItem(HTREEITEM hParent, HTREEITEM hAfter, int nImage) {
  TVINSERTSTRUCTW ins{};
  ins.hParent = hParent;
  ins.hInsertAfter = hAfter;
  ins.item.mask = TVIF_IMAGE | TVIF_SELECTEDIMAGE;
  ins.item.iImage = nImage;
  // Both states get the same image, so the row's picture does not change when it is selected.
  ins.item.iSelectedImage = nImage;
  return static_cast<HTREEITEM>(SendMessage(TVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&ins)));
}

BOOL CTreeListCtrl::DeleteItem(HTREEITEM hItem) {
  return SendMessage(TVM_DELETEITEM, 0, static_cast<LPARAM>(hItem)) ? 1 : 0;
}

int CTreeListCtrl::GetRowCount() { return static_cast<int>(SendMessage(TLM_GETROWCOUNT)); }

HTREEITEM CTreeListCtrl::GetItemOfRow(int nRow) {
  return nRow < 0 ? 0 : static_cast<HTREEITEM>(SendMessage(TLM_GETITEMOFROW, 0, nRow));
}

HTREEITEM CTreeListCtrl::GetFocusItem() { return static_cast<HTREEITEM>(SendMessage(TVM_GETNEXTITEM, TLGN_FOCUS, 0)); }

BOOL CTreeListCtrl::EnsureVisible(HTREEITEM hItem) {
  return SendMessage(TVM_ENSUREVISIBLE, 0, static_cast<LPARAM>(hItem)) ? 1 : 0;
}

BOOL CTreeListCtrl::FocusItem(HTREEITEM hItem, int nCol) {
  return SendMessage(TLM_FOCUSITEM, static_cast<WPARAM>(nCol), static_cast<LPARAM>(hItem)) ? 1 : 0;
}

BOOL CTreeListCtrl::SetCellBkColor(HTREEITEM hItem, int nCol, COLORREF color) {
  // Item and column share the WPARAM through CellParam, which leaves the LPARAM for the colour.
  return SendMessage(TLM_SETCELLBKCOLOR, CellParam(hItem, static_cast<UINT>(nCol)), static_cast<LPARAM>(color)) ? 1 : 0;
}

BOOL CTreeListCtrl::SetCellTextColor(HTREEITEM hItem, int nCol, COLORREF color) {
  return SendMessage(TLM_SETCELLTEXTCOLOR, CellParam(hItem, static_cast<UINT>(nCol)), static_cast<LPARAM>(color)) ? 1
                                                                                                                   : 0;
}

BOOL CTreeListCtrl::SetItemImage(HTREEITEM hItem, int nCol, int nImage) {
  return SetItem(hItem, nCol, TVIF_IMAGE | TVIF_SELECTEDIMAGE, nullptr, nImage, nImage, 0, 0, 0);
}

BOOL CTreeListCtrl::Expand(HTREEITEM hItem, UINT nCode) {
  return SendMessage(TVM_EXPAND, static_cast<WPARAM>(nCode), static_cast<LPARAM>(hItem)) ? 1 : 0;
}

BOOL CTreeListCtrl::SetColumnEditMode(WPARAM nWord, const void* pOptions) {
  return SendMessage(TLM_SETCOLUMNEDITMODE, nWord, reinterpret_cast<LPARAM>(pOptions)) ? 1 : 0;
}
