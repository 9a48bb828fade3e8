#pragma once
// The TCP link kind exists in the library's interface, but nothing in the system opens one and
// no drive speaks it: an interface stub that connects to its peer, reports its states, sends
// what it is explicitly given with SlaveSend and discards whatever it receives.
#include "communicate/commu_base.h"
#include "communicate/tcp_socket.h"

class CCommuEthernetTCP : public CCommuBase {
 public:
  CCommuEthernetTCP(std::uint32_t ip, std::uint16_t port, void* user, FunCallback_State state,
                    FunCallback_Recv recv);
  ~CCommuEthernetTCP() override;

  // Starts connecting (state 2); the state becomes 0 once the peer accepts, 1 when it refuses.
  // False, with the reason in GetLastError(), when already connected or when the socket
  // cannot even start to connect.
  bool Connect() override;
  // Closes the socket; state 1.
  void Disconnect() override;

  // The socket's notifications.
  void SlaveConnect(int error);
  void SlaveClose();
  void SlaveRecv();
  bool SlaveSend(const std::uint8_t* bytes, std::uint32_t length);

  // The local end found after connecting (0 before).
  std::uint32_t GetLocalIP() const;
  std::uint16_t GetLocalPort() const;

 protected:
  void ThreadProc_ReceiveNormal() override {}
  // The manager never hands a TCP link a frame; anything it would is dropped.
  void WriteFrame(const std::uint8_t*, std::uint32_t, std::uint32_t) override {}

 private:
  CTCPSlaveSocket m_socket;
  std::uint32_t m_dwPeerIP;
  std::uint16_t m_wPeerPort;
  std::uint32_t m_dwLocalIP = 0;  // guarded by m_lock, with the port and handle
  std::uint16_t m_wLocalPort = 0;
  int m_hSocket = -1;
};
