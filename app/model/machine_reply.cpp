// Replies of the drive's reads and writes, on the link's manage thread with the manager's lock
// held. They decide the connection state, store values, status and fault words, append fault
// and alarm-handling records and announce every change with a drive message. They never wait
// for the user-interface thread, and never hand the manager back (the probe takes the drive's
// link mutex before the manager's lock).
#include "app/model/machine.h"

#include "app/model/drive_link_port.h"
#include "app/model/drive_messages.h"
#include "app/model/language_text.h"
#include "app/model/param_values.h"
#include "app/model/settings.h"
#include "app/model/view_services.h"
#include "filebase/ConverterFile.h"
#include "filebase/ValueInfo.h"
#include "platform/clock.h"

#include <algorithm>

namespace {

constexpr int kFaultedState = 4;
// First registers of the four cell rows that HandleModelDataReply copies. The rows start 48
// registers apart but only 36 are taken from each, so the first row covers 4112 to 4147 and the
// next begins at 4160.
constexpr int kUnitCellRows[4] = {4112, 4160, 4208, 4256};

std::int32_t Now() { return static_cast<std::int32_t>(platform::MsSinceMidnight()); }

}  // namespace

// The user pointer is cast to a machine only after the port reports it as registered; a reply for
// any other pointer is dropped untouched.
void OnTaskReply(void* user, std::uint32_t, std::uint32_t, std::uint8_t function, std::uint32_t reg,
                 std::uint32_t count, std::uint16_t* data, std::uint32_t, enCommuType, enCommuState,
                 std::uint8_t result) {
  if (!GetDriveLinkPort().IsRegistered(user)) return;
  static_cast<CMachine*>(user)->HandleTaskReply(function, static_cast<int>(reg), static_cast<int>(count), data,
                                                result);
}

void OnWriteRegistersReply(void* user, std::uint32_t, std::uint32_t, std::uint8_t, std::uint32_t reg, std::uint32_t,
                           std::uint16_t*, std::uint32_t, enCommuType, enCommuState, std::uint8_t result) {
  if (!GetDriveLinkPort().IsRegistered(user)) return;
  PostDriveMessage(static_cast<CMachine*>(user), WM_WRITE_RESULT, WriteResultLParam(static_cast<int>(reg), result));
}

// Settles a pending write first, then sorts out failures, then uses the reply as a sign of life,
// and only then looks at its contents. Writes end after the read-back is queued; reads go on to
// the model check, the limits, the status rows, the parameters and the fault and model data.
void CMachine::HandleTaskReply(std::uint8_t function, int reg, int count, const std::uint16_t* data,
                               std::uint8_t result) {
  // A reply without data reads as zeros. The clamp below matches this array's 256 words, so loops
  // over count stay inside it.
  static const std::uint16_t kNoData[256] = {};
  if (!data) data = kNoData;
  count = std::clamp(count, 0, 256);
  // The pending write of the register is confirmed, or the value it replaced put back.
  if (function == 6) CompleteParamWrite(reg, data[0], result);
  if (result != kTaskResultOk) {
    // Posted before HandleFailedReply, which may set the state to offline. Once offline, further
    // failures post no such message.
    if (m_connState != kConnOffline) PostDriveMessage(this, WM_DRIVE_MESSAGE, TaskFailedLParam(reg, result));
    HandleFailedReply(function, reg, count, result);
    return;
  }
  CCommuManage* manager = m_pManager.load();
  DriveLinkPort& port = GetDriveLinkPort();
  const auto device = static_cast<std::uint32_t>(m_deviceAddress.load());
  if (m_connState == kConnOffline) {
    // The drive answers again: its suspended tasks run again; this reply only brings it online.
    if (manager) port.ModifyTask(manager, {UserAction_Device, 0, UserField_State, device, 0, 0}, TaskState_Ready);
    SetConnState(kConnOnline);
    return;
  }
  SetConnState(kConnOnline);

  const int para = FindParaByAddress(reg);
  if (function != 3) {
    if (para >= 0) {
      const tagFunCode* code = ParaEntry(para >> 16, para & 0xFFFF);
      if (code && code->batchMode < 2) AddReadTask(count, reg, 0);  // read back what the drive kept
    } else if (m_pListItem && reg == m_pListItem->replyRegister) {
      PostMessageBoxText(GetLangText("IDS_CMachine_str6"));
    }
    return;
  }

  // A mismatch is announced only while m_modelIdState is 0, and leaves it at 0. A match, or any id
  // read once the state has left 0, sets it to 2.
  if (count == 1 && reg == GetModelIdAddress()) {
    if (!CheckModelId(data[0]) && m_modelIdState == 0) {
      m_modelId = data[0];
      PostDriveMessage(this, WM_DRIVE_MESSAGE, ModelMismatchLParam(data[0]));
    } else {
      m_modelIdState = 2;
      m_modelId = data[0];
    }
  }
  if (count == 1 && ApplyRefLimits(reg, data[0])) return;
  const tagStatusTable* status = m_pTables ? m_pTables->status : nullptr;
  if (!status) return;
  // The first status row with this address takes the whole reply, which is then not stored as a
  // parameter. Register 0 is not searched for among the rows.
  if (reg != 0) {
    const int rows = std::min(status->count, kDriveStatusValues);
    for (int r = 0; r < rows; ++r) {
      if (GetStatusAddress(r) != reg) continue;
      HandleStatusReply(r, reg, count, data);
      return;
    }
  }
  // A parameter read that succeeds lifts the lock that HandleFailedReply sets when the drive
  // refuses one.
  if (para >= 0) {
    m_bParaLocked = 0;
    StoreReadValues(para >> 16, para & 0xFFFF, count, data);
  }
  // A fault code counts only once a status reply has put the faulted state into m_statusValue[0].
  // The fault record is handled after StoreReadValues above, because AppendFaultRecord takes its
  // values from m_paraValue and not from the reply.
  if (reg == GetFaultCodeAddress() && m_statusValue[0] == kFaultedState) HandleFaultCodeReply(count, data);
  if (reg == GetFaultRecordAddress() && count == m_faultRecordLength) HandleFaultRecordReply();
  HandleModelDataReply(reg, count, data);
}

