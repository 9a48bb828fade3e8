#pragma once
// The tree-list as its hosts hold it: the control itself with members that wrap the messages
// every host sends most. The wrapper keeps no data of its own; each member fills the message
// record on the stack and sends it. Every other request is a plain SendMessage.
#include "app/controls/treelist/TreeListWnd.h"

#include <QRect>

#include <string>

class CTreeListCtrl : public TreeListWnd {
  Q_OBJECT

 public:
  // Window style bits the creation honours besides the tree-view styles.
  static constexpr UINT WS_CHILD = 0x40000000;
  static constexpr UINT WS_VISIBLE = 0x10000000;  // shown at once
  static constexpr UINT WS_BORDER = 0x00800000;   // with a frame
  // InsertColumn's minimum width that leaves the control's default (16).
  static constexpr int kDefaultMinWidth = 0x8000;

  CTreeListCtrl(QWidget* parent, UINT style, UINT id);
  ~CTreeListCtrl() override;

  // Registers the window class and creates the control as a child of parent at rect.
  static CTreeListCtrl* Create(UINT style, const QRect& rect, QWidget* parent, UINT id);

  // Any request as a plain message, the parameters 0 unless given.
  LRESULT SendMessage(UINT msg, WPARAM wParam = 0, LPARAM lParam = 0) {
    return TreeListWnd::SendMessage(msg, wParam, lParam);
  }

  // The wrapper's dynamic class, named "CTreeListCtrl".
  const QMetaObject* GetRuntimeClass() const { return &CTreeListCtrl::staticMetaObject; }

  // TLM_INSERTCOLUMN. A null text leaves the caption empty; a format of 0 or more is applied
  // (its bit TLCFMT_MARK marks the column); a width of 0 or more is fixed in pixels, -s makes a
  // variable column with share s. Result: the new column's index or -1.
  int InsertColumn(int nCol, LPCWSTR pszText, int nWidth, int nFormat = -1,
                   int nMinWidth = kDefaultMinWidth);
  int InsertColumn(int nCol, const std::string& text, int nWidth, int nFormat = -1,
                   int nMinWidth = kDefaultMinWidth);  // text in UTF-8

  // TLM_DELETECOLUMN (1 or 0) and TLM_GETCOLUMNCOUNT.
  BOOL DeleteColumn(int nCol);
  int GetColumnCount();

  // TVM_SETITEMW on the cell (column 0: the item); 1 or 0.
  BOOL SetItem(HTREEITEM hItem, int nCol, UINT nMask, LPCWSTR pszText, int nImage,
               int nSelectedImage, UINT nState, UINT nStateMask, LPARAM lParam);
  BOOL SetItemText(HTREEITEM hItem, int nCol, LPCWSTR pszText);
  BOOL SetItemText(HTREEITEM hItem, int nCol, const std::string& text);  // UTF-8

  // The item's state under the mask (always column 0); 0 on failure.
  UINT GetItemState(HTREEITEM hItem, UINT nStateMask);
  // The control's own text of the cell, valid until the cell changes (copy it before changing
  // the cell); null on failure. A cell never set is made by the request and reads empty.
  LPCWSTR GetItemText(HTREEITEM hItem, int nCol);
  // The cell's image index, -1 on failure.
  int GetItemImage(HTREEITEM hItem, int nCol);

  // TVM_INSERTITEMW of a row without text under hParent after hAfter (TVI_FIRST, TVI_LAST)
  // with its image; the new item or 0.
  HTREEITEM InsertItem(HTREEITEM hParent, HTREEITEM hAfter, int nImage);
  // TVM_DELETEITEM of one item, or of every row for TVI_ROOT.
  BOOL DeleteItem(HTREEITEM hItem);
  // TLM_GETROWCOUNT and TLM_GETITEMOFROW (0 beyond the rows).
  int GetRowCount();
  HTREEITEM GetItemOfRow(int nRow);
  // TVM_GETNEXTITEM with TLGN_FOCUS: the focused item, 0 without one.
  HTREEITEM GetFocusItem();
  // TVM_ENSUREVISIBLE: scrolls the item's row into view.
  BOOL EnsureVisible(HTREEITEM hItem);
  // TLM_FOCUSITEM on the item (column -1: the row).
  BOOL FocusItem(HTREEITEM hItem, int nCol = -1);
  // The row's check box (state image 2 ticked, 1 not), as the tree control's check calls.
  BOOL GetCheck(HTREEITEM hItem);
  BOOL SetCheck(HTREEITEM hItem, BOOL bCheck = 1);
  // TLM_SETCELLBKCOLOR / TLM_SETCELLTEXTCOLOR of one cell.
  BOOL SetCellBkColor(HTREEITEM hItem, int nCol, COLORREF color);
  BOOL SetCellTextColor(HTREEITEM hItem, int nCol, COLORREF color);
  // The image of one cell (column 0: the item's image, normal and selected).
  BOOL SetItemImage(HTREEITEM hItem, int nCol, int nImage);
  // TVM_EXPAND with an action code (TVE_COLLAPSE, TVE_EXPAND, TVE_TOGGLE).
  BOOL Expand(HTREEITEM hItem, UINT nCode);
  // TLM_SETCOLUMNEDITMODE: the mode word (column in bits 11..16) and its option list.
  BOOL SetColumnEditMode(WPARAM nWord, const void* pOptions = nullptr);
};
