// The value dialogs' arithmetic: words from decimal and hexadecimal texts (read in 64 bits,
// refused beyond the word), signed codes, the texts of a word, which bits may be toggled and
// the limit check of OK.
#include "app/model/radix_value.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

// The fields are positional: minimum, maximum, writable, isSigned. Swapping the last two members
// of the struct would compile and silently turn these codes into other ones.
constexpr tagRadixCode kUnsigned1000{0, 1000, true, false};
constexpr tagRadixCode kUnsignedFull{0, 65535, true, false};
constexpr tagRadixCode kSigned100{-100, 100, true, true};

// One typed text and the word it must give; an empty optional means the text is refused. The
// hexadecimal rows leave the code default, since WordFromHex takes no code.
struct WordCase {
  const char* text;
  tagRadixCode code;
  bool hex;
  std::optional<std::uint16_t> word;
};

const WordCase kWords[] = {
    {"65535", kUnsignedFull, false, 0xFFFF},
    {"70000", kUnsignedFull, false, std::nullopt},  // beyond the word: refused, not cut to 4464
    {"", kUnsignedFull, false, 0},
    {"007", kUnsignedFull, false, 7},
    {"12a", kUnsignedFull, false, std::nullopt},
    {"-1", kUnsignedFull, false, std::nullopt},
    {"99999999999999999999999", kUnsignedFull, false, std::nullopt},  // beyond 64 bits
    {"-1", kSigned100, false, 0xFFFF},
    {"-15", kSigned100, false, 0xFFF1},
    {"-32768", kSigned100, false, 0x8000},
    {"-32769", kSigned100, false, std::nullopt},
    {"32768", kSigned100, false, std::nullopt},
    {"-", kSigned100, false, std::nullopt},
    {"ff", {}, true, 0x00FF},
    {"FFFF", {}, true, 0xFFFF},
    {"12345", {}, true, std::nullopt},  // not cut to its last four digits
    {"10000", {}, true, std::nullopt},
    {"00000000000000000000FF", {}, true, 0x00FF},  // leading zeros beyond 64 bits of digits
    {"FFFFFFFFFFFFFFFFF", {}, true, std::nullopt},
    {"G1", {}, true, std::nullopt},
    {"", {}, true, 0},
};

TEST(RadixValue, WordsFromTypedTexts) {
  for (const WordCase& c : kWords) {
    // The decimal reader needs the code because the same text depends on the sign: "-1" is refused
    // for kUnsignedFull but gives 0xFFFF for kSigned100, and "32768" is beyond the signed range.
    const std::optional<std::uint16_t> word = c.hex ? WordFromHex(c.text) : WordFromDecimal(c.code, c.text);
    EXPECT_EQ(word, c.word) << (c.hex ? "hex " : "dec ") << c.text;
  }
}

