#pragma once
// The TCP link kind exists in the library's interface, but nothing in the system opens one and
// no drive speaks it: connecting always fails and nothing is ever sent.
#include "communicate/commu_base.h"

class CCommuEthernetTCP : public CCommuBase {
 public:
  CCommuEthernetTCP(std::uint32_t ip, std::uint16_t port, void* user, FunCallback_State state,
                    FunCallback_Recv recv);
  ~CCommuEthernetTCP() override;

  // Always false (state 2, then 1), with a reason in GetLastError().
  bool Connect() override;
  void Disconnect() override;

 protected:
  void ThreadProc_SendNormal() override {}
  void ThreadProc_ReceiveNormal() override {}

 private:
  std::uint32_t m_dwPeerIP;
  std::uint16_t m_wPeerPort;
};
