// From a register back to its status row or parameter, and the texts of their values.
#include "app/model/machine.h"

#include "app/model/language_text.h"
#include "app/model/param_values.h"

#include <algorithm>

// Finds the status row at reg and sets count to the length of the run that starts there: the row
// itself plus the rows directly after it in the same read block. Without a match it returns 9999,
// which is no row, and sets count to the number of usable rows, so the result must be tested
// before it serves as an index.
int CMachine::GetStatusBlock(int reg, int& count) const {
  const tagStatusTable* status = m_pTables ? m_pTables->status : nullptr;
  const int rows = status ? std::min(status->count, kDriveStatusValues) : 0;
  for (int r = 0; r < rows; ++r) {
    if (GetStatusAddress(r) != reg) continue;
    int n = 1;
    while (r + n < rows && StatusReadBlock(r + n) == StatusReadBlock(r)) ++n;
    count = n;
    return r;
  }
  count = rows;
  return 9999;
}

std::string CMachine::FormatStatusValue(int row) const {
  const tagStatusTable* status = m_pTables ? m_pTables->status : nullptr;
  if (!status || row < 0 || row >= std::min(status->count, kDriveStatusValues)) return {};
  return FormatScaledValue(m_statusValue[row], status->rows[row].scale, m_bHexDisplay != 0);
}

std::string CMachine::FormatValue(int group, int index, std::uint16_t raw) const {
  const tagFunCode* code = ParaEntry(group, index);
  if (!code) return {};
  if (code->kind == 3) return "****";
  // The same number is an ordinary value for a parameter whose default text is not the
  // machine-type marker, so both conditions are needed.
  if (raw == kModelDependentValue && code->defaultText == GetLangText("IDS_TYPE_MACHINE")) return "****";
  // A kind 2 parameter is shown in hexadecimal even while the hexadecimal display is off.
  return FormatScaledValue(raw, code->scale, m_bHexDisplay != 0 || code->kind == 2);
}

std::string CMachine::FormatParaValue(int group, int index) const {
  if (group < 0 || group >= kDriveGroups || index < 0 || index >= kDriveGroupSize) return {};
  return FormatValue(group, index, m_paraValue[group][index]);
}

std::string CMachine::FormatParaValueByAddress(int reg) const {
  const int para = FindParaByAddress(reg);
  return para < 0 ? std::string{} : FormatParaValue(para >> 16, para & 0xFFFF);
}

std::string CMachine::GetOptionText(int value, int reg) const {
  const int para = FindParaByAddress(reg);
  const tagFunCode* code = para < 0 ? nullptr : ParaEntry(para >> 16, para & 0xFFFF);
  if (!code) return {};
  // A negative value is looked up as option 0.
  const int wanted = std::max(value, 0);
  for (const tagFunOption* o = code->options; o; o = o->next) {
    if (o->value == wanted) return o->text;
  }
  return {};
}

// Searches by the entry's code, unlike GetFaultName, which takes a position in the same table.
const tagAlarmEntry* CMachine::FindAlarm(int code) const {
  const tagAlarmTable* alarms = m_pTables ? m_pTables->alarms : nullptr;
  if (!alarms) return nullptr;
  const int n = std::min(alarms->count, MAX_ALARM_ROWS);
  for (int k = 0; k < n; ++k) {
    if (alarms->entries[k].code == code) return &alarms->entries[k];
  }
  return nullptr;
}
