/*
 * Turns a fault number, a table row or the ZQ5500's fault words into texts or rows of the model's
 * alarm table. ZQ5500FaultRows yields row numbers that FaultTextsOfRow can then look up.
 */
#include "app/model/fault_texts.h"

#include "app/model/language_text.h"
#include "app/model/machine.h"
#include "filebase/ConverterFile.h"

#include <algorithm>

namespace {

tagFaultTexts TextsOf(const tagAlarmEntry& entry) { return {entry.text2, entry.text3, entry.text4}; }

}  // namespace

tagFaultTexts FaultTextsOfCode(const CMachine& drive, int code) {
  if (code < 1) return {GetLangText("IDS_CMachine_str22"), {}, {}};
  const tagAlarmEntry* entry = drive.FindAlarm(code);
  return entry ? TextsOf(*entry) : tagFaultTexts{g_strNoValue, {}, {}};
}

tagFaultTexts FaultTextsOfRow(const CMachine& drive, int row) {
  const tagAlarmTable* alarms = drive.m_pTables ? drive.m_pTables->alarms : nullptr;
  const int count = alarms ? std::min(alarms->count, MAX_ALARM_ROWS) : 0;
  // Also covers a drive without tables, whose count is 0.
  if (row < 0 || row >= count) return {g_strNoValue, {}, {}};
  return TextsOf(alarms->entries[static_cast<std::size_t>(row)]);
}

std::vector<tagFaultBitRow> ZQ5500FaultRows(const int words[3]) {
  static constexpr int kFirstRow[3] = {0, 16, 44};
  static constexpr int kBits[3] = {16, 32, 16};
  std::vector<tagFaultBitRow> rows;
  for (int w = 0; w < 3; ++w) {
    // An unread word has to be skipped before the bit test: as unsigned, -1 has all its bits set
    // and would report 16 or 32 faults.
    if (FaultWordUnread(words[w])) continue;
    const auto bits = static_cast<std::uint32_t>(words[w]);
    for (int b = 0; b < kBits[w]; ++b) {
      if (bits >> b & 1u) rows.push_back({w, kFirstRow[w] + b});
    }
  }
  return rows;
}

std::string DriveNameOf(const CMachine& drive) {
  // Loaded once, so that the pointer tested is the one used.
  CConverterFile* store = drive.m_pRecordStore.load();
  return store ? store->GetInfo().name : std::string();
}
