// The function-code search over a model of the editing view's rows: the keyword's normal form
// and its refusals, new and repeated searches in both directions, no wrapping, case-sensitive
// tests, and the last key kept when nothing is found.
#include "app/model/para_search.h"

#include <gtest/gtest.h>

#include <ostream>

namespace {

const std::vector<tagSearchGroupRow>& Rows() {
  static const std::vector<tagSearchGroupRow> rows = {
      {"P00 Basic", {{"P00.00", "Control mode"}, {"P00.01", "Run command"}, {"P00.02", "Speed"}}},
      {"P01 Start", {{"P01.00", "Start mode"}, {"P01.01", "Start speed"}}},
      {"P05 Terminals", {{"P05.00", "Input 1"}, {"P05.03", "Input 4"}}},
      {"P12 Motor", {{"P12.00", "Motor speed"}}},
  };
  return rows;
}

struct SearchCase {
  const char* name;
  const char* typed;
  bool up;
  tagSearchPos focus;
  const char* lastBefore;
  int result;
  const char* message;  // null when a row is found
  tagSearchPos found;
  const char* lastAfter;
};

constexpr tagSearchPos kNone{-1, -1};

const SearchCase kCases[] = {
    // Normal forms of a code.
    {"LowerCaseShortForm", "p5.3", false, kNone, "", 0, nullptr, {2, 1}, "P05.03"},
    {"FullForm", "P05.03", false, kNone, "", 0, nullptr, {2, 1}, "P05.03"},
    {"ShortGroupLongIndex", "P5.03", false, kNone, "", 0, nullptr, {2, 1}, "P05.03"},
    {"NoPointUpperCased", "p12", false, kNone, "", 0, nullptr, {3, -1}, "P12"},
    // Refusals leave the last key alone.
    {"GroupOfThreeDigits", "P123.1", false, kNone, "P05.03", -1, "IDS_CFormviewParaEdit_str1", kNone, "P05.03"},
    {"GroupNotDigits", "Pa.1", false, kNone, "", -1, "IDS_CFormviewParaEdit_str1", kNone, ""},
    {"NoIndex", "P5.", false, kNone, "", -1, "IDS_CFormviewParaEdit_str1", kNone, ""},
    {"NoGroup", "P.3", false, kNone, "", -1, "IDS_CFormviewParaEdit_str1", kNone, ""},
    {"IndexOfThreeDigits", "P5.003", false, kNone, "", -1, "IDS_CFormviewParaEdit_str1", kNone, ""},
    {"EmptyKeyword", "", false, kNone, "", -1, "IDS_CFormviewParaEdit_str2", kNone, ""},
    // Upward from the first group row, or with no focus (which puts it there), is refused at once.
    {"UpFromFirstGroupRow", "Input", true, {0, -1}, "", -1, "IDS_CFormviewParaEdit_str3", kNone, ""},
    {"UpWithoutFocus", "Input", true, kNone, "", -1, "IDS_CFormviewParaEdit_str3", kNone, ""},
    // P1 is a text: the heading of group 12 before its code.
    {"P1FindsTheHeadingFirst", "P1", false, kNone, "", 0, nullptr, {3, -1}, "P1"},
    {"P1RepeatedFromTheHeading", "P1", false, {3, -1}, "P1", 0, nullptr, {3, 0}, "P1"},
    {"P1RepeatedNoWrap", "P1", false, {3, 0}, "P1", 0, "IDS_CFormviewParaEdit_str3", kNone, "P1"},
    // Names: case-sensitive; a repeat goes on after the focused row, a new keyword starts at the top.
    {"NameLowerCase", "speed", false, kNone, "", 0, nullptr, {1, 1}, "speed"},
    {"NameRepeated", "speed", false, {1, 1}, "speed", 0, nullptr, {3, 0}, "speed"},
    {"NewKeywordFromTop", "Speed", false, {3, 0}, "speed", 0, nullptr, {0, 2}, "Speed"},
    {"OtherCaseDoesNotMatch", "motor", false, kNone, "", 0, "IDS_CFormviewParaEdit_str3", kNone, ""},
    {"RepeatFromAFocusThatDoesNotMatch", "Input", false, {0, 1}, "Input", 0, nullptr, {2, 0}, "Input"},
    // Upward repeats walk back from the focused row and stop before the first group.
    {"UpRepeatedInTheGroup", "Input", true, {2, 1}, "Input", 0, nullptr, {2, 0}, "Input"},
    {"UpRepeatedToTheTop", "Input", true, {2, 0}, "Input", 0, "IDS_CFormviewParaEdit_str3", kNone, "Input"},
    {"UpRepeatedIntoEarlierGroup", "mode", true, {3, 0}, "mode", 0, nullptr, {1, 0}, "mode"},
    // An upward new search starts at the top like any new search.
    {"UpNewSearchFromTheTop", "Start", true, {3, 0}, "", 0, nullptr, {1, 1}, "Start"},
};

void PrintTo(const SearchCase& c, std::ostream* os) { *os << c.name; }

class FindParamCodeCases : public ::testing::TestWithParam<SearchCase> {};

TEST_P(FindParamCodeCases, AnswersAsTheRowsSay) {
  const SearchCase& c = GetParam();
  std::string last = c.lastBefore;
  const tagSearchResult r = FindParamCode(Rows(), c.focus, c.typed, c.up, last);
  EXPECT_EQ(r.result, c.result);
  if (c.message) {
    ASSERT_NE(r.message, nullptr);
    EXPECT_STREQ(r.message, c.message);
    EXPECT_FALSE(r.found);
  } else {
    EXPECT_EQ(r.message, nullptr);
    ASSERT_TRUE(r.found);
    EXPECT_EQ(r.row.group, c.found.group);
    EXPECT_EQ(r.row.code, c.found.code);
  }
  EXPECT_EQ(last, c.lastAfter);
}

INSTANTIATE_TEST_SUITE_P(Search, FindParamCodeCases, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Pressing find again and again walks every match once, in screen order, and then says so:
// downward from a new search at the top, upward from a repeat below the last group.
TEST(FindParamCode, RepeatedPressesVisitEachMatchOnceWithoutWrapping) {
  for (const bool up : {false, true}) {
    std::string last = up ? "P0" : "";
    tagSearchPos focus = up ? tagSearchPos{3, 0} : tagSearchPos{};
    std::vector<std::string> seen;
    tagSearchResult r;
    for (int press = 0; press < 12; ++press) {
      r = FindParamCode(Rows(), focus, "P0", up, last);
      if (!r.found) break;
      focus = r.row;
      const auto& group = Rows()[static_cast<std::size_t>(focus.group)];
      seen.push_back(focus.code < 0 ? group.heading : group.codes[static_cast<std::size_t>(focus.code)].code);
    }
    EXPECT_FALSE(r.found);
    EXPECT_STREQ(r.message, "IDS_CFormviewParaEdit_str3");
    // Upward the walk ends on the first group row, from where the next press is refused.
    EXPECT_EQ(r.result, up ? -1 : 0);
    const std::vector<std::string> expected =
        up ? std::vector<std::string>{"P05.03", "P05.00", "P05 Terminals", "P01.01", "P01.00", "P01 Start",
                                      "P00.02", "P00.01", "P00.00", "P00 Basic"}
           : std::vector<std::string>{"P00 Basic", "P00.00", "P00.01", "P00.02", "P01 Start", "P01.00",
                                      "P01.01",    "P05 Terminals", "P05.00", "P05.03"};
    EXPECT_EQ(seen, expected) << (up ? "up" : "down");
  }
}

}  // namespace
