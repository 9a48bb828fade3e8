/*
 * Checks the conversions between parameter text and raw 16-bit words, and the parsers for numbers,
 * limit references and coded parameters. The scale is the factor between the shown and the raw
 * value, and a negative scale marks the raw word as signed. The functions keep no state, so each
 * table row stands alone.
 */
#include "app/model/param_values.h"

#include <gtest/gtest.h>

namespace {

struct DefaultCase {
  const char* text;
  int scale;
  std::uint16_t raw;
};

TEST(ParamValues, DefaultRawValueByScaleAndSign) {
  // With scale -10, "-1.5" becomes -15, stored as 65536 - 15 = 65521. "0.29" times 100 falls just
  // below 29 in binary floating point, so cutting off the fraction would give 28. 70000 keeps its
  // low 16 bits, 4464, and the overflowing 1e400 gives 0.
  const DefaultCase cases[] = {
      {"1.5", 10, 15},     {"0.29", 100, 29},  {"-1.5", -10, 65521}, {"-0.5", -10, 65531},
      {"0", 1, 0},         {"30000", 1, 30000}, {"70000", 1, 70000 & 0xFFFF},
      {"Model dependent", 1, 0xFFFF},          {"abc", 10, 0},        {"", 1, 0},
      {" 2.5", 10, 25},    {"-0", -1, 0},       {"1e400", 1, 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(DefaultRawValue(c.text, c.scale, "Model dependent"), c.raw) << c.text << " " << c.scale;
  }
}

TEST(ParamValues, FormatsRawValuesByScale) {
  // The hex flag counts only at scale 1: 26 prints as 0x001A there, but as 2.6 at scale 10.
  struct Case {
    std::uint16_t raw;
    int scale;
    bool hex;
    const char* text;
  } const cases[] = {
      {15, 10, false, "1.5"},       {29, 100, false, "0.29"},    {65521, -10, false, "-1.5"},
      {65521, 10, false, "6552.1"}, {65535, -1, false, "-1"},    {65535, 1, false, "65535"},
      {26, 1, true, "0x001A"},      {26, 10, true, "2.6"},       {7, 1000, false, "0.007"},
      {0, -100, false, "0.00"},
  };
  for (const auto& c : cases) EXPECT_EQ(FormatScaledValue(c.raw, c.scale, c.hex), c.text) << c.raw;
  EXPECT_EQ(ScaleDecimals(1), 0);
  EXPECT_EQ(ScaleDecimals(-10), 1);
  EXPECT_EQ(ScaleDecimals(100), 2);
}

TEST(ParamValues, ReadsLeadingNumbers) {
  struct Case {
    const char* text;
    int value;
  } const cases[] = {
      {"12:abc", 12}, {"12\xEF\xBC\x9A" "abc", 12}, {"12", -1}, {":12", -1}, {"1a:", -1},
      {"", -1},       {"0:off", 0},                   {"99999999999:x", -1},
  };
  // The digits must run straight up to a colon, plain or full-width; otherwise, or on overflow,
  // the result is -1.
  for (const auto& c : cases) EXPECT_EQ(ParseLeadingNumber(c.text), c.value) << c.text;
  EXPECT_EQ(TextToInt("  -42abc"), -42);
  EXPECT_EQ(TextToInt("abc"), 0);
  // Here an overflowing number is clamped to the largest int, not rejected.
  EXPECT_EQ(TextToInt("99999999999"), 2147483647);
  EXPECT_DOUBLE_EQ(TextToDouble(" 5.5x"), 5.5);
  EXPECT_DOUBLE_EQ(TextToDouble("P01.02"), 0.0);
}

TEST(ParamValues, LimitReferencesAndCodedParameters) {
  int g = -1, i = -1;
  EXPECT_TRUE(ParseLimitReference("P01.02", g, i));
  EXPECT_EQ(g, 1);
  EXPECT_EQ(i, 2);
  EXPECT_TRUE(ParseLimitReference("p45.03", g, i));
  EXPECT_EQ(g, 45);
  EXPECT_EQ(i, 3);
  EXPECT_FALSE(ParseLimitReference("100", g, i));
  EXPECT_FALSE(ParseLimitReference("P12", g, i));

  // The flag selects decimal packing, 12 * 100 + 3; without it the group is the high byte, 0x0C.
  DecodeCodedParameter(1203, true, g, i);
  EXPECT_EQ(g, 12);
  EXPECT_EQ(i, 3);
  DecodeCodedParameter(0x0C03, false, g, i);
  EXPECT_EQ(g, 12);
  EXPECT_EQ(i, 3);
}

}  // namespace
