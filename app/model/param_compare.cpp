/*
 * Finds the codes whose cached raw value differs from the default in the model's tables.
 * CompareWithDefaults filters the rows ParaEditRows builds, and DefaultRawOfCode turns each
 * default text into a 16-bit word by the code's kind. A default that yields no word leaves its
 * code out instead of counting as a difference.
 */
#include "app/model/param_compare.h"

#include "app/model/language_text.h"
#include "app/model/machine.h"
#include "app/model/modify_records.h"
#include "app/model/param_values.h"

#include <charconv>

namespace {

// "0x" or "0X" and hexadecimal digits, after leading blanks.
std::optional<std::uint16_t> HexDefault(const std::string& text) {
  std::size_t i = text.find_first_not_of(' ');
  // Asking for three characters from i keeps text[i + 1] in range and leaves room for one digit.
  if (i == std::string::npos || text.size() < i + 3 || text[i] != '0' || (text[i + 1] != 'x' && text[i + 1] != 'X'))
    return std::nullopt;
  unsigned long long value = 0;
  const char* first = text.data() + i + 2;
  const auto r = std::from_chars(first, text.data() + text.size(), value, 16);
  // No digit was read, as in "0xg". Text after valid digits is ignored, so "0x1F h" gives 31.
  if (r.ptr == first) return std::nullopt;
  return static_cast<std::uint16_t>(value & 0xFFFF);
}

}  // namespace

std::optional<std::uint16_t> DefaultRawOfCode(const tagFunCode& code, const std::string& marker) {
  if (code.defaultText == marker) return std::nullopt;
  switch (code.kind) {
    case 0:
      // Negative defaults wrap to their 16-bit word: -1 becomes 65535, comparable with the cached
      // value.
      return static_cast<std::uint16_t>(static_cast<unsigned>(TextToInt(code.defaultText)) & 0xFFFF);
    case 1:
      return DefaultRawValue(code.defaultText, code.scale, marker);
    case 2:
      if (auto hex = HexDefault(code.defaultText)) return hex;
      return DefaultRawValue(code.defaultText, code.scale, marker);
    default:
      return std::nullopt;
  }
}

std::vector<tagParaGroupRow> CompareWithDefaults(const CMachine& drive, bool hiddenMode) {
  const std::string marker = GetLangText("IDS_TYPE_MACHINE");
  std::vector<tagParaGroupRow> differing;
  for (tagParaGroupRow& group : ParaEditRows(drive, hiddenMode)) {
    tagParaGroupRow out;
    out.group = group.group;
    out.heading = group.heading;
    // Kept from the full view, so neighbouring groups here may share a colour.
    out.background = group.background;
    for (tagParaCodeRow& row : group.codes) {
      const tagFunCode* code = ParaEntryOf(drive, row.group, row.index);
      if (!code) continue;
      const std::optional<std::uint16_t> def = DefaultRawOfCode(*code, marker);
      if (def && *def != drive.m_paraValue[row.group][row.index].load()) out.codes.push_back(std::move(row));
    }
    if (!out.codes.empty()) differing.push_back(std::move(out));
  }
  return differing;
}
