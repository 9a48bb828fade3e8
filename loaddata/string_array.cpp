/*
 * Stores rows of unequal length, remembers the widest, and answers reads outside a row with an
 * empty text.
 */
#include "loaddata/string_array.h"

const std::string& CStdStringArray::getString(int column, int row) const {
  // Static, because the returned reference must outlive the call.
  static const std::string empty;
  if (row < 0 || row >= getRow() || column < 0) return empty;
  const auto& cells = m_rows[static_cast<std::size_t>(row)];
  if (static_cast<std::size_t>(column) >= cells.size()) return empty;
  return cells[static_cast<std::size_t>(column)];
}

void CStdStringArray::AddRow(std::vector<std::string> cells) {
  // Rows of 2, 5 and 3 cells give 5.
  if (static_cast<int>(cells.size()) > m_cols) m_cols = static_cast<int>(cells.size());
  m_rows.push_back(std::move(cells));
}

void CStdStringArray::Clear() {
  m_rows.clear();
  m_cols = 0;
}
