/*
 * Runs the text helpers on fixed inputs: placeholder substitution, counting and cutting of UTF-8,
 * escaped line breaks, display of raw bytes, and the check for plain names. The tests share no
 * state and need no order. A placeholder that no argument fits is expected back as written, not as
 * an error.
 */
#include "app/model/text_format.h"
#include "app/model/plain_name.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// An unsupported placeholder uses up no argument: in "%n%p%q %d" the %d still gets the 7.
TEST(FormatText, SubstitutesOnlyWhatTheArgumentsFit) {
  struct Case {
    const char* text;
    std::string expected;
  };
  // Each case formats with the arguments 7, "Pump", 255.
  const std::vector<Case> cases = {
      {"Row %d, column %s", "Row 7, column Pump"},
      {"%02d:%s:%x", "07:Pump:ff"},
      {"%-4d|%6s|%04X", "7   |  Pump|00FF"},
      {"%d %.2s and %u", "7 Pu and 255"},
      {"%s%s%n", "%s%s%n"},      // the string argument sits second: nothing fits the first %s
      {"%d %s %d %d", "7 Pump 255 %d"},  // beyond the arguments: as written
      {"100%", "100%"},
      {"50%% done %d", "50% done 7"},
      {"%n%p%q %d", "%n%p%q 7"},
      {"%*d", "%*d"},
      {"%999999d", "%999999d"},
      {"%ld rows", "7 rows"},
      {"no placeholders", "no placeholders"},
  };
  for (const auto& c : cases) EXPECT_EQ(FormatText(c.text, {7, "Pump", 255}), c.expected) << c.text;
}

TEST(FormatText, TypesAndCharacters) {
  EXPECT_EQ(FormatText("%u", {-1}), "4294967295");
  EXPECT_EQ(FormatText("%x", {-1}), "ffffffff");
  // A character argument is a code point, so 0x00E9 comes out as its two UTF-8 bytes.
  EXPECT_EQ(FormatText("%c%c", {'A', 0x00E9}), "A\xC3\xA9");
  EXPECT_EQ(FormatText("%.1f%%", {12.345}), "12.3%");
  EXPECT_EQ(FormatText("%.1f", {3}), "3.0");
  EXPECT_EQ(FormatText("%d", {2.5}), "%d");  // a double does not fit %d
  EXPECT_EQ(FormatText("%5s|", {"\xC3\xA9t\xC3\xA9"}), "  \xC3\xA9t\xC3\xA9|");  // width in characters
  EXPECT_EQ(FormatText("%.1s", {"\xC3\xA9t\xC3\xA9"}), "\xC3\xA9");               // never half a character
  EXPECT_EQ(FormatText("%s", {}), "%s");
}

TEST(TextHelpers, Utf8AndLineBreaks) {
  EXPECT_EQ(Utf8Length("a\xC3\xA9\xE2\x82\xAC"), 3u);
  EXPECT_EQ(Utf8Prefix("a\xC3\xA9\xE2\x82\xAC", 2), "a\xC3\xA9");
  EXPECT_EQ(Utf8Prefix("ab", 5), "ab");
  EXPECT_EQ(ReplaceLineBreaks("one\\ntwo\\n"), "one\ntwo\n");
  // Only a backslash directly before the n counts. The input holds two backslashes and an n: the
  // first stays, the second and the n become the line break.
  EXPECT_EQ(ReplaceLineBreaks("c:\\\\new"), "c:\\\new");
}

TEST(TextFormat, ReadableTextEndsAtNulAndShowsBadBytes) {
  const std::string bad = "\xEF\xBF\xBD";  // U+FFFD
  struct Case {
    std::string text;
    // Counts characters shown, not bytes: 6 keeps all nine bytes of the third case.
    std::size_t max;
    std::string shown;
  } cases[] = {
      {"plain", 10, "plain"},
      {std::string("The file\0 is missing.", 22), 1000, "The file"},
      {"caf\xC3\xA9 \xE2\x82\xAC", 6, "caf\xC3\xA9 \xE2\x82\xAC"},
      {"caf\xC3\xA9 \xE2\x82\xAC", 4, "caf\xC3\xA9"},
      {"a\xFF" "b\xC3", 10, "a" + bad + "b" + bad},
      {"\xED\xA0\x80", 10, bad + bad + bad},  // a surrogate is no UTF-8
      {std::string(100000, '\x80'), 1000, [&] {
         // Each stray byte becomes one three-byte replacement character, so 1000 characters shown
         // make 3000 bytes.
         std::string s;
         for (int i = 0; i < 1000; ++i) s += bad;
         return s;
       }()},
      {std::string(100000, 'x'), 1000, std::string(1000, 'x')},
  };
  for (const Case& c : cases) EXPECT_EQ(ReadableText(c.text, c.max), c.shown) << c.text.substr(0, 20);
}

TEST(PlainName, OnlyNamesThatStayInTheirFolder) {
  for (const char* ok : {"ZQ150", "ZQ850RECTIFIER", "EN", "en-GB", "lang_de.ini", "V2.10"}) EXPECT_TRUE(IsPlainName(ok)) << ok;
  // Two dots in a row are refused even inside a name, while the single dots above pass.
  for (const char* bad : {"", "..", "a..b", "../x", "a/b", "a\\b", "C:", "na me", "x\n", "\xC3\xA9"})
    EXPECT_FALSE(IsPlainName(bad)) << bad;
}

}  // namespace
