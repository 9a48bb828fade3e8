/*
 * Turns the marks in a drive's record store into rows for the view and filters the keys of its
 * value editor. A mark packs group and index into one int and is stored as a one-value record, so
 * storing and deleting both start with a linear search for an equal record. Showing goes the other
 * way: the stored marks are tested against the drive's tables, and a mark that passes is turned
 * into a row of texts.
 */
#include "app/model/select_para_rows.h"

#include "app/model/drive_messages.h"
#include "app/model/machine.h"
#include "app/model/modify_records.h"
#include "app/model/para_edit_rows.h"
#include "filebase/ConverterFile.h"
#include "filebase/ValueInfo.h"

tagValueInfo MakeMarkRecord(int mark) {
  tagValueInfo record;
  record.nStrings = 0;
  record.nValues = 1;
  record.values[0] = mark;
  return record;
}

std::vector<int> StoredMarks(CConverterFile& store) {
  std::vector<int> marks;
  const int count = store.GetMarkCount();
  for (int k = 0; k < count; ++k) {
    const auto record = store.GetMark(k);
    // A position may yield no record or one without a value. Skipping these means that an entry's
    // place in the result can differ from its position in the store, so deletion searches for the
    // position itself.
    if (record && record->nValues >= 1) marks.push_back(record->values[0]);
  }
  return marks;
}

int FindMarkRecord(CConverterFile& store, int mark) {
  const tagValueInfo wanted = MakeMarkRecord(mark);
  const int count = store.GetMarkCount();
  for (int k = 0; k < count; ++k) {
    const auto record = store.GetMark(k);
    if (record && IsSameRecord(*record, wanted)) return k;
  }
  return -1;
}

bool StoreMark(CConverterFile& store, int mark) {
  // The search comes first and ends the expression on a hit, so storing a mark twice succeeds
  // without adding a second record.
  return FindMarkRecord(store, mark) >= 0 || store.AddMark(MakeMarkRecord(mark));
}

bool DeleteMark(CConverterFile& store, int mark) {
  const int k = FindMarkRecord(store, mark);
  return k >= 0 && store.DelMark(k);
}

bool IsMarkShown(const CMachine& drive, int mark, bool hiddenMode) {
  // Tested before hidden mode, so that mode cannot bring up a code the tables lack.
  if (!ParaEntryOf(drive, MarkGroup(mark), MarkIndex(mark))) return false;
  return hiddenMode || !drive.m_pListItem || drive.m_pListItem->hiddenGroup != MarkGroup(mark);
}

std::vector<int> ShownMarks(const CMachine& drive, bool hiddenMode) {
  std::vector<int> shown;
  // Loaded once, so the pointer tested is the one used in the loop.
  CConverterFile* store = drive.m_pRecordStore.load();
  if (!store) return shown;
  for (const int mark : StoredMarks(*store))
    if (IsMarkShown(drive, mark, hiddenMode)) shown.push_back(mark);
  return shown;
}

std::string SelectParaValueText(const CMachine& drive, int mark) {
  return ParaEditValueText(drive, MarkGroup(mark), MarkIndex(mark));
}

tagSelectParaRow SelectParaRow(const CMachine& drive, int mark) {
  tagSelectParaRow row;
  row.mark = mark;
  const int group = MarkGroup(mark), index = MarkIndex(mark);
  // cells[k] is view column k + 1, because column 0 holds the check box.
  row.cells[0] = FormatParaCode(group, index);
  const tagFunCode* code = ParaEntryOf(drive, group, index);
  if (!code) return row;
  row.image = ModifyRowImage(*code);
  row.grey = code->attribute != 0 && code->attribute != 1;
  row.cells[1] = code->name;
  row.cells[2] = SelectParaValueText(drive, mark);
  row.cells[3] = ModifyLimitText(*code, code->minText);
  row.cells[4] = ModifyLimitText(*code, code->maxText);
  row.cells[5] = ModifyLimitText(*code, code->defaultText);
  row.cells[6] = code->unit;
  return row;
}

bool ReadCoversMark(const CMachine& drive, LPARAM read, int mark) {
  const int first = drive.GetParaAddress(DriveParamGroup(read), DriveParamIndex(read));
  const int count = DriveParamCount(read);
  const int reg = drive.GetParaAddress(MarkGroup(mark), MarkIndex(mark));
  // A negative register means there is none. With first 100 and count 3, registers 100 to 102 are
  // covered and 103 is not.
  return first >= 0 && reg >= 0 && reg >= first && reg < first + count;
}

bool SelectParaKeyPasses(int vk, const tagFunCode& code, const std::u16string& text, int caret) {
  if ((vk >= '0' && vk <= '9') || vk == kVkDelete || vk == kVkBack) return true;
  if (vk == kVkMinus) return code.scale < 0 && caret == 0;
  if (vk == kVkPeriod) {
    // In "-5" a point at caret 1 would give "-.5" and is refused; at caret 2 it gives "-5." and
    // may pass.
    const bool behindLeadingMinus = caret == 1 && !text.empty() && text[0] == u'-';
    return caret != 0 && text.find(u'.') == std::u16string::npos && !behindLeadingMinus && code.scale != 1 &&
           code.scale != -1;
  }
  return false;
}
