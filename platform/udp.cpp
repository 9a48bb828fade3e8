/*
 * Sends and receives IPv4 UDP datagrams through one socket and converts addresses between dotted
 * text and host-order integers. Bind has to succeed first: it creates the socket and a wake pipe,
 * and sets m_fd last, so a non-negative m_fd marks an object ready for SendTo and Receive. Receive
 * waits on the socket and the pipe together, which lets Unblock end the wait from another thread.
 * Bind, SendTo and Receive leave the reason for a failure in m_error.
 */
#include "platform/udp.h"

#include "platform/wake_wait.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>

namespace platform {
namespace {

using detail::ErrnoText;
using detail::WaitResult;

int UnprivilegedPortStart() {
  std::ifstream in("/proc/sys/net/ipv4/ip_unprivileged_port_start");
  // Stays 1024 when the file cannot be opened, because extracting from a stream that failed to
  // open leaves the variable untouched.
  int start = 1024;
  in >> start;
  return start;
}

// Takes the error code as an argument instead of reading errno, which the caller's close or the
// file read here could change.
std::string BindFailure(const std::string& where, std::uint16_t port, int err) {
  switch (err) {
    case EADDRINUSE:
      return "cannot bind UDP " + where + ": port " + std::to_string(port) +
             " is in use by another socket";
    case EACCES:
    case EPERM:
      // With a start of 1024, port 80 gets the capability hint, while port 8080 falls through to
      // the plain permission message.
      if (port < UnprivilegedPortStart())
        return "cannot bind UDP " + where + ": port " + std::to_string(port) +
               " is a privileged port; binding it needs the capability CAP_NET_BIND_SERVICE "
               "or a lower net.ipv4.ip_unprivileged_port_start (now " +
               std::to_string(UnprivilegedPortStart()) + ")";
      return "cannot bind UDP " + where + ": permission denied";
    case EADDRNOTAVAIL:
      return "cannot bind UDP " + where + ": the address is not an address of this computer";
    default:
      return "cannot bind UDP " + where + ": " + ErrnoText(err);
  }
}

}  // namespace

bool ParseIPv4(const std::string& text, std::uint32_t* ipHostOrder) {
  // Exactly four decimal parts of 0..255, one to three digits each, no blanks, no signs.
  std::uint32_t ip = 0;
  std::size_t pos = 0;
  for (int part = 0; part < 4; ++part) {
    if (part > 0) {
      if (pos >= text.size() || text[pos] != '.') return false;
      ++pos;
    }
    std::size_t start = pos;
    unsigned value = 0;
    // Stopping after three digits keeps value at 999 or less, so it cannot overflow before the
    // range check.
    while (pos < text.size() && pos - start < 3 && text[pos] >= '0' && text[pos] <= '9')
      value = value * 10 + static_cast<unsigned>(text[pos++] - '0');
    if (pos == start || value > 255) return false;
    // Rejects a fourth digit: "1234" stops at 123, which would pass the range check.
    if (pos < text.size() && text[pos] >= '0' && text[pos] <= '9') return false;
    ip = (ip << 8) | value;
  }
  if (pos != text.size()) return false;
  if (ipHostOrder) *ipHostOrder = ip;
  return true;
}

std::string FormatIPv4(std::uint32_t ip) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%u.%u.%u.%u", (ip >> 24) & 0xFF, (ip >> 16) & 0xFF,
                (ip >> 8) & 0xFF, ip & 0xFF);
  return buf;
}

UdpSocket::UdpSocket() = default;
UdpSocket::~UdpSocket() { Close(); }

