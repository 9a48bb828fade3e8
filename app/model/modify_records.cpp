/*
 * Turns a committed parameter change into a register write, a stored record and a view row, and
 * turns stored records back into rows. Records hold raw words and a packed code, so ModifyRowsOf
 * needs the drive's tables to rebuild the texts. New and stored changes both get their names and
 * limits through ParaEntryOf.
 */
#include "app/model/modify_records.h"

#include "app/model/machine.h"
#include "app/model/param_values.h"
#include "app/model/value_commit.h"
#include "app/model/view_services.h"
#include "filebase/ConverterFile.h"
#include "filebase/ValueInfo.h"

#include <cstdio>

namespace {

bool HoldsRecord(CConverterFile& store, const tagValueInfo& record) {
  const int count = store.GetModifyCount();
  for (int k = 0; k < count; ++k) {
    const auto stored = store.GetModify(k);
    if (stored && IsSameRecord(*stored, record)) return true;
  }
  return false;
}

// The value text of a stored raw word, as the views show the code.
std::string StoredValueText(const CMachine& drive, const tagFunCode& code, int group, int index,
                            std::uint16_t raw) {
  // Options are looked up by register address, other kinds are formatted by code; a raw word
  // without an option text shows g_strNoValue.
  if (code.kind != 0) return drive.FormatValue(group, index, raw);
  const std::string text = drive.GetOptionText(raw, drive.GetParaAddress(group, index));
  return text.empty() ? g_strNoValue : text;
}

}  // namespace

// The pointer leads into the shared table block, so it must not outlive that block.
const tagFunCode* ParaEntryOf(const CMachine& drive, int group, int index) {
  if (group < 0 || group >= kDriveGroups || index < 0) return nullptr;
  const tagModelTables* tables = FindModelTables(drive.GetModelName(), drive.GetVersion());
  if (!tables) return nullptr;
  const tagFunGroup& g = tables->groups[static_cast<std::size_t>(group)];
  return index < g.count ? &g.entries[static_cast<std::size_t>(index)] : nullptr;
}

std::string FormatParaCode(int group, int index) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "P%02d.%02d", group, index);
  return buf;
}

// Undoes the packing of ParseParaCode: 196620 gives group 3 and index 12. On failure group and
// index keep their old values.
bool SplitParaCode(const std::string& code, int& group, int& index) {
  const int para = ParseParaCode(code);
  if (para < 0) return false;
  group = para >> 16;
  index = para & 0xFFFF;
  return true;
}

// The code sits in values[0] with the group in the upper 16 bits, followed by the new and then the
// old raw word. ModifyRowsOf relies on this order.
tagValueInfo MakeModifyRecord(int group, int index, std::uint16_t newRaw, std::uint16_t oldRaw,
                              const std::string& time) {
  tagValueInfo record;
  record.nStrings = 1;
  record.strings[0] = time;
  record.nValues = 3;
  record.values[0] = static_cast<std::int32_t>(static_cast<std::uint32_t>(group) << 16 | (static_cast<std::uint32_t>(index) & 0xFFFF));
  record.values[1] = newRaw;
  record.values[2] = oldRaw;
  return record;
}

