/*
 * Turns the bytes of a table file into a grid of text cells. ParseTableText drops a leading
 * byte-order mark, has IsValidUtf8 check the whole text, then moves pos through it once, skipping
 * headings and collecting cells row by row. Separators can be found by comparing single bytes
 * because longer UTF-8 sequences contain only bytes from 0x80 up. The first fault ends the parse
 * with an empty grid.
 */
#include "loaddata/table_text.h"

#include <algorithm>
#include <cstdint>

namespace {

int LineOf(std::string_view text, std::size_t offset) {
  offset = std::min(offset, text.size());
  return 1 + static_cast<int>(std::count(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(offset), '\n'));
}

bool IsBlankLine(std::string_view text, std::size_t pos) {
  for (; pos < text.size() && text[pos] != '\n'; ++pos) {
    char c = text[pos];
    if (c != ' ' && c != '\t' && c != '\r') return false;
  }
  return true;
}

std::size_t SkipLine(std::string_view text, std::size_t pos) {
  std::size_t nl = text.find('\n', pos);
  return nl == std::string_view::npos ? text.size() : nl + 1;
}

}  // namespace

bool IsValidUtf8(std::string_view text, std::size_t* errorOffset) {
  const auto* s = reinterpret_cast<const unsigned char*>(text.data());
  std::size_t n = text.size();
  for (std::size_t i = 0; i < n;) {
    unsigned char c = s[i];
    std::size_t len;
    std::uint32_t cp;
    if (c == 0) {
      if (errorOffset) *errorOffset = i;
      return false;
    }
    if (c < 0x80) {
      ++i;
      continue;
    } else if ((c & 0xE0) == 0xC0) {
      len = 2;
      cp = c & 0x1F;
    } else if ((c & 0xF0) == 0xE0) {
      len = 3;
      cp = c & 0x0F;
    } else if ((c & 0xF8) == 0xF0) {
      len = 4;
      cp = c & 0x07;
    } else {
      if (errorOffset) *errorOffset = i;
      return false;
    }
    // Tested before the continuation bytes are read, so a sequence cut off by the end of the text
    // is not followed past it.
    if (i + len > n) {
      if (errorOffset) *errorOffset = i;
      return false;
    }
    for (std::size_t k = 1; k < len; ++k) {
      if ((s[i + k] & 0xC0) != 0x80) {
        if (errorOffset) *errorOffset = i;
        return false;
      }
      // Each continuation byte adds six bits: E2 82 AC gives 0x2, then 0x82, then 0x20AC.
      cp = cp << 6 | (s[i + k] & 0x3F);
    }
    // Refuses code points written longer than needed: C0 AF decodes to 0x2F, which is below 0x80.
    bool overlong = (len == 2 && cp < 0x80) || (len == 3 && cp < 0x800) || (len == 4 && cp < 0x10000);
    if (overlong || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
      if (errorOffset) *errorOffset = i;
      return false;
    }
    i += len;
  }
  return true;
}

TableTextError ParseTableText(std::string_view text, CStdStringArray& grid, int* errorLine) {
  grid.Clear();
  // Left in, the mark would join the first cell and hide a '#' at the start.
  if (text.size() >= 3 && text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
  std::size_t bad = 0;
  if (!IsValidUtf8(text, &bad)) {
    if (errorLine) *errorLine = LineOf(text, bad);
    return TableTextError::BadEncoding;
  }
  auto fail = [&](std::size_t at) {
    grid.Clear();
    if (errorLine) *errorLine = LineOf(text, at);
    return TableTextError::BadQuoting;
  };

  std::size_t pos = 0;
  const std::size_t n = text.size();
  while (pos < n) {
    // Tested only where a row starts, so such lines inside a quoted cell stay part of the cell.
    if (text[pos] == '#' || IsBlankLine(text, pos)) {
      pos = SkipLine(text, pos);
      continue;
    }
    std::vector<std::string> cells;
    bool rowDone = false;
    // Ends on a row end, not when pos reaches n: for "a\t" at the end of the text one more pass
    // adds the empty second cell.
    while (!rowDone) {
      std::string cell;
      if (pos < n && text[pos] == '"') {
        // Kept so that an unclosed cell is reported on the line where it opened.
        std::size_t open = pos++;
        bool closed = false;
        while (pos < n) {
          char c = text[pos];
          if (c == '"') {
            if (pos + 1 < n && text[pos + 1] == '"') {
              cell += '"';
              pos += 2;
              continue;
            }
            ++pos;
            closed = true;
            break;
          }
          // Line breaks inside a cell read as LF, whatever CRs came before them.
          if (c == '\n')
            while (!cell.empty() && cell.back() == '\r') cell.pop_back();
          cell += c;
          ++pos;
        }
        if (!closed) return fail(open);
        if (pos < n && text[pos] == '\r' && (pos + 1 == n || text[pos + 1] == '\n')) ++pos;
        if (pos < n && text[pos] != '\t' && text[pos] != '\n') return fail(pos);
      } else {
        std::size_t end = pos;
        while (end < n && text[end] != '\t' && text[end] != '\n') ++end;
        std::size_t stop = end;
        // A CR before a line feed or the end of the text belongs to the line end; before a TAB it
        // stays in the cell.
        if (stop > pos && text[stop - 1] == '\r' && (stop == n || text[stop] == '\n')) --stop;
        cell.assign(text.substr(pos, stop - pos));
        pos = end;
      }
      cells.push_back(std::move(cell));
      if (pos >= n) {
        rowDone = true;
      } else if (text[pos] == '\t') {
        ++pos;
      } else {  // '\n'
        ++pos;
        rowDone = true;
      }
    }
    grid.AddRow(std::move(cells));
  }
  return TableTextError::None;
}
