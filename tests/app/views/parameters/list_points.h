#pragma once
// Where a real mouse click hits a tree-list's cell or check box, in the coordinates of the
// widget the click is sent to, and the text a cell shows.
#include "app/controls/TreeListCtrl.h"

#include <QPoint>
#include <QString>
#include <QWidget>

#include <gtest/gtest.h>

#include <string>

inline QPoint ListCellPoint(CTreeListCtrl* list, HTREEITEM item, int column, QWidget* into) {
  list->SendMessage(TVM_ENSUREVISIBLE, static_cast<WPARAM>(column), static_cast<LPARAM>(item));
  RECT rc{};
  rc.left = static_cast<LONG>(item);
  EXPECT_NE(list->SendMessage(TVM_GETITEMRECT, static_cast<WPARAM>(column) << 24 | 0x80, reinterpret_cast<LPARAM>(&rc)), 0);
  return list->viewport()->mapTo(into, QPoint((rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2));
}

// Found by hit-testing along the row's first column.
inline QPoint ListCheckBoxPoint(CTreeListCtrl* list, HTREEITEM item, QWidget* into) {
  list->SendMessage(TVM_ENSUREVISIBLE, 0, static_cast<LPARAM>(item));
  RECT rc{};
  rc.left = static_cast<LONG>(item);
  EXPECT_NE(list->SendMessage(TVM_GETITEMRECT, 0x80, reinterpret_cast<LPARAM>(&rc)), 0);
  const int y = (rc.top + rc.bottom) / 2;
  for (int x = 0; x < 80; ++x) {
    TVHITTESTINFO hit{};
    hit.pt = {x, y};
    list->SendMessage(TVM_HITTEST, 0, reinterpret_cast<LPARAM>(&hit));
    if (hit.hItem == item && (hit.flags & TVHT_ONITEMSTATEICON)) return list->viewport()->mapTo(into, QPoint(x, y));
  }
  ADD_FAILURE() << "no check box on the row";
  return {};
}

inline std::string ListCellText(CTreeListCtrl* list, HTREEITEM item, int column) {
  const LPCWSTR text = list->GetItemText(item, column);
  return text ? QString::fromUtf16(text).toStdString() : std::string("<none>");
}
