/*
 * Builds a drive from its model tables, runs its recorder and probe loops and takes it apart
 * again. The constructor enters the drive in a process-wide table of live drives, loads default
 * values and starts the two threads last; both go through RunPasses, which repeats one pass until
 * m_bStop is set. The recorder packs flagged status values into the record store, while the probe
 * queues a write whose reply, in OnProbeReply, resumes the drive's tasks. Shutdown must stop the
 * threads, disconnect and clear the lists in that order.
 */
#include "app/model/machine.h"

#include "app/model/drive_link_port.h"
#include "app/model/drive_messages.h"
#include "app/model/language_text.h"
#include "app/model/param_values.h"
#include "app/model/settings.h"
#include "filebase/ConverterFile.h"
#include "filebase/ValueInfo.h"
#include "platform/clock.h"

#include <algorithm>
#include <chrono>
#include <climits>
#include <system_error>
#include <unordered_map>

std::string g_strNoValue;
std::atomic<bool> g_bHiddenMode{false};

namespace {

constexpr std::int64_t kDayMs = 86'400'000;
constexpr int kRecorderPassMs = 10;
constexpr int kProbePassMs = 200;
// A state record at most once a second, whatever SAVE-TIME says.
constexpr int kMinRecordPeriodMs = 1000;

std::atomic<std::uint64_t> g_nextSerial{1};

struct LiveDrives {
  std::mutex mutex;
  std::unordered_map<const CMachine*, std::uint64_t> drives;
};
LiveDrives& Live() {
  static LiveDrives live;
  return live;
}

// The clock restarts at midnight, so a negative difference gets one day added: from 86,399,000 to
// 500 gives 1,500 ms. Gaps of a day or more cannot be told apart.
std::int64_t ElapsedSince(std::int64_t now, std::int64_t then) {
  std::int64_t d = now - then;
  if (d < 0) d += kDayMs;
  return d;
}

int RecordPeriodFromSetting() {
  // Widened before multiplying, so a huge setting is clamped to INT_MAX instead of overflowing; a
  // negative one becomes 0.
  const long long ms = static_cast<long long>(g_nSaveTime.load()) * 1000;
  return static_cast<int>(std::clamp<long long>(ms, 0, INT_MAX));
}

// A fault record holds the time and the fault words besides one value per register (60 values
// in all), and its registers are the parameters from the record's first one to the end of its
// group: a longer length from the model list is cut to what both allow.
int FaultRecordBound(const tagModelTables& tables, bool zq5500, int recordPara, int length) {
  const int fixed = zq5500 ? 4 : 2;
  int group = 0, index = 0;
  DecodeCodedParameter(recordPara, zq5500, group, index);
  int inGroup = 0;
  if (group >= 0 && group < kDriveGroups && index >= 0) {
    inGroup = std::max(0, std::min<int>(tables.groups[group].count, kDriveGroupSize) - index);
  }
  // With 2 fixed values, a group of 90 entries and a record starting at index 50, a length of 80
  // is cut to min(58, 40) = 40. A start outside the groups gives 0.
  return std::clamp(length, 0, std::min(tagValueInfo::kMaxValues - fixed, inGroup));
}

}  // namespace

void DefaultGroupValues(const tagFunGroup& group, const std::string& marker,
                        std::uint16_t out[kDriveGroupSize]) {
  std::fill(out, out + kDriveGroupSize, std::uint16_t{0});
  const int count = std::min<int>(group.count, kDriveGroupSize);
  for (int i = 0; i < count; ++i) {
    out[i] = DefaultRawValue(group.entries[i].defaultText, group.entries[i].scale, marker);
  }
}

void SetHiddenMode(bool on) {
  // The exchange returns the old value in one step, so of two threads setting the same mode only
  // one posts the message.
  if (g_bHiddenMode.exchange(on) != on) PostMessage(g_hMainWnd.load(), WM_HIDDEN_MODE, 0, 0);
}

// ---- Construction, threads, destruction ----

