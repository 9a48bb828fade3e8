/*
 * Keeps one drive's records and parameters on disk under a single folder: undated lists, day files
 * whose paths come round again each year, and a parameter container holding a text followed by
 * word groups. Public calls take m_lock, directly or in a helper such as DayList or AddToday; the
 * helpers below those expect it held, as a std::mutex cannot be taken twice by one thread. Access
 * to today's records runs CheckTime first, which moves the day files to a new date, while other
 * days go through PastDay and a cache of open files. Both routes end in EmptyIfStale, which keeps
 * last year's records from showing under this year's day.
 */
#include "filebase/ConverterFile.h"

#include <climits>
#include <filesystem>
#include <vector>

#include "filebase/day_ring.h"
#include "filebase/durable_file.h"
#include "filebase/file_names.h"
#include "filebase/le_bytes.h"
#include "platform/clock.h"

using namespace filebase;

namespace {

using Guard = std::lock_guard<std::mutex>;

const char* KindPrefix(int kind) {
  switch (kind) {
    case CConverterFile::DAY_STATE: return "state_";
    case CConverterFile::DAY_FAULT: return "fault_";
    case CConverterFile::DAY_LOG: return "log_";
    default: return "alarmhandle_";
  }
}

// Two bytes per word: 100 words make a group of 200 bytes on disk.
constexpr int kGroupBytes = 2 * CConverterFile::kGroupWords;

}  // namespace

// Starting from today's date keeps CheckTime quiet before Open. With 0 for month and day it would
// see a change of date at once and build a month folder path from an empty m_folder.
CConverterFile::CConverterFile() {
  const platform::LocalTime now = platform::LocalNow();
  m_month = now.month;
  m_day = now.day;
}

CConverterFile::~CConverterFile() { Close(); }

std::string CConverterFile::MonthFolder(int month) const { return m_folder + "/" + std::to_string(month); }

// Kind DAY_FAULT, month 3, day 7 gives <folder>/3/fault_7.db. The path holds no year, so the same
// file comes up again a year later; EmptyIfStale exists for that reason.
std::string CConverterFile::DayPath(int kind, int month, int day) const {
  return MonthFolder(month) + "/" + KindPrefix(kind) + std::to_string(day) + ".db";
}

// Kinds outside the enum also end at the alarm-handling file, so a kind that comes from a caller
// has to pass ValidKind first, as in Clear.
CDataFile& CConverterFile::Today(int kind) {
  switch (kind) {
    case DAY_STATE: return m_state;
    case DAY_FAULT: return m_fault;
    case DAY_LOG: return m_log;
    default: return m_alarmHandle;
  }
}

// Hands result back unchanged, so that a failure can be noted and returned in one expression. A
// later refusal overwrites an earlier one.
enErrorMessage CConverterFile::Refuse(enErrorMessage result, tagOpenFault::Kind kind, const std::string& path) {
  m_openFault.kind = kind;
  m_openFault.path = path;
  return result;
}

enErrorMessage CConverterFile::MakeStoreFolder(const std::string& folder) {
  bool linked = false;
  if (MakeFolder(folder, linked)) return EM_SUCCESS;
  return Refuse(EM_CREATE_FAILED, linked ? tagOpenFault::FAULT_LINKED_FOLDER : tagOpenFault::FAULT_NOT_CREATABLE,
                folder);
}

// The opener is passed in because record files and the parameter container open through different
// calls. It runs at most twice: the second time only after a bad format and a successful move.
// Later day openings come through here too, so m_movedAside can grow long after Open has returned.
template <typename File, typename Opener>
enErrorMessage CConverterFile::OpenMending(File& file, const std::string& path, Opener open) {
  enErrorMessage r = open();
  if (r == EM_BAD_FORMAT) {
    // One damaged file must not cost the drive all its records: it is kept under another name
    // and a fresh file takes its place.
    const std::string aside = MoveAsideDamaged(path);
    // An empty name counts as a failed move: the file is not opened again and the bad-format
    // result stands.
    if (!aside.empty()) {
      m_movedAside.push_back(aside);
      r = open();
    }
  }
  // Reads the fault after the last attempt, so a file that was mended leaves no fault behind.
  if (r != EM_SUCCESS) Refuse(r, file.GetOpenFault(), path);
  return r;
}

