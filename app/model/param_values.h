#pragma once
// Raw parameter values and their texts: the defaults computed from the tables, the display of
// a raw word by its scale, and the small text-to-number readings that the value checks and the
// option lists share. A raw value is the unsigned 16-bit word exchanged with the drive; a scale
// is a signed power of ten (negative: the value is signed), never 0.
#include <cstdint>
#include <string>
#include <string_view>

// The raw value of a default that depends on the model (shown as "****").
constexpr std::uint16_t kModelDependentValue = 0xFFFF;

// Decimals shown for a scale: 1 gives 0, 10 gives 1, 100 gives 2.
int ScaleDecimals(int scale);

// The raw default of a parameter: kModelDependentValue when the default text is exactly the
// model-dependent marker text, else truncate(|scale| * v +/- 0.2) toward zero, low 16 bits.
std::uint16_t DefaultRawValue(std::string_view defaultText, int scale,
                              std::string_view modelDependentText);

// The value of a raw word by its scale: signed 16-bit for a negative scale; "%0.*f" of
// value / |scale| with its decimals when |scale| > 1, else "0x%04X" when hex, else "%d".
std::string FormatScaledValue(std::uint16_t raw, int scale, bool hex);

// Leading decimal floating-point number of a text (leading blanks allowed); 0 when none.
double TextToDouble(std::string_view text);
// Decimal value of a text (leading blanks and a sign allowed; 0 when no digits lead);
// saturates at the int range.
int TextToInt(std::string_view text);
// The number in front of the first colon (":" or the full-width colon U+FF1A); -1 when the text
// starts with a colon, holds anything but digits before it, or has no colon.
int ParseLeadingNumber(std::string_view text);

// A limit text that refers to another parameter: upper-cased, the text after its first "P" is
// split at the first point into group and index (decimal). False when the text has no "P" or no
// point after it.
bool ParseLimitReference(std::string_view limitText, int& group, int& index);

// A coded parameter of the model list: group * 100 + index on the ZQ5500, group << 8 | index on
// every other model.
void DecodeCodedParameter(int code, bool zq5500, int& group, int& index);
