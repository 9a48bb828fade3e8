// The drive's link: obtaining and keeping its link manager, the read plan, the initial and
// cyclic reads, watched parameters and multi-register writes.
#include "app/model/machine.h"

#include "app/model/drive_link_port.h"
#include "app/model/drive_messages.h"
#include "app/model/settings.h"
#include "filebase/ConverterFile.h"
#include "filebase/ValueInfo.h"

#include <algorithm>

namespace {

constexpr int kUnitPeriodMs = 1000;
constexpr int kWatchPeriodMs = 1500;
constexpr int kFaultCodePeriodMs = 1000;
constexpr int kZq5500LinkCheckRegister = 0x3202;
constexpr int kLinkCheckRegister = 0x3200;

int ItemRegister(int item) { return static_cast<int>(static_cast<std::uint32_t>(item) >> 16); }
int ItemCount(int item) { return item & 0xFFFF; }
int MakeItem(int reg, int count) {
  return static_cast<int>(static_cast<std::uint32_t>(reg) << 16 | (static_cast<std::uint32_t>(count) & 0xFFFF));
}

// Period codes of the status table's planning numbers; -1: not polled.
int StatusPeriodMs(int code) {
  static constexpr int kPeriods[] = {0, 10000, 5000, 2000, 1500, 1000, 500, 200};
  return code >= 0 && code <= 7 ? kPeriods[code] : -1;
}

void EmptyCallback(void*, std::uint32_t, std::uint32_t, std::uint8_t, std::uint32_t, std::uint32_t,
                   std::uint16_t*, std::uint32_t, enCommuType, enCommuState, std::uint8_t) {}

}  // namespace

// ---- Connecting ----

bool CMachine::KeepManager(bool fits) {
  CCommuManage* current = m_pManager.load();
  if (!current) return false;
  if (!fits) {
    ReleaseManager();
    return false;
  }
  // Connecting first: a re-armed task may be answered at once.
  if (m_connState != kConnOnline) SetConnState(kConnConnecting);
  const auto device = static_cast<std::uint32_t>(m_deviceAddress.load());
  GetDriveLinkPort().ModifyTask(current, {UserAction_Device, 0, UserField_State, device, 0, 0}, TaskState_Ready);
  return true;
}

bool CMachine::OpenFailed() {
  SetConnState(kConnOffline);
  PostDriveMessage(this, WM_DRIVE_MESSAGE, static_cast<LPARAM>(kDriveMsgOpenFailed));
  return false;
}

void CMachine::StartLink(CCommuManage* manager, int commandMask) {
  // Connecting is said before the manager is published: from then on any reply, to a read
  // queued below or to a probe (which works while the drive is not online), may bring the drive
  // online, and nothing may call it connecting after that.
  if (StatusFormsSeveralRuns()) SetConnState(kConnConnecting);
  SwapManager(manager);
  // The stored values first, so that the reads queued below are never overwritten by them.
  BindStoreOnce();
  ClearReadFlags();
  if (m_strModel == "TLK195" || m_strModel == "WMR250") m_commandMask = commandMask;
  BuildBatchPlan();
  RearmCyclicReads();
  StartInitialReads();
}

bool CMachine::ConnectSerial(const tagSerialInfo& settings) {
  DriveLinkPort& port = GetDriveLinkPort();
  if (KeepManager(port.IsExistSerial(m_pManager.load(), settings) == 1)) return true;
  CCommuManage* manager = port.GetSerialManager(settings, this);
  if (!manager) return OpenFailed();
  StartLink(manager, 127);
  AddReadTask(1, GetModelIdAddress(), 0);
  return true;
}

bool CMachine::ConnectEthernet(std::uint16_t udpPort, std::uint16_t osciPort) {
  DriveLinkPort& port = GetDriveLinkPort();
  if (KeepManager(port.IsExistUdp(m_pManager.load(), udpPort, osciPort) == 1)) return true;
  CCommuManage* manager = port.GetEthernetUDPManager(udpPort, osciPort, this);
  if (!manager) return OpenFailed();
  StartLink(manager, 122);
  WriteRegister(IsZQ5500() ? kZq5500LinkCheckRegister : kLinkCheckRegister, 1);
  AddReadTask(1, GetModelIdAddress(), 0);
  if (m_strModel == "TLK150A") {
    for (const auto& [g, i] : {std::pair{0, 7}, std::pair{2, 5}}) {
      const int reg = GetParaAddress(g, i);
      if (reg >= 0) AddReadTask(1, reg, 1000);
    }
  }
  if (m_bSelected && FunCodeRefreshPeriod() > 0) StartCyclicParaRead(FunCodeRefreshPeriod());
  return true;
}

