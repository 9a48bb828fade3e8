/*
 * Exercises the serial port class over pseudo-terminals, so no hardware is needed. A test makes a
 * PtyPeer first, because its path is what SerialPort opens; bytes the peer sends then come out of
 * the port's Read, and bytes the port writes come out of the peer's Receive. Error cases use
 * ordinary files and device nodes instead, and check the reason left in LastError. Waits have time
 * limits, so a lost byte shows up as a failed comparison and not as a hang.
 */
#include "platform/serial.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <thread>
#include <vector>

#include "temp_dir.h"

namespace {

using platform::Parity;
using platform::SerialPort;
using platform::SerialSettings;

// The test's end of a pseudo-terminal; the port under test opens the other end by its path.
class PtyPeer {
 public:
  // The other end can be opened only after grantpt and unlockpt have succeeded. If a step fails,
  // m_slave stays empty, which callers can test. O_NOCTTY keeps the terminal from becoming the
  // controlling terminal of the test process.
  PtyPeer() {
    m_fd = ::posix_openpt(O_RDWR | O_NOCTTY);
    if (m_fd >= 0 && ::grantpt(m_fd) == 0 && ::unlockpt(m_fd) == 0) m_slave = ::ptsname(m_fd);
  }
  ~PtyPeer() {
    if (m_fd >= 0) ::close(m_fd);
  }
  const std::string& slavePath() const { return m_slave; }
  int fd() const { return m_fd; }

