/*
 * Provides the two byte streams behind ByteLink: a pseudo-terminal and a serial port. Both
 * translate their own results into the same codes, so a reader needs no knowledge of the link: 0
 * for nothing yet, -1 for an error, -3 for shut-down. The open functions either return a ready
 * link or clean up what they had opened and leave a reason in the error text. A pseudo-terminal
 * link is woken through a pipe that is polled beside the data.
 */
#include "tools/drivesim/byte_link.h"

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace drivesim {
namespace {

// Owns the four descriptors it is given and closes them on destruction.
class PtyLink : public ByteLink {
 public:
  PtyLink(int master, int slave, int wakeRead, int wakeWrite)
      : m_master(master), m_slave(slave), m_wake{wakeRead, wakeWrite} {}
  ~PtyLink() override {
    for (int fd : {m_master, m_slave, m_wake[0], m_wake[1]}) {
      if (fd >= 0) ::close(fd);
    }
  }

  int Read(std::uint8_t* buf, std::size_t n, int timeoutMs) override {
    pollfd fds[2] = {{m_master, POLLIN, 0}, {m_wake[0], POLLIN, 0}};
    const int r = ::poll(fds, 2, timeoutMs);
    // An interrupted wait looks like a time-out, so 0 can come back before the time is up.
    if (r < 0) return errno == EINTR ? 0 : -1;
    // Tested before the data, so a shut-down wins over waiting bytes. The wake byte is not read
    // out, so later calls return -3 as well.
    if (fds[1].revents) return -3;
    if (r == 0) return 0;
    const ssize_t got = ::read(m_master, buf, n);
    if (got < 0) return (errno == EAGAIN || errno == EINTR) ? 0 : -1;
    return static_cast<int>(got);
  }

  bool Write(const std::uint8_t* buf, std::size_t n) override {
    while (n > 0) {
      const ssize_t put = ::write(m_master, buf, n);
      if (put < 0) {
        if (errno == EINTR) continue;
        // The master is non-blocking: when its buffer is full, wait up to 100 ms for room and try
        // again instead of spinning.
        if (errno == EAGAIN) {
          pollfd out{m_master, POLLOUT, 0};
          ::poll(&out, 1, 100);
          continue;
        }
        return false;
      }
      buf += put;
      n -= static_cast<std::size_t>(put);
    }
    return true;
  }

  void Unblock() override {
    const std::uint8_t one = 1;
    [[maybe_unused]] const ssize_t ignored = ::write(m_wake[1], &one, 1);
  }

 private:
  int m_master;
  int m_slave;  // kept open so that the master never reads end-of-file between two programs
  int m_wake[2];
};

class DeviceLink : public ByteLink {
 public:
  int Read(std::uint8_t* buf, std::size_t n, int timeoutMs) override {
    const int r = m_port.Read(buf, n, timeoutMs);
    // The port's named codes are tested before the general test for negative values, so they keep
    // their own meaning.
    if (r == platform::SerialPort::kUnblocked) return -3;
    if (r == platform::SerialPort::kTimeout) return 0;
    return r < 0 ? -1 : r;
  }
  bool Write(const std::uint8_t* buf, std::size_t n) override {
    // A partial write counts as a failure.
    return m_port.Write(buf, n) == static_cast<int>(n);
  }
  void Unblock() override { m_port.Unblock(); }
  platform::SerialPort& Port() { return m_port; }

 private:
  platform::SerialPort m_port;
};

// Reads errno, so it has to run before a close or another call that may change it.
std::string Reason(const char* what) { return std::string(what) + ": " + std::strerror(errno); }

}  // namespace

std::unique_ptr<ByteLink> OpenPseudoTerminal(std::string* slavePath, std::string* error) {
  const int master = ::posix_openpt(O_RDWR | O_NOCTTY);
  if (master < 0) {
    *error = Reason("cannot open a pseudo-terminal");
    return nullptr;
  }
  char name[128] = {};
  if (::grantpt(master) != 0 || ::unlockpt(master) != 0 || ::ptsname_r(master, name, sizeof name) != 0) {
    *error = Reason("cannot prepare the pseudo-terminal");
    ::close(master);
    return nullptr;
  }
  const int slave = ::open(name, O_RDWR | O_NOCTTY);
  int wake[2] = {-1, -1};
  // The pipe is made only once the slave is open, so a failure here leaves at most the master and
  // the slave to close.
  if (slave < 0 || ::pipe(wake) != 0) {
    *error = Reason("cannot open the pseudo-terminal's slave side");
    if (slave >= 0) ::close(slave);
    ::close(master);
    return nullptr;
  }
  // Raw from the start: no echo and no line editing, whatever the program does to it later.
  termios tio{};
  if (::tcgetattr(slave, &tio) == 0) {
    ::cfmakeraw(&tio);
    ::tcsetattr(slave, TCSANOW, &tio);
  }
  ::fcntl(master, F_SETFL, ::fcntl(master, F_GETFL) | O_NONBLOCK);
  *slavePath = name;
  // From here the link owns all four descriptors.
  return std::make_unique<PtyLink>(master, slave, wake[0], wake[1]);
}

std::unique_ptr<ByteLink> OpenSerialDevice(const std::string& path, const platform::SerialSettings& settings,
                                           std::string* error) {
  auto link = std::make_unique<DeviceLink>();
  if (!link->Port().Open(path, settings)) {
    *error = "cannot open " + path + ": " + link->Port().LastError();
    return nullptr;
  }
  return link;
}

}  // namespace drivesim
