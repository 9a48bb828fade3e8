/*
 * Turns what a tree-list control displays back into strings and colours that a test can compare.
 * Cells are found by row number through the row's item handle, while captions and colours are
 * asked for with window messages.
 */
#pragma once
// Reading a tree-list host's rows back for the status view tests.
#include "app/controls/TreeListCtrl.h"

#include <QString>

#include <string>
#include <vector>

namespace status_test {

inline std::string Cell(CTreeListCtrl& list, int row, int column) {
  const LPCWSTR text = list.GetItemText(list.GetItemOfRow(row), column);
  return text ? QString::fromUtf16(text).toStdString() : std::string("<none>");
}

// Every row as "cell|cell|...".
inline std::vector<std::string> ListRows(CTreeListCtrl& list, int columns) {
  std::vector<std::string> out;
  for (int r = 0; r < list.GetRowCount(); ++r) {
    std::string line;
    // The bar precedes every cell but the first, so empty cells at the end still show: five
    // columns always give four bars.
    for (int c = 0; c < columns; ++c) line += (c ? "|" : "") + Cell(list, r, c);
    out.push_back(line);
  }
  return out;
}

inline COLORREF CellBackground(CTreeListCtrl& list, int row, int column) {
  return static_cast<COLORREF>(list.SendMessage(TLM_GETCELLBKCOLOR, list.GetItemOfRow(row), column));
}

inline std::string ColumnCaption(CTreeListCtrl& list, int column) {
  char16_t buf[64] = {};
  tagTreeListColumn c{};
  c.mask = TLCF_TEXT | TLCF_FMT;
  c.pszText = buf;
  // The 64 includes the terminating zero.
  c.cchTextMax = 64;
  list.SendMessage(TLM_GETCOLUMN, static_cast<WPARAM>(column), reinterpret_cast<LPARAM>(&c));
  return QString::fromUtf16(buf).toStdString() + (c.fmt & TLCFMT_CENTER ? " centred" : "");
}

}  // namespace status_test
