/*
 * Appends a top-level row to a tree list: the first cell creates the item, the others fill its
 * further columns.
 */
#include "app/shell/result_list.h"

#include <QString>

HTREEITEM AddResultRow(CTreeListCtrl* list, const std::vector<std::string>& cells) {
  if (cells.empty()) return 0;
  // A named local, because pszText points into it while the message runs.
  std::u16string first = QString::fromStdString(cells[0]).toStdU16String();
  TVINSERTSTRUCTW ins{};
  ins.hParent = TVI_ROOT;
  ins.hInsertAfter = TVI_LAST;
  ins.item.mask = TVIF_TEXT;
  ins.item.pszText = first.data();
  ins.item.cchTextMax = 256;
  auto item = static_cast<HTREEITEM>(list->SendMessage(TVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&ins)));
  if (!item) return 0;
  for (std::size_t column = 1; column < cells.size(); ++column) list->SetItemText(item, static_cast<int>(column), cells[column]);
  return item;
}
