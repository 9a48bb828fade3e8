#pragma once
// The asynchronous stream socket under the TCP link: a non-blocking socket whose connect,
// receive and close events a notification thread of its own reports to the link, as the
// desktop framework's asynchronous socket reports them through its message loop.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>

class CCommuEthernetTCP;

class CTCPSlaveSocket {
 public:
  CTCPSlaveSocket() = default;
  virtual ~CTCPSlaveSocket();
  CTCPSlaveSocket(const CTCPSlaveSocket&) = delete;
  CTCPSlaveSocket& operator=(const CTCPSlaveSocket&) = delete;

  void SetBasePoint(CCommuEthernetTCP* link) { m_pLink = link; }

  // A stream socket on any local port, then a connect to ip:port (host order) that completes
  // later with OnConnect; false with the reason when either cannot even start.
  bool Open(std::uint32_t ip, std::uint16_t port, std::string* error);
  // Closes the socket and ends the notification thread (joined unless this runs on it).
  void Close();
  bool IsOpen() const;
  int Handle() const;
  // The local address and port of a connected socket (host order); false when there is none.
  bool LocalName(std::uint32_t* ip, std::uint16_t* port) const;
  // Non-blocking: bytes read, 0 when the stream ended (closed or reset by the peer), or -1 when
  // nothing can be read now.
  int Receive(std::uint8_t* buf, std::size_t n);
  // All n bytes or false.
  bool Send(const std::uint8_t* buf, std::size_t n);

  // Notifications, on the notification thread; each forwards to the link.
  virtual void OnConnect(int error);
  virtual void OnClose(int error);
  virtual void OnReceive(int error);

 private:
  void Run();
  void JoinUnlessSelf();

  CCommuEthernetTCP* m_pLink = nullptr;
  mutable std::mutex m_mutex;  // the descriptor; never held while a notification runs
  int m_fd = -1;
  int m_wake[2] = {-1, -1};
  std::atomic<bool> m_bStop{false};
  std::thread m_thread;
};
