/*
 * Turns typed digits into a 16-bit word and the word back into texts, under the rules of one code.
 * RadixCodeOf first reduces the table entry to limits, writability and sign, and the other
 * functions work from that. Both word readers go through ReadDigits and then narrow its 64-bit
 * result to the word's range. EnabledBits only limits which bits can be toggled; WordWithinLimits
 * is the exact test.
 */
#include "app/model/radix_value.h"

#include "app/model/model_tables.h"
#include "app/model/param_values.h"

#include <cstdio>
#include <limits>

namespace {

// A limit text that is a plain decimal number (blanks and a sign before it); else 0.
int PlainLimit(const std::string& text) {
  std::size_t i = text.find_first_not_of(" \t");
  if (i == std::string::npos) return 0;
  if (text[i] == '-' || text[i] == '+') ++i;
  // A limit that names another parameter, such as "P01.02", stops here and counts as 0.
  if (i >= text.size() || text[i] < '0' || text[i] > '9') return 0;
  return TextToInt(text);
}

}  // namespace

std::optional<std::uint64_t> ReadDigits(std::string_view text, int base) {
  std::uint64_t value = 0;
  for (const char c : text) {
    const int digit = base == 16 ? HexDigitValue(c) : (c >= '0' && c <= '9' ? c - '0' : -1);
    if (digit < 0) return std::nullopt;
    const auto b = static_cast<std::uint64_t>(base);
    // Tested before multiplying, because unsigned arithmetic would wrap around silently.
    if (value > (std::numeric_limits<std::uint64_t>::max() - static_cast<std::uint64_t>(digit)) / b)
      return std::nullopt;
    value = value * b + static_cast<std::uint64_t>(digit);
  }
  return value;
}

tagRadixCode RadixCodeOf(const tagFunCode& code) {
  return {PlainLimit(code.minText), PlainLimit(code.maxText), code.attribute < 2, code.scale < 0};
}

std::optional<std::uint16_t> WordFromDecimal(const tagRadixCode& code, std::string_view text) {
  const bool negative = code.isSigned && !text.empty() && text[0] == '-';
  if (negative) text.remove_prefix(1);
  // A lone "-" is refused here, since ReadDigits would read the empty rest as 0.
  if (negative && text.empty()) return std::nullopt;
  const std::optional<std::uint64_t> v = ReadDigits(text, 10);
  if (!v) return std::nullopt;
  if (!code.isSigned) {
    if (*v > 0xFFFF) return std::nullopt;
    return static_cast<std::uint16_t>(*v);
  }
  // The negative side reaches one further: "-32768" gives 0x8000, while "32768" is refused.
  if (*v > (negative ? 32768u : 32767u)) return std::nullopt;
  const std::int64_t s = negative ? -static_cast<std::int64_t>(*v) : static_cast<std::int64_t>(*v);
  return static_cast<std::uint16_t>(static_cast<std::int16_t>(s));
}

std::optional<std::uint16_t> WordFromHex(std::string_view text) {
  const std::optional<std::uint64_t> v = ReadDigits(text, 16);
  if (!v || *v > 0xFFFF) return std::nullopt;
  return static_cast<std::uint16_t>(*v);
}

std::string DecimalText(const tagRadixCode& code, std::uint16_t word) {
  // The word 0xFFFF reads "-1" for a signed code and "65535" otherwise.
  return std::to_string(code.isSigned ? static_cast<int>(static_cast<std::int16_t>(word)) : static_cast<int>(word));
}

std::string HexText(std::uint16_t word) {
  char text[8];
  std::snprintf(text, sizeof text, "%X", static_cast<unsigned>(word));
  return text;
}

std::string BitText(std::uint16_t word, int bit) { return (word >> bit) & 1 ? "1" : "0"; }

std::uint16_t EnabledBits(const tagRadixCode& code) {
  if (!code.writable) return 0;
  // Negative numbers in two's complement set the high bits, so every bit must be open.
  if (code.isSigned && code.minimum < 0) return 0xFFFF;
  if (code.maximum <= 0) return 0;
  int highest = 0;
  for (int k = 0; k < 31; ++k)
    if ((code.maximum >> k) & 1) highest = k;
  // A maximum of 100 has bit 6 as its highest, giving the mask 0x7F. That still allows 127, which
  // WordWithinLimits then refuses.
  return highest >= 15 ? 0xFFFF : static_cast<std::uint16_t>((1u << (highest + 1)) - 1);
}

bool WordWithinLimits(const tagRadixCode& code, std::uint16_t word) {
  const int v = code.isSigned ? static_cast<int>(static_cast<std::int16_t>(word)) : static_cast<int>(word);
  return v >= code.minimum && v <= code.maximum;
}