  // The ASSERT leaves Send alone, not the calling test, which goes on after a short write with the
  // failure recorded.
  void Send(const std::vector<std::uint8_t>& bytes) {
    ASSERT_EQ(::write(m_fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  }
  // The 2 s limit starts anew with each chunk. On silence or an error the bytes so far are
  // returned, so the caller's comparison fails and shows what arrived.
  std::vector<std::uint8_t> Receive(std::size_t n) {
    std::vector<std::uint8_t> got;
    while (got.size() < n) {
      pollfd p{m_fd, POLLIN, 0};
      if (::poll(&p, 1, 2000) <= 0) break;
      std::uint8_t buf[512];
      ssize_t r = ::read(m_fd, buf, sizeof buf);
      if (r <= 0) break;
      got.insert(got.end(), buf, buf + r);
    }
    return got;
  }

 private:
  int m_fd = -1;
  std::string m_slave;
};

std::vector<std::uint8_t> ReadAll(SerialPort& port, std::size_t n) {
  std::vector<std::uint8_t> got;
  std::uint8_t buf[512];
  while (got.size() < n) {
    int r = port.Read(buf, sizeof buf, 2000);
    if (r <= 0) break;
    got.insert(got.end(), buf, buf + r);
  }
  return got;
}

TEST(Serial, BytesPassBothWaysRawWithEachSetting) {
  struct Case {
    SerialSettings s;
    // Kept beside the plain number because a termios B constant need not equal the rate it names.
    speed_t speed;
  };
  const Case cases[] = {
      {{1200, 8, Parity::None, 1}, B1200},     {{2400, 7, Parity::Even, 1}, B2400},
      {{4800, 7, Parity::Odd, 2}, B4800},      {{9600, 8, Parity::Even, 2}, B9600},
      {{19200, 8, Parity::Odd, 1}, B19200},    {{38400, 7, Parity::None, 2}, B38400},
      {{57600, 8, Parity::None, 2}, B57600},   {{115200, 8, Parity::Even, 1}, B115200},
  };
  for (const Case& c : cases) {
    const SerialSettings& s = c.s;
    SCOPED_TRACE(std::to_string(s.baud) + " " + std::to_string(s.dataBits) + " parity " +
                 std::to_string(static_cast<int>(s.parity)) + " stop " +
                 std::to_string(s.stopBits));
    // A new pair for each case keeps settings and unread bytes of the previous case out of this
    // one.
    PtyPeer peer;
    ASSERT_FALSE(peer.slavePath().empty());
    SerialPort port;
    ASSERT_TRUE(port.Open(peer.slavePath(), s)) << port.LastError();

    // The peer's end reports the settings of the port end as far as a pseudo-terminal keeps
    // them (it always reports 8 bits without parity).
    termios tio{};
    ASSERT_EQ(::tcgetattr(peer.fd(), &tio), 0);
    EXPECT_EQ(::cfgetospeed(&tio), c.speed);
    EXPECT_EQ(::cfgetispeed(&tio), c.speed);
    EXPECT_EQ((tio.c_cflag & CSTOPB) != 0, s.stopBits == 2);
    // Any of these would break raw transfer: ICANON holds bytes back until a line end, ECHO
    // returns them to the sender, and ISIG turns 0x03 into a signal.
    EXPECT_EQ(tio.c_lflag & (ICANON | ECHO | ISIG | IEXTEN), 0u);
    // IXON would swallow 0x11 and 0x13, ICRNL would turn 13 into 10, and ISTRIP would clear the
    // top bit of values above 127.
    EXPECT_EQ(tio.c_iflag & (IXON | IXOFF | ICRNL | INLCR | ISTRIP), 0u);
    EXPECT_EQ(tio.c_oflag & OPOST, 0u);

    // Every byte value the frame width carries, including line ends, XON/XOFF and ^C.
    std::vector<std::uint8_t> bytes;
    // The counter is an int because a byte would wrap from 255 to 0 and never reach 256.
    for (int b = 0; b < (s.dataBits == 7 ? 128 : 256); ++b) bytes.push_back(static_cast<std::uint8_t>(b));
    ASSERT_EQ(port.Write(bytes.data(), bytes.size()), static_cast<int>(bytes.size()));
    EXPECT_EQ(peer.Receive(bytes.size()), bytes);
    peer.Send(bytes);
    EXPECT_EQ(ReadAll(port, bytes.size()), bytes);

    // A link reconnects with the settings it had.
    port.Close();
    ASSERT_TRUE(port.Open(peer.slavePath(), s)) << "reopen: " << port.LastError();
  }
}

TEST(Serial, ReadTimesOutOnTimeAndPurgeDropsPendingInput) {
  PtyPeer peer;
  SerialPort port;
  ASSERT_TRUE(port.Open(peer.slavePath(), {})) << port.LastError();
  std::uint8_t buf[16];
  auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(port.Read(buf, sizeof buf, 80), SerialPort::kTimeout);
  auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                std::chrono::steady_clock::now() - start).count();
  // The cast to milliseconds cuts off fractions, so 79 leaves room for a wait measured just under
  // 80. The upper bound is wide to allow for a busy machine.
  EXPECT_GE(ms, 79);
  EXPECT_LT(ms, 1000);

  peer.Send({1, 2, 3, 4, 5});
  // Without the purge the next Read would return the five pending bytes instead of timing out. The
  // 6 sent afterwards differs from them, so it also proves that the port still receives.
  EXPECT_TRUE(port.Purge());
  EXPECT_EQ(port.Read(buf, sizeof buf, 50), SerialPort::kTimeout);
  peer.Send({6});
  EXPECT_EQ(port.Read(buf, sizeof buf, 2000), 1);
  EXPECT_EQ(buf[0], 6);
}

TEST(Serial, UnblockWakesABlockedRead) {
  PtyPeer peer;
  SerialPort port;
  ASSERT_TRUE(port.Open(peer.slavePath(), {})) << port.LastError();
  int result = 0;
  std::thread reader([&] {
    std::uint8_t buf[16];
    result = port.Read(buf, sizeof buf, 60000);
  });
  // This may run before the reader has entered Read, so the wake-up has to be remembered until
  // then. Otherwise join would wait out the full 60 s.
  port.Unblock();
  reader.join();
  EXPECT_EQ(result, SerialPort::kUnblocked);
}

TEST(Serial, OpenFailsWithItsReason) {
  kvtest::TempDir dir;
  std::string plain = dir.File("plain");
  kvtest::WriteFile(plain, "x");
  struct Case {
    std::string path;
    SerialSettings settings;
    const char* reason;
  };
  // The last three rows name a device that is no serial port, yet expect a complaint about the
  // settings: these have to be checked before the device is.
  const Case cases[] = {
      {"/dev/kv-no-such-port", {}, "does not exist"},
      {plain, {}, "is not a serial port"},
      {"/dev/null", {}, "is not a serial port"},
      {"/dev/null", {14400, 8, Parity::None, 1}, "unsupported baud rate"},
      {"/dev/null", {9600, 6, Parity::None, 1}, "unsupported data bits"},
      {"/dev/null", {9600, 8, Parity::None, 3}, "unsupported stop bits"},
  };
  for (const Case& c : cases) {
    SerialPort port;
    EXPECT_FALSE(port.Open(c.path, c.settings)) << c.path;
    EXPECT_NE(port.LastError().find(c.reason), std::string::npos) << port.LastError();
    EXPECT_FALSE(port.IsOpen());
  }
  // A port belongs to one user at a time.
  PtyPeer peer;
  SerialPort first;
  ASSERT_TRUE(first.Open(peer.slavePath(), {})) << first.LastError();
  SerialPort second;
  EXPECT_FALSE(second.Open(peer.slavePath(), {}));
  EXPECT_NE(second.LastError().find("busy"), std::string::npos) << second.LastError();
  first.Close();
  // The object whose Open was refused is used again, so a failed Open must leave it fit for
  // another try.
  EXPECT_TRUE(second.Open(peer.slavePath(), {})) << second.LastError();

  // Without root's override, a device the user may not open names the group that owns it.
  if (::geteuid() != 0) {
    ::chmod(plain.c_str(), 0);
    SerialPort port;
    // The file is no serial port either, but the refused access has to be reported first.
    EXPECT_FALSE(port.Open(plain, {}));
    EXPECT_NE(port.LastError().find("member of group"), std::string::npos) << port.LastError();
  }
}

TEST(Serial, ComNumberMapsThroughTheSettingsFile) {
  kvtest::TempDir dir;
  std::string ini = dir.File("setting.ini");
  kvtest::WriteFile(ini, "[SerialPorts]\nCOM3 = /dev/ttyUSB0\n");
  EXPECT_EQ(platform::ComPortDevice(3, ini), "/dev/ttyUSB0");
  // Without an entry in the file, COM n falls back to ttyS(n-1): 1 gives ttyS0, and 2 gives ttyS1
  // even when the file is missing.
  EXPECT_EQ(platform::ComPortDevice(1, ini), "/dev/ttyS0");
  EXPECT_EQ(platform::ComPortDevice(2, dir.File("missing.ini")), "/dev/ttyS1");
}

}  // namespace
