#pragma once
// The drive object: one drive of the open project, with everything the system knows about it at
// run time (raw parameter values, live status, fault words, the ZQ5500's extra registers, the
// link, the record store, the connection state, read plans and the lists of pending limit
// checks, download results and oscilloscope polls), and its two threads: the recorder, which
// appends a state record every SAVE-TIME seconds while the drive is online, and the reconnect
// probe, which keeps knocking at a drive that is not online.
//
// Views, the main frame and the oscilloscope read the fields directly. Fields that library
// threads write are atomics (each value whole, as the views expect); the texts and lists that
// several threads touch are behind m_lock and read through accessors. m_lock is never held
// while the drive calls into the link manager, posts a message or reaches a view.
#include "app/model/model_tables.h"
#include "communicate/commu_types.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <list>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

class CCommuManage;
class CConverterFile;
struct tagValueInfo;

constexpr int kDriveGroups = FUN_GROUP_COUNT;       // 50
constexpr int kDriveGroupSize = FUN_GROUP_SIZE;     // 100
constexpr int kDriveStatusValues = MAX_STATUS_ROWS; // 100
constexpr int kUnitBlockFirst = 4105;               // ZQ5500 power-unit block 4105..4306
constexpr int kUnitBlockLength = 202;

// Connection states (m_connState).
constexpr int kConnInitial = -1;
constexpr int kConnOnline = 0;
constexpr int kConnOffline = 1;
constexpr int kConnConnecting = 2;

// Link kinds of a drive's record-store entry: which register column of the tables applies.
constexpr int kLinkSerial = 0;
constexpr int kLinkEthernet = 1;

// ZQ5500 registers beside the power-unit block.
constexpr int kAlarmHandleRegister = 4328;    // four alarm-handle words
constexpr int kUnitRunStateRegister = 4332;   // two run-state words
constexpr int kControlChannelRegister = 1;
constexpr int kCabinetCountRegister = 710;

// Probe write: register 0x3200 on every model, tag 1 << 16 | register.
constexpr int kProbeRegister = 0x3200;
constexpr std::uint32_t kProbeTag = 0x13200;

// Every task of a parameter transfer waits this long for its reply, this many times.
constexpr std::uint16_t kTransferTimeOutMs = 1000;
constexpr std::uint8_t kTransferAttempts = 3;

// One task of a parameter transfer, read or write (created by the transfer code, updated by its
// reply, shown by the transfer result dialog).
struct tagDownResult {
  std::uint8_t ok = 0;        // the task succeeded
  std::uint8_t answered = 0;  // a reply has been processed
  std::string text;           // result text
  int reg = 0;                // first register
  int count = 0;              // registers of the task
};

// A write whose limits refer to other parameters, waiting for those parameters' values. The
// referenced parameters are kept by group and index as found when the reference was looked up,
// so the stored value of a parameter is never found by taking its register apart.
struct tagPendingLimit {
  std::uint64_t id = 0;  // names the check while it waits
  tagLimitValue limit;  // minRegister/maxRegister: -1 once resolved (or never a reference)
  int minGroup = -1, minIndex = -1;
  int maxGroup = -1, maxIndex = -1;
};

// A parameter write in flight, kept per register: the value to put back when it fails (the
// value the first outstanding write replaced, or the last one the drive confirmed).
struct tagPendingWrite {
  int group = 0;
  int index = 0;
  std::uint16_t oldValue = 0;
  int outstanding = 0;
};

// The fallback text of values without a text of their own (language key
// IDS_CKeloVantixApp_str2, fetched once at start-up).
extern std::string g_strNoValue;
// Hidden mode: the models' hidden groups are read and shown only while it is on.
extern std::atomic<bool> g_bHiddenMode;
// Sets g_bHiddenMode; when it changed, posts WM_HIDDEN_MODE (wParam 0, lParam 0) to the main
// window.
void SetHiddenMode(bool on);

// The default raw values of a group's entries (the rest 0); marker is the text of language key
// IDS_TYPE_MACHINE, which marks a default that depends on the model.
void DefaultGroupValues(const tagFunGroup& group, const std::string& marker,
                        std::uint16_t out[kDriveGroupSize]);

class CMachine {
 public:
  // Builds the drive of a model and parameter-table version and, unless startThreads is false
  // (tests that step the threads' passes themselves), starts the recorder and probe threads.
  CMachine(const std::string& model, const std::string& version, bool startThreads = true);
  ~CMachine();
  CMachine(const CMachine&) = delete;
  CMachine& operator=(const CMachine&) = delete;

  // Stops both threads, disconnects, then frees the pending limit checks and download results.
  // Runs once; the destructor calls it.
  void Shutdown();

