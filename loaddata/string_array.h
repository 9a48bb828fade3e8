#pragma once
// One table file as the loader delivers it: rows of text cells. A cell beyond a short row (or
// beyond the grid) reads as the empty text, so callers never need to test a row's length.
#include <string>
#include <vector>

class CStdStringArray {
 public:
  int getRow() const { return static_cast<int>(m_rows.size()); }
  // The widest row's number of cells.
  int getCol() const { return m_cols; }
  const std::string& getString(int column, int row) const;

  void AddRow(std::vector<std::string> cells);
  void Clear();

 private:
  std::vector<std::vector<std::string>> m_rows;
  int m_cols = 0;
};