// Only a time-out touches the connection state. A checksum error changes nothing, and of the other
// codes only the model's locked code, on a read, has an effect. The result is true in every case.
bool CMachine::HandleFailedReply(std::uint8_t function, int reg, int count, std::uint8_t result) {
  if (result == kTaskResultTimeOut) {
    DriveLinkPort& port = GetDriveLinkPort();
    CCommuManage* manager = m_pManager.load();
    // With a single reference on the manager, one time-out is enough to go offline, even when
    // g_bRetryConnect is off. If several share it and retry is off, the state stays and only
    // WM_DRIVE_LINK_LOST is posted.
    if (manager && port.ReferenceCount(manager) == 1) {
      SetConnState(kConnOffline);
      ClearReadFlags();
    }
    if (g_bRetryConnect) {
      SetConnState(kConnOffline);
      ClearReadFlags();
      // Suspending touches only the cyclic tasks; the probe re-arms them when the drive answers.
      if (manager) {
        const auto device = static_cast<std::uint32_t>(m_deviceAddress.load());
        port.ModifyTask(manager, {UserAction_Device, 0, UserField_State, device, 0, 0}, TaskState_Suspend);
      }
    } else {
      PostDriveMessage(this, WM_DRIVE_LINK_LOST, 0);
    }
    return true;
  }
  if (result == kTaskResultCrc) return true;
  if (m_pListItem && result == m_pListItem->lockedResultCode && function == 3) {
    m_bParaLocked = 1;
    ClearReadFlags();
    // The refused read may be the one queued for a new fault. The fault is still recorded then,
    // with its code but without register values.
    if (reg == GetFaultRecordAddress() && count == m_faultRecordLength) {
      AppendFaultRecord(true);
      PostDriveMessage(this, WM_DRIVE_FAULT, 1);
    }
  }
  return true;
}

// Takes a reply whole or not at all: in a group of 40 entries, index 30 with count 16 ends at 46
// and is refused. Returns false without storing or announcing anything in that case.
bool CMachine::StoreReadValues(int group, int index, int count, const std::uint16_t* data) {
  if (!m_pTables || group < 0 || group >= kDriveGroups || index < 0 || count <= 0) return false;
  // A reply never runs past its group, whatever the request asked for.
  if (index + count > std::min<int>(m_pTables->groups[group].count, kDriveGroupSize)) return false;
  {
    // The new words and the copy of the whole group for the record store are made under one lock,
    // so that another holder of m_lock cannot change the group between them. The message is posted
    // after the lock is released.
    std::lock_guard lock(m_lock);
    for (int k = 0; k < count; ++k) m_paraValue[group][index + k] = data[k];
    if (CConverterFile* store = m_pRecordStore.load()) {
      std::uint16_t buf[kDriveGroupSize];
      CopyGroup(group, buf);
      store->SaveConfig(buf, group);
    }
  }
  PostDriveMessage(this, WM_DRIVE_PARAM, DriveParamLParam(group, index, count));
  return true;
}

