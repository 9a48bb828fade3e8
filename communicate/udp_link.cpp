/*
 * Runs a UDP link over two sockets, each with a receive loop that passes datagrams and the
 * sender's address to its own callback. Connect brings up the request side, then the oscilloscope
 * side, and sets the connected state last; until then both loops idle, so a half-open link
 * delivers nothing. Each failure on the way goes through Disconnect, which takes down whatever had
 * been started. The bind address is shared under m_lock, while the ports are constant and need no
 * lock.
 */
#include "communicate/udp_link.h"

namespace {
constexpr int kReceiveWaitMs = 200;  // only bounds a wait; Disconnect wakes the socket at once
}

CCommuEthernetUDP::CCommuEthernetUDP(std::uint16_t port, std::uint16_t oscPort, void* user,
                                     FunCallback_State state, FunCallback_Recv recv,
                                     FunCallback_Recv recvOscillo)
    : CCommuBase(CommuType_EthernetUDP, user, state, recv),
      m_wPort(port),
      m_pFunRecvOscillo(recvOscillo),
      m_wOscPort(oscPort) {
  // Matches kOscilloMaxDatagram, the longest datagram ParseOscilloDatagram accepts.
  SetBufSize_RecvOscillo(32768);
}

// Both receive loops use members of this class, so they have to end before those are destroyed.
CCommuEthernetUDP::~CCommuEthernetUDP() { Disconnect(); }

void CCommuEthernetUDP::SetBufSize_RecvOscillo(std::uint32_t size) {
  std::lock_guard<std::recursive_mutex> g(m_lock);
  // This may move the storage, and the oscilloscope loop receives into it without m_lock, so the
  // size must not change while that thread runs.
  m_oscBuf.assign(size, 0);
  m_nOscBufSize = size;
}

void CCommuEthernetUDP::SetBindAddress(const std::string& address) {
  std::lock_guard<std::recursive_mutex> g(m_lock);
  m_strBind = address;
}

std::string CCommuEthernetUDP::GetBindAddress() const {
  std::lock_guard<std::recursive_mutex> g(m_lock);
  return m_strBind;
}

int CCommuEthernetUDP::IsExist(std::uint16_t port, std::uint16_t oscPort) const {
  // Sharing just one of the two ports counts as no match; there is no -1 here as there is for a
  // serial link.
  return port == m_wPort && oscPort == m_wOscPort ? 1 : 0;
}

bool CCommuEthernetUDP::Connect() {
  if (m_eState.load() == CommuState_Connected && m_sockRequest.IsOpen() && m_sockOscillo.IsOpen())
    return false;
  SetCurCommuState(CommuState_Connecting);
  // A copy, so both sockets bind the same address even if SetBindAddress is called in between.
  const std::string bind = GetBindAddress();
  // An empty address is shown as "*", giving messages that start like "UDP *:5000: ".
  const std::string where = (bind.empty() ? std::string("*") : bind) + ":";
  if (!m_sockRequest.Bind(bind, m_wPort)) {
    SetLastError("UDP " + where + std::to_string(m_wPort) + ": " + m_sockRequest.LastError());
    Disconnect();
    return false;
  }
  if (!CreateThread_Base()) {
    SetLastError("UDP: cannot start the link threads");
    Disconnect();
    return false;
  }
  if (!m_sockOscillo.Bind(bind, m_wOscPort)) {
    SetLastError("UDP " + where + std::to_string(m_wOscPort) + ": " + m_sockOscillo.LastError());
    // The request socket is bound and the base threads run by now, so all of that has to be taken
    // down, not only the state reset.
    Disconnect();
    return false;
  }
  if (!CreateThread_Oscillo()) {
    SetLastError("UDP: cannot start the oscilloscope thread");
    Disconnect();
    return false;
  }
  SetLastError({});
  // This releases both receive loops from their idle wait.
  SetCurCommuState(CommuState_Connected);
  return true;
}

void CCommuEthernetUDP::Disconnect() {
  // Never close a socket a thread may still read or write: stop, wake, join, then close under
  // the link lock, which a frame being sent holds.
  RaiseExit();
  // Both sockets are woken before either join, so neither loop sits out its receive wait first.
  m_sockRequest.Unblock();
  m_sockOscillo.Unblock();
  ExitThread_Base();
  ExitThread_Oscillo();
  {
    std::lock_guard<std::recursive_mutex> g(m_lock);
    m_sockRequest.Close();
    m_sockOscillo.Close();
  }
  SetCurCommuState(CommuState_Disconnected);
}

bool CCommuEthernetUDP::CreateThread_Oscillo() {
  return m_threadOscillo.Start([this] { ThreadProc_ReceiveOscillo(); });
}

// Both receive loops test the same exit request, so calling this ends the request loop as well,
// not just the oscilloscope thread it waits for.
void CCommuEthernetUDP::ExitThread_Oscillo() {
  RaiseExit();
  WaitForThreadFinish(m_threadOscillo);
}

// The target gives only the address; the destination port is the one this link is itself bound to.
void CCommuEthernetUDP::WriteFrame(const std::uint8_t* bytes, std::uint32_t length, std::uint32_t target) {
  m_sockRequest.SendTo(bytes, length, platform::UdpEndpoint{target, m_wPort});
}

void CCommuEthernetUDP::ThreadProc_ReceiveNormal() {
  while (!ExitRequested()) {
    if (m_eState.load() != CommuState_Connected) {
      IdleWait(1);
      continue;
    }
    platform::UdpEndpoint from;
    const int n = m_sockRequest.Receive(m_recvBuf.data(), m_recvBuf.size(), kReceiveWaitMs, &from);
    // A result of 0 matches no branch and only leads back to the exit test.
    if (n > 0) {
      // A drive answers from the port its requests go to; a datagram from any other port of
      // the same address is no reply of its.
      if (from.port != m_wPort) continue;
      // The buffer is filled again by the next receive, so the callback must finish with it before
      // returning.
      if (m_pFunRecv) m_pFunRecv(m_pUser, m_eType, m_recvBuf.data(), from.ip, static_cast<std::uint32_t>(n));
    } else if (n == platform::UdpSocket::kUnblocked) {
      break;
    } else if (n == platform::UdpSocket::kError) {
      IdleWait(1);
    }
  }
}

// Fills a buffer of its own, so the two receive threads never write to the same one. Unlike the
// request loop it does not test the sender's port: datagrams from any port go up, and checking
// their form is left to the receiver.
void CCommuEthernetUDP::ThreadProc_ReceiveOscillo() {
  while (!ExitRequested()) {
    if (m_eState.load() != CommuState_Connected) {
      IdleWait(1);
      continue;
    }
    platform::UdpEndpoint from;
    const int n = m_sockOscillo.Receive(m_oscBuf.data(), m_oscBuf.size(), kReceiveWaitMs, &from);
    if (n > 0) {
      if (m_pFunRecvOscillo)
        m_pFunRecvOscillo(m_pUser, m_eType, m_oscBuf.data(), from.ip, static_cast<std::uint32_t>(n));
    } else if (n == platform::UdpSocket::kUnblocked) {
      break;
    } else if (n == platform::UdpSocket::kError) {
      // Keeps a socket that fails at once from spinning the loop.
      IdleWait(1);
    }
  }
}