  std::string GetModelName() const { return m_strModel; }
  std::string GetVersion() const { return m_strVersion; }
  // m_strEvent, under m_lock.
  std::string GetEventText() const;
  void SetEventText(const std::string& text);
  // The serial number of this object; with IsLive, work queued for the UI thread finds out
  // whether its drive still exists (a freed address may be reused by a new drive).
  std::uint64_t Serial() const { return m_serial; }
  static bool IsLive(const CMachine* drive, std::uint64_t serial);

  // ---- Threads ----
  static int RecorderThread(CMachine* drive);
  static int ProbeThread(CMachine* drive);
  // One pass of each thread, at the clock's current time; true when a state record was
  // appended / a probe was queued.
  bool RecorderPass();
  bool ProbePass();

  // ---- Parameter values and addresses ----
  void StoreParaValue(int group, int index, std::uint16_t value);
  // Puts back the value the latest StoreParaValue of the code replaced, when its write was
  // never queued (saved and announced as a store is); false when nothing is kept for it.
  bool RestoreStoredValue(int group, int index);
  void BindDataFile(const std::string& model, const std::string& version);
  bool ReadAllParas();
  int GetParaAddress(int group, int index) const;
  int GetStatusAddress(int row) const;
  int GetFaultCodeAddress() const;
  int GetFaultRecordAddress() const;
  int GetModelIdAddress() const;
  bool CheckModelId(int id) const;
  int GetHiddenGroup() const;
  void SetReadFlags(int groupIndex, int count, std::uint8_t flag);
  void ClearReadFlags();
  std::string GetFaultName(int n) const;
  std::string GetRunStateText() const;
  void WriteWithRefLimits(const tagLimitValue& check);
  bool ApplyRefLimits(int reg, std::uint16_t value);
  // The reply of a single-register write: a pending parameter write of that register is
  // confirmed (result 0) or its replaced value put back; false when none was pending.
  bool CompleteParamWrite(int reg, std::uint16_t writtenValue, int result);
  // Copies of the shared lists, under m_lock.
  std::vector<tagPendingLimit> GetPendingLimits() const;
  std::map<int, tagPendingWrite> GetPendingWrites() const;
  // One group's raw values as a plain array (for the record store and exports).
  void CopyGroup(int group, std::uint16_t out[kDriveGroupSize]) const;

  // ---- Links and tasks ----
  // Obtains (or keeps) the link manager of the settings, binds the record store, plans the read
  // batches and queues the initial reads; false (offline, WM_DRIVE_MESSAGE 0xFE00) when the
  // link cannot be had.
  bool ConnectSerial(const tagSerialInfo& settings);
  bool ConnectEthernet(std::uint16_t port, std::uint16_t osciPort);
  void BuildBatchPlan();
  bool AddReadTask(int count, int reg, int period);
  bool ReadGroup(int group, int period);
  // Periodic reads of every batch outside the hidden group (Ethernet only, never the TLK195).
  void StartCyclicParaRead(int period);
  void StartInitialReads();
  void RearmCyclicReads();
  // para: group << 16 | index.
  void AddWatch(int para);
  void RemoveWatch(int para);
  bool WriteRegister(int reg, std::uint16_t value);
  bool AddDiagnosticTask();
  bool WriteRegisters(std::uint8_t function, const std::uint16_t* data, int reg, int count);
  void Disconnect();
  void SetConnState(int state);
  // The STATUS row whose register is reg (9999 when none) and, in count, the rows from it on
  // that share its read block (the table's row count when none).
  int GetStatusBlock(int reg, int& count) const;
  std::string FormatStatusValue(int row) const;
  std::string FormatValue(int group, int index, std::uint16_t raw) const;
  std::string FormatParaValue(int group, int index) const;
  std::string FormatParaValueByAddress(int reg) const;
  std::string GetOptionText(int value, int reg) const;
  const tagAlarmEntry* FindAlarm(int code) const;
  // The status-read limit of the drive's link: 16 registers on a serial manager, 100 otherwise.
  int ReadLimit() const;

  // ---- Replies (on the manage thread, with the manager's lock held) ----
  void HandleTaskReply(std::uint8_t function, int reg, int count, const std::uint16_t* data,
                       std::uint8_t result);
  // Stores count read values from parameter (group, index) on when they lie within the group:
  // saves the group and posts WM_DRIVE_PARAM. False (nothing stored) for a read that would run
  // past the group's parameters.
  bool StoreReadValues(int group, int index, int count, const std::uint16_t* data);
  // group << 16 | index of the first parameter at the register for the link kind, or -1.
  int FindParaByAddress(int reg) const;
  // The link kind of the record-store entry (kLinkSerial, kLinkEthernet, other), -1 without one.
  int GetLinkKind() const;
  // A task with the drive's device, user and the link kind's time-out and attempts filled in.
  tagTaskItem MakeTask(CCommuManage* manager, enTaskType list, std::uint32_t tag,
                       std::uint8_t function, int reg, int count, std::uint16_t period,
                       FunCallback_Task callback) const;
  // Replaces the link manager under the link mutex and returns the previous one, so that the
  // probe never queues on a manager that is being handed back.
  CCommuManage* SwapManager(CCommuManage* manager);