// Stores the reply from the given row on and drops words beyond the last status value. Fault words
// are cleared here as soon as status word 0 is no longer the faulted state.
void CMachine::HandleStatusReply(int row, int reg, int count, const std::uint16_t* data) {
  const int n = std::min(count, kDriveStatusValues - row);
  for (int k = 0; k < n; ++k) m_statusValue[row + k] = data[k];
  if (m_strModel == "TLK150A" && GetLinkKind() == kLinkEthernet) {
    // This model reports these values in units of its P00.07.
    const std::uint32_t k = m_paraValue[0][7];
    auto covers = [&](int r) { return row <= r && r < row + n; };
    auto word = [&](int r) { return static_cast<std::uint32_t>(data[r - row]); };
    // The product is formed before the shift and fits 32 bits even for two full 16-bit words. With
    // k = 8192 a raw 1000 becomes 8192000 >> 14 = 500; the result is cut to 16 bits.
    if (covers(1)) m_statusValue[1] = static_cast<std::uint16_t>(word(1) * k >> 14);
    if (covers(2)) {
      m_statusValue[2] = static_cast<std::uint16_t>(word(2) * k >> 14);
    } else if (covers(5)) {
      m_statusValue[5] = static_cast<std::uint16_t>(word(5) * k >> 12);
    }
  }
  PostDriveMessage(this, WM_DRIVE_STATUS, DriveStatusLParam(count, reg));
  // Counts replies that start in the first three rows and stops at 2.
  if (row < 3 && m_statusReplyCount < 2) ++m_statusReplyCount;
  if (m_statusValue[0] != kFaultedState) ClearFaultWords();
}

// The drive is no longer faulted: the fault words go to 0, with the cleared-fault event when a
// fault was known; the status message already announced it.
void CMachine::ClearFaultWords() {
  const int words = IsZQ5500() ? 3 : 1;
  bool had = false;
  for (int k = 0; k < words; ++k) had = had || m_faultCode[k] > 0;
  // The event depends on the old words, so they are tested before the loop below zeroes them.
  if (had) SetEventFromKey("IDS_CMachine_str4");
  for (int k = 0; k < words; ++k) m_faultCode[k] = 0;
}

// Compares the reply with the stored fault words, so a code that repeats announces nothing. A
// change from 5 to 7 is a new fault, and from 7 to 0 a cleared one. The words are stored last,
// because the comparison needs the old ones.
void CMachine::HandleFaultCodeReply(int count, const std::uint16_t* data) {
  const int recordRegister = GetFaultRecordAddress();
  auto newFault = [&] {
    // Queues a single read of the fault record; its reply reaches HandleFaultRecordReply, which
    // appends the record. A negative address means there is none to read.
    if (recordRegister >= 0) AddReadTask(m_faultRecordLength, recordRegister, 0);
    SetEventFromKey("IDS_CMachine_str5");
    PostDriveMessage(this, WM_DRIVE_FAULT, 1);
  };
  auto cleared = [&] {
    SetEventFromKey("IDS_CMachine_str4");
    PostDriveMessage(this, WM_DRIVE_FAULT, 0);
  };
  if (!IsZQ5500()) {
    const int v = data[0];
    const int old = m_faultCode[0];
    if (v != old) {
      if (v != 0) newFault();
      else if (old > 0) cleared();
    }
    m_faultCode[0] = v;
    return;
  }
  // Three fault words are built from four registers, so a shorter reply is ignored and the stored
  // words stay.
  if (count < 4) return;
  // The middle fault word is 32 bits with its low half first: data[1] = 2 and data[2] = 1 give
  // 65538.
  const int w[3] = {data[0], static_cast<int>(static_cast<std::uint32_t>(data[1]) | static_cast<std::uint32_t>(data[2]) << 16),
                    data[3]};
  const int old[3] = {m_faultCode[0], m_faultCode[1], m_faultCode[2]};
  if (w[0] != old[0] || w[1] != old[1] || w[2] != old[2]) {
    if (w[0] == 0 && w[1] == 0 && w[2] == 0) {
      if (old[0] > 0 || old[1] > 0 || old[2] > 0) cleared();
    } else {
      newFault();
    }
  }
  for (int k = 0; k < 3; ++k) m_faultCode[k] = w[k];
}

// The record's registers can also be read while no fault is known; such a reply adds no record.
void CMachine::HandleFaultRecordReply() {
  const int words = IsZQ5500() ? 3 : 1;
  bool faulted = false;
  for (int k = 0; k < words; ++k) faulted = faulted || m_faultCode[k] > 0;
  if (!faulted) return;
  AppendFaultRecord(false);
  PostDriveMessage(this, WM_DRIVE_FAULT, 1);
}