enErrorMessage CConverterFile::OpenRecords(CDataFile& file, const std::string& path, bool clear) {
  return OpenMending(file, path, [&] { return file.Open(path, clear); });
}

// The argument checks stand before CloseFiles, so a bad argument leaves an open store open, though
// the fault and the moved-aside names are already reset. After that the steps run in order and the
// first failure ends them; files opened up to then stay open until Close or the next Open.
enErrorMessage CConverterFile::Open(const std::string& projectFolder, const tagConverterInfo* entry) {
  Guard g(m_lock);
  m_openFault = tagOpenFault();
  m_movedAside.clear();
  if (entry == nullptr || projectFolder.empty()) return EM_BAD_ARGUMENT;
  std::string folder;
  if (!ChildPath(projectFolder, entry->name, folder)) return EM_BAD_ARGUMENT;
  CloseFiles();
  enErrorMessage r = MakeStoreFolder(folder);
  if (r != EM_SUCCESS) return r;
  // Folder, entry and date must be set before the steps below: MonthFolder builds on m_folder,
  // HasAlarmHandle reads m_info, and OpenDayFile takes its day from m_month and m_day.
  m_folder = folder;
  m_info = *entry;
  const platform::LocalTime now = platform::LocalNow();
  m_month = now.month;
  m_day = now.day;
  if ((r = MakeStoreFolder(MonthFolder(m_month))) != EM_SUCCESS) return r;
  // Sweeps while none of the store's own files are open, CloseFiles having run above.
  SweepStaleTemps(m_folder);
  for (int month = 1; month <= 12; ++month)
    if (IsFolder(MonthFolder(month))) SweepStaleTemps(MonthFolder(month));
  const std::string config = m_folder + "/config.db";
  if ((r = OpenMending(m_config, config, [&] { return m_config.OpenBaseFile(config); })) != EM_SUCCESS) return r;
  // Must run before a group is read or written, because GroupOffset depends on the length of this
  // text.
  ReadConfigType();
  if ((r = OpenRecords(m_runtime, m_folder + "/runtime.db", false)) != EM_SUCCESS) return r;
  if ((r = OpenRecords(m_mark, m_folder + "/mark.db", false)) != EM_SUCCESS) return r;
  if ((r = OpenRecords(m_modify, m_folder + "/modify.db", false)) != EM_SUCCESS) return r;
  if ((r = OpenDayFile(DAY_FAULT)) != EM_SUCCESS) return r;
  if ((r = OpenDayFile(DAY_STATE)) != EM_SUCCESS) return r;
  if (HasAlarmHandle() && (r = OpenDayFile(DAY_ALARM_HANDLE)) != EM_SUCCESS) return r;
  return OpenDayFile(DAY_LOG);
}

tagOpenFault CConverterFile::GetOpenFault() const {
  Guard g(m_lock);
  return m_openFault;
}

std::vector<std::string> CConverterFile::GetMovedAside() const {
  Guard g(m_lock);
  return m_movedAside;
}

void CConverterFile::Close() {
  Guard g(m_lock);
  CloseFiles();
}

// Expects m_lock to be held; Open calls it under its own guard. The folder, entry and date keep
// their values, so an open m_config, not a filled m_folder, is the sign of an open store.
void CConverterFile::CloseFiles() {
  for (CDataFile* f : {&m_runtime, &m_log, &m_fault, &m_state, &m_alarmHandle, &m_mark, &m_modify}) f->Close();
  for (CDataFile& slot : m_cache) slot.Close();
  m_config.CloseBaseFile();
  m_configType.clear();
  m_cachePos = 0;
}

tagConverterInfo CConverterFile::GetInfo() const {
  Guard g(m_lock);
  return m_info;
}

// Changes the entry in memory only. m_folder keeps the path built by Open, while a later SaveAs
// names its target folder after the new entry, and a new model changes what HasAlarmHandle answers
// from then on.
bool CConverterFile::ModifyInfo(const tagConverterInfo* entry) {
  Guard g(m_lock);
  if (entry == nullptr || !IsSafeName(entry->name)) return false;
  m_info = *entry;
  return true;
}

