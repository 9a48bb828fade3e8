/*
 * Converts between table texts, raw 16-bit words and displayed numbers. DefaultRawValue and
 * FormatScaledValue go opposite ways by the same scale, the first through TextToDouble, the second
 * with the decimals of ScaleDecimals. The integer readers differ in strictness: TextToInt takes
 * the leading digits and saturates, while ParseLeadingNumber rejects the text with -1.
 * ParseLimitReference builds on TextToInt.
 */
#include "app/model/param_values.h"

#include <charconv>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <system_error>

int ScaleDecimals(int scale) {
  // Widened to long and made positive, so -100 gives 2 decimals just as 100 does.
  long s = std::labs(static_cast<long>(scale));
  int d = 0;
  while (s > 1) {
    s /= 10;
    ++d;
  }
  return d;
}

// Numbers are read and written in the "C" form whatever locale the user interface sets: the
// tables and the drive's texts always use a decimal point.
double TextToDouble(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
  // from_chars accepts a minus sign but no plus, so a plus is skipped by hand.
  if (i < text.size() && text[i] == '+') ++i;
  double v = 0;
  const char* first = text.data() + i;
  const auto r = std::from_chars(first, text.data() + text.size(), v, std::chars_format::general);
  // A number too large for a double also ends here as 0.
  return r.ec == std::errc() ? v : 0.0;
}

std::uint16_t DefaultRawValue(std::string_view defaultText, int scale,
                              std::string_view modelDependentText) {
  if (defaultText == modelDependentText) return kModelDependentValue;
  const double v = TextToDouble(defaultText);
  const double s = std::fabs(static_cast<double>(scale));
  // The 0.2 makes up for binary fractions before the cut: 0.29 at scale 100 computes to just under
  // 29 and would become 28, but 29.2 is cut to 29. For -1.5 at scale -10, -15.2 is cut to -15,
  // stored as 0xFFF1.
  double r = v >= 0 ? s * v + 0.2 : s * v - 0.2;
  // A default outside every integer has no raw value; keep the cast defined.
  if (!std::isfinite(r)) r = 0;
  // The bound lies just inside the range of long long, beyond which the cast would be undefined.
  r = std::fmax(std::fmin(r, 9.0e18), -9.0e18);
  const long long t = static_cast<long long>(r);  // truncates toward zero
  return static_cast<std::uint16_t>(static_cast<unsigned long long>(t) & 0xFFFFu);
}

std::string FormatScaledValue(std::uint16_t raw, int scale, bool hex) {
  // With scale -10 the word 0xFFF1 is read as -15 and shown as "-1.5".
  const int value = scale < 0 ? static_cast<int>(static_cast<std::int16_t>(raw)) : static_cast<int>(raw);
  const int magnitude = std::abs(scale);
  char buf[64];
  // A scale above 1 in size takes precedence over hex. Sizes 0 and 1 go on to the integer forms,
  // so there is no division by 0.
  if (magnitude > 1) {
    const auto r = std::to_chars(buf, buf + sizeof buf, static_cast<double>(value) / magnitude,
                                 std::chars_format::fixed, ScaleDecimals(scale));
    return std::string(buf, r.ptr);
  }
  if (hex) {
    std::snprintf(buf, sizeof buf, "0x%04X", static_cast<unsigned>(raw));
  } else {
    std::snprintf(buf, sizeof buf, "%d", value);
  }
  return buf;
}

int TextToInt(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  long long v = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    v = v * 10 + (text[i] - '0');
    // Held at one above INT_MAX, so that a minus sign can still reach INT_MIN; a positive value is
    // cut back below. Clamping at each digit also keeps long texts from overflowing.
    if (v > static_cast<long long>(INT_MAX) + 1) v = static_cast<long long>(INT_MAX) + 1;
  }
  if (negative) v = -v;
  if (v > INT_MAX) v = INT_MAX;
  return static_cast<int>(v);
}

int ParseLeadingNumber(std::string_view text) {
  static constexpr std::string_view kWideColon = "\xEF\xBC\x9A";  // U+FF1A
  std::size_t colon = std::string_view::npos;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == ':' || text.substr(i, kWideColon.size()) == kWideColon) {
      colon = i;
      break;
    }
  }
  if (colon == std::string_view::npos || colon == 0) return -1;
  long long v = 0;
  for (std::size_t i = 0; i < colon; ++i) {
    // Blanks are refused too: "12:x" gives 12, but "12 :x" gives -1.
    if (text[i] < '0' || text[i] > '9') return -1;
    v = v * 10 + (text[i] - '0');
    if (v > INT_MAX) return -1;
  }
  return static_cast<int>(v);
}

bool ParseLimitReference(std::string_view limitText, int& group, int& index) {
  std::size_t p = std::string_view::npos;
  for (std::size_t i = 0; i < limitText.size(); ++i) {
    if (limitText[i] == 'P' || limitText[i] == 'p') {
      p = i;
      break;
    }
  }
  if (p == std::string_view::npos) return false;
  const std::string_view rest = limitText.substr(p + 1);
  const std::size_t point = rest.find('.');
  if (point == std::string_view::npos) return false;
  // "P03.12" gives group 3 and index 12. On a false return group and index are left untouched.
  group = TextToInt(rest.substr(0, point));
  index = TextToInt(rest.substr(point + 1));
  return true;
}

void DecodeCodedParameter(int code, bool zq5500, int& group, int& index) {
  if (zq5500) {
    // Code 1203 gives group 12, index 3 here; the other form packs the same pair as 0x0C03.
    group = code / 100;
    index = code % 100;
  } else {
    group = code >> 8;
    index = code & 0xFF;
  }
}
