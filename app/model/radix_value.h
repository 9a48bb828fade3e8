#pragma once
// The arithmetic of the value dialogs: a 16-bit word shown bit by bit, in decimal and in
// hexadecimal. Digit strings are read in 64 bits and a value beyond the word is refused, so no
// typed digit is dropped without the user seeing it. A signed code (negative scale) shows and
// checks its word as a signed 16-bit number.
#include "app/model/model_tables.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// The value of a text of decimal (base 10) or hexadecimal (base 16, either case) digits; an
// empty text is 0. Nothing for another character or a value beyond 64 bits.
std::optional<std::uint64_t> ReadDigits(std::string_view text, int base);

// What the radix dialog needs of a code's table entry: the limits read as decimal numbers
// (a text that is no plain number counts as 0), whether it may be written, whether it is
// signed.
struct tagRadixCode {
  int minimum = 0;
  int maximum = 0;
  bool writable = false;
  bool isSigned = false;
};
tagRadixCode RadixCodeOf(const tagFunCode& code);

// The word of a typed decimal text: unsigned 0..65535, or for a signed code -32768..32767 with
// an optional leading '-' (its two's complement). Nothing for any other text.
std::optional<std::uint16_t> WordFromDecimal(const tagRadixCode& code, std::string_view text);
// The word of a typed hexadecimal text, 0..FFFF.
std::optional<std::uint16_t> WordFromHex(std::string_view text);

// "%d" of the word (signed for a signed code) and "%X" of it.
std::string DecimalText(const tagRadixCode& code, std::uint16_t word);
std::string HexText(std::uint16_t word);
// "1" or "0" for bit k of the word.
std::string BitText(std::uint16_t word, int bit);

// Which bits the user may toggle: none for a code that may not be written; every bit of a
// signed code that may go below 0; otherwise the bits up to the highest set bit of the maximum
// (none for a maximum of 0 or below).
std::uint16_t EnabledBits(const tagRadixCode& code);

// Whether OK takes the word: within the limits, the word read as signed for a signed code.
bool WordWithinLimits(const tagRadixCode& code, std::uint16_t word);