std::string CConverterFile::GetFolder() const {
  Guard g(m_lock);
  return m_config.IsOpen() ? m_folder : std::string();
}

// ---- day files -------------------------------------------------------------------------------

bool CConverterFile::EmptyIfStale(CDataFile& file, int month, int day) {
  // A closed file or one without records has nothing to drop. True therefore means that no stale
  // record is left, not that something was emptied.
  if (!file.IsOpen() || file.GetTipCount() == 0) return true;
  // Take the file of 7 March, last written on that day last year. On 1 March it still holds the
  // latest 7 March and is kept; on 10 March a newer 7 March has passed, so it is emptied.
  if (!IsStaleDay(file.GetLastWriteMs(), month, day, platform::LocalNow())) return true;
  return file.ClearFile();
}

// Opens the file of m_month and m_day, so these must already hold the new date. A stale file that
// cannot be emptied is reported as EM_CREATE_FAILED.
enErrorMessage CConverterFile::OpenDayFile(int kind) {
  // A cache slot holding this file would keep it locked.
  const int key = DayKey(kind, m_month, m_day);
  // This happens when someone asked for tomorrow's date before midnight: PastDay opened that file
  // into a slot, and the day roll now needs it as today's.
  for (CDataFile& slot : m_cache)
    if (slot.IsOpen() && slot.GetIndex() == key) slot.Close();
  CDataFile& file = Today(kind);
  const enErrorMessage r = OpenRecords(file, DayPath(kind, m_month, m_day), false);
  if (r != EM_SUCCESS) return r;
  return EmptyIfStale(file, m_month, m_day) ? EM_SUCCESS : EM_CREATE_FAILED;
}

// Needs m_lock held. It costs only a date comparison until the date changes, then closes the old
// day files, which also empties their lists, and opens the new ones.
void CConverterFile::CheckTime() {
  const platform::LocalTime now = platform::LocalNow();
  if (now.month == m_month && now.day == m_day) return;
  // The date is moved before anything can fail, so a failed roll is not tried again on every call.
  m_month = now.month;
  m_day = now.day;
  for (CDataFile* f : {&m_log, &m_fault, &m_state, &m_alarmHandle}) f->Close();
  // Without the month folder the day files stay closed for the rest of the day; appends then
  // report that they did not reach the disk.
  if (!MakeFolder(MonthFolder(m_month))) return;
  for (int kind : {DAY_FAULT, DAY_STATE, DAY_LOG, DAY_ALARM_HANDLE}) {
    if (kind == DAY_ALARM_HANDLE && !HasAlarmHandle()) continue;
    // After a failure the kinds still to come stay closed; records added to them are kept in
    // memory and the add returns false.
    if (OpenDayFile(kind) != EM_SUCCESS) break;
  }
}

CDataFile* CConverterFile::CachedDay(int key) {
  // A closed slot may still carry the key of the file it last held, so only open slots count. Kind
  // 2, month 3, day 7 has the key 2 * 65536 + 3 * 256 + 7 = 131847; month and day stay below 256,
  // so valid keys never collide.
  for (CDataFile& slot : m_cache)
    if (slot.IsOpen() && slot.GetIndex() == key) return &slot;
  return nullptr;
}

// Looks for the day in the cache first and otherwise reuses the slots in turn, 19 being followed
// by 0. The pointer is good only while m_lock is held, since a later call may give the slot to
// another day.
CDataFile* CConverterFile::PastDay(int kind, int month, int day) {
  if (!m_config.IsOpen() || !ValidKind(kind) || !ValidDay(month, day)) return nullptr;
  const int key = DayKey(kind, month, day);
  CDataFile* slot = CachedDay(key);
  if (slot == nullptr) {
    slot = &m_cache[static_cast<std::size_t>(m_cachePos)];
    // The slot is given up before the new file is known to open. Lists already handed out survive
    // this, as a snapshot is a list of its own that shares ownership of the records.
    slot->Close();
    if (!MakeFolder(MonthFolder(month))) return nullptr;
    if (OpenRecords(*slot, DayPath(kind, month, day), false) != EM_SUCCESS) return nullptr;
    slot->SetIndex(key);
    // Moves on only after a successful open, so a failed one leaves the same slot next in turn.
    m_cachePos = (m_cachePos + 1) % kCacheSlots;
  }
  // Checked on every query, so a day that became stale while it sat in the cache is never shown.
  return EmptyIfStale(*slot, month, day) ? slot : nullptr;
}

