/*
 * Checks how ParseTableText turns tab-separated text into a CStdStringArray. Tables of inputs run
 * through a fresh grid each: good text is compared cell by cell through ToRows, and bad text must
 * give its error, its line number and an empty grid. A last test reads cells outside the grid.
 */
#include "loaddata/table_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Rows = std::vector<std::vector<std::string>>;

Rows ToRows(const CStdStringArray& g) {
  Rows rows;
  for (int r = 0; r < g.getRow(); ++r) {
    std::vector<std::string> cells;
    // getString takes the column first, then the row. Each row is read to the full grid width, so
    // short rows show their padding as empty strings.
    for (int c = 0; c < g.getCol(); ++c) cells.push_back(g.getString(c, r));
    rows.push_back(cells);
  }
  return rows;
}

struct GoodCase {
  const char* name;
  std::string text;
  Rows rows;  // padded to the widest row
};

// A quote opens a quoted cell only as the cell's first character, so 5" wide keeps its quote. A
// hash starts a comment only as the line's first character, so "#1" in quotes is data. A line of
// nothing but blanks and tabs is skipped, while one with text after its leading tabs keeps the
// empty cells.
TEST(TableText, SplitsRowsAndCells) {
  const std::vector<GoodCase> cases = {
      {"tabs and LF", "a\tb\tc\nd\te\tf\n", {{"a", "b", "c"}, {"d", "e", "f"}}},
      {"CRLF and no final newline", "a\tb\r\nc\td", {{"a", "b"}, {"c", "d"}}},
      {"byte-order mark dropped", "\xEF\xBB\xBFx\ty\n", {{"x", "y"}}},
      {"short row pads with empty cells", "a\tb\tc\nd\n", {{"a", "b", "c"}, {"d", "", ""}}},
      {"empty cells kept", "\t\tc\n", {{"", "", "c"}}},
      {"comment and blank lines skipped", "# heading\tcol\n\n  \t \r\na\n#x\nb\n", {{"a"}, {"b"}}},
      {"hash inside a row is data", "a\t#b\n", {{"a", "#b"}}},
      {"quoted TAB, LF and doubled quote",
       "\"1:On\n2:Off\"\t\"x\ty\"\t\"say \"\"hi\"\"\"\n",
       {{"1:On\n2:Off", "x\ty", "say \"hi\""}}},
      {"CRLF inside quotes becomes LF", "\"a\r\nb\"\tc\r\n", {{"a\nb", "c"}}},
      {"quote inside an unquoted cell is literal", "5\" wide\tx\n", {{"5\" wide", "x"}}},
      {"quoted line starting with a hash", "\"#1\"\t2\n", {{"#1", "2"}}},
      {"quoted empty cell at end of file", "a\t\"\"", {{"a", ""}}},
      {"commas are ordinary", "EN,CN,\t1\n", {{"EN,CN,", "1"}}},
      {"full-width colon survives", "1\xEF\xBC\x9AOn\n", {{"1\xEF\xBC\x9AOn"}}},
      {"empty file", "", {}},
  };
  for (const auto& c : cases) {
    CStdStringArray g;
    ASSERT_EQ(ParseTableText(c.text, g), TableTextError::None) << c.name;
    EXPECT_EQ(ToRows(g), c.rows) << c.name;
  }
}

TEST(TableText, RefusesBadInputWithItsLine) {
  struct BadCase {
    const char* name;
    std::string text;
    TableTextError error;
    int line;
  };
  const std::vector<BadCase> cases = {
      {"unterminated quote", "a\tb\n\"open\tcell\nmore\n", TableTextError::BadQuoting, 2},
      {"text after closing quote", "x\n\"ab\"c\td\n", TableTextError::BadQuoting, 2},
      {"invalid byte", "ok\n\xFF\n", TableTextError::BadEncoding, 2},
      {"truncated sequence", "a\xE2\x82", TableTextError::BadEncoding, 1},
      {"overlong slash", "\xC0\xAF", TableTextError::BadEncoding, 1},
      {"surrogate", "\xED\xA0\x80", TableTextError::BadEncoding, 1},
      {"NUL byte", std::string("a\0b", 3), TableTextError::BadEncoding, 1},
  };
  for (const auto& c : cases) {
    CStdStringArray g;
    int line = 0;
    EXPECT_EQ(ParseTableText(c.text, g, &line), c.error) << c.name;
    EXPECT_EQ(line, c.line) << c.name;
    // Rows read before the error are not handed out either, such as the x ahead of the bad second
    // line.
    EXPECT_EQ(g.getRow(), 0) << c.name;
  }
}

TEST(TableText, CellsOutsideTheGridAreEmpty) {
  CStdStringArray g;
  ASSERT_EQ(ParseTableText("a\tb\n", g), TableTextError::None);
  EXPECT_EQ(g.getString(5, 0), "");
  EXPECT_EQ(g.getString(0, 7), "");
  EXPECT_EQ(g.getString(-1, -1), "");
}

}  // namespace
