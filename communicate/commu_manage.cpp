// Construction, the link's lifecycle and the public task operations of the link manager.
#include "communicate/commu_manage.h"

#include "communicate/modbus_frame.h"
#include "communicate/serial_link.h"
#include "communicate/tcp_link.h"
#include "communicate/udp_link.h"

#include "platform/clock.h"

#include <chrono>
#include <cstring>
#include <thread>

CCommuManage::CCommuManage(std::uint16_t port, std::uint16_t oscPort) {
  InitVar(CommuType_EthernetUDP);
  m_pEthernetUDP = new CCommuEthernetUDP(port, oscPort, this, SFunCallback_State, SFunCallback_RecvNormal,
                                         SFunCallback_RecvOscillo);
  m_pLink = m_pEthernetUDP;
}

CCommuManage::CCommuManage(std::uint32_t ip, std::uint16_t port, std::uint16_t /*unused*/) {
  InitVar(CommuType_EthernetTCP);
  m_pEthernetTCP = new CCommuEthernetTCP(ip, port, this, SFunCallback_State, SFunCallback_RecvNormal);
  m_pLink = m_pEthernetTCP;
}

CCommuManage::CCommuManage(tagSerialInfo info) {
  InitVar(CommuType_Serial);
  m_pSerial = new CCommuSerial(info, this, SFunCallback_State, SFunCallback_RecvNormal);
  m_nSerialBaud = info.baudRate;
  m_pLink = m_pSerial;
}

CCommuManage::CCommuManage(enCommuType type, ICommuLink* link) {
  InitVar(type);
  m_pLink = link;
  m_bOwnsLink = false;
}

CCommuManage::~CCommuManage() {
  if (m_pLink) m_pLink->Disconnect();
  ExitThread_Manage();
  delete m_pEthernetUDP;
  delete m_pEthernetTCP;
  delete m_pSerial;
  // Queued tasks are discarded without their callbacks.
  std::lock_guard<std::recursive_mutex> g(m_lock);
  for (auto& l : m_listTask) l.clear();
}

void CCommuManage::InitVar(enCommuType type) {
  m_eCommuType = type;
  m_eCommuState.store(CommuState_Disconnected);
  m_pEthernetUDP = nullptr;
  m_pEthernetTCP = nullptr;
  m_pSerial = nullptr;
  m_pFunOscillo = nullptr;
  m_pOscilloUser = nullptr;
  CleanCurrentTask();
}

void CCommuManage::CleanCurrentTask() {
  std::memset(&m_CurrentTask, 0, sizeof m_CurrentTask);
  m_CurrentTask.state = TaskState_Done;
}

bool CCommuManage::UserConnect() {
  if (!m_pLink) return false;
  if (!m_pLink->Connect()) {
    std::lock_guard<std::recursive_mutex> g(m_lock);
    m_strError = m_pLink->GetLastError();
    return false;
  }
  if (!CreateThread_Manage()) {
    std::lock_guard<std::recursive_mutex> g(m_lock);
    m_strError = "cannot start the manage thread";
    return false;
  }
  return true;
}

void CCommuManage::UserDisconnect() {
  if (m_pLink) m_pLink->Disconnect();
  ExitThread_Manage();
}

std::string CCommuManage::UserGetLastError() const {
  std::lock_guard<std::recursive_mutex> g(m_lock);
  return m_strError;
}

void CCommuManage::UserSetBindAddress(const std::string& address) {
  if (m_pEthernetUDP) m_pEthernetUDP->SetBindAddress(address);
}

void CCommuManage::UserSetDevicePath(const std::string& path) {
  if (m_pSerial) m_pSerial->SetDevicePath(path);
}

bool CCommuManage::CreateThread_Manage() {
  m_bExit.store(false);
  return m_threadManage.Start([this] { ThreadProc_Manage(); });
}

void CCommuManage::ExitThread_Manage() {
  {
    std::lock_guard<std::mutex> g(m_wakeMutex);
    m_bExit.store(true);
    m_wakeCv.notify_all();
  }
  m_threadManage.Join();
}

void CCommuManage::ThreadProc_Manage() {
  while (!m_bExit.load()) {
    switch (ManageStep()) {
      case StepResult::Again: break;
      case StepResult::Idle: WaitWake(); break;
      case StepResult::AwaitReply:
        if (!SpinForReply()) WaitWake();
        break;
    }
  }
}

void CCommuManage::Wake() {
  std::lock_guard<std::mutex> g(m_wakeMutex);
  m_bWake = true;
  m_wakeCv.notify_all();
}