// Compares with the stored date, not the clock. Just after midnight, before a call has run
// CheckTime, yesterday is still answered from today's open file and the new date goes through the
// cache.
std::shared_ptr<const CValueList> CConverterFile::DayList(int kind, int month, int day) {
  Guard g(m_lock);
  if (month == m_month && day == m_day) return Today(kind).GetSnapshot();
  CDataFile* slot = PastDay(kind, month, day);
  return slot ? slot->GetSnapshot() : nullptr;
}

std::shared_ptr<const CValueList> CConverterFile::GetFaultByTime(int month, int day) {
  return DayList(DAY_FAULT, month, day);
}
std::shared_ptr<const CValueList> CConverterFile::GetStateByTime(int month, int day) {
  return DayList(DAY_STATE, month, day);
}
std::shared_ptr<const CValueList> CConverterFile::GetLogByTime(int month, int day) {
  return DayList(DAY_LOG, month, day);
}
std::shared_ptr<const CValueList> CConverterFile::GetAlarmHandleByTime(int month, int day) {
  return DayList(DAY_ALARM_HANDLE, month, day);
}

// A past day is opened into a cache slot to be cleared, so this call can push another day out of
// the cache.
bool CConverterFile::Clear(int kind, int month, int day) {
  Guard g(m_lock);
  if (!ValidKind(kind)) return false;
  if (month == m_month && day == m_day) return Today(kind).ClearFile();
  CDataFile* slot = PastDay(kind, month, day);
  return slot != nullptr && slot->ClearFile();
}

// Looks at up to 12 * 31 * 4 = 1488 paths. Files held open are emptied through their own object;
// the others are judged by size and last write time, and opened only when stale.
bool CConverterFile::ClearStaleDays() {
  Guard g(m_lock);
  if (!m_config.IsOpen()) return false;
  const platform::LocalTime now = platform::LocalNow();
  bool ok = true;
  for (int month = 1; month <= 12; ++month) {
    if (!IsFolder(MonthFolder(month))) continue;
    for (int day = 1; day <= 31; ++day) {
      for (int kind : {DAY_STATE, DAY_FAULT, DAY_LOG, DAY_ALARM_HANDLE}) {
        if (month == m_month && day == m_day) {
          // The call stands before "&& ok" so that it still runs after an earlier failure.
          ok = EmptyIfStale(Today(kind), month, day) && ok;
          continue;
        }
        // A cached file has to be emptied through its slot: the slot keeps it locked, and its list
        // in memory would otherwise still hold the old records.
        if (CDataFile* slot = CachedDay(DayKey(kind, month, day))) {
          ok = EmptyIfStale(*slot, month, day) && ok;
          continue;
        }
        const std::string path = DayPath(kind, month, day);
        std::error_code ec;
        const auto size = std::filesystem::file_size(path, ec);
        // A path without a file sets ec and is passed over, as is a file too small to be worth
        // emptying.
        if (ec || size <= static_cast<std::uintmax_t>(2 * CFileBase::kMagicLength)) continue;
        if (!IsStaleDay(LastWriteMsAt(path), month, day, now)) continue;
        // A local object leaves the cache slots as they are and closes the file at the end of each
        // pass. Opening with clear set skips the decoding of records that are to be dropped
        // anyway.
        CDataFile stale;
        ok = OpenRecords(stale, path, true) == EM_SUCCESS && ok;
      }
    }
  }
  return ok;
}

// ---- records ---------------------------------------------------------------------------------

bool CConverterFile::AddTo(CDataFile& file, const tagValueInfo& record) { return file.AddTip(record, true, true); }

std::shared_ptr<const tagValueInfo> CConverterFile::GetFrom(const CDataFile& file, int i) {
  return file.GetSharedTip(i);
}