// ---- The read plan ----

void CMachine::BuildBatchPlan() {
  m_readPlan.clear();
  if (!m_pTables) return;
  const bool serial = IsSerialManager(m_pManager.load());
  for (int g = 0; g < kDriveGroups; ++g) {
    const tagFunGroup& group = m_pTables->groups[g];
    int first = -1, count = 0;
    auto close = [&] {
      if (count > 0) m_readPlan.push_back(MakeItem(first, count));
      first = -1;
      count = 0;
    };
    for (int i = 0; i < std::min<int>(group.count, kDriveGroupSize); ++i) {
      const tagFunCode& code = group.entries[i];
      if (code.batchMode >= 2) {
        close();  // read by no batch
        continue;
      }
      if (count == 0) {
        first = EntryRegister(code);
        if (first < 0) return;  // the link kind has no register column
        count = 1;
      } else {
        ++count;
      }
      if (serial && count >= 16) close();
    }
    close();
  }
}

bool CMachine::ReadGroup(int group, int period) {
  if (group < 0 || group >= kDriveGroups) return false;
  if (!m_pTables) return false;
  const int groupCount = std::min<int>(m_pTables->groups[group].count, kDriveGroupSize);
  if (groupCount == 0) return true;
  CCommuManage* manager = m_pManager.load();
  if (!manager || GetDriveLinkPort().CommuState(manager) != CommuState_Connected) return false;
  const int first = GetParaAddress(group, 0);
  if (first == -1) return false;
  for (const int item : m_readPlan) {
    const int reg = ItemRegister(item);
    if (reg > first + groupCount) break;
    if (reg < first) continue;
    AddReadTask(ItemCount(item), reg, period);
    if (period) {
      const int para = FindParaByAddress(reg);
      if (para >= 0 && (para >> 16) == group) {
        const int index = para & 0xFFFF;
        SetReadFlags(group * 256 + index, groupCount - index, 1);
      }
    }
  }
  return true;
}

void CMachine::StartCyclicParaRead(int period) {
  CCommuManage* manager = m_pManager.load();
  if (!manager || GetDriveLinkPort().CommuState(manager) != CommuState_Connected) return;
  if (GetLinkKind() != kLinkEthernet || m_strModel == "TLK195") return;
  const int hidden = GetHiddenGroup();
  for (const int item : m_readPlan) {
    const int para = FindParaByAddress(ItemRegister(item));
    if (para >= 0 && (para >> 16) == hidden) continue;
    AddReadTask(ItemCount(item), ItemRegister(item), period);
  }
}

// ---- Initial and cyclic reads ----

// A status run is read from its first row to endRow; a run longer than the link allows is read
// in pieces, each starting at a row that has a register, so that its reply finds its row.
void CMachine::QueueStatusRun(int firstRow, int endRow, std::uint32_t tag, int period) {
  const int limit = ReadLimit();
  int row = firstRow;
  while (row <= endRow) {
    const int last = std::min(endRow, row + limit - 1);
    int next = last + 1;
    while (next <= endRow && GetStatusAddress(next) <= 0) ++next;
    const std::uint32_t pieceTag = next <= endRow ? 1100u + static_cast<std::uint32_t>(next) : tag;
    QueueRead(TaskType_Cycle1, pieceTag, GetStatusAddress(row), last - row + 1, period);
    row = next;
  }
}

int CMachine::StatusReadBlock(int row) const {
  const int v = m_pTables->status->rows[row].planValue;
  return GetLinkKind() == kLinkEthernet ? v / 10 : v % 10;
}

int CMachine::StatusPeriodCode(int row) const {
  const int v = m_pTables->status->rows[row].planPeriod;
  return GetLinkKind() == kLinkEthernet ? v / 10 : v % 10;
}