CMachine::CMachine(const std::string& model, const std::string& version, bool startThreads)
    : m_strModel(model), m_strVersion(version), m_serial(g_nextSerial++) {
  m_recordPeriod = RecordPeriodFromSetting();
  m_unitSummary[0] = 0xFFFF;
  for (auto& f : m_faultCode) f = -1;
  m_probeLast = platform::MsSinceMidnight();
  {
    std::lock_guard lock(Live().mutex);
    Live().drives[this] = m_serial;
  }
  m_pTables = FindModelTables(model, version);
  m_pListItem = FindMachineListItem(model);
  // A drive of an unknown model stays registered as live but has no default values and no threads,
  // so m_pTables or m_pListItem may be null later.
  if (!m_pTables || !m_pListItem) return;

  // Fetched once for all groups, because each lookup reads the language file anew.
  const std::string marker = GetLangText("IDS_TYPE_MACHINE");
  std::uint16_t buf[kDriveGroupSize];
  for (int g = 0; g < kDriveGroups; ++g) {
    DefaultGroupValues(m_pTables->groups[g], marker, buf);
    for (int i = 0; i < kDriveGroupSize; ++i) m_paraValue[g][i] = buf[i];
  }
  m_faultCodePara = m_pListItem->faultCodePara;
  m_faultRecordPara = m_pListItem->faultRecordPara;
  m_faultRecordLength = FaultRecordBound(*m_pTables, model == "ZQ5500", m_faultRecordPara,
                                         m_pListItem->faultRecordLength);
  m_commandMask = m_pListItem->commandMask;
  if (startThreads) StartThreads();
}

CMachine::~CMachine() {
  {
    // Taken out first, so IsLive already answers false for queued work while the threads are still
    // being stopped.
    std::lock_guard lock(Live().mutex);
    Live().drives.erase(this);
  }
  Shutdown();
}

bool CMachine::IsLive(const CMachine* drive, std::uint64_t serial) {
  std::lock_guard lock(Live().mutex);
  auto it = Live().drives.find(drive);
  return it != Live().drives.end() && it->second == serial;
}

void CMachine::StartThreads() {
  // A thread that cannot be created leaves the drive without it (no state records, or no
  // automatic reconnect); the count stays right.
  ++m_threadCount;
  try {
    m_recorderThread = std::thread(&CMachine::RecorderThread, this);
  } catch (const std::system_error&) {
    --m_threadCount;
  }
  // Counted before the thread exists, because RunPasses lowers the count when it ends, possibly
  // before this function goes on.
  ++m_threadCount;
  try {
    m_probeThread = std::thread(&CMachine::ProbeThread, this);
  } catch (const std::system_error&) {
    --m_threadCount;
  }
}

void CMachine::WaitForStop(int ms) {
  std::unique_lock lock(m_stopMutex);
  // The condition is tested before sleeping, so a stop requested earlier ends the wait at once.
  m_stopCv.wait_for(lock, std::chrono::milliseconds(ms), [this] { return m_bStop.load() != 0; });
}

void CMachine::StopThreads() {
  {
    // Setting the flag under the mutex keeps the notification from falling between a waiter's test
    // and its sleep, where it would be lost and the join would wait out the period.
    std::lock_guard lock(m_stopMutex);
    m_bStop = 1;
  }
  m_stopCv.notify_all();
  // A thread that was never started is not joinable. Neither thread may call this itself, since a
  // thread cannot join itself.
  if (m_recorderThread.joinable()) m_recorderThread.join();
  if (m_probeThread.joinable()) m_probeThread.join();
}

void CMachine::Shutdown() {
  {
    std::lock_guard lock(m_stopMutex);
    if (m_shutDown) return;
    m_shutDown = true;
  }
  StopThreads();
  // Disconnecting first: once the drive has left the link registry no reply can reach the
  // lists freed below.
  Disconnect();
  std::lock_guard lock(m_lock);
  m_limitList.clear();
  m_downResults.clear();
  m_pendingWrites.clear();
  m_storedOld.clear();
}

void CMachine::RunPasses(bool (CMachine::*pass)(), int periodMs) {
  while (!m_bStop) {
    (this->*pass)();
    // The period runs from the end of a pass, so a slow pass delays the next one rather than
    // overlapping it.
    WaitForStop(periodMs);
  }
  --m_threadCount;
}

int CMachine::RecorderThread(CMachine* drive) {
  drive->RunPasses(&CMachine::RecorderPass, kRecorderPassMs);
  return 0;
}

int CMachine::ProbeThread(CMachine* drive) {
  drive->RunPasses(&CMachine::ProbePass, kProbePassMs);
  return 0;
}

