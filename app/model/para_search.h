#pragma once
// The function-code search of the parameter editing view, over a model of its rows: each group
// row with the heading of its first column and its code rows with their code and name texts.
// Tests are case-sensitive substring tests; code rows of collapsed groups count as well and the
// search never wraps around. The view maps the answer onto its tree-list.
#include <string>
#include <vector>

struct tagSearchCodeRow {
  std::string code;  // column 1, "P05.03"
  std::string name;  // column 2
};

struct tagSearchGroupRow {
  std::string heading;  // column 0
  std::vector<tagSearchCodeRow> codes;
};

// A row of the model: code -1 is the group row itself; group -1 no row at all.
struct tagSearchPos {
  int group = -1;
  int code = -1;
  bool operator==(const tagSearchPos&) const = default;
};

struct tagSearchResult {
  int result = 0;                // 0 after a search (found or not), -1 when refused
  const char* message = nullptr;  // the language key to show, or none
  bool found = false;
  tagSearchPos row;              // the row found
};

// The keyword as searched: "p5.3" becomes "P05.03" (group part of 1 or 2 digits after the
// letter, index part of 1 or 2 digits), a "p" keyword without a point is upper-cased, any other
// keyword is taken as typed. False for a "p" keyword with a point that has no such form.
bool NormaliseSearchKey(const std::string& typed, std::string& key);

// One press of the find button. focus is the focused row (none: the first group row takes
// it); lastKey is the key of the last successful search, which decides whether the search goes
// on from the focused row, and becomes the keyword when a row is found.
tagSearchResult FindParamCode(const std::vector<tagSearchGroupRow>& rows, tagSearchPos focus,
                              const std::string& typed, bool up, std::string& lastKey);