  // ---- Parameter transfer, export and oscilloscope polling ----
  // Each transfer first drops the previous one's queued tasks and results; its tasks carry the
  // transfer's number in their extra value, and a reply of an earlier transfer is ignored.
  // Reads every read batch outside the hidden group, one result per batch; the number queued
  // (0 when the drive is not connected).
  int DownloadAll();
  // Queues the read of the result's batch; the result joins m_downResults, or is dropped when
  // the task is refused (false).
  bool AddDownloadTask(const tagDownResult& result);
  // Writes the chosen records of a parameter file, one result per task; the number of tasks
  // queued. Chosen records that the drive's tables do not let be written are counted in
  // skipped.
  int WriteValueList(const std::vector<std::shared_ptr<tagValueInfo>>& records, int* skipped = nullptr);
  void HandleDownloadReply(std::uint32_t transfer, std::uint8_t function, int reg, int count,
                           const std::uint16_t* data, std::uint8_t result);
  std::string GetResultText(int result) const;
  // Fetches the result texts of the language (start-up and language switch).
  static void LoadResultTexts();
  void ClearDownResults(bool dropTasks);
  int CountFlaggedResults() const;
  // Writes the parameter file (replacing an existing one whole); false when it cannot be
  // written.
  bool ExportParas(const std::string& path) const;
  void StartOsciPolling();
  void SetOsciPollPeriod();
  void RemoveOsciPollSignal(int n);
  std::atomic<std::uint32_t> m_transferSerial{0};

  // ---- Fields, in the order of the design ----
  std::atomic<std::uint16_t> m_paraValue[kDriveGroups][kDriveGroupSize];
  std::atomic<std::uint16_t> m_unitBlock[kUnitBlockLength];  // registers 4105..4306
  std::atomic<int> m_recordPeriod;                           // ms, SAVE-TIME * 1000
  std::atomic<std::uint16_t> m_unitSummary[5];
  std::atomic<std::uint16_t> m_unitCells[4][36];
  std::atomic<std::uint16_t> m_unitRunState[2];
  std::atomic<std::uint16_t> m_alarmHandle[4];
  std::atomic<int> m_cabinetCount{0};
  std::atomic<int> m_controlChannel{0};
  const tagSignalTable* m_pSignalTable = nullptr;  // kept by the oscilloscope code
  int m_osciChannelCount = 0;                      // kept by the oscilloscope code
  std::atomic<std::uint8_t> m_bOsciSampling{0};
  std::atomic<std::uint8_t> m_readFlag[kDriveGroups][kDriveGroupSize];
  std::atomic<std::uint16_t> m_statusValue[kDriveStatusValues];
  std::atomic<int> m_deviceAddress{0};
  std::atomic<CCommuManage*> m_pManager{nullptr};
  std::atomic<CConverterFile*> m_pRecordStore{nullptr};
  std::thread m_recorderThread;
  std::thread m_probeThread;
  std::atomic<std::uint8_t> m_bStop{0};
  std::atomic<int> m_connState{kConnInitial};
  mutable std::mutex m_lock;  // m_strEvent, the lists below, every record-store call
  std::atomic<int> m_threadCount{0};
  std::atomic<int> m_statusReplyCount{0};
  std::string m_strEvent;  // under m_lock
  std::atomic<int> m_faultCode[3];
  int m_faultCodePara = 0;
  int m_faultRecordPara = 0;
  int m_faultRecordLength = 0;
  std::vector<int> m_readPlan;   // first register << 16 | count; UI thread only
  std::vector<int> m_watchList;  // UI thread only
  std::atomic<int> m_commandMask{0};
  std::atomic<std::uint8_t> m_bHexDisplay{0};
  std::atomic<std::uint8_t> m_bParaLocked{0};
  std::atomic<int> m_lastGroup{-1};
  std::atomic<int> m_lastIndex{-1};
  std::atomic<std::uint16_t> m_lastOldValue{0};
  std::atomic<std::uint8_t> m_bWritePending{0};  // some parameter write is in flight
  std::list<tagPendingLimit> m_limitList;        // under m_lock
  std::vector<tagDownResult> m_downResults;      // under m_lock
  std::vector<int> m_osciPollList;               // UI thread only
  const std::string m_strModel;
  const std::string m_strVersion;
  const tagMachineListItem* m_pListItem = nullptr;
  const tagModelTables* m_pTables = nullptr;
  std::atomic<int> m_modelIdState{0};
  std::atomic<int> m_modelId{0};
  std::atomic<std::uint8_t> m_bSelected{0};
  std::map<int, tagPendingWrite> m_pendingWrites;        // register -> write; under m_lock
  std::unordered_map<int, std::uint16_t> m_storedOld;    // group*256+index -> replaced value

