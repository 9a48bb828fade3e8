#pragma once
// A datagram socket on BSD sockets: bind, send to an address, blocking receive with a time-out
// and the sender's address, and a way to wake a blocked receive from another thread.
#include <cstddef>
#include <cstdint>
#include <string>

namespace platform {

struct UdpEndpoint {
  std::uint32_t ip = 0;    // IPv4 in host order (127.0.0.1 = 0x7F000001)
  std::uint16_t port = 0;
};

bool ParseIPv4(const std::string& text, std::uint32_t* ipHostOrder);
std::string FormatIPv4(std::uint32_t ipHostOrder);

class UdpSocket {
 public:
  static constexpr int kTimeout = -1;
  static constexpr int kError = -2;
  static constexpr int kUnblocked = -3;

  UdpSocket();
  ~UdpSocket();
  UdpSocket(const UdpSocket&) = delete;
  UdpSocket& operator=(const UdpSocket&) = delete;

  // localAddress empty: every local address. False with LastError() saying why (port in use,
  // privileged port, address not local, ...).
  bool Bind(const std::string& localAddress, std::uint16_t port);
  void Close();
  bool IsOpen() const;
  std::uint16_t LocalPort() const;  // the bound port (useful after binding port 0)

  bool SendTo(const std::uint8_t* buf, std::size_t n, const UdpEndpoint& to);
  // The datagram's length (0 for an empty one), or kTimeout, kError, kUnblocked.
  int Receive(std::uint8_t* buf, std::size_t cap, int timeoutMs, UdpEndpoint* from);
  // Wakes a Receive blocked on another thread; it returns kUnblocked. Stays set until Close.
  void Unblock();

  const std::string& LastError() const { return m_error; }

 private:
  int m_fd = -1;
  int m_wake[2] = {-1, -1};
  std::string m_error;
};

}  // namespace platform
