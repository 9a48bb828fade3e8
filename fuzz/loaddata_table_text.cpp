/*
 * Fuzz target that feeds arbitrary bytes to ParseTableText and aborts when a property breaks: a
 * refused text must leave an empty grid and a line number of at least 1, and an accepted grid,
 * written out and parsed again, must keep its size and cells.
 */
#include "loaddata/table_text.h"

#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

std::string Quote(const std::string& cell) {
  std::string out = "\"";
  for (char c : cell) {
    if (c == '"') out += '"';
    out += c;
  }
  return out + "\"";
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  CStdStringArray grid;
  int line = 0;
  if (ParseTableText(text, grid, &line) != TableTextError::None) {
    if (grid.getRow() != 0 || line < 1) std::abort();
    return 0;
  }
  std::string written;
  for (int r = 0; r < grid.getRow(); ++r) {
    for (int c = 0; c < grid.getCol(); ++c) {
      if (c) written += '\t';
      // Quoting even plain cells keeps a leading '#' or a row of one empty cell from being skipped
      // as a heading.
      written += Quote(grid.getString(c, r));
    }
    written += '\n';
  }
  CStdStringArray again;
  if (ParseTableText(written, again) != TableTextError::None) std::abort();
  if (again.getRow() != grid.getRow() || again.getCol() != grid.getCol()) std::abort();
  for (int r = 0; r < grid.getRow(); ++r)
    for (int c = 0; c < grid.getCol(); ++c)
      if (again.getString(c, r) != grid.getString(c, r)) std::abort();
  return 0;
}
