/*
 * Builds the tasks that read and write a drive's registers, hands them to the link manager and
 * keeps the machine's connection state. Reads and writes share MakeTask for their link settings
 * and come back through OnTaskReply. A parameter write is booked in m_pendingWrites before it is
 * queued, so that its reply can confirm it or restore the old value. Releasing the manager empties
 * those bookings, and changes of connection state are announced from one place.
 */
#include "app/model/machine.h"

#include "app/model/drive_link_port.h"
#include "app/model/drive_messages.h"
#include "app/model/language_text.h"
#include "app/model/settings.h"
#include "platform/clock.h"

#include <algorithm>

// Hands back the previous manager, whose tasks and reference the caller has to release, as
// ReleaseManager does.
CCommuManage* CMachine::SwapManager(CCommuManage* manager) {
  std::lock_guard link(m_linkMutex);
  return m_pManager.exchange(manager);
}

// Time-out and retries are copied from the settings of the link in use, so a later change of the
// settings reaches only tasks made after it. The const_cast is needed because the reply callback
// works on a modifiable machine.
tagTaskItem CMachine::MakeTask(CCommuManage* manager, enTaskType list, std::uint32_t tag,
                               std::uint8_t function, int reg, int count, std::uint16_t period,
                               FunCallback_Task callback) const {
  tagTaskItem t{};
  const bool ethernet =
      manager && GetDriveLinkPort().CommuType(manager) == CommuType_EthernetUDP;
  t.type = list;
  t.state = TaskState_Ready;
  t.tag = tag;
  t.period = period;
  t.start = 0;
  t.timeOut = ClampTimeOut(ethernet ? g_nEthTimeOut.load() : g_nComTimeOut.load());
  t.attemptsLeft = ClampRetry(ethernet ? g_nEthRetry.load() : g_nComRetry.load());
  t.attempts = t.attemptsLeft;
  t.callback = callback;
  t.user = const_cast<CMachine*>(this);
  t.device = static_cast<std::uint32_t>(m_deviceAddress.load());
  t.function = function;
  t.reg = static_cast<std::uint32_t>(reg);
  t.count = static_cast<std::uint32_t>(count);
  t.frameLength = 0;
  t.extra = 0;
  return t;
}

// Returns group << 16 | index, so group 2, index 5 is 131077, or -1 if no entry has the address.
// The link kind selects which of an entry's two addresses is compared; if several entries share
// one, the first is returned.
int CMachine::FindParaByAddress(int reg) const {
  if (!m_pTables) return -1;
  const int kind = GetLinkKind();
  if (kind != kLinkSerial && kind != kLinkEthernet) return -1;
  for (int g = 0; g < kDriveGroups; ++g) {
    const tagFunGroup& group = m_pTables->groups[g];
    for (int i = 0; i < group.count && i < kDriveGroupSize; ++i) {
      const tagFunCode& code = group.entries[i];
      if ((kind == kLinkSerial ? code.comRegister : code.ethRegister) == reg) return g << 16 | i;
    }
  }
  return -1;
}

bool CMachine::IsSerialManager(CCommuManage* manager) const {
  return manager && GetDriveLinkPort().CommuType(manager) == CommuType_Serial;
}

int CMachine::ReadLimit() const { return IsSerialManager(m_pManager.load()) ? 16 : 100; }

// Lists below TaskType_Cycle0 get period 0 whatever the caller passes.
bool CMachine::QueueRead(enTaskType list, std::uint32_t tag, int reg, int count, int period) {
  CCommuManage* manager = m_pManager.load();
  if (!manager || count <= 0 || reg < 0) return false;
  // A period below 1 ms on a cyclic list reads on every visit.
  const std::uint16_t p = list >= TaskType_Cycle0 ? std::max<std::uint16_t>(ClampPeriod(period), 1) : 0;
  return GetDriveLinkPort().AddTask(manager, MakeTask(manager, list, tag, 3, reg, count, p, OnTaskReply));
}

// A count of 0 succeeds without queuing anything. A non-zero period makes the read cyclic, and 0
// makes it a single read.
bool CMachine::AddReadTask(int count, int reg, int period) {
  if (count == 0) return true;
  CCommuManage* manager = m_pManager.load();
  if (!manager || count < 0 || reg < 0) return false;
  const enTaskType list = period ? TaskType_Cycle1 : TaskType_Once1;
  // Requests with the same list, count and register get the same tag. Ten registers from 4096 give
  // 0x0A1000 in the low 24 bits, below the list number.
  const std::uint32_t tag = static_cast<std::uint32_t>(list) << 24 |
                            (static_cast<std::uint32_t>(count) & 0xFF) << 16 |
                            (static_cast<std::uint32_t>(reg) & 0xFFFF);
  const int para = FindParaByAddress(reg);
  if (para >= 0) {
    const int group = para >> 16, index = para & 0xFFFF;
    if (period) {
      // Cyclic reads are flagged 1 and single reads 0. A single read leaves the flags alone when
      // its first register is already read cyclically.
      SetReadFlags(group * 256 + index, count, 1);
    } else if (m_readFlag[group][index] != 1) {
      SetReadFlags(group * 256 + index, count, 0);
    }
  }
  return QueueRead(list, tag, reg, count, period);
}

