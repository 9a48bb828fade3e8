#include "communicate/commu_base.h"

#include <algorithm>
#include <chrono>
#include <cstring>

CCommuBase::CCommuBase(enCommuType type, void* user, FunCallback_State state, FunCallback_Recv recv)
    : m_pFunState(state), m_pFunRecv(recv), m_eType(type), m_pUser(user) {
  SetBufSize_SendNormal(256);
  SetBufSize_RecvNormal(1024);
}

CCommuBase::~CCommuBase() {
  std::lock_guard<std::recursive_mutex> g(m_lock);
  m_sendBuf.clear();
  m_recvBuf.clear();
}

void CCommuBase::SetBufSize_SendNormal(std::uint32_t size) {
  std::lock_guard<std::recursive_mutex> g(m_lock);
  std::lock_guard<std::mutex> s(m_sendMutex);
  m_sendBuf.assign(size, 0);
  m_nSendBufSize = size;
  m_nSendPending = 0;
}

void CCommuBase::SetBufSize_RecvNormal(std::uint32_t size) {
  std::lock_guard<std::recursive_mutex> g(m_lock);
  m_recvBuf.assign(size, 0);
  m_nRecvBufSize = size;
}

std::string CCommuBase::GetLastError() const {
  std::lock_guard<std::recursive_mutex> g(m_lock);
  return m_strError;
}

void CCommuBase::SetLastError(std::string reason) {
  std::lock_guard<std::recursive_mutex> g(m_lock);
  m_strError = std::move(reason);
}

void CCommuBase::SendData(const std::uint8_t* bytes, std::uint32_t length) {
  if (m_eState.load() != CommuState_Connected || length == 0) return;
  std::unique_lock<std::mutex> lk(m_sendMutex);
  if (length > m_nSendBufSize) return;
  m_sendCv.wait(lk, [&] {
    return m_nSendPending == 0 || m_bExit.load() || m_eState.load() != CommuState_Connected;
  });
  if (m_nSendPending != 0 || m_bExit.load() || m_eState.load() != CommuState_Connected) return;
  std::memcpy(m_sendBuf.data(), bytes, length);
  m_dwPendingTarget = CurrentTarget();
  m_nSendPending = length;
  m_sendCv.notify_all();
}

bool CCommuBase::WaitPendingFrame(std::uint8_t* out, std::uint32_t* length, std::uint32_t* target) {
  std::unique_lock<std::mutex> lk(m_sendMutex);
  for (;;) {
    m_sendCv.wait(lk, [&] { return m_nSendPending != 0 || m_bExit.load(); });
    if (m_bExit.load()) return false;
    if (m_eState.load() == CommuState_Connected) break;
    // Not connected (yet): the frame waits until the link is up or stops.
    m_sendCv.wait_for(lk, std::chrono::milliseconds(1));
  }
  std::memcpy(out, m_sendBuf.data(), m_nSendPending);
  *length = m_nSendPending;
  *target = m_dwPendingTarget;
  return true;
}

void CCommuBase::ReleasePendingFrame() {
  std::lock_guard<std::mutex> lk(m_sendMutex);
  m_nSendPending = 0;
  m_sendCv.notify_all();
}

void CCommuBase::IdleWait(int ms) {
  std::unique_lock<std::mutex> lk(m_sendMutex);
  m_sendCv.wait_for(lk, std::chrono::milliseconds(ms), [&] { return m_bExit.load(); });
}

void CCommuBase::RaiseExit() {
  std::lock_guard<std::mutex> lk(m_sendMutex);
  m_bExit.store(true);
  m_sendCv.notify_all();
}

void CCommuBase::ResetForConnect() {
  std::lock_guard<std::mutex> lk(m_sendMutex);
  m_bExit.store(false);
  m_nSendPending = 0;
}

bool CCommuBase::CreateThread_Base() {
  ResetForConnect();
  if (!m_threadRecv.Start([this] { ThreadProc_ReceiveNormal(); })) return false;
  if (!m_threadSend.Start([this] { ThreadProc_SendNormal(); })) return false;
  return true;
}

void CCommuBase::ExitThread_Base() {
  RaiseExit();
  WaitForThreadFinish(m_threadSend);
  WaitForThreadFinish(m_threadRecv);
}

void CCommuBase::WaitForThreadFinish(CCommuThread& thread) { thread.Join(); }

void CCommuBase::SetCurCommuState(enCommuState state) {
  {
    std::lock_guard<std::recursive_mutex> g(m_lock);
    if (m_eState.load() == state) return;
    m_eState.store(state);
    if (m_pFunState) m_pFunState(m_pUser, m_eType, state);
  }
  // A SendData waiting for the buffer gives up when the link leaves the connected state.
  std::lock_guard<std::mutex> lk(m_sendMutex);
  m_sendCv.notify_all();
}