bool CMachine::StatusFormsSeveralRuns() const {
  const tagStatusTable* status = m_pTables ? m_pTables->status : nullptr;
  const int rows = status ? std::min(status->count, kDriveStatusValues) : 0;
  int first = -1;
  for (int r = 0; r < rows; ++r) {
    if (GetStatusAddress(r) <= 0) continue;
    if (first < 0) {
      first = r;
    } else if (StatusReadBlock(r) != StatusReadBlock(first)) {
      return true;
    }
  }
  return false;
}

void CMachine::StartInitialReads() {
  const tagStatusTable* status = m_pTables ? m_pTables->status : nullptr;
  const int rows = status ? std::min(status->count, kDriveStatusValues) : 0;
  auto block = [this](int r) { return StatusReadBlock(r); };
  auto period = [this](int r) { return StatusPeriodMs(StatusPeriodCode(r)); };
  // 1. Status runs: rows of one read block, rows without a register lying inside them.
  // The link set-up has said connecting when there is more than one run.
  int first = -1, lastWithRegister = -1;
  for (int r = 0; r < rows; ++r) {
    if (GetStatusAddress(r) <= 0) continue;
    if (first >= 0 && block(r) == block(first)) {
      lastWithRegister = r;
      continue;
    }
    if (first >= 0 && period(first) >= 0) {
      QueueStatusRun(first, r - 1, 1100u + static_cast<std::uint32_t>(r), period(first));
    }
    first = lastWithRegister = r;
  }
  if (first >= 0 && period(first) >= 0) {
    QueueStatusRun(first, lastWithRegister, 1000u + static_cast<std::uint32_t>(lastWithRegister), period(first));
  }
  // 2. The fault words.
  const int faultCode = GetFaultCodeAddress();
  if (faultCode > 0) {
    QueueRead(TaskType_Cycle1, 2000u + static_cast<std::uint32_t>(status ? status->count : 0), faultCode,
              IsZQ5500() ? 4 : 1, kFaultCodePeriodMs);
  }
  // 3. and 4. Model data.
  if (IsZQ5500()) QueueUnitReads(true);
  if (m_strModel == "ZQ850" || m_strModel == "ZQ850RECTIFIER") ReadGroup(18, kUnitPeriodMs);
}

// The ZQ5500's power-unit block, alarm-handle words, control channel and cabinet count, and
// with withRunState its two run-state registers.
void CMachine::QueueUnitReads(bool withRunState) {
  const int limit = ReadLimit();
  for (int reg = kUnitBlockFirst; reg < kUnitBlockFirst + kUnitBlockLength; reg += limit) {
    AddReadTask(std::min(limit, kUnitBlockFirst + kUnitBlockLength - reg), reg, kUnitPeriodMs);
  }
  AddReadTask(4, kAlarmHandleRegister, kUnitPeriodMs);
  AddReadTask(1, kControlChannelRegister, kUnitPeriodMs);
  AddReadTask(1, kCabinetCountRegister, kUnitPeriodMs);
  if (withRunState) AddReadTask(2, kUnitRunStateRegister, kUnitPeriodMs);
}

void CMachine::RearmCyclicReads() {
  CCommuManage* manager = m_pManager.load();
  if (!manager) return;
  const auto device = static_cast<std::uint32_t>(m_deviceAddress.load());
  GetDriveLinkPort().ModifyTask(
      manager, {UserAction_DeviceTagRange, 0, UserField_State, device, 3u << 24, (4u << 24) - 1}, TaskState_Remove);
  const int kind = GetLinkKind();
  if (kind == kLinkSerial || (kind == kLinkEthernet && m_strModel == "TLK195")) {
    for (const int item : m_watchList) AddReadTask(ItemCount(item), ItemRegister(item), kWatchPeriodMs);
  }
  if (IsZQ5500()) QueueUnitReads(false);
  if (m_strModel == "ZQ850" || m_strModel == "ZQ850RECTIFIER") ReadGroup(18, kUnitPeriodMs);
}

// ---- Watched parameters ----

