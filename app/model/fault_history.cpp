/*
 * FaultHistoryColumns decides which columns a drive gets, and FaultRowTexts later fills one row by
 * walking those same columns. They are tied together by the column's param: it stays -1 for the
 * time and the fault and otherwise selects the value in the record. In a record, value 0 is the
 * time; a ZQ5500 follows it with three fault words, other models with one fault number, and the
 * parameters come after these. The column list must therefore come from the same drive as the
 * records.
 */
#include "app/model/fault_history.h"

#include "app/model/day_records.h"
#include "app/model/language_text.h"
#include "app/model/machine.h"
#include "app/model/modify_records.h"
#include "filebase/ValueInfo.h"

#include <algorithm>
#include <cstdint>

namespace {

constexpr int kTimeWidth = 130;
constexpr int kFaultWidth = 100;
constexpr int kZQ5500ParamWidth = 120;
constexpr int kCentred = 2;

bool IsModel(const CMachine& drive, const char* model) { return drive.GetModelName() == model; }

// A position outside the record reads as 0, so a short record gives a zero time or a fault word
// without set bits instead of reading past the array.
std::int32_t ValueAt(const tagValueInfo& record, int k) {
  return k >= 0 && k < std::min(record.nValues, tagValueInfo::kMaxValues) ? record.values[static_cast<std::size_t>(k)]
                                                                           : 0;
}

// The first count characters go; a shorter text goes whole.
std::string DropLeading(const std::string& text, std::size_t count) {
  // The count is in characters but substr works in bytes, so the cut is the byte length of the
  // prefix.
  return text.substr(Utf8Prefix(text, count).size());
}

// Removes all occurrences of the first phrase that matches and tries no further one. The match is
// case-sensitive. "Current fault frequency(Hz)" leaves " frequency(Hz)", which becomes
// "Frequency(Hz)" once the leading space goes and the first letter is raised.
std::string WithoutFaultPhrase(std::string text) {
  for (const std::string phrase : {"at the current fault", "at current fault", "Current fault"}) {
    if (text.find(phrase) == std::string::npos) continue;
    for (std::size_t at; (at = text.find(phrase)) != std::string::npos;) text.erase(at, phrase.size());
    break;
  }
  const std::size_t start = text.find_first_not_of(' ');
  text.erase(0, start == std::string::npos ? text.size() : start);
  if (!text.empty() && text[0] >= 'a' && text[0] <= 'z') text[0] = static_cast<char>(text[0] - 'a' + 'A');
  return text;
}

// For a ZQ5500 with n = 10, parameters 0, 1, 2 and 9 lose two characters and 3 to 8 lose four.
std::size_t ChineseDropCount(bool zq5500, int i, int n) {
  if (!zq5500) return 4;
  return i <= 2 || i == n - 1 ? 2 : 4;
}

// The row must not be negative; only the upper end is checked, against both the table's count and
// its capacity.
std::string AlarmRowText(const CMachine& drive, int row) {
  const tagAlarmTable* alarms = drive.m_pTables ? drive.m_pTables->alarms : nullptr;
  if (!alarms || row >= std::min(alarms->count, MAX_ALARM_ROWS)) return g_strNoValue;
  return alarms->entries[static_cast<std::size_t>(row)].text2;
}

std::string ParamCell(const CMachine& drive, const tagFaultColumn& column, const tagValueInfo& record) {
  if (record.nStrings > 0) return record.strings[0];
  const bool zq5500 = IsModel(drive, "ZQ5500");
  // Skips the time and the fault values: parameter 3 is value 7 on a ZQ5500 and value 5 on other
  // models.
  const int k = (zq5500 ? 4 : 2) + column.param;
  if (k >= std::min(record.nValues, tagValueInfo::kMaxValues)) return g_strNoValue;
  const auto raw = static_cast<std::uint16_t>(record.values[static_cast<std::size_t>(k)] & 0xFFFF);
  // The first parameter of a ZQ5500 is the power cell, which has its own notation and bypasses the
  // drive's formatting.
  if (zq5500 && column.param == 0) return PowerCellText(raw);
  return drive.FormatValue(column.group, column.index, raw);
}

}  // namespace

