#pragma once
// A drive's record store: the record folder <project folder>/<drive name>/ with the parameter
// store config.db, the lists runtime.db, mark.db and modify.db, and in month folders 1..12 the
// one-year ring of day files fault_d.db, state_d.db, log_d.db and (ZQ5500) alarmhandle_d.db.
//
// The store serialises its own calls: the user-interface thread, task callbacks and the drive's
// recorder thread may call it at the same time. What its queries hand out (records, lists of a
// day) are snapshots that stay valid and unchanged while later records are appended, the day
// rolls over or a cache slot is reused.
#include <array>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "filebase/ConverterInfo.h"
#include "filebase/DataFile.h"
#include "filebase/ErrorMessage.h"
#include "filebase/FileBase.h"
#include "filebase/OpenFault.h"
#include "filebase/ValueInfo.h"

class CConverterFile {
 public:
  // Kinds of day file, as Clear and the day keys number them.
  enum DayKind { DAY_STATE = 1, DAY_FAULT = 2, DAY_LOG = 3, DAY_ALARM_HANDLE = 4 };
  static constexpr int kCacheSlots = 20;
  static constexpr int kGroupWords = 100;
  static constexpr int kMaxConfigTypeBytes = 126;

  CConverterFile();
  ~CConverterFile();
  CConverterFile(const CConverterFile&) = delete;
  CConverterFile& operator=(const CConverterFile&) = delete;

  // Creates and opens the record folder and today's files. A stale day file (last written
  // before the latest occurrence of its day) is emptied as it is opened. The record folder and
  // the month folders must be real folders (a symbolic link is refused: EM_CREATE_FAILED with
  // FAULT_LINKED_FOLDER). A damaged file (not a container, or records that do not read) is moved
  // aside under a name that says so (GetMovedAside) and a fresh one takes its place.
  enErrorMessage Open(const std::string& projectFolder, const tagConverterInfo* entry);
  // Why the last Open failed, and which folder or file it was.
  tagOpenFault GetOpenFault() const;
  // The new names of the damaged files this store has moved aside since it was opened.
  std::vector<std::string> GetMovedAside() const;
  void Close();
  // Copies the drive's files into <folder>/<drive name>/; false when something was not copied.
  bool SaveAs(const std::string& folder);
  tagConverterInfo GetInfo() const;
  // Copies every field of entry; false (nothing changed) for a null entry or one whose name could
  // not be a folder name.
  bool ModifyInfo(const tagConverterInfo* entry);
  // The record folder (no trailing '/'); empty while not open.
  std::string GetFolder() const;

  // Records. Add appends unless an equal record is in that file and reports whether the record
  // reached the disk; Get gives the i-th record or null; Del removes it and rewrites the file.
  // The day kinds first roll today's files over when the date has changed.
  bool AddRuntime(const tagValueInfo& record);
  std::shared_ptr<const tagValueInfo> GetRuntime(int i);
  int GetRuntimeCount();
  bool DelRuntime(int i);
  bool AddMark(const tagValueInfo& record);
  std::shared_ptr<const tagValueInfo> GetMark(int i);
  int GetMarkCount();
  bool DelMark(int i);
  bool AddModify(const tagValueInfo& record);
  std::shared_ptr<const tagValueInfo> GetModify(int i);
  int GetModifyCount();
  bool DelModify(int i);
  bool AddFault(const tagValueInfo& record);
  std::shared_ptr<const tagValueInfo> GetFault(int i);
  int GetFaultCount();
  bool DelFault(int i);
  bool AddState(const tagValueInfo& record);
  std::shared_ptr<const tagValueInfo> GetState(int i);
  int GetStateCount();
  bool DelState(int i);
  bool AddLog(const tagValueInfo& record);
  std::shared_ptr<const tagValueInfo> GetLog(int i);
  int GetLogCount();
  bool DelLog(int i);
  bool AddAlarmHandle(const tagValueInfo& record);
  std::shared_ptr<const tagValueInfo> GetAlarmHandle(int i);
  int GetAlarmHandleCount();
  bool DelAlarmHandle(int i);

