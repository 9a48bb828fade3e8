// Oscilloscope sampling of a drive on a serial link: its queued tasks are suspended and the
// STATUS rows of m_osciPollList are read in batches every 10 ms; the replies take the status
// path of the reply handling. User-interface thread only.
#include "app/model/machine.h"

#include "app/model/drive_link_port.h"
#include "app/model/settings.h"

#include <algorithm>

namespace {

constexpr std::uint32_t kPollTagFirst = 0x4FFF0000u;
constexpr std::uint32_t kPollTagLast = 0x4FFFF000u;
constexpr std::uint32_t kKeptStatusTag = 1001;  // the status run kept alive while sampling
constexpr std::uint16_t kKeptStatusPeriodMs = 2000;
constexpr std::uint16_t kPollPeriodMs = 10;
constexpr std::uint8_t kPollAttempts = 2;
constexpr int kPollBatchSpan = 16;

int ClassPeriodMs(int code) {
  static constexpr int kPeriods[] = {0, 10000, 5000, 2000, 1500, 1000, 500, 200};
  return code >= 0 && code <= 7 ? kPeriods[code] : -1;
}

}  // namespace

void CMachine::StartOsciPolling() {
  CCommuManage* manager = m_pManager.load();
  if (!manager) return;
  DriveLinkPort& port = GetDriveLinkPort();
  const auto device = static_cast<std::uint32_t>(m_deviceAddress.load());
  port.ModifyTask(manager, {UserAction_Device, 0, UserField_State, device, 0, 0}, TaskState_Suspend);
  port.ModifyTask(manager, {UserAction_DeviceTagRange, 0, UserField_State, device, kPollTagFirst, kPollTagLast},
                  TaskState_Remove);
  port.ModifyTask(manager, {UserAction_DeviceTag, 0, UserField_State, device, kKeptStatusTag, 0}, TaskState_Ready);
  port.ModifyTask(manager, {UserAction_DeviceTag, 0, UserField_Period, device, kKeptStatusTag, 0},
                  kKeptStatusPeriodMs);

  // Batches of at most 16 registers. A batch grows to cover a higher register and never
  // shrinks, so the entries may come in any order; a register below the batch's start, or 16
  // or more above it, starts a new batch. Rows without a register for the link are passed over.
  int start = -1, count = 0, firstRow = -1;
  auto queue = [&] {
    if (count <= 0) return;
    tagTaskItem task = MakeTask(manager, TaskType_Cycle1,
                                kPollTagFirst | static_cast<std::uint32_t>(firstRow & 0xFF) << 8 |
                                    static_cast<std::uint32_t>(count),
                                3, start, count, kPollPeriodMs, OnTaskReply);
    task.timeOut = ClampTimeOut(g_nComTimeOut.load());
    task.attemptsLeft = task.attempts = kPollAttempts;
    port.AddTask(manager, task);
  };
  for (const int row : m_osciPollList) {
    const int reg = GetStatusAddress(row);
    if (reg <= 0) continue;
    if (start >= 0 && reg >= start && reg - start < kPollBatchSpan) {
      count = std::max(count, reg - start + 1);
      continue;
    }
    queue();
    start = reg;
    count = 1;
    firstRow = row;
  }
  queue();
}

void CMachine::SetOsciPollPeriod() {
  CCommuManage* manager = m_pManager.load();
  if (!manager) return;
  DriveLinkPort& port = GetDriveLinkPort();
  const auto device = static_cast<std::uint32_t>(m_deviceAddress.load());
  m_osciPollList.clear();
  port.ModifyTask(manager, {UserAction_DeviceTagRange, 0, UserField_State, device, kPollTagFirst, kPollTagLast},
                  TaskState_Remove);
  port.ModifyTask(manager, {UserAction_DeviceTagRange, 0, UserField_State, device, 0, 0x40000000u}, TaskState_Ready);
  const tagStatusTable* status = m_pTables ? m_pTables->status : nullptr;
  if (!status || status->count <= 0) return;
  // The status run's own period again; a class without a period leaves it as it is, and class 0
  // reads on every visit as the initial reads queue it.
  const int period = ClassPeriodMs(StatusPeriodCode(0));
  if (period < 0) return;
  port.ModifyTask(manager, {UserAction_DeviceTag, 0, UserField_Period, device, kKeptStatusTag, 0},
                  std::max<std::uint16_t>(ClampPeriod(period), 1));
}

void CMachine::RemoveOsciPollSignal(int n) {
  auto it = std::find(m_osciPollList.begin(), m_osciPollList.end(), n + 1);
  if (it != m_osciPollList.end()) m_osciPollList.erase(it);
  StartOsciPolling();
}