int CConverterFile::CountOf(const CDataFile& file) { return file.GetTipCount(); }

bool CConverterFile::DelFrom(CDataFile& file, int i) { return file.DelTip(i); }

// The roll comes before Today(kind) is used, so a record added just after midnight lands in the
// new day's file.
bool CConverterFile::AddToday(int kind, const tagValueInfo& record) {
  Guard g(m_lock);
  CheckTime();
  return AddTo(Today(kind), record);
}

std::shared_ptr<const tagValueInfo> CConverterFile::GetToday(int kind, int i) {
  Guard g(m_lock);
  CheckTime();
  return GetFrom(Today(kind), i);
}

int CConverterFile::CountToday(int kind) {
  Guard g(m_lock);
  CheckTime();
  return CountOf(Today(kind));
}

// The index counts in the list as it stands after the roll. One obtained before midnight then
// points into the new day's list; if it lies beyond the end, DelTip removes nothing and returns
// true.
bool CConverterFile::DelToday(int kind, int i) {
  Guard g(m_lock);
  CheckTime();
  return DelFrom(Today(kind), i);
}

// These lists belong to no date, so no CheckTime is run. The guard sits in the generated methods
// because AddTo, GetFrom, CountOf and DelFrom take no lock themselves.
#define KV_LIST_FILE(Name, member)                                                        \
  bool CConverterFile::Add##Name(const tagValueInfo& record) {                           \
    Guard g(m_lock);                                                                      \
    return AddTo(member, record);                                                        \
  }                                                                                       \
  std::shared_ptr<const tagValueInfo> CConverterFile::Get##Name(int i) {                  \
    Guard g(m_lock);                                                                      \
    return GetFrom(member, i);                                                           \
  }                                                                                       \
  int CConverterFile::Get##Name##Count() {                                                \
    Guard g(m_lock);                                                                      \
    return CountOf(member);                                                              \
  }                                                                                       \
  bool CConverterFile::Del##Name(int i) {                                                 \
    Guard g(m_lock);                                                                      \
    return DelFrom(member, i);                                                           \
  }

// Another list file needs more than a line here: Open, CloseFiles and SaveAs each name these
// members one by one.
KV_LIST_FILE(Runtime, m_runtime)
KV_LIST_FILE(Mark, m_mark)
KV_LIST_FILE(Modify, m_modify)
#undef KV_LIST_FILE

#define KV_DAY_FILE(Name, kind)                                                                              \
  bool CConverterFile::Add##Name(const tagValueInfo& record) { return AddToday(kind, record); }             \
  std::shared_ptr<const tagValueInfo> CConverterFile::Get##Name(int i) { return GetToday(kind, i); }         \
  int CConverterFile::Get##Name##Count() { return CountToday(kind); }                                        \
  bool CConverterFile::Del##Name(int i) { return DelToday(kind, i); }

KV_DAY_FILE(Fault, DAY_FAULT)
KV_DAY_FILE(State, DAY_STATE)
KV_DAY_FILE(Log, DAY_LOG)
KV_DAY_FILE(AlarmHandle, DAY_ALARM_HANDLE)
#undef KV_DAY_FILE

// ---- copy ------------------------------------------------------------------------------------

bool CConverterFile::CopyDays(const std::string& target) {
  bool ok = true;
  for (int month = 1; month <= 12; ++month) {
    const std::string monthFolder = target + "/" + std::to_string(month);
    // A month whose folder cannot be made is skipped, but the remaining months are still copied.
    if (!MakeFolder(monthFolder)) {
      ok = false;
      continue;
    }
    for (int day = 1; day <= 31; ++day) {
      for (int kind : {DAY_FAULT, DAY_LOG, DAY_STATE, DAY_ALARM_HANDLE}) {
        if (kind == DAY_ALARM_HANDLE && !HasAlarmHandle()) continue;
        const std::string name = std::string(KindPrefix(kind)) + std::to_string(day) + ".db";
        const std::string to = monthFolder + "/" + name;
        // Today's open file is saved through the object that holds it; other days are copied by
        // path.
        if (month == m_month && day == m_day && Today(kind).IsOpen()) {
          ok = Today(kind).SaveAs(to) == EM_SUCCESS && ok;
          continue;
        }
        const std::string from = DayPath(kind, month, day);
        // A day without a file is normal and does not count as a failure.
        if (PathExists(from)) ok = CopyFileAtomically(from, to) && ok;
      }
    }
  }
  return ok;
}

