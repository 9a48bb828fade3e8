#pragma once
// What every link shares: the one pending send frame handed from the manage thread to the send
// thread, the receive buffer, the link state with its callback, and the link's threads.
#include "communicate/commu_link.h"
#include "communicate/commu_thread.h"
#include "communicate/commu_types.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

class CCommuBase : public ICommuLink {
 public:
  // Returns at once when the link is not connected; otherwise waits until the send thread
  // has taken the previous frame, then leaves this one for it.
  void SendData(const std::uint8_t* bytes, std::uint32_t length) override;
  // Waits for one of the link's threads to end (see CCommuThread for the pump hook).
  static void WaitForThreadFinish(CCommuThread& thread);

  enCommuState GetCommuState() const { return m_eState.load(); }
  enCommuType GetCommuType() const { return m_eType; }
  std::string GetLastError() const override;

 protected:
  CCommuBase(enCommuType type, void* user, FunCallback_State state, FunCallback_Recv recv);
  ~CCommuBase() override;

  virtual void ThreadProc_SendNormal() = 0;
  virtual void ThreadProc_ReceiveNormal() = 0;
  // UDP: the destination the frame being queued is bound to.
  virtual std::uint32_t CurrentTarget() const { return 0; }

  void SetBufSize_SendNormal(std::uint32_t size);
  void SetBufSize_RecvNormal(std::uint32_t size);
  bool CreateThread_Base();
  void ExitThread_Base();
  void SetCurCommuState(enCommuState state);
  void SetLastError(std::string reason);

  // For the send threads: waits for a pending frame and copies it out (false once the exit
  // flag is set), then, after writing it, frees the buffer for the next one.
  bool WaitPendingFrame(std::uint8_t* out, std::uint32_t* length, std::uint32_t* target);
  void ReleasePendingFrame();
  // Sleeps up to ms, waking early when the exit flag is raised.
  void IdleWait(int ms);
  // Raises the exit flag and wakes every wait of the link's own threads.
  void RaiseExit();
  // Clears the exit flag and any stale pending frame before the threads start.
  void ResetForConnect();
  bool ExitRequested() const { return m_bExit.load(); }

  FunCallback_State m_pFunState;
  FunCallback_Recv m_pFunRecv;
  const enCommuType m_eType;
  std::atomic<enCommuState> m_eState{CommuState_Disconnected};
  CCommuThread m_threadSend;
  CCommuThread m_threadRecv;
  // The link lock: the state with its callback, and every write to the wire.
  mutable std::recursive_mutex m_lock;
  std::vector<std::uint8_t> m_sendBuf;
  std::vector<std::uint8_t> m_recvBuf;  // only the receive thread uses it while it runs
  std::uint32_t m_nSendPending = 0;     // guarded by m_sendMutex
  std::uint32_t m_dwPendingTarget = 0;  // guarded by m_sendMutex
  std::uint32_t m_nSendBufSize = 0;
  std::uint32_t m_nRecvBufSize = 0;
  std::atomic<bool> m_bExit{false};
  void* m_pUser;

 private:
  std::mutex m_sendMutex;
  std::condition_variable m_sendCv;
  std::string m_strError;  // guarded by m_lock
};
