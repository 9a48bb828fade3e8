#include "communicate/tcp_link.h"

CCommuEthernetTCP::CCommuEthernetTCP(std::uint32_t ip, std::uint16_t port, void* user,
                                     FunCallback_State state, FunCallback_Recv recv)
    : CCommuBase(CommuType_EthernetTCP, user, state, recv), m_dwPeerIP(ip), m_wPeerPort(port) {}

CCommuEthernetTCP::~CCommuEthernetTCP() { Disconnect(); }

bool CCommuEthernetTCP::Connect() {
  SetCurCommuState(CommuState_Connecting);
  SetLastError("TCP links are not supported (peer port " + std::to_string(m_wPeerPort) + ", address " +
               std::to_string(m_dwPeerIP >> 24) + "." + std::to_string((m_dwPeerIP >> 16) & 0xFF) + "." +
               std::to_string((m_dwPeerIP >> 8) & 0xFF) + "." + std::to_string(m_dwPeerIP & 0xFF) + ")");
  SetCurCommuState(CommuState_Disconnected);
  return false;
}

void CCommuEthernetTCP::Disconnect() { SetCurCommuState(CommuState_Disconnected); }