void CCommuManage::WaitWake() {
  std::unique_lock<std::mutex> lk(m_wakeMutex);
  m_wakeCv.wait_for(lk, std::chrono::milliseconds(1), [this] { return m_bWake.load() || m_bExit.load(); });
  m_bWake = false;
}

bool CCommuManage::SpinForReply() {
  // A UDP drive answers within a fraction of a millisecond of the send, a serial reply is
  // waited for once the rest of it is due within the lead the receive handler gives; only then
  // is a wake-up worth the processor time of a spin. The window allows one character more and
  // a margin for a late line. Each request spins at most once.
  const std::int64_t nowUs = SteadyUs();
  std::int64_t deadlineUs = 0;
  if (m_eCommuType == CommuType_EthernetUDP) {
    deadlineUs = m_nSentAtUs.load() + 250;
  } else if (const std::int64_t endUs = m_nReplyEndUs.exchange(0); endUs != 0 && m_nSerialBaud > 0) {
    deadlineUs = endUs + kvcomm::SerialCharUs(m_nSerialBaud) + kReplyMarginUs;
  }
  if (deadlineUs <= nowUs) return false;
  // Yielding keeps the thread ready to run without taking a loaded processor from the link's
  // receive thread, which brings the reply.
  while (!m_bWake.load(std::memory_order_acquire) && !m_bExit.load()) {
    if (SteadyUs() >= deadlineUs) return false;
    std::this_thread::yield();
  }
  // Cleared without the wake mutex, which the signalling thread may still hold: a wake-up
  // raised again meanwhile only costs one more pass.
  m_bWake.store(false);
  // The receive thread completes the reply under the manager lock and lets go of it just
  // after signalling; waiting for that here keeps this thread from sleeping in the lock, which
  // would cost a wake-up of its own.
  while (!m_lock.try_lock()) {
    if (SteadyUs() >= deadlineUs) return true;
    std::this_thread::yield();
  }
  m_lock.unlock();
  return true;
}

std::uint32_t CCommuManage::UserGetMillisecond() {
  return static_cast<std::uint32_t>(platform::MsSinceMidnight());
}

namespace {

bool IsWrite(std::uint8_t function) { return function == 6 || function == 7 || function == 16; }

// Checks the function and count against what the link kind can carry.
bool FitsLink(enCommuType type, tagTaskItem& task) {
  switch (type) {
    case CommuType_EthernetUDP:
      switch (task.function) {
        case 3:
        case 7: return task.count <= 100;
        case 6: return task.count == 1;
        case 8:
          task.reg = 0;
          task.tag = 0;
          return true;
        default: return false;
      }
    case CommuType_EthernetTCP: return task.count <= 256;
    case CommuType_Serial:
      switch (task.function) {
        case 3:
        case 16: return task.count <= 16;
        case 6: return task.count == 1;
        default: return false;
      }
  }
  return false;
}

}  // namespace

bool CCommuManage::UserAddTask(tagTaskItem task) {
  if (task.type < 0 || task.type > 3) return false;
  if (task.type <= TaskType_Once1) {
    task.period = 0;
  } else if (task.period == 0) {
    return false;
  }
  if (task.state != TaskState_Ready || task.start != 0 || task.timeOut == 0 || task.attemptsLeft == 0)
    return false;
  task.attempts = task.attemptsLeft;
  if (!m_pLink || !FitsLink(m_eCommuType, task)) return false;
  task.frameLength = 0;

  std::lock_guard<std::recursive_mutex> g(m_lock);
  const bool write = IsWrite(task.function);
  for (auto& list : m_listTask) {
    for (auto& q : list) {
      if (q.tag != task.tag || q.device != task.device) continue;
      if (!write) {
        // A read or keep-alive already queued is re-armed; the drive object relies on it.
        if (q.state == TaskState_Suspend || q.state == TaskState_Remove) q.state = TaskState_Ready;
        Wake();
        return true;
      }
      const bool unsent = (q.state == TaskState_Ready || q.state == TaskState_Suspend ||
                           q.state == TaskState_Remove) &&
                          q.attemptsLeft == q.attempts;
      if (unsent) {
        // The last value wins while the earlier write has not left yet.
        q.count = task.count;
        std::memcpy(q.data, task.data, sizeof q.data);
        q.state = TaskState_Ready;
        Wake();
        return true;
      }
      // Already sent: keep looking for a queued one; else the new value goes out after it.
    }
  }
  m_listTask[task.type].push_back(task);
  Wake();
  return true;
}

