#pragma once
// The cell reader of the table files (*.db): UTF-8 text with an optional byte-order mark, LF or
// CRLF line ends, one row a line, cells separated by TAB. A cell may be enclosed in double
// quotes; inside them TAB, line breaks and a doubled quote are literal (a CRLF inside becomes
// LF). A line that starts with '#' and a line holding only blanks and tabs are headings for
// people and are not delivered. A quote inside an unquoted cell is an ordinary character.
#include "loaddata/string_array.h"

#include <string_view>

enum class TableTextError {
  None,
  BadEncoding,  // not UTF-8 (invalid, overlong or surrogate sequences, or a NUL byte)
  BadQuoting,   // a quoted cell that never closes, or text after its closing quote
};

// Fills grid (emptied first) from the file's bytes; on an error the grid is left empty and
// errorLine (when given) names the 1-based line where the fault was found.
TableTextError ParseTableText(std::string_view text, CStdStringArray& grid, int* errorLine = nullptr);

// True when the bytes are well-formed UTF-8 without NUL; errorOffset gets the first bad byte.
bool IsValidUtf8(std::string_view text, std::size_t* errorOffset = nullptr);