bool CMachine::RecorderPass() {
  CConverterFile* store = m_pRecordStore.load();
  if (!store || !m_pManager.load() || m_connState != kConnOnline || m_statusReplyCount < 2) {
    return false;
  }
  const std::int64_t now = platform::MsSinceMidnight();
  const int period = std::max<int>(m_recordPeriod, kMinRecordPeriodMs);
  // After midnight now is smaller than the last time and a record is due at once, even if less
  // than a period has passed.
  if (!(now < m_recorderLast || now - m_recorderLast >= period)) return false;
  // Set before the rows are looked at, so a table without flagged rows is also scanned just once
  // per period.
  m_recorderLast = now;

  const tagStatusTable* status = m_pTables ? m_pTables->status : nullptr;
  tagValueInfo record;
  record.nStrings = 0;
  record.values[0] = static_cast<std::int32_t>(now);
  int nValues = 1;
  bool high = true;
  const int rows = status ? std::min(status->count, kDriveStatusValues) : 0;
  for (int r = 0; r < rows; ++r) {
    if (status->rows[r].recordFlag != 1) continue;
    const std::uint32_t v = m_statusValue[r];
    if (nValues >= tagValueInfo::kMaxValues) break;
    // Two status values share one record value, the first in the upper half: 0x0012 and 0x0034
    // become 0x00120034. With an odd number of flagged rows the last lower half stays 0.
    if (high) {
      record.values[nValues++] = static_cast<std::int32_t>(v << 16);
    } else {
      const std::uint32_t packed = static_cast<std::uint32_t>(record.values[nValues - 1]) | v;
      record.values[nValues - 1] = static_cast<std::int32_t>(packed);
    }
    high = !high;
  }
  // Only the time was filled in, so there is nothing to record.
  if (nValues == 1) return false;
  record.nValues = nValues;
  {
    std::lock_guard lock(m_lock);
    store->AddState(record);
  }
  PostDriveMessage(this, WM_DRIVE_STATE_RECORD, 0);
  return true;
}

bool CMachine::ProbePass() {
  if (m_connState == kConnOnline || !g_bRetryConnect) return false;
  const std::int64_t elapsed = ElapsedSince(platform::MsSinceMidnight(), m_probeLast);
  DriveLinkPort& port = GetDriveLinkPort();
  std::lock_guard link(m_linkMutex);
  // Loaded under the link mutex, which stays held until the task is queued, so SwapManager cannot
  // replace it in between.
  CCommuManage* manager = m_pManager.load();
  if (!manager) return false;
  const int refs = port.ReferenceCount(manager);
  if (refs < 0) return false;
  // Elapsed time is never negative, so -1 lets a drive that is the manager's sole reference be
  // probed on each pass; with other counts the retry time in milliseconds must be exceeded.
  const std::int64_t threshold = refs == 1 ? -1 : g_nRetryTime.load();
  if (elapsed <= threshold) return false;
  tagTaskItem task = MakeTask(manager, TaskType_Once0, kProbeTag, 6, kProbeRegister, 1, 0, OnProbeReply);
  task.data[0] = 1;
  port.AddTask(manager, task);
  m_probeLast = platform::MsSinceMidnight();
  return true;
}

void OnProbeReply(void* user, std::uint32_t, std::uint32_t, std::uint8_t, std::uint32_t,
                  std::uint32_t, std::uint16_t*, std::uint32_t, enCommuType, enCommuState,
                  std::uint8_t result) {
  DriveLinkPort& port = GetDriveLinkPort();
  // The user pointer is checked against the registry before it is used as a drive, because a reply
  // may arrive after the drive has disconnected.
  if (!port.IsRegistered(user)) return;
  CMachine* drive = static_cast<CMachine*>(user);
  CCommuManage* manager = drive->m_pManager.load();
  if (!manager) return;
  const auto device = static_cast<std::uint32_t>(drive->m_deviceAddress.load());
  // Any result below the time-out code counts as an answer, not just success.
  if (result < kTaskResultTimeOut) {
    // The drive answers again: its suspended tasks run again, and the identity read brings it
    // back online.
    port.ModifyTask(manager, {UserAction_Device, 0, UserField_State, device, 0, 0}, TaskState_Ready);
    drive->AddReadTask(1, drive->GetModelIdAddress(), 0);
  } else if (result == kTaskResultTimeOut) {
    // Removes this device's tasks with the probe tag after a time-out; ProbePass queues a fresh
    // one when it is due.
    port.ModifyTask(manager, {UserAction_DeviceTag, 0, UserField_State, device, kProbeTag, 0},
                    TaskState_Remove);
  }
}

std::string CMachine::GetEventText() const {
  std::lock_guard lock(m_lock);
  // The copy is made while the lock is held, so the caller's text is unaffected by a later
  // SetEventText.
  return m_strEvent;
}

void CMachine::SetEventText(const std::string& text) {
  std::lock_guard lock(m_lock);
  m_strEvent = text;
}
