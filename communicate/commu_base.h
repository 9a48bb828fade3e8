#pragma once
// What every link shares: the frame written on the caller's thread, the receive buffer, the link
// state with its callback, and the link's receive thread.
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
  // Drops the frame when the link is not connected; otherwise writes it to the wire under the
  // link lock before returning. The manage thread sends itself: a hand-over to a thread of the
  // link's own cost a wake-up on every request.
  void SendData(const std::uint8_t* bytes, std::uint32_t length) override;
  // Waits for one of the link's threads to end (see CCommuThread for the pump hook).
  static void WaitForThreadFinish(CCommuThread& thread);

  enCommuState GetCommuState() const { return m_eState.load(); }
  enCommuType GetCommuType() const { return m_eType; }
  std::string GetLastError() const override;

 protected:
  CCommuBase(enCommuType type, void* user, FunCallback_State state, FunCallback_Recv recv);
  ~CCommuBase() override;

  virtual void ThreadProc_ReceiveNormal() = 0;
  // Puts one frame on the wire; called under the link lock while connected. target: the UDP
  // destination the frame is bound to.
  virtual void WriteFrame(const std::uint8_t* bytes, std::uint32_t length, std::uint32_t target) = 0;
  // UDP: the destination of the frame being sent.
  virtual std::uint32_t CurrentTarget() const { return 0; }

  void SetBufSize_SendNormal(std::uint32_t size);
  void SetBufSize_RecvNormal(std::uint32_t size);
  bool CreateThread_Base();
  void ExitThread_Base();
  void SetCurCommuState(enCommuState state);
  void SetLastError(std::string reason);

  // Sleeps up to ms, waking early when the exit flag is raised.
  void IdleWait(int ms);
  // Raises the exit flag and wakes every wait of the link's own threads.
  void RaiseExit();
  // Clears the exit flag before the threads start.
  void ResetForConnect();
  bool ExitRequested() const { return m_bExit.load(); }

  FunCallback_State m_pFunState;
  FunCallback_Recv m_pFunRecv;
  const enCommuType m_eType;
  std::atomic<enCommuState> m_eState{CommuState_Disconnected};
  CCommuThread m_threadRecv;
  // The link lock: the state with its callback, and every write to the wire.
  mutable std::recursive_mutex m_lock;
  std::vector<std::uint8_t> m_recvBuf;  // only the receive thread uses it while it runs
  std::uint32_t m_nSendBufSize = 0;     // the longest frame SendData takes
  std::uint32_t m_nRecvBufSize = 0;
  std::atomic<bool> m_bExit{false};
  void* m_pUser;

 private:
  std::mutex m_exitMutex;
  std::condition_variable m_exitCv;
  std::string m_strError;  // guarded by m_lock
};