void CMachine::AddWatch(int para) {
  const int reg = GetParaAddress(para >> 16, para & 0xFFFF);
  if (GetLinkKind() == kLinkEthernet && m_strModel != "TLK195") return;
  // The ZQ850's unit group is read every second already; a watch would slow that read down,
  // and its removal would stop it.
  if ((m_strModel == "ZQ850" || m_strModel == "ZQ850RECTIFIER") && para >> 16 == 18) return;
  for (const int item : m_readPlan) {
    const int first = ItemRegister(item);
    if (first > reg) break;
    if (reg >= first + ItemCount(item)) continue;
    if (std::find(m_watchList.begin(), m_watchList.end(), item) != m_watchList.end()) return;
    m_watchList.push_back(item);
    AddReadTask(ItemCount(item), first, kWatchPeriodMs);
    return;
  }
}

void CMachine::RemoveWatch(int para) {
  const int group = para >> 16, index = para & 0xFFFF;
  const int reg = GetParaAddress(group, index);
  auto it = std::find_if(m_readPlan.begin(), m_readPlan.end(), [reg](int item) {
    return ItemRegister(item) <= reg && reg < ItemRegister(item) + ItemCount(item);
  });
  if (reg < 0 || it == m_readPlan.end()) return;
  // Only a batch the watch started is stopped: the same batch may be read cyclically for other
  // reasons (the Ethernet group reads), which a mark's removal must leave alone.
  if (std::find(m_watchList.begin(), m_watchList.end(), *it) == m_watchList.end()) return;
  const int first = ItemRegister(*it), count = ItemCount(*it);
  if (CConverterFile* store = m_pRecordStore.load()) {
    // Another watched mark whose register lies in the batch keeps it read. A mark is a code,
    // not a register; marks of the hidden group are not watched while it is hidden.
    std::vector<int> marks;
    {
      std::lock_guard lock(m_lock);
      for (int m = 0; m < store->GetMarkCount(); ++m) {
        const auto mark = store->GetMark(m);
        if (mark && mark->nValues > 0) marks.push_back(mark->values[0]);
      }
    }
    const int hidden = GetHiddenGroup();
    for (const int mark : marks) {
      if (mark == para || (hidden >= 0 && mark >> 16 == hidden)) continue;
      const int other = GetParaAddress(mark >> 16, mark & 0xFFFF);
      if (other >= first && other < first + count) return;
    }
  }
  m_watchList.erase(std::remove(m_watchList.begin(), m_watchList.end(), *it), m_watchList.end());
  CCommuManage* manager = m_pManager.load();
  if (manager && m_connState == kConnOnline) {
    const std::uint32_t tag = 3u << 24 | static_cast<std::uint32_t>(count) << 16 | static_cast<std::uint32_t>(first);
    GetDriveLinkPort().ModifyTask(
        manager, {UserAction_DeviceTagRange, 0, UserField_State, static_cast<std::uint32_t>(m_deviceAddress.load()), tag, tag},
        TaskState_Remove);
  }
  if (group >= 0 && group < kDriveGroups && index >= 0 && index < kDriveGroupSize && m_readFlag[group][index] == 1) {
    const int start = FindParaByAddress(first);
    if (start >= 0) SetReadFlags((start >> 16) * 256 + (start & 0xFFFF), count, 0);
  }
}

// ---- Other tasks ----

bool CMachine::AddDiagnosticTask() {
  CCommuManage* manager = m_pManager.load();
  if (manager) {
    tagTaskItem task = MakeTask(manager, TaskType_Cycle0, 0, 8, 0, 0, 100, EmptyCallback);
    task.timeOut = 10;
    task.attemptsLeft = task.attempts = 1;
    GetDriveLinkPort().AddTask(manager, task);
  }
  return true;
}

bool CMachine::WriteRegisters(std::uint8_t function, const std::uint16_t* data, int reg, int count) {
  CCommuManage* manager = m_pManager.load();
  if (!manager || reg < 0 || count < 0 || count > 256) return false;
  tagTaskItem task = MakeTask(manager, TaskType_Once0, 1u << 16 | (static_cast<std::uint32_t>(reg) & 0xFFFF), function,
                              reg, count, 0, OnWriteRegistersReply);
  if (count == 1) {
    task.data[0] = 1;
  } else if (data) {
    std::copy(data, data + count, task.data);
  }
  return GetDriveLinkPort().AddTask(manager, task);
}