std::string FaultParamHeader(const std::string& name, const std::string& unit, const std::string& language,
                             bool zq5500, int i, int n) {
  std::string header = name;
  // A unit of "-" stands for none. The unit is added before the name is shortened, so the leading
  // cut for "CN" counts from the start of the name.
  if (unit != "-") header += "(" + unit + ")";
  if (language == "CN") return DropLeading(header, ChineseDropCount(zq5500, i, n));
  if (language == "EN") return WithoutFaultPhrase(header);
  return header;
}

std::vector<tagFaultColumn> FaultHistoryColumns(const CMachine& drive) {
  std::vector<tagFaultColumn> columns;
  columns.push_back({GetLangText("IDS_CFormviewAlarm_str1"), kTimeWidth, kCentred});
  columns.push_back({GetLangText("IDS_CFormviewAlarm_str2"), kFaultWidth, 0});
  const int first = drive.GetFaultRecordAddress();
  // Without a fault-record address the view still has its time and fault columns.
  if (first <= 0) return columns;
  const bool zq5500 = IsModel(drive, "ZQ5500");
  const bool rectifier = IsModel(drive, "ZQ3500RECTIFIER");
  const std::string language = g_pCurLanguage ? g_pCurLanguage->index : std::string();
  const int n = drive.m_faultRecordLength;
  for (int i = 0; i < n; ++i) {
    // The column is left out but the numbering goes on: the next one keeps param 7 and so still
    // reads its own value.
    if (rectifier && (i == 5 || i == 6)) continue;
    tagFaultColumn column;
    column.width = zq5500 ? kZQ5500ParamWidth : -1;
    column.param = i;
    const int para = drive.FindParaByAddress(first + i);
    // The result packs two numbers, the group above bit 16 and the index below: 0x00050003 is
    // group 5, index 3. When no parameter matches, the column is still added, with an empty
    // header.
    if (para >= 0) {
      column.group = para >> 16;
      column.index = para & 0xFFFF;
      if (const tagFunCode* code = ParaEntryOf(drive, column.group, column.index))
        column.header = FaultParamHeader(code->name, code->unit, language, zq5500, i, n);
    }
    columns.push_back(std::move(column));
  }
  return columns;
}

// Numbering restarts with each letter: 13 gives "B1" and 36 gives "C12", while 0 or 37 stays a
// plain number.
std::string PowerCellText(int cell) {
  if (cell >= 1 && cell <= 12) return "A" + std::to_string(cell);
  if (cell >= 13 && cell <= 24) return "B" + std::to_string(cell - 12);
  if (cell >= 25 && cell <= 36) return "C" + std::to_string(cell - 24);
  return std::to_string(cell);
}

std::string ZQ5500FaultText(const CMachine& drive, const tagValueInfo& record) {
  struct Word {
    int value, bits, firstRow;
  };
  // Each entry gives the position in the record, the number of bits and the alarm row of bit 0, so
  // bit 5 of the second word selects row 21. ZQ5500FaultRows in fault_texts.cpp holds the same
  // mapping; change both together.
  const Word words[] = {{1, 16, 0}, {2, 32, 16}, {3, 16, 44}};
  std::string text;
  for (const Word& w : words) {
    // Unsigned, so that bit 31 of the second word shifts down like the others.
    const auto bits = static_cast<std::uint32_t>(ValueAt(record, w.value));
    for (int b = 0; b < w.bits; ++b) {
      if ((bits >> b & 1U) == 0) continue;
      if (!text.empty()) text += ",";
      text += AlarmRowText(drive, w.firstRow + b);
    }
  }
  return text.empty() ? GetLangText("IDS_CMachine_str22") : text;
}

std::vector<std::string> FaultRowTexts(const CMachine& drive, const std::vector<tagFaultColumn>& columns,
                                       const tagValueInfo& record, const tagHistoryDate& date) {
  std::vector<std::string> cells;
  cells.reserve(columns.size());
  for (const tagFaultColumn& column : columns) {
    // No cell yet means this is the time column; its param is -1 like that of the fault column, so
    // this test has to come first.
    if (cells.empty()) {
      cells.push_back(HistoryRowTime(date, ValueAt(record, 0)));
    } else if (column.param < 0) {
      cells.push_back(IsModel(drive, "ZQ5500") ? ZQ5500FaultText(drive, record) : drive.GetFaultName(ValueAt(record, 1)));
    } else {
      cells.push_back(ParamCell(drive, column, record));
    }
  }
  return cells;
}
