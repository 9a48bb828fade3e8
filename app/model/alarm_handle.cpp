/*
 * Turns one alarm-handling record into its two display cells, and picks the alarm label from a
 * live register of the drive. The record's code is looked up first; the answer says which value
 * holds the bit mask and which text row bit 0 stands for, and the set bits then become the second
 * cell.
 */
#include "app/model/alarm_handle.h"

#include "app/model/day_records.h"
#include "app/model/fault_texts.h"
#include "app/model/language_text.h"
#include "app/model/machine.h"
#include "filebase/ValueInfo.h"

#include <algorithm>
#include <cstdint>

namespace {

std::int32_t ValueOf(const tagValueInfo& record, int k) {
  // The smaller of the record's own count and the array size is the limit, so an oversized count
  // cannot read past the array.
  return k < std::min(record.nValues, tagValueInfo::kMaxValues) ? record.values[static_cast<std::size_t>(k)] : 0;
}

}  // namespace

std::optional<tagAlarmHandleRows> AlarmHandleRows(int code) {
  if (code == 0) return tagAlarmHandleRows{3, 58};
  if (code >= 1 && code <= 36) return tagAlarmHandleRows{3, 104};
  if (code == 98) return tagAlarmHandleRows{3, 64};
  if (code == 99) return tagAlarmHandleRows{4, 76};
  return std::nullopt;
}

std::vector<std::string> AlarmHandleRowTexts(const CMachine& drive, const tagValueInfo& record,
                                             const tagHistoryDate& date) {
  std::vector<std::string> texts{HistoryRowTime(date, ValueOf(record, 0)), {}};
  if (drive.GetModelName() != "ZQ5500" || ValueOf(record, 1) == 0) return texts;
  const std::optional<tagAlarmHandleRows> rows = AlarmHandleRows(ValueOf(record, 2));
  if (!rows) return texts;
  const auto mask = static_cast<std::uint32_t>(ValueOf(record, rows->maskValue));
  std::string text;
  for (int b = 0; b < 16; ++b) {
    // With code 98 and a mask of 5, bits 0 and 2 pass and take the texts of rows 64 and 66.
    if ((mask >> b & 1U) == 0) continue;
    if (!text.empty()) text += ";";
    text += std::to_string(b) + " " + FaultTextsOfRow(drive, rows->firstRow + b).name;
  }
  texts[1] = text;
  return texts;
}

tagAlarmLabel AlarmHandleLabel(const CMachine& drive) {
  if (drive.m_alarmHandle[0].load() != 0) return {GetLangText("IDS_CFormviewAlarmHandle_str8"), true};
  return {GetLangText("IDS_CFormviewAlarmHandle_str9"), false};
}