bool CCommuManage::UserModifyTask(tagUserAction action, std::uint16_t value) {
  switch (action.field) {
    case UserField_State:
      if (value > TaskState_Remove) return false;
      break;
    case UserField_Period:
    case UserField_TimeOut:
      if (value == 0) return false;
      break;
    case UserField_Attempts:
      if (value == 0 || value > 255) return false;
      break;
    default: return false;
  }
  std::lock_guard<std::recursive_mutex> g(m_lock);
  if (action.action < 0 || action.action > UserAction_DeviceTagRange) return false;
  if (action.action == UserAction_DeviceTagRange && action.to < action.from) return false;

  for (int li = 0; li < 4; ++li) {
    for (auto& t : m_listTask[li]) {
      bool match = false;
      switch (action.action) {
        case UserAction_All: match = true; break;
        case UserAction_ListDevice: match = li == action.list && t.device == action.device; break;
        case UserAction_Device: match = t.device == action.device; break;
        case UserAction_DeviceTag: match = t.device == action.device && t.tag == action.from; break;
        case UserAction_DeviceTagRange:
          match = t.device == action.device && t.tag >= action.from && t.tag <= action.to;
          break;
      }
      if (!match) continue;
      switch (action.field) {
        case UserField_State:
          // One-shot tasks cannot be suspended.
          if (value != TaskState_Suspend || li >= TaskType_Cycle0) t.state = static_cast<enTaskState>(value);
          break;
        case UserField_Period: t.period = value; break;
        case UserField_TimeOut: t.timeOut = value; break;
        case UserField_Attempts: t.attempts = static_cast<std::uint8_t>(value); break;
      }
    }
  }
  Wake();
  return true;
}

std::int32_t CCommuManage::UserGetTaskNum(std::int32_t list, std::uint32_t device) {
  if (list < 0 || list > 3) return 0;
  std::lock_guard<std::recursive_mutex> g(m_lock);
  std::int32_t n = 0;
  for (const auto& t : m_listTask[list])
    if (t.device == device) ++n;
  return n;
}

bool CCommuManage::UserGetTaskIsAllEmpty() {
  std::lock_guard<std::recursive_mutex> g(m_lock);
  for (const auto& l : m_listTask)
    if (!l.empty()) return false;
  return true;
}

enTaskState CCommuManage::UserGetTaskState() {
  std::lock_guard<std::recursive_mutex> g(m_lock);
  return m_CurrentTask.state;
}

std::int32_t CCommuManage::UserGetIsExist(std::uint16_t port, std::uint16_t oscPort) const {
  return m_pEthernetUDP ? m_pEthernetUDP->IsExist(port, oscPort) : 0;
}

std::int32_t CCommuManage::UserGetIsExist(tagSerialInfo info) const {
  return m_pSerial ? m_pSerial->IsExist(info) : 0;
}

void CCommuManage::UserSetOscilloCallBack(FunCallback_OscilloData callback, void* user) {
  std::lock_guard<std::recursive_mutex> g(m_oscMutex);
  m_pFunOscillo = callback;
  m_pOscilloUser = user;
}

void CCommuManage::SFunCallback_State(void* user, enCommuType /*type*/, enCommuState state) {
  auto* self = static_cast<CCommuManage*>(user);
  self->m_eCommuState.store(state);
  self->Wake();
}

void CCommuManage::SFunCallback_RecvNormal(void* user, enCommuType type, const std::uint8_t* bytes,
                                           std::uint32_t source, std::uint32_t length) {
  auto* self = static_cast<CCommuManage*>(user);
  if (type == CommuType_EthernetUDP && self->m_eCommuType == CommuType_EthernetUDP && self->m_pLink)
    self->EthernetUDP_DealWith_RecvNormal(bytes, source, length);
  else if (type == CommuType_Serial && self->m_eCommuType == CommuType_Serial && self->m_pLink)
    self->Serial_DealWith_RecvNormal(bytes, source, length);
}

void CCommuManage::SFunCallback_RecvOscillo(void* user, enCommuType /*type*/, const std::uint8_t* bytes,
                                            std::uint32_t source, std::uint32_t length) {
  auto* self = static_cast<CCommuManage*>(user);
  if (self->m_eCommuType == CommuType_EthernetUDP && self->m_pLink)
    self->EthernetUDP_DealWith_RecvOscillo(bytes, source, length);
}
