/*
 * Turns a drive's model tables and cached raw values into the texts, images and edit-mode words of
 * the parameter editing view. ParaEditRows walks the groups and takes each group's code rows from
 * ParaGroupCodeRows, which gets the value cell from ParaEditValueText, where the code's kind picks
 * option text, unit position or number. The tables are looked up by model name and version on each
 * call, and nothing here changes the drive.
 */
#include "app/model/para_edit_rows.h"

#include "app/model/language_text.h"
#include "app/model/machine.h"
#include "app/model/modify_records.h"

#include <string_view>

namespace {

constexpr int kMarkNotSet = 7;
constexpr int kMarkSet = 8;
// The words of the tree-list's column edit modes: the mode and flags in bits 0..10, the column
// in bits 11..16, the option count in bits 25..31 (seven bits).
constexpr UINT kModeNone = 0x000;
constexpr UINT kModeNumber = 0x186;
constexpr UINT kModeOptionPointers = 0x28E;
constexpr int kMaxCountedOptions = 0x7F;

// The count is shifted as unsigned because 127 << 25 does not fit a signed int. Three options in
// mode 0x28E give 0x06000000 | 0x1800 | 0x28E = 0x06001A8E.
constexpr WPARAM ModeWord(UINT mode, int count = 0) {
  return static_cast<WPARAM>(static_cast<UINT>(count & 0x7F) << 25 | kParaEditValueColumn << 11 | mode);
}

}  // namespace

std::string OptionTextOf(const tagFunCode& code, std::uint16_t raw) {
  // The list is followed to its null end and the first match wins. Both sides are compared as
  // 16-bit words, so an option value of -1 would match raw 65535.
  for (const tagFunOption* o = code.options; o; o = o->next)
    if (static_cast<std::uint16_t>(o->value) == raw) return o->text;
  return g_strNoValue;
}

bool IsUnitPositionCode(const std::string& model, int group, int index) {
  return model == "ZQ5500" && group == 9 && (index == 12 || index == 31 || index == 50);
}

// Each letter covers twelve positions counted from 1: raw 13 is "B1" and raw 30 is "C6".
std::string UnitPositionText(std::uint16_t raw) {
  if (raw >= 1 && raw <= 12) return "A" + std::to_string(raw);
  if (raw >= 13 && raw <= 24) return "B" + std::to_string(raw - 12);
  if (raw >= 25 && raw <= 36) return "C" + std::to_string(raw - 24);
  return "0";
}

std::string ParaEditValueText(const CMachine& drive, int group, int index) {
  const tagFunCode* code = ParaEntryOf(drive, group, index);
  if (!code) return {};
  const std::uint16_t raw = drive.m_paraValue[group][index].load();
  switch (code->kind) {
    case 0:
      return OptionTextOf(*code, raw);
    case 1:
    case 2:
      if (IsUnitPositionCode(drive.GetModelName(), group, index)) return UnitPositionText(raw);
      return drive.FormatValue(group, index, raw);
    default:
      return "****";
  }
}

std::vector<tagParaCodeRow> ParaGroupCodeRows(const CMachine& drive, int g) {
  std::vector<tagParaCodeRow> codes;
  const tagModelTables* tables = FindModelTables(drive.GetModelName(), drive.GetVersion());
  if (!tables || g < 0 || g >= kDriveGroups) return codes;
  const tagFunGroup& group = tables->groups[static_cast<std::size_t>(g)];
  for (int k = 0; k < group.count; ++k) {
    const tagFunCode& code = group.entries[static_cast<std::size_t>(k)];
    // The count alone does not end the list: an entry at position 5 with index 0 stops the loop,
    // while index 0 at position 0 passes.
    if (code.index < k) break;
    tagParaCodeRow c;
    c.group = g;
    c.index = k;
    c.readOnly = code.attribute == 2;
    c.image = ModifyRowImage(code);
    c.cells[0] = FormatParaCode(g, k);
    c.cells[1] = code.name;
    c.cells[2] = ParaEditValueText(drive, g, k);
    c.cells[3] = ModifyLimitText(code, code.minText);
    c.cells[4] = ModifyLimitText(code, code.maxText);
    c.cells[5] = ModifyLimitText(code, code.defaultText);
    c.cells[6] = code.unit;
    codes.push_back(std::move(c));
  }
  return codes;
}

std::vector<tagParaGroupRow> ParaEditRows(const CMachine& drive, bool hiddenMode) {
  std::vector<tagParaGroupRow> rows;
  const tagModelTables* tables = FindModelTables(drive.GetModelName(), drive.GetVersion());
  if (!tables) return rows;
  // -1 equals no group number, so nothing is skipped in hidden mode or when the drive has no list
  // item.
  const int hidden = drive.m_pListItem && !hiddenMode ? drive.m_pListItem->hiddenGroup : -1;
  for (int g = 0; g < kDriveGroups; ++g) {
    const tagFunGroup& group = tables->groups[static_cast<std::size_t>(g)];
    if (group.count == 0 || g == hidden) continue;
    tagParaGroupRow row;
    row.group = g;
    row.heading = FormatLangText("IDS_CDownloadDlg_str5", g) + " " + group.name;
    // Counts the rows already listed, not g, so the colours still alternate when a group is
    // skipped: groups 0, 1 and 3 come out even, odd, even.
    row.background = rows.size() % 2 ? kGroupRowOdd : kGroupRowEven;
    row.codes = ParaGroupCodeRows(drive, g);
    rows.push_back(std::move(row));
  }
  return rows;
}

std::optional<WPARAM> ParaEditModeWord(const tagFunCode& code) {
  // No word at all differs from a word with kModeNone, which other uneditable kinds get.
  if (code.attribute == 2) return std::nullopt;
  switch (code.kind) {
    case 1:
      return ModeWord(kModeNumber);
    case 0: {
      const int count = code.optionCount;
      // ModeWord masks the count to seven bits, so 130 options would be announced as 2 without
      // this test.
      return ModeWord(kModeOptionPointers, count > kMaxCountedOptions ? 0 : count);
    }
    default:
      return ModeWord(kModeNone);
  }
}

// Any image other than the set mark, not just the unset one, turns into the set mark.
int ToggledMarkImage(int image) { return image == kMarkSet ? kMarkNotSet : kMarkSet; }