  // The records of one day: today's live list for today (no day roll is run), otherwise the day
  // file opened into one of 20 cache slots. Null when the file cannot be opened.
  std::shared_ptr<const CValueList> GetFaultByTime(int month, int day);
  std::shared_ptr<const CValueList> GetStateByTime(int month, int day);
  std::shared_ptr<const CValueList> GetLogByTime(int month, int day);
  std::shared_ptr<const CValueList> GetAlarmHandleByTime(int month, int day);
  // Empties one day file (kind 1 state, 2 fault, 3 log, 4 alarm handling).
  bool Clear(int kind, int month, int day);
  // Empties every day file of the store whose content is older than its day's latest occurrence.
  bool ClearStaleDays();

  // Parameter store: the configuration type text (at most 126 bytes, NUL behind it) at payload
  // offset 0, then groups of 100 little-endian words at T + 1 + 200 * g. A new type text and the
  // groups behind it, moved to its length, replace the store in one atomic step.
  bool SetConfigType(const std::string& type);
  std::string GetConfigType();
  bool SaveConfig(const std::uint16_t* group, int g);
  void getConfig(int g, std::uint16_t* out);
  std::uint16_t GetConfig(int g, int i);
  int GetConfigSize();
  enErrorMessage ConfigSaveAs(const std::string& path);

 private:
  static int DayKey(int kind, int month, int day) { return kind * 65536 + month * 256 + day; }
  static bool ValidDay(int month, int day) { return month >= 1 && month <= 12 && day >= 1 && day <= 31; }
  static bool ValidKind(int kind) { return kind >= DAY_STATE && kind <= DAY_ALARM_HANDLE; }
  bool HasAlarmHandle() const { return m_info.model == "ZQ5500"; }
  std::string MonthFolder(int month) const;
  std::string DayPath(int kind, int month, int day) const;
  CDataFile& Today(int kind);

  void CloseFiles();
  enErrorMessage Refuse(enErrorMessage result, tagOpenFault::Kind kind, const std::string& path);
  enErrorMessage MakeStoreFolder(const std::string& folder);
  template <typename File, typename Opener>
  enErrorMessage OpenMending(File& file, const std::string& path, Opener open);
  enErrorMessage OpenRecords(CDataFile& file, const std::string& path, bool clear);
  void CheckTime();
  enErrorMessage OpenDayFile(int kind);
  bool EmptyIfStale(CDataFile& file, int month, int day);
  CDataFile* CachedDay(int key);
  CDataFile* PastDay(int kind, int month, int day);
  std::shared_ptr<const CValueList> DayList(int kind, int month, int day);

  bool AddTo(CDataFile& file, const tagValueInfo& record);
  std::shared_ptr<const tagValueInfo> GetFrom(const CDataFile& file, int i);
  int CountOf(const CDataFile& file);
  bool DelFrom(CDataFile& file, int i);
  bool AddToday(int kind, const tagValueInfo& record);
  std::shared_ptr<const tagValueInfo> GetToday(int kind, int i);
  int CountToday(int kind);
  bool DelToday(int kind, int i);

  bool WriteConfig(std::int64_t offset, const char* data, int count);
  std::int64_t GroupOffset(int g) const;
  void ReadConfigType();
  bool CopyDays(const std::string& target);

  mutable std::mutex m_lock;
  tagConverterInfo m_info;
  std::string m_folder;
  CDataFile m_runtime;
  CDataFile m_log;
  CDataFile m_fault;
  CDataFile m_state;
  CDataFile m_alarmHandle;
  CDataFile m_mark;
  CDataFile m_modify;
  CFileBase m_config;
  int m_month = 0;
  int m_day = 0;
  std::array<CDataFile, kCacheSlots> m_cache;
  int m_cachePos = 0;
  std::string m_configType;
  tagOpenFault m_openFault;
  std::vector<std::string> m_movedAside;
};