// The texts are checked in both directions, so a formatter and its reader cannot drift apart.
// 0xFFF1 appears twice because only its decimal text depends on the code: -15 when signed (65521 -
// 65536), 65521 when not.
TEST(RadixValue, TextsOfAWordAgree) {
  struct Case {
    std::uint16_t word;
    tagRadixCode code;
    const char* decimal;
    const char* hex;
    const char* bits;  // bit 15 first
  };
  const Case cases[] = {
      {4464, kUnsignedFull, "4464", "1170", "0001000101110000"},
      {0x2345, kUnsignedFull, "9029", "2345", "0010001101000101"},
      {0xFFF1, kSigned100, "-15", "FFF1", "1111111111110001"},
      {0xFFF1, kUnsignedFull, "65521", "FFF1", "1111111111110001"},
      {0, kUnsigned1000, "0", "0", "0000000000000000"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(DecimalText(c.code, c.word), c.decimal);
    EXPECT_EQ(HexText(c.word), c.hex);
    std::string bits;
    // BitText gives the text of a single bit, so walking k from 15 down to 0 builds the string
    // with the highest bit on the left.
    for (int k = 15; k >= 0; --k) bits += BitText(c.word, k);
    EXPECT_EQ(bits, c.bits);
    // Each text reads back as the same word.
    EXPECT_EQ(WordFromDecimal(c.code, c.decimal), c.word);
    EXPECT_EQ(WordFromHex(c.hex), c.word);
  }
}

// The mask covers every bit up to the highest one the maximum needs: 1000 is 0x3E8 and takes ten
// bits, hence 0x03FF, while 100 takes seven, hence 0x007F. A negative minimum needs bit 15 as
// well, so the whole word is enabled.
TEST(RadixValue, EnabledBitsAndLimits) {
  struct Case {
    const char* name;
    tagRadixCode code;
    std::uint16_t enabled;
  };
  const Case cases[] = {
      {"max 1000 enables bits 0 to 9", kUnsigned1000, 0x03FF},
      {"read-only enables none", {0, 1000, false, false}, 0},
      {"max 0 enables none", {0, 0, true, false}, 0},
      {"full word", kUnsignedFull, 0xFFFF},
      {"max beyond the word", {0, 100000, true, false}, 0xFFFF},
      {"signed below 0 needs every bit", kSigned100, 0xFFFF},
      {"signed from 0 as unsigned", {0, 100, true, true}, 0x007F},
  };
  for (const Case& c : cases) EXPECT_EQ(EnabledBits(c.code), c.enabled) << c.name;

  // The mask is not a limit by itself: bits 0 to 9 can form 1001 to 1023, which the limit check
  // has to reject. Both ends of the range are allowed.
  EXPECT_TRUE(WordWithinLimits(kUnsigned1000, 1000));
  EXPECT_FALSE(WordWithinLimits(kUnsigned1000, 1001));
  EXPECT_TRUE(WordWithinLimits(kSigned100, 0xFF9C));   // -100
  EXPECT_FALSE(WordWithinLimits(kSigned100, 0xFF9B));  // -101
  EXPECT_TRUE(WordWithinLimits(kUnsignedFull, 0xFFFF));
}

// Limits come from table texts, writability from the attribute and signedness from a negative
// scale. In these cases attributes 0 and 1 can be written and 2 cannot.
TEST(RadixValue, LimitsReadFromTheTableTexts) {
  struct Case {
    const char* minText;
    const char* maxText;
    int attribute;
    int scale;
    tagRadixCode expected;
  };
  const Case cases[] = {
      {"0", "1000", 0, 1, {0, 1000, true, false}},
      {"-10", " 4096", 1, -1, {-10, 4096, true, true}},
      {"0", "P01.02", 0, 1, {0, 0, true, false}},  // a reference counts as 0
      {"", "", 2, 1, {0, 0, false, false}},
  };
  for (const Case& c : cases) {
    tagFunCode code;
    code.minText = c.minText;
    code.maxText = c.maxText;
    code.attribute = c.attribute;
    code.scale = static_cast<std::int16_t>(c.scale);
    const tagRadixCode r = RadixCodeOf(code);
    // Fields are compared one by one so that a failure names the field that differs.
    EXPECT_EQ(r.minimum, c.expected.minimum) << c.maxText;
    EXPECT_EQ(r.maximum, c.expected.maximum) << c.maxText;
    EXPECT_EQ(r.writable, c.expected.writable) << c.maxText;
    EXPECT_EQ(r.isSigned, c.expected.isSigned) << c.maxText;
  }
  // A reference maximum takes only 0.
  tagFunCode ref;
  // With the reference read as 0 the range is 0 to 0, so the check accepts nothing but 0.
  ref.minText = "0";
  ref.maxText = "P01.02";
  ref.attribute = 0;
  EXPECT_TRUE(WordWithinLimits(RadixCodeOf(ref), 0));
  EXPECT_FALSE(WordWithinLimits(RadixCodeOf(ref), 1));
}

}  // namespace
