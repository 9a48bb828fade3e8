#pragma once
// The far ends the link tests talk to: a pseudo-terminal whose other end a serial link opens,
// free UDP port numbers on loopback, and a thread-safe log of what a link's callbacks saw.
#include "communicate/commu_types.h"

#include "platform/udp.h"

#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

namespace kvtest {

class PtyPeer {
 public:
  PtyPeer() {
    m_fd = ::posix_openpt(O_RDWR | O_NOCTTY);
    if (m_fd >= 0 && ::grantpt(m_fd) == 0 && ::unlockpt(m_fd) == 0) m_slave = ::ptsname(m_fd);
  }
  ~PtyPeer() {
    if (m_fd >= 0) ::close(m_fd);
  }
  PtyPeer(const PtyPeer&) = delete;
  PtyPeer& operator=(const PtyPeer&) = delete;

  const std::string& SlavePath() const { return m_slave; }
  bool Send(const std::vector<std::uint8_t>& bytes) {
    return ::write(m_fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
  }
  // Up to n bytes, waiting at most waitMs for each chunk.
  std::vector<std::uint8_t> Receive(std::size_t n, int waitMs = 2000) {
    std::vector<std::uint8_t> got;
    while (got.size() < n) {
      pollfd p{m_fd, POLLIN, 0};
      if (::poll(&p, 1, waitMs) <= 0) break;
      std::uint8_t buf[512];
      const ssize_t r = ::read(m_fd, buf, std::min(sizeof buf, n - got.size()));
      if (r <= 0) break;
      got.insert(got.end(), buf, buf + r);
    }
    return got;
  }

 private:
  int m_fd = -1;
  std::string m_slave;
};

// A UDP port that is free on 127.0.0.1 and 127.0.0.2 at the time of asking.
inline std::uint16_t FreeUdpPort() {
  for (int tries = 0; tries < 50; ++tries) {
    platform::UdpSocket a;
    if (!a.Bind("127.0.0.1", 0)) continue;
    const std::uint16_t port = a.LocalPort();
    platform::UdpSocket b;
    if (b.Bind("127.0.0.2", port)) return port;
  }
  return 0;
}

constexpr std::uint32_t kLoopback1 = 0x7F000001;
constexpr std::uint32_t kLoopback2 = 0x7F000002;

// What a link reported, in order.
class LinkLog {
 public:
  struct Chunk {
    std::vector<std::uint8_t> bytes;
    std::uint32_t source;
    bool oscillo;
  };

  static void State(void* user, enCommuType, enCommuState s) {
    auto* log = static_cast<LinkLog*>(user);
    std::lock_guard<std::mutex> g(log->m_mutex);
    log->m_states.push_back(s);
    log->m_cv.notify_all();
  }
  static void Recv(void* user, enCommuType, const std::uint8_t* b, std::uint32_t src, std::uint32_t n) {
    static_cast<LinkLog*>(user)->Add(b, src, n, false);
  }
  static void RecvOscillo(void* user, enCommuType, const std::uint8_t* b, std::uint32_t src, std::uint32_t n) {
    static_cast<LinkLog*>(user)->Add(b, src, n, true);
  }

  std::vector<enCommuState> States() {
    std::lock_guard<std::mutex> g(m_mutex);
    return m_states;
  }
  // Waits until `count` state changes have been reported; all of them.
  std::vector<enCommuState> WaitStates(std::size_t count, int waitMs = 2000) {
    std::unique_lock<std::mutex> lk(m_mutex);
    m_cv.wait_for(lk, std::chrono::milliseconds(waitMs), [&] { return m_states.size() >= count; });
    return m_states;
  }
  // Waits until at least `bytes` normal (or oscilloscope) bytes have arrived; all of them.
  std::vector<Chunk> WaitBytes(std::size_t bytes, bool oscillo = false, int waitMs = 2000) {
    std::unique_lock<std::mutex> lk(m_mutex);
    m_cv.wait_for(lk, std::chrono::milliseconds(waitMs), [&] { return Count(oscillo) >= bytes; });
    std::vector<Chunk> out;
    for (const Chunk& c : m_chunks)
      if (c.oscillo == oscillo) out.push_back(c);
    return out;
  }

 private:
  void Add(const std::uint8_t* b, std::uint32_t src, std::uint32_t n, bool oscillo) {
    std::lock_guard<std::mutex> g(m_mutex);
    m_chunks.push_back(Chunk{std::vector<std::uint8_t>(b, b + n), src, oscillo});
    m_cv.notify_all();
  }
  std::size_t Count(bool oscillo) const {
    std::size_t n = 0;
    for (const Chunk& c : m_chunks)
      if (c.oscillo == oscillo) n += c.bytes.size();
    return n;
  }

  std::mutex m_mutex;
  std::condition_variable m_cv;
  std::vector<enCommuState> m_states;
  std::vector<Chunk> m_chunks;
};

}  // namespace kvtest