// The write is queued before anything is stored, so a refused write leaves no trace. A duplicate
// record still returns 0, since its write is already queued. Without a record store the view gets
// its row all the same.
int RecordModification(CMachine* drive, const tagModifyTexts& texts) {
  int group = -1, index = -1;
  if (!drive || !SplitParaCode(texts.code, group, index)) return -1;
  const tagFunCode* code = ParaEntryOf(*drive, group, index);
  if (!code) return -1;
  const std::uint16_t newRaw = RawFromValueText(*code, texts.newText);
  const std::uint16_t oldRaw = RawFromValueText(*code, texts.oldText);
  // A code without a register on the drive's link is never written to register -1, and a
  // change that is not on its way to the drive is not recorded as made.
  const int reg = drive->GetParaAddress(group, index);
  if (reg < 0 || !drive->WriteRegister(reg, newRaw)) return -1;

  const tagValueInfo record = MakeModifyRecord(group, index, newRaw, oldRaw, texts.time);
  // Counts the oldest records removed to make room, so the view can be told; with 100 on file, one
  // goes and dropped is 1. The loop ends if a deletion fails.
  int dropped = 0;
  if (CConverterFile* store = drive->m_pRecordStore.load()) {
    // An equal record is already on file and on the list: neither changes.
    if (HoldsRecord(*store, record)) return 0;
    while (store->GetModifyCount() >= kMaxModifyRecords && store->DelModify(0)) ++dropped;
    store->AddModify(record);
  }
  if (g_pFormviewModifyPara) g_pFormviewModifyPara->AddRecordRow(drive, texts, dropped);
  return 0;
}

int ModifyRowImage(const tagFunCode& code) {
  if (code.attribute == 0) return 2;
  if (code.attribute == 1) return 3;
  return code.batchMode == 2 ? 5 : 4;
}

// For a hexadecimal code "255" becomes "0x00FF". A text whose first non-blank character is no
// digit, such as the reference "P01.02", stays as it is.
std::string ModifyLimitText(const tagFunCode& code, const std::string& text) {
  if (code.kind != 2) return text;
  std::size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  if (i == text.size() || text[i] < '0' || text[i] > '9') return text;
  char buf[16];
  std::snprintf(buf, sizeof buf, "0x%04X", static_cast<unsigned>(TextToInt(text)) & 0xFFFFu);
  return buf;
}

tagModifyRow MakeModifyRow(const CMachine& drive, const tagModifyTexts& texts) {
  tagModifyRow row;
  row.code = texts.code;
  row.newText = texts.newText;
  row.oldText = texts.oldText;
  row.time = texts.time;
  int group = -1, index = -1;
  const tagFunCode* code = SplitParaCode(texts.code, group, index) ? ParaEntryOf(drive, group, index) : nullptr;
  // Without a table entry the row keeps the change's own texts and the default icon.
  if (!code) return row;
  row.image = ModifyRowImage(*code);
  row.name = code->name;
  row.minText = ModifyLimitText(*code, code->minText);
  row.maxText = ModifyLimitText(*code, code->maxText);
  row.defaultText = ModifyLimitText(*code, code->defaultText);
  return row;
}

std::vector<tagModifyRow> ModifyRowsOf(const CMachine& drive) {
  std::vector<tagModifyRow> rows;
  CConverterFile* store = drive.m_pRecordStore.load();
  if (!store) return rows;
  for (int k = store->GetModifyCount() - 1; k >= 0; --k) {
    const auto record = store->GetModify(k);
    // Records that cannot be read or lack one of the three values are passed over.
    if (!record || record->nValues < 3) continue;
    const int group = static_cast<int>(static_cast<std::uint32_t>(record->values[0]) >> 16);
    const int index = record->values[0] & 0xFFFF;
    tagModifyTexts texts;
    texts.code = FormatParaCode(group, index);
    texts.time = record->nStrings > 0 ? record->strings[0] : std::string();
    // For a code the tables lack, the raw words cannot be formatted, so both value texts stay
    // empty.
    if (const tagFunCode* code = ParaEntryOf(drive, group, index)) {
      texts.newText = StoredValueText(drive, *code, group, index, static_cast<std::uint16_t>(record->values[1]));
      texts.oldText = StoredValueText(drive, *code, group, index, static_cast<std::uint16_t>(record->values[2]));
    }
    rows.push_back(MakeModifyRow(drive, texts));
  }
  return rows;
}

int HelpContextOfCode(const std::string& code) {
  if (code.empty()) return 60000;
  // Takes the two characters after the first as the group: "P03.12" gives 10003.
  return 10000 + TextToInt(code.size() > 1 ? code.substr(1, 2) : std::string());
}