bool CConverterFile::SaveAs(const std::string& folder) {
  Guard g(m_lock);
  std::string target;
  // Copying onto the store's own folder is refused here, before anything is created or written.
  if (!m_config.IsOpen() || !ChildPath(folder, m_info.name, target) || IsSameFile(target, m_folder)) return false;
  if (!MakeFolder(target)) return false;
  bool ok = true;
  ok = m_runtime.SaveAs(target + "/runtime.db") == EM_SUCCESS && ok;
  ok = m_mark.SaveAs(target + "/mark.db") == EM_SUCCESS && ok;
  ok = m_modify.SaveAs(target + "/modify.db") == EM_SUCCESS && ok;
  ok = m_config.SaveAs(target + "/config.db") == EM_SUCCESS && ok;
  // CopyDays stands first so that the day files are copied even when one of the files above
  // failed.
  return CopyDays(target) && ok;
}

// ---- parameter store -------------------------------------------------------------------------

void CConverterFile::ReadConfigType() {
  // The text stays empty when the store is empty, cannot be read or has no NUL in its first 127
  // bytes; GroupOffset then puts group 0 at offset 1.
  m_configType.clear();
  const int n = m_config.GetFileLength();
  // One byte more than the longest text, 127 in all, so that the NUL behind a text of 126 bytes is
  // still found.
  const int take = n < kMaxConfigTypeBytes + 1 ? n : kMaxConfigTypeBytes + 1;
  if (take <= 0) return;
  std::vector<char> head(static_cast<std::size_t>(take));
  if (m_config.ReadBaseFile(head.data(), 0, take) != EM_SUCCESS) return;
  for (int i = 0; i < take; ++i) {
    if (head[static_cast<std::size_t>(i)] == '\0') {
      m_configType.assign(head.data(), static_cast<std::size_t>(i));
      return;
    }
  }
}

// With the text "AB", group 0 starts at 2 + 1 = 3 and group 2 at 403. The sum is made in 64 bits
// because 200 * g leaves the range of a 32-bit int from g = 10737419 on.
std::int64_t CConverterFile::GroupOffset(int g) const {
  return static_cast<std::int64_t>(m_configType.size()) + 1 + static_cast<std::int64_t>(kGroupBytes) * g;
}

bool CConverterFile::WriteConfig(std::int64_t offset, const char* data, int count) {
  const int length = m_config.GetFileLength();
  // The file calls take int offsets; this keeps offset + count within INT_MAX, so the casts below
  // lose nothing.
  if (offset < 0 || offset > INT_MAX - count) return false;
  if (offset + count <= length)
    return m_config.WriteBaseFile(data, static_cast<int>(offset), count) == EM_SUCCESS;
  // A write that grows the store replaces it whole, so a crash never leaves it without its end.
  const std::size_t at = static_cast<std::size_t>(offset < length ? offset : length);
  std::vector<char> payload(static_cast<std::size_t>(length));
  if (length > 0 && m_config.ReadBaseFile(payload.data(), 0, length) != EM_SUCCESS) return false;
  // For an offset inside the store, the old bytes from there on are dropped, as the new data
  // covers them and runs past the end. With 250 bytes and group 1 at offset 203, 203 bytes are
  // kept and the new store has 403.
  payload.resize(at);
  payload.insert(payload.end(), data, data + count);
  return m_config.ReplaceBaseFile(payload.data(), static_cast<int>(payload.size())) == EM_SUCCESS;
}

