#pragma once
// A UDP link: requests and replies on one port, the oscilloscope stream on a second, each with
// its own socket and receive thread; frames go to the target address on the request port,
// sent on the sender's thread.
#include "communicate/commu_base.h"

#include "platform/udp.h"

#include <atomic>
#include <string>

class CCommuEthernetUDP : public CCommuBase {
 public:
  CCommuEthernetUDP(std::uint16_t port, std::uint16_t oscPort, void* user, FunCallback_State state,
                    FunCallback_Recv recv, FunCallback_Recv recvOscillo);
  ~CCommuEthernetUDP() override;

  // Binds both ports on the bind address; false with GetLastError() saying why.
  bool Connect() override;
  // Stops the threads, then closes both sockets; state 1.
  void Disconnect() override;
  void SetIPAddr(std::uint32_t ip) override { m_dwTargetIP.store(ip); }
  // 1 when both ports equal the link's, else 0.
  int IsExist(std::uint16_t port, std::uint16_t oscPort) const;

  // The local address both sockets bind (empty: every local address); used by the next Connect.
  void SetBindAddress(const std::string& address);
  std::string GetBindAddress() const;
  std::uint16_t GetPort() const { return m_wPort; }
  std::uint16_t GetOscilloPort() const { return m_wOscPort; }

 protected:
  void ThreadProc_ReceiveNormal() override;
  void WriteFrame(const std::uint8_t* bytes, std::uint32_t length, std::uint32_t target) override;
  std::uint32_t CurrentTarget() const override { return m_dwTargetIP.load(); }
  void SetBufSize_RecvOscillo(std::uint32_t size);
  bool CreateThread_Oscillo();
  void ExitThread_Oscillo();
  void ThreadProc_ReceiveOscillo();

 private:
  std::atomic<std::uint32_t> m_dwTargetIP{0};
  const std::uint16_t m_wPort;
  platform::UdpSocket m_sockRequest;
  platform::UdpSocket m_sockOscillo;
  FunCallback_Recv m_pFunRecvOscillo;
  const std::uint16_t m_wOscPort;
  CCommuThread m_threadOscillo;
  std::vector<std::uint8_t> m_oscBuf;
  std::uint32_t m_nOscBufSize = 0;
  std::string m_strBind;  // guarded by m_lock
};