// The fault record: time and fault words, then (unless the drive refused the read) one value
// per register of the record, (group * 256 + index) << 16 | raw value.
void CMachine::AppendFaultRecord(bool locked) {
  tagValueInfo record;
  record.nStrings = 0;
  int n = 0;
  record.values[n++] = Now();
  // A locked record carries just the first fault word, on every model.
  const int words = locked || !IsZQ5500() ? 1 : 3;
  for (int k = 0; k < words; ++k) record.values[n++] = m_faultCode[k];
  if (locked) {
    record.nStrings = 1;
    record.strings[0] = "????";
  } else {
    int group = 0, index = 0;
    DecodeCodedParameter(m_faultRecordPara, IsZQ5500(), group, index);
    // Stops at the record's length, at a full value array or at the end of the group, whichever
    // comes first, so a record may hold fewer values than configured.
    for (int k = 0; k < m_faultRecordLength && n < tagValueInfo::kMaxValues; ++k) {
      if (group < 0 || group >= kDriveGroups || index + k < 0 || index + k >= kDriveGroupSize) break;
      // Group 2, index 5 gives 517; with a raw value of 100 the entry is 517 * 65536 + 100 =
      // 33882212.
      const std::uint32_t code = static_cast<std::uint32_t>(group * 256 + index + k);
      record.values[n++] = static_cast<std::int32_t>(code << 16 | m_paraValue[group][index + k]);
    }
  }
  record.nValues = n;
  if (CConverterFile* store = m_pRecordStore.load()) {
    std::lock_guard lock(m_lock);
    store->AddFault(record);
  }
}

void CMachine::HandleModelDataReply(int reg, int count, const std::uint16_t* data) {
  if (IsZQ5500()) {
    // Accepts two or three registers from the first one on and keeps the first two.
    if (reg == kUnitRunStateRegister && reg + count <= kUnitRunStateRegister + 3 && count >= 2) {
      m_unitRunState[0] = data[0];
      m_unitRunState[1] = data[1];
    }
    // Any part of the block may arrive. The summary and cells are rebuilt from the stored block,
    // so registers outside this reply keep their earlier values.
    if (reg >= kUnitBlockFirst && reg + count <= kUnitBlockFirst + kUnitBlockLength) {
      for (int k = 0; k < count; ++k) m_unitBlock[reg - kUnitBlockFirst + k] = data[k];
      auto at = [this](int r) { return m_unitBlock[r - kUnitBlockFirst].load(); };
      m_unitSummary[0] = at(4105);
      m_unitSummary[1] = at(4306);
      m_unitSummary[2] = at(4106);
      m_unitSummary[3] = at(4107);
      m_unitSummary[4] = at(4108);
      for (int row = 0; row < 4; ++row)
        for (int k = 0; k < 36; ++k) m_unitCells[row][k] = at(kUnitCellRows[row] + k);
      PostDriveMessage(this, WM_UNIT_INFO, 1);
    }
    if (reg == kAlarmHandleRegister && count == 4) {
      bool changed = false;
      // The exchange stands left of the || so that it runs for all four words; the other way
      // round, the first change would leave the later words unstored.
      for (int k = 0; k < 4; ++k) changed = m_alarmHandle[k].exchange(data[k]) != data[k] || changed;
      if (changed) {
        // A first word of 0 is announced like any other change but adds no record.
        if (data[0] != 0) {
          tagValueInfo record;
          record.nStrings = 0;
          record.values[0] = Now();
          for (int k = 0; k < 4; ++k) record.values[1 + k] = data[k];
          record.nValues = 5;
          if (CConverterFile* store = m_pRecordStore.load()) {
            std::lock_guard lock(m_lock);
            store->AddAlarmHandle(record);
          }
        }
        PostDriveMessage(this, WM_ALARM_HANDLE, 1);
      }
    }
    if (reg == kCabinetCountRegister && count == 1) {
      m_cabinetCount = data[0];
      PostDriveMessage(this, WM_UNIT_STATE2, 1);
    }
    if (reg == kControlChannelRegister && count == 1) {
      m_controlChannel = data[0];
      PostDriveMessage(this, WM_UNIT_STATE, 1);
    }
    return;
  }
  if (m_strModel == "ZQ850" || m_strModel == "ZQ850RECTIFIER") {
    // Covers group 18, indexes 0 to 62. Without an address for index 62 the range is open upwards;
    // without one for index 0 nothing is announced.
    const int low = GetParaAddress(18, 0);
    const int high = GetParaAddress(18, 62);
    if (low >= 0 && reg >= low && (high < 0 || reg <= high)) PostDriveMessage(this, WM_UNIT_INFO, 1);
  }
}