bool CConverterFile::SetConfigType(const std::string& type) {
  Guard g(m_lock);
  // Cuts at the first NUL, where ReadConfigType would stop as well. Without a NUL, find gives npos
  // and the whole text is taken.
  const std::string text = type.substr(0, type.find('\0'));
  if (!m_config.IsOpen() || text.size() > static_cast<std::size_t>(kMaxConfigTypeBytes)) return false;
  // The groups stand behind the type text, so a text of another length moves them: the new text
  // and the groups, moved, replace the store in one step, and a crash never leaves a text whose
  // groups lie at the offsets of the old one.
  const int length = m_config.GetFileLength();
  std::vector<char> payload(static_cast<std::size_t>(length));
  if (length > 0 && m_config.ReadBaseFile(payload.data(), 0, length) != EM_SUCCESS) return false;
  // Measured with the old text, which is still in m_configType. Going from "AB" to "ABCD" moves
  // group 0 from offset 3 to 5 and the later groups by the same two bytes.
  const std::size_t groupsAt = m_configType.size() + 1;
  std::vector<char> bytes(text.begin(), text.end());
  bytes.push_back('\0');
  if (payload.size() > groupsAt) bytes.insert(bytes.end(), payload.begin() + static_cast<std::ptrdiff_t>(groupsAt), payload.end());
  if (m_config.ReplaceBaseFile(bytes.data(), static_cast<int>(bytes.size())) != EM_SUCCESS) return false;
  // Set only after the store was replaced: on a failure the old text stays, and the offsets still
  // fit the bytes on disk.
  m_configType = text;
  return true;
}

std::string CConverterFile::GetConfigType() {
  Guard g(m_lock);
  return m_config.IsOpen() ? m_configType : std::string();
}

// group must point to at least kGroupWords words. They are stored low byte first, whatever the
// byte order of the machine.
bool CConverterFile::SaveConfig(const std::uint16_t* group, int g) {
  Guard lock(m_lock);
  if (!m_config.IsOpen() || group == nullptr || g < 0) return false;
  unsigned char bytes[kGroupBytes];
  for (int i = 0; i < kGroupWords; ++i) put_u16le(bytes + 2 * i, group[i]);
  return WriteConfig(GroupOffset(g), reinterpret_cast<const char*>(bytes), kGroupBytes);
}

// Leaves out untouched on every failure, so a caller who must tell the cases apart has to fill it
// beforehand. On success it writes kGroupWords words.
void CConverterFile::getConfig(int g, std::uint16_t* out) {
  Guard lock(m_lock);
  if (!m_config.IsOpen() || out == nullptr || g < 0) return;
  const std::int64_t offset = GroupOffset(g);
  // The comparison is made in 64 bits before the offset is cast to int. A group that is only
  // partly in the store is not read at all.
  if (offset + kGroupBytes > m_config.GetFileLength()) return;
  unsigned char bytes[kGroupBytes];
  if (m_config.ReadBaseFile(reinterpret_cast<char*>(bytes), static_cast<int>(offset), kGroupBytes) != EM_SUCCESS)
    return;
  for (int i = 0; i < kGroupWords; ++i) out[i] = get_u16le(bytes + 2 * i);
}

// Answers 0xFFFF for a closed store, a bad index or a failed read; a stored word of that value
// looks the same to the caller.
std::uint16_t CConverterFile::GetConfig(int g, int i) {
  Guard lock(m_lock);
  if (!m_config.IsOpen() || g < 0 || i < 0 || i >= kGroupWords) return 0xFFFF;
  // With the text "AB", word 3 of group 1 lies at 203 + 6 = 209. Only these two bytes must be
  // present, so words of a group cut short can still be read.
  const std::int64_t offset = GroupOffset(g) + 2 * i;
  if (offset + 2 > m_config.GetFileLength()) return 0xFFFF;
  unsigned char bytes[2];
  if (m_config.ReadBaseFile(reinterpret_cast<char*>(bytes), static_cast<int>(offset), 2) != EM_SUCCESS) return 0xFFFF;
  return get_u16le(bytes);
}

// Counts payload bytes, the type text and its NUL included: "AB" with two groups gives 403.
int CConverterFile::GetConfigSize() {
  Guard lock(m_lock);
  return m_config.GetFileLength();
}

enErrorMessage CConverterFile::ConfigSaveAs(const std::string& path) {
  Guard lock(m_lock);
  return m_config.SaveAs(path);
}
