/*
 * Reads one day's records and formats their times. HistoryDayRecords first rejects an unknown kind
 * or a store without a folder, then looks on disk for the day's file, and only then asks the
 * store. The kind selects both the file prefix and the store call, so the two switches must cover
 * the same kinds.
 */
#include "app/model/day_records.h"

#include <cstdio>
#include <filesystem>

namespace {

const char* DayFilePrefix(int kind) {
  switch (kind) {
    case CConverterFile::DAY_STATE: return "state_";
    case CConverterFile::DAY_FAULT: return "fault_";
    case CConverterFile::DAY_LOG: return "log_";
    case CConverterFile::DAY_ALARM_HANDLE: return "alarmhandle_";
    default: return nullptr;
  }
}

bool DayFileExists(const CConverterFile& store, int kind, const tagHistoryDate& date) {
  const char* prefix = DayFilePrefix(kind);
  const std::string folder = store.GetFolder();
  // A prefix of null must be caught before it is used to build the path.
  if (!prefix || folder.empty() || date.month < 1 || date.month > 12 || date.day < 1 || date.day > 31) return false;
  // Numbers are not padded and the year is not part of the path: state records of 5 March are in
  // 3/state_5.db.
  const std::filesystem::path path = std::filesystem::path(folder) / std::to_string(date.month) /
                                     (prefix + std::to_string(date.day) + ".db");
  // With the error code, a failing file system query counts as no file instead of throwing.
  std::error_code ec;
  return std::filesystem::is_regular_file(path, ec);
}

std::shared_ptr<const CValueList> DayList(CConverterFile& store, int kind, const tagHistoryDate& date) {
  switch (kind) {
    case CConverterFile::DAY_STATE: return store.GetStateByTime(date.month, date.day);
    case CConverterFile::DAY_FAULT: return store.GetFaultByTime(date.month, date.day);
    case CConverterFile::DAY_LOG: return store.GetLogByTime(date.month, date.day);
    case CConverterFile::DAY_ALARM_HANDLE: return store.GetAlarmHandleByTime(date.month, date.day);
    default: return nullptr;
  }
}

}  // namespace

std::shared_ptr<const CValueList> HistoryDayRecords(CConverterFile& store, int kind, const tagHistoryDate& date) {
  if (!DayFilePrefix(kind) || store.GetFolder().empty()) return nullptr;
  // Today's files belong to the store, which makes them itself when the day begins.
  if (date == TodayHistoryDate() || DayFileExists(store, kind, date)) return DayList(store, kind, date);
  return std::make_shared<const CValueList>();
}

std::string HistoryRowTime(const tagHistoryDate& date, std::int32_t msOfDay) {
  // 3,723,500 ms gives 1 hour and a rest of 123,500, shown as 01:02:03; the half second is
  // dropped.
  const int hours = msOfDay / 3'600'000;
  const int rest = msOfDay % 3'600'000;
  char text[64];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", date.year, date.month, date.day, hours,
                rest / 60'000, rest % 60'000 / 1000);
  return text;
}
