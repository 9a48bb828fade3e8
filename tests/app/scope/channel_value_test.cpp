// Channel value texts by scaling kind, scale and sign, their axis form, the hexadecimal cells of
// the channel list, the time between the cursors and the line-break swap.
#include "app/scope/chart/channel_value.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <limits>

namespace {

// One raw value with the scaling of its channel and the two texts expected from it. The fields are
// filled by position, so a new field belongs at the end or every row shifts.
struct ValueCase {
  const char* what;
  std::int32_t kind;
  std::int16_t scale;
  float factor;
  std::int32_t fullScale;
  std::int32_t precision;
  int reference;  // raw value of the referenced parameter; -1 none
  std::int32_t refScale;
  std::int32_t refFactorFlag;
  float refFactor;
  std::int64_t r;
  bool recording;
  const char* text;
  const char* axis;
};

// Builds a channel from a case. The channel keeps a pointer to ref, not its value, so ref must
// outlive the returned channel. Just the first reference slot is filled.
tagOsciChannel Channel(const ValueCase& t, std::atomic<std::uint16_t>& ref) {
  tagOsciChannel c{};
  c.nScaleKind = t.kind;
  c.sScale = t.scale;
  c.fFactor = t.factor;
  c.nFullScale = t.fullScale;
  c.nPrecision = t.precision;
  // The -1 that marks a missing reference would become 65535 in a 16-bit word, so 0 is stored and
  // the null pointer below tells the channel that there is no reference.
  ref = static_cast<std::uint16_t>(t.reference < 0 ? 0 : t.reference);
  c.pRefValue[0] = t.reference < 0 ? nullptr : &ref;
  c.nRefScale[0] = t.refScale;
  c.bRefFactor[0] = t.refFactorFlag;
  c.fRefFactor[0] = t.refFactor;
  return c;
}

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

// With a factor the value is raw x factor / full scale, and the precision sets the decimals: 2048
// x 50 / 4096 = 25, shown as "25.00" for precision 100 and "25" for precision 1. Kinds 2, 4, 5 and
// 6 take the referenced parameter instead, divided by the magnitude of its scale: 500 / 10 = 50.
// While a recording is shown they fall back to the channel's own factor. A zero divisor, a factor
// that is not finite or an unknown kind gives an empty text.
TEST(ChannelValue, TextsByScalingKindScaleAndSign) {
  const ValueCase cases[] = {
      {"integer", 0, 1, 0, 0, 0, -1, 0, 0, 0, 1234, false, "1234", "1234"},
      {"integer difference", 0, 1, 0, 0, 0, -1, 0, 0, 0, -70000, false, "-70000", "-70000"},
      {"unsigned, 2 decimals", 0, 100, 0, 0, 0, -1, 0, 0, 0, 40000, false, "400.00", "400.00"},
      {"signed, 1 decimal", 0, -10, 0, 0, 0, -1, 0, 0, 0, -125, false, "-12.5", "-12.5"},
      {"signed integer", 0, -1, 0, 0, 0, -1, 0, 0, 0, -5, false, "-5", "-5"},
      {"scale 0", 0, 0, 0, 0, 0, -1, 0, 0, 0, 5, false, "", ""},
      {"recording, kind 0 the same", 0, 100, 9, 4096, 10, -1, 0, 0, 0, 40000, true, "400.00", "400.00"},
      {"factor", 1, 1, 50, 4096, 100, -1, 0, 0, 0, 2048, false, "25.00", "25.00"},
      {"factor, negative difference", 1, 1, 50, 4096, 100, -1, 0, 0, 0, -2048, false, "-25.00", "-25.00"},
      {"factor of kind 3", 3, 1, 10, 16384, 10, -1, 0, 0, 0, 16384, false, "10.0", "10.0"},
      {"precision 1: no decimals", 1, 1, 50, 4096, 1, -1, 0, 0, 0, 2048, false, "25", "25"},
      {"full scale 0", 1, 1, 50, 0, 100, -1, 0, 0, 0, 2048, false, "", ""},
      {"factor not a number", 1, 1, kNaN, 4096, 100, -1, 0, 0, 0, 2048, false, "", ""},
      {"factor infinite", 3, 1, kInf, 16384, 100, -1, 0, 0, 0, 1, false, "", ""},
      {"reference", 2, 1, 50, 4096, 10, 380, 1, 0, 0, 4096, false, "380.0", "380.0"},
      {"reference with its factor (not on the axis)", 2, 1, 50, 4096, 10, 380, 1, 1, 0.5f, 4096, false, "190.0",
       "380.0"},
      {"reference while a recording is shown", 2, 1, 50, 4096, 10, 380, 1, 1, 0.5f, 4096, true, "50.0", "50.0"},
      {"reference scale's magnitude", 4, 1, 0, 16384, 100, 500, -10, 0, 0, 16384, false, "50.00", "50.00"},
      {"kind 5 adds 2000", 5, 1, 0, 32767, 10, 380, 1, 0, 0, 32767, false, "2380.0", "2380.0"},
      {"kind 6", 6, 1, 0, 2896, 10, 100, 1, 0, 0, 1448, false, "50.0", "50.0"},
      {"reference scale 0", 6, 1, 0, 2896, 10, 100, 0, 0, 0, 1448, false, "", ""},
      {"reference scale 0, recording shown", 6, 1, 50, 2896, 10, 100, 0, 0, 0, 1448, true, "25.0", "25.0"},
      {"no referenced parameter", 2, 1, 50, 4096, 10, -1, 1, 0, 0, 4096, false, "", ""},
      {"kind 7", 7, 1, 50, 4096, 10, 380, 1, 0, 0, 4096, false, "", ""},
      {"kind -1", -1, 1, 50, 4096, 10, 380, 1, 0, 0, 4096, true, "", ""},
  };
  for (const ValueCase& t : cases) {
    // Names the case in the failure output, since both checks below share one loop.
    SCOPED_TRACE(t.what);
    std::atomic<std::uint16_t> ref{0};
    const tagOsciChannel c = Channel(t, ref);
    EXPECT_EQ(OsciValueText(c, t.r, t.recording), t.text);
    // The axis text differs from the value text in one case, where the reference has its own
    // factor: 380 x 0.5 = 190 in the value, but 380 on the axis.
    EXPECT_EQ(OsciAxisValueText(c, t.r, t.recording), t.axis);
  }
}

// The parameter is read each time a text is made: 2048 x 380 / 4096 = 190, and after the word
// changes to 500 the same channel gives 250 without being rebuilt.
TEST(ChannelValue, FollowsTheReferencedParameterLive) {
  std::atomic<std::uint16_t> ref{0};
  const ValueCase t{"", 2, 1, 0, 4096, 10, 380, 1, 0, 0, 0, false, "", ""};
  const tagOsciChannel c = Channel(t, ref);
  EXPECT_EQ(OsciValueText(c, 2048, false), "190.0");
  ref = 500;
  EXPECT_EQ(OsciValueText(c, 2048, false), "250.0");
}

// Radix 10 passes the text through. In radix 16 the fraction is dropped toward zero (25.75 gives
// 0x19, -0.5 gives 0x0), negative values show as 32-bit two's complement, and values beyond 32
// bits are clamped to the nearest limit. Latest is padded to four digits, Cursor and Statistic are
// not. An empty text becomes 0x0 for a statistic but stays empty for the other two.
TEST(ChannelValue, ListCellsInHexadecimal) {
  struct Case {
    const char* text;
    int radix;
    enOsciListCell cell;
    const char* shown;
  };
  const Case cases[] = {
      {"100", 10, enOsciListCell::Latest, "100"},
      {"", 10, enOsciListCell::Statistic, ""},
      {"100", 16, enOsciListCell::Latest, "0x0064"},
      {"100", 16, enOsciListCell::Cursor, "0x64"},
      {"25.75", 16, enOsciListCell::Cursor, "0x19"},
      {"-0.5", 16, enOsciListCell::Cursor, "0x0"},
      {"", 16, enOsciListCell::Latest, ""},
      {"", 16, enOsciListCell::Cursor, ""},
      {"", 16, enOsciListCell::Statistic, "0x0"},
      {"-1", 16, enOsciListCell::Statistic, "0xFFFFFFFF"},
      {"-1", 16, enOsciListCell::Latest, "0xFFFFFFFF"},
      {"1e30", 16, enOsciListCell::Statistic, "0x7FFFFFFF"},
      {"-1e30", 16, enOsciListCell::Statistic, "0x80000000"},
  };
  for (const Case& t : cases) {
    SCOPED_TRACE(std::string(t.text) + " radix " + std::to_string(t.radix));
    EXPECT_EQ(OsciListCellText(t.text, t.radix, t.cell), t.shown);
  }
}

// The full width lasts period x samples / 64 milliseconds: 32 x 20000 / 64 = 10000. The cursor
// positions are fractions measured from opposite edges, so the share between them is the magnitude
// of 1 - a - b: 0.25 and 0.25 leave one half, and so do 0.75 and 0.75. The longest case,
// 10,000,000 ms, gives 166 minutes and 40 seconds.
TEST(ChannelValue, TimeBetweenTheCursors) {
  struct Case {
    std::int32_t period, samples;
    float a, b;
    const char* text;
  };
  const Case cases[] = {
      {32, 20'000, 0.25f, 0.25f, "00:05:000"},   // 32 x 312.5 x 0.5
      {32, 20'000, 0.75f, 0.75f, "00:05:000"},   // crossed: the distance, not its sign
      {32, 20'000, 0.0f, 0.0f, "00:10:000"},
      {32, 20'000, 0.5f, 0.5f, "00:00:000"},     // both on one column
      {1000, 640'000, 0.0f, 0.0f, "166:40:000"},  // minutes are not wrapped
      {0, 20'000, 0.0f, 0.0f, "00:00:000"},
  };
  for (const Case& t : cases) {
    SCOPED_TRACE(t.text);
    EXPECT_EQ(OsciMinSecMsText(OsciCursorSpanMs(t.period, t.samples, t.a, t.b)), t.text);
  }
}

// The swap replaces single characters, so a "\r\n" pair becomes "\r\r" and comes back as "\n\n".
// Only a text without "\r" survives the round trip unchanged.
TEST(ChannelValue, SwapLineBreaksBothWays) {
  EXPECT_EQ(SwapLineBreaks("a\nb\r\nc", true), "a\rb\r\rc");
  EXPECT_EQ(SwapLineBreaks("a\rb\r\rc", false), "a\nb\n\nc");
  EXPECT_EQ(SwapLineBreaks(SwapLineBreaks("two\nlines", true), false), "two\nlines");
  EXPECT_EQ(SwapLineBreaks("", true), "");
}

}  // namespace
