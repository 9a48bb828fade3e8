#include "app/scope/files/text_codec.h"

#include <gtest/gtest.h>

using namespace osci_files;

namespace {

TEST(TextCodec, RecognisesValidUtf8) {
  const struct {
    std::string s;
    bool valid;
  } cases[] = {
      {"plain", true},
      {"\xE4\xB8\xAD\xE6\x96\x87", true},          // two CJK characters
      {"\xF0\x9F\x98\x80", true},                  // beyond the 16-bit plane
      {"\xC3\xA9", true},
      {"\xC0\xAF", false},                          // overlong
      {"\xE0\x80\xAF", false},                      // overlong
      {"\xED\xA0\x80", false},                      // a surrogate
      {"\xE4\xB8", false},                          // cut short
      {"\xD6\xD0", false},                          // CP936
      {"\xF4\x90\x80\x80", false},                  // above U+10FFFF
      {"\xFF", false},
  };
  for (const auto& c : cases) EXPECT_EQ(IsValidUtf8(c.s), c.valid) << c.s;
}

TEST(TextCodec, OlderLinesAreReadAsCp936ThenByteByByte) {
  EXPECT_EQ(DecodeLineText("ZQ150_V2.10"), "ZQ150_V2.10");
  EXPECT_EQ(DecodeLineText("\xE4\xB8\xAD"), "\xE4\xB8\xAD");                // UTF-8 stays
  EXPECT_EQ(DecodeLineText("\xD6\xD0\xCE\xC4" "1"), "\xE4\xB8\xAD\xE6\x96\x87" "1");  // CP936
  EXPECT_EQ(DecodeLineText("a\xFF"), "a\xC3\xBF");  // neither: the default conversion's bytes
}

TEST(TextCodec, ConvertsBetweenUtf8AndTheStoresUtf16) {
  const std::string text = "Motor \xE4\xB8\xAD \xF0\x9F\x98\x80";
  const std::u16string wide = Utf8ToUtf16(text);
  EXPECT_EQ(wide.size(), 10u);  // the last character takes two units
  EXPECT_EQ(Utf16ToUtf8(wide), text);
}

}  // namespace
