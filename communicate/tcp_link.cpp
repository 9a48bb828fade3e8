/*
 * Fits the asynchronous stream socket to the link interface. Connect only starts an attempt and
 * returns with the link still connecting; the socket's own thread later calls SlaveConnect, which
 * records the local end or takes the link down. Input is read and dropped, and the end of the
 * stream closes the link through SlaveClose. The local address, port and handle are guarded by
 * m_lock.
 */
#include "communicate/tcp_link.h"

#include "platform/udp.h"

#include <cstring>

CCommuEthernetTCP::CCommuEthernetTCP(std::uint32_t ip, std::uint16_t port, void* user,
                                     FunCallback_State state, FunCallback_Recv recv)
    : CCommuBase(CommuType_EthernetTCP, user, state, recv), m_dwPeerIP(ip), m_wPeerPort(port) {
  // Stored before Open can start the notification thread, which reads the pointer without a lock.
  m_socket.SetBasePoint(this);
}

CCommuEthernetTCP::~CCommuEthernetTCP() { Disconnect(); }

bool CCommuEthernetTCP::Connect() {
  if (m_eState.load() == CommuState_Connected) {
    SetLastError("the TCP link is connected already");
    return false;
  }
  SetCurCommuState(CommuState_Connecting);
  std::string error;
  if (!m_socket.Open(m_dwPeerIP, m_wPeerPort, &error)) {
    SetLastError(error);
    SetCurCommuState(CommuState_Disconnected);
    return false;
  }
  SetLastError({});
  return true;
}

void CCommuEthernetTCP::Disconnect() {
  // Never under the link lock: the socket's notifications take it, and closing joins them.
  m_socket.Close();
  {
    std::lock_guard<std::recursive_mutex> g(m_lock);
    m_hSocket = -1;
  }
  SetCurCommuState(CommuState_Disconnected);
}

void CCommuEthernetTCP::SlaveConnect(int error) {
  if (error != 0) {
    SetLastError("cannot connect to TCP " + platform::FormatIPv4(m_dwPeerIP) + ":" + std::to_string(m_wPeerPort) +
                 ": " + std::strerror(error));
    // This runs on the notification thread, so Close cannot join it here; the thread ends after
    // this call returns.
    m_socket.Close();
    // A refused connect ends the attempt: the link is down, not connecting for ever.
    SetCurCommuState(CommuState_Disconnected);
    return;
  }
  {
    // m_lock is taken first and the socket's mutex inside it. The order cannot reverse here, since
    // the socket releases its mutex before it notifies.
    std::lock_guard<std::recursive_mutex> g(m_lock);
    m_socket.LocalName(&m_dwLocalIP, &m_wLocalPort);
    m_hSocket = m_socket.Handle();
  }
  SetCurCommuState(CommuState_Connected);
}

void CCommuEthernetTCP::SlaveClose() {
  // Only a connected link is closed here, so an end of stream reported again, or after Disconnect,
  // changes nothing.
  if (m_eState.load() != CommuState_Connected) return;
  m_socket.Close();
  {
    std::lock_guard<std::recursive_mutex> g(m_lock);
    m_hSocket = -1;
  }
  SetCurCommuState(CommuState_Disconnected);
}

void CCommuEthernetTCP::SlaveRecv() {
  // One call takes at most 256 bytes; poll reports the socket again while input remains, so 600
  // waiting bytes go in three calls of 256, 256 and 88.
  std::uint8_t scrap[256];
  // Nothing speaks this link: what arrives is read and dropped; end of stream is a close.
  if (m_socket.Receive(scrap, sizeof scrap) == 0) SlaveClose();
}

bool CCommuEthernetTCP::SlaveSend(const std::uint8_t* bytes, std::uint32_t length) {
  if (m_eState.load() != CommuState_Connected) return false;
  return m_socket.Send(bytes, length);
}

std::uint32_t CCommuEthernetTCP::GetLocalIP() const {
  std::lock_guard<std::recursive_mutex> g(m_lock);
  return m_dwLocalIP;
}

std::uint16_t CCommuEthernetTCP::GetLocalPort() const {
  std::lock_guard<std::recursive_mutex> g(m_lock);
  return m_wLocalPort;
}
