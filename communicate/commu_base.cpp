/*
 * Filters outgoing frames and starts and stops the receive thread around one exit flag. SendData
 * passes a frame to the derived class's WriteFrame under the link lock, and the derived class also
 * supplies the receive loop. Stopping raises the flag, which wakes IdleWait, and then joins the
 * thread. State changes reach the owner with the link lock held.
 */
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
  m_recvBuf.clear();
}

void CCommuBase::SetBufSize_SendNormal(std::uint32_t size) {
  std::lock_guard<std::recursive_mutex> g(m_lock);
  m_nSendBufSize = size;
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
  // A cheap test before the lock; the state is tested again below because it may change while this
  // waits.
  if (m_eState.load() != CommuState_Connected || length == 0) return;
  std::lock_guard<std::recursive_mutex> g(m_lock);
  // An overlong frame is dropped whole, not cut: at the initial size of 256, 257 bytes send
  // nothing.
  if (length > m_nSendBufSize || m_bExit.load() || m_eState.load() != CommuState_Connected) return;
  WriteFrame(bytes, length, CurrentTarget());
}

void CCommuBase::IdleWait(int ms) {
  std::unique_lock<std::mutex> lk(m_exitMutex);
  m_exitCv.wait_for(lk, std::chrono::milliseconds(ms), [&] { return m_bExit.load(); });
}

void CCommuBase::RaiseExit() {
  // Taking the wait's mutex keeps the flag from changing between IdleWait's test and its sleep,
  // which would lose the wake-up.
  std::lock_guard<std::mutex> lk(m_exitMutex);
  m_bExit.store(true);
  m_exitCv.notify_all();
}

void CCommuBase::ResetForConnect() {
  std::lock_guard<std::mutex> lk(m_exitMutex);
  m_bExit.store(false);
}

bool CCommuBase::CreateThread_Base() {
  ResetForConnect();
  return m_threadRecv.Start([this] { ThreadProc_ReceiveNormal(); });
}

void CCommuBase::ExitThread_Base() {
  RaiseExit();
  WaitForThreadFinish(m_threadRecv);
}

void CCommuBase::WaitForThreadFinish(CCommuThread& thread) { thread.Join(); }

void CCommuBase::SetCurCommuState(enCommuState state) {
  std::lock_guard<std::recursive_mutex> g(m_lock);
  // Setting the same state again makes no second callback.
  if (m_eState.load() == state) return;
  m_eState.store(state);
  if (m_pFunState) m_pFunState(m_pUser, m_eType, state);
}
