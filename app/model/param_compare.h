#pragma once
// The comparison of a drive's parameters with their defaults, over the rows the parameter
// editing view shows. Values are compared as numbers: the cached raw value against the raw value
// of the default text, so "5" and "5.0" at scale 10, or "0x000A" and "10", are equal. Defaults
// that depend on the drive, and codes of a kind other than options, decimal and hexadecimal,
// are not compared.
#include "app/model/para_edit_rows.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// The raw value of a code's default text; none when the default depends on the drive (the text
// is marker) or the code's kind is not compared.
std::optional<std::uint16_t> DefaultRawOfCode(const tagFunCode& code, const std::string& marker);

// The groups of the editing view's rows (hidden group only in hidden mode) that hold a code
// differing from its default, each with only those codes, in the view's order.
std::vector<tagParaGroupRow> CompareWithDefaults(const CMachine& drive, bool hiddenMode);

// The columns of a row of the comparison lists: code, name, value (and, for the list of
// differences, the default).
inline constexpr int kCompareCodeCell = 0;
inline constexpr int kCompareNameCell = 1;
inline constexpr int kCompareValueCell = 2;
inline constexpr int kCompareDefaultCell = 5;