bool CMachine::WriteRegister(int reg, std::uint16_t value) {
  CCommuManage* manager = m_pManager.load();
  if (!manager || reg < 0) return false;
  tagTaskItem task = MakeTask(manager, TaskType_Once0, 1u << 16 | (static_cast<std::uint32_t>(reg) & 0xFFFF), 6,
                              reg, 1, 0, OnTaskReply);
  task.data[0] = value;
  const int para = FindParaByAddress(reg);
  // Only a parameter written while online is booked; other writes are sent without a value to
  // restore.
  const bool tracked = para >= 0 && m_connState == kConnOnline;
  if (tracked) {
    // Booked before the task is queued: its reply may come back before UserAddTask returns.
    const int group = para >> 16, index = para & 0xFFFF;
    std::lock_guard lock(m_lock);
    tagPendingWrite& w = m_pendingWrites[reg];
    // Only the first of several overlapping writes notes the old value. If 50 is followed by
    // writes of 60 and 70 before a reply, oldValue stays 50. A value in m_storedOld is preferred,
    // because m_paraValue may already hold the new one.
    if (w.outstanding == 0) {
      auto stored = m_storedOld.find(group * 256 + index);
      w.group = group;
      w.index = index;
      w.oldValue = stored != m_storedOld.end() ? stored->second : m_paraValue[group][index].load();
      if (stored != m_storedOld.end()) m_storedOld.erase(stored);
    }
    ++w.outstanding;
    m_bWritePending = 1;
  }
  // m_lock is not held here, since reply handlers take it while the manager's lock is held.
  const bool queued = GetDriveLinkPort().AddTask(manager, task);
  if (!queued && tracked) {
    std::lock_guard lock(m_lock);
    // Looked up again because the lock was free in between, and the booking may have been removed
    // meanwhile.
    auto it = m_pendingWrites.find(reg);
    if (it != m_pendingWrites.end() && --it->second.outstanding <= 0) {
      // The booking took over the value the store replaced; it is kept again for a restore.
      m_storedOld[it->second.group * 256 + it->second.index] = it->second.oldValue;
      m_pendingWrites.erase(it);
    }
    // Writes to other registers may still be outstanding, so the flag follows the map.
    m_bWritePending = m_pendingWrites.empty() ? 0 : 1;
  }
  return queued;
}

// The pointer is cleared first, so that methods loading it from now on queue nothing. The tasks
// are removed before the reference is given up.
void CMachine::ReleaseManager() {
  CCommuManage* manager = SwapManager(nullptr);
  if (manager) {
    DriveLinkPort& port = GetDriveLinkPort();
    const auto device = static_cast<std::uint32_t>(m_deviceAddress.load());
    // The drive's tasks go with it, so none of them answers for it on a manager it left.
    port.ModifyTask(manager, {UserAction_Device, 0, UserField_State, device, 0, 0}, TaskState_Remove);
    port.RemoveManager(manager, this);
  }
  // The removed tasks end without replies: nothing is in flight any more.
  std::lock_guard lock(m_lock);
  m_pendingWrites.clear();
  m_bWritePending = 0;
}

void CMachine::Disconnect() {
  // Read before ReleaseManager clears the pointer. A second Disconnect therefore posts no message.
  const bool had = m_pManager.load() != nullptr;
  ReleaseManager();
  if (had && m_connState != kConnOffline) {
    PostDriveMessage(this, WM_DRIVE_MESSAGE, static_cast<LPARAM>(kDriveMsgDisconnected));
  }
  SetConnState(kConnOffline);
  ClearReadFlags();
}

void CMachine::SetEventFromKey(const char* key) {
  const std::int64_t ms = platform::MsSinceMidnight();
  // 45296000 ms after midnight gives 12, 34 and 56.
  const int h = static_cast<int>(ms / 3'600'000);
  const int m = static_cast<int>(ms / 60'000 % 60);
  const int s = static_cast<int>(ms / 1000 % 60);
  SetEventText(FormatLangText(key, h, m, s));
}

void CMachine::SetConnState(int state) {
  // The exchange tells a real change from a repeat in one step, so callers may set the same state
  // on every reply without announcing it again.
  if (m_connState.exchange(state) == state) return;
  SetEventFromKey(state == kConnOnline ? "IDS_CMachine_str8" : "IDS_CMachine_str7");
  PostDriveMessage(this, WM_DRIVE_LINK_STATE, state);
  if (state == kConnOnline) PostDriveMessage(this, WM_DRIVE_MESSAGE, static_cast<LPARAM>(kDriveMsgOnline));
}