 private:
  void StartThreads();
  void StopThreads();
  // Sleeps up to ms, or less when the drive is being stopped.
  void WaitForStop(int ms);
  void RunPasses(bool (CMachine::*pass)(), int periodMs);
  void StoreValue(int group, int index, std::uint16_t value, bool keepForWrite);
  // m_strEvent := the language text of key with the hours, minutes and seconds of now.
  void SetEventFromKey(const char* key);
  bool IsSerialManager(CCommuManage* manager) const;
  // The read block and the period code of a STATUS row for the drive's link kind.
  int StatusReadBlock(int row) const;
  int StatusPeriodCode(int row) const;
  // The STATUS rows with a register fall into more than one read block (more than one run).
  bool StatusFormsSeveralRuns() const;
  // A connect whose current manager already serves the settings: the drive's tasks are
  // re-armed. Otherwise the manager (if any) is given back; false then.
  bool KeepManager(bool fits);
  // After a new manager was obtained: binding, the plan and the reads every link kind queues.
  void StartLink(CCommuManage* manager, int commandMask);
  bool OpenFailed();
  // Gives back the drive's manager (its queued tasks dropped) without posting anything.
  void ReleaseManager();
  // Binds the record store once per store, before any read is queued.
  void BindStoreOnce();
  // A read on the given list and tag, without read flags (status runs, the fault-code read).
  bool QueueRead(enTaskType list, std::uint32_t tag, int reg, int count, int period);
  void QueueStatusRun(int firstRow, int endRow, std::uint32_t tag, int period);
  void QueueUnitReads(bool withRunState);
  bool HandleFailedReply(std::uint8_t function, int reg, int count, std::uint8_t result);
  void HandleStatusReply(int row, int reg, int count, const std::uint16_t* data);
  void HandleFaultCodeReply(int count, const std::uint16_t* data);
  void HandleFaultRecordReply();
  void HandleModelDataReply(int reg, int count, const std::uint16_t* data);
  void AppendFaultRecord(bool locked);
  void ClearFaultWords();
  bool IsZQ5500() const { return m_strModel == "ZQ5500"; }
  const tagFunCode* ParaEntry(int group, int index) const;
  int EntryRegister(const tagFunCode& code) const;
  // The table entry of the parameter a limit check writes (a special-group entry by register).
  const tagFunCode* WrittenParameter(const tagLimitValue& l) const;
  bool ResolveLimit(std::uint64_t id, int reg, std::uint16_t value);
  void FinishLimitCheck(const tagPendingLimit& done);

  const std::uint64_t m_serial;
  std::uint64_t m_limitSerial = 0;  // under m_lock
  std::int64_t m_recorderLast = 0;  // recorder thread only
  std::int64_t m_probeLast = 0;     // probe thread only
  std::atomic<CConverterFile*> m_pBoundStore{nullptr};  // the store BindDataFile last bound
  std::mutex m_linkMutex;  // the manager swap and the probe's queue call
  std::mutex m_stopMutex;
  std::condition_variable m_stopCv;
  bool m_shutDown = false;
};

// Task completion callbacks the drive gives to the link library (user = the drive object).
void OnTaskReply(void* user, std::uint32_t tag, std::uint32_t device, std::uint8_t function,
                 std::uint32_t reg, std::uint32_t count, std::uint16_t* data, std::uint32_t extra,
                 enCommuType type, enCommuState state, std::uint8_t result);
void OnWriteRegistersReply(void* user, std::uint32_t tag, std::uint32_t device,
                           std::uint8_t function, std::uint32_t reg, std::uint32_t count,
                           std::uint16_t* data, std::uint32_t extra, enCommuType type,
                           enCommuState state, std::uint8_t result);
void OnProbeReply(void* user, std::uint32_t tag, std::uint32_t device, std::uint8_t function,
                  std::uint32_t reg, std::uint32_t count, std::uint16_t* data,
                  std::uint32_t extra, enCommuType type, enCommuState state,
                  std::uint8_t result);