bool UdpSocket::Bind(const std::string& localAddress, std::uint16_t port) {
  Close();
  // An empty localAddress keeps this value and binds on all local interfaces.
  std::uint32_t ip = INADDR_ANY;
  if (!localAddress.empty() && !ParseIPv4(localAddress, &ip)) {
    m_error = "'" + localAddress + "' is not an IPv4 address";
    return false;
  }
  std::string where = (localAddress.empty() ? "*" : localAddress) + ":" + std::to_string(port);
  int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  if (fd < 0) {
    m_error = "cannot create a UDP socket: " + ErrnoText(errno);
    return false;
  }
  // No SO_REUSEADDR: on this system it lets a second socket bind the very same address and
  // port and silently take its datagrams. Distinct local addresses (127.0.0.1 and 127.0.0.2)
  // share a port number without it.
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(port);
  addr.sin_addr.s_addr = htonl(ip);
  if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
    // Saved before close, which may overwrite errno.
    int err = errno;
    ::close(fd);
    m_error = BindFailure(where, port, err);
    return false;
  }
  if (!detail::OpenWakePipe(m_wake, &m_error)) {
    ::close(fd);
    return false;
  }
  m_fd = fd;
  m_error.clear();
  return true;
}

void UdpSocket::Close() { detail::CloseAll(m_fd, m_wake); }

bool UdpSocket::IsOpen() const { return m_fd >= 0; }

// Asks the kernel rather than remembering Bind's argument, so after binding port 0 it gives the
// port the kernel chose. Returns 0 when closed or on failure.
std::uint16_t UdpSocket::LocalPort() const {
  if (m_fd < 0) return 0;
  sockaddr_in addr{};
  socklen_t len = sizeof addr;
  if (::getsockname(m_fd, reinterpret_cast<sockaddr*>(&addr), &len) != 0) return 0;
  return ntohs(addr.sin_port);
}

bool UdpSocket::SendTo(const std::uint8_t* buf, std::size_t n, const UdpEndpoint& to) {
  if (m_fd < 0) {
    m_error = "UDP socket is not open";
    return false;
  }
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(to.port);
  addr.sin_addr.s_addr = htonl(to.ip);
  for (;;) {
    ssize_t put = ::sendto(m_fd, buf, n, MSG_NOSIGNAL, reinterpret_cast<sockaddr*>(&addr),
                           sizeof addr);
    // A signal interrupted the call before anything was sent, so repeating it does not duplicate
    // the datagram.
    if (put < 0 && errno == EINTR) continue;
    if (put == static_cast<ssize_t>(n)) return true;
    m_error = "cannot send to " + FormatIPv4(to.ip) + ":" + std::to_string(to.port) + ": " +
              (put < 0 ? ErrnoText(errno) : std::string("datagram cut"));
    return false;
  }
}

int UdpSocket::Receive(std::uint8_t* buf, std::size_t cap, int timeoutMs, UdpEndpoint* from) {
  if (m_fd < 0) {
    m_error = "UDP socket is not open";
    return kError;
  }
  // Fixed once before the loop, so retries after EAGAIN or EINTR do not extend the total wait.
  std::int64_t deadline = detail::DeadlineAfter(timeoutMs);
  for (;;) {
    switch (detail::WaitFor(m_fd, POLLIN, m_wake[0], deadline)) {
      case WaitResult::kWoken: return kUnblocked;
      case WaitResult::kTimeout: return kTimeout;
      case WaitResult::kReady: break;
      case WaitResult::kHangUp: m_error = "UDP socket reported an error"; return kError;
      case WaitResult::kError: m_error = "poll on UDP socket failed: " + ErrnoText(errno); return kError;
    }
    sockaddr_in addr{};
    socklen_t len = sizeof addr;
    // Readiness is no guarantee: Linux may drop a datagram with a bad checksum after poll reported
    // it. MSG_DONTWAIT turns that into EAGAIN and another wait; a blocking call would ignore both
    // the deadline and Unblock. A datagram longer than cap is cut and its remainder lost.
    ssize_t got = ::recvfrom(m_fd, buf, cap, MSG_DONTWAIT, reinterpret_cast<sockaddr*>(&addr), &len);
    if (got < 0 && (errno == EAGAIN || errno == EINTR)) continue;
    if (got < 0) {
      m_error = "receive on UDP socket failed: " + ErrnoText(errno);
      return kError;
    }
    if (from) {
      from->ip = ntohl(addr.sin_addr.s_addr);
      from->port = ntohs(addr.sin_port);
    }
    return static_cast<int>(got);
  }
}

// Signals through the pipe and leaves m_fd open, so a Receive on another thread never has its
// descriptor closed under it by this call.
void UdpSocket::Unblock() { detail::Wake(m_wake[1]); }

}  // namespace platform
