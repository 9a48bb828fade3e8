// The two servers on real descriptors: an RTU line on a pseudo-terminal the simulator opened,
// and a UDP drive on 127.0.0.2 with its oscilloscope stream, each against a peer in the test.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include "platform/clock.h"
#include "platform/udp.h"
#include "tools/drivesim/serial_server.h"
#include "tools/drivesim/udp_server.h"

namespace drivesim {
namespace {

// Collects bytes from `fd` until `want` arrived or two seconds passed.
Bytes ReadFor(int fd, std::size_t want) {
  Bytes got;
  for (int i = 0; i < 200 && got.size() < want; ++i) {
    pollfd p{fd, POLLIN, 0};
    if (::poll(&p, 1, 10) <= 0) continue;
    std::uint8_t buf[256];
    const ssize_t n = ::read(fd, buf, sizeof buf);
    if (n > 0) got.insert(got.end(), buf, buf + n);
  }
  return got;
}

TEST(Transport, RtuOnAPseudoTerminal) {
  Simulator sim;
  {
    std::lock_guard<std::mutex> hold(sim.Lock());
    sim.Add(LinkKind::Serial, 3, BuiltinModel(), platform::MonotonicMs());
  }
  std::string path, err;
  std::unique_ptr<ByteLink> link = OpenPseudoTerminal(&path, &err);
  ASSERT_TRUE(link) << err;
  SerialServer server(&sim, std::move(link), LineTiming{true, 115200});
  server.Start();
  const int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY);
  ASSERT_GE(fd, 0);
  termios tio{};
  ::tcgetattr(fd, &tio);
  ::cfmakeraw(&tio);
  ::tcsetattr(fd, TCSANOW, &tio);

  // A request, then one for a station that is not here with a block write behind it.
  Bytes req{3, 3, 0x00, 0x03, 0x00, 0x02};
  AppendCrc(req);
  ASSERT_EQ(::write(fd, req.data(), req.size()), static_cast<ssize_t>(req.size()));
  EXPECT_EQ(ReadFor(fd, 9), BuildRtuReadReply(3, {5000, 5000}));

  Bytes other{9, 6, 0x00, 0x03, 0x00, 0x01};
  AppendCrc(other);
  Bytes block{3, 16, 0x00, 0x05, 0x00, 0x02, 4, 0x00, 0x64, 0x00, 0x64};
  AppendCrc(block);
  other.insert(other.end(), block.begin(), block.end());
  ASSERT_EQ(::write(fd, other.data(), other.size()), static_cast<ssize_t>(other.size()));
  EXPECT_EQ(ReadFor(fd, 8), BuildRtuWriteMultiReply(3, 0x0005, 2));
  ::close(fd);
  server.Stop();
  std::lock_guard<std::mutex> hold(sim.Lock());
  EXPECT_EQ(sim.Drives()[0]->drive->Map().Value(0x0006), 100);
}

TEST(Transport, RtuOnAGivenSerialDevice) {
  // A pseudo-terminal made here stands in for the device: drivesim opens its slave side as a
  // serial port, the test talks on the master side as the bus.
  const int master = ::posix_openpt(O_RDWR | O_NOCTTY);
  ASSERT_GE(master, 0);
  ASSERT_EQ(::grantpt(master), 0);
  ASSERT_EQ(::unlockpt(master), 0);
  char name[128];
  ASSERT_EQ(::ptsname_r(master, name, sizeof name), 0);
  Simulator sim;
  {
    std::lock_guard<std::mutex> hold(sim.Lock());
    sim.Add(LinkKind::Serial, 1, BuiltinModel(), platform::MonotonicMs());
  }
  std::string err;
  std::unique_ptr<ByteLink> link = OpenSerialDevice(name, platform::SerialSettings{19200, 8, platform::Parity::Even, 1}, &err);
  ASSERT_TRUE(link) << err;
  SerialServer server(&sim, std::move(link), LineTiming{false, 19200});
  server.Start();
  Bytes req{1, 3, 0x21, 0x03, 0x00, 0x01};
  AppendCrc(req);
  ASSERT_EQ(::write(master, req.data(), req.size()), static_cast<ssize_t>(req.size()));
  EXPECT_EQ(ReadFor(master, 7), BuildRtuReadReply(1, {267}));
  server.Stop();
  ::close(master);

  EXPECT_FALSE(OpenSerialDevice("/dev/nonexistent-drivesim", platform::SerialSettings{}, &err));
  EXPECT_NE(err.find("/dev/nonexistent-drivesim"), std::string::npos) << err;
}

TEST(Transport, UdpDriveAndItsOscilloscopeStream) {
  Simulator sim;
  SimDrive* d = nullptr;
  {
    std::lock_guard<std::mutex> hold(sim.Lock());
    d = &sim.Add(LinkKind::Udp, 0x7F000002, BuiltinModel(), platform::MonotonicMs());
  }
  platform::UdpSocket host, scope;
  ASSERT_TRUE(host.Bind("127.0.0.1", 0)) << host.LastError();
  ASSERT_TRUE(scope.Bind("127.0.0.1", 0)) << scope.LastError();
  UdpServer server(&sim, d, host.LocalPort(), scope.LocalPort());
  std::string err;
  ASSERT_TRUE(server.Open(&err)) << err;
  server.Start();

  const platform::UdpEndpoint drive{0x7F000002, host.LocalPort()};
  auto request = [&](std::uint8_t function, std::uint32_t tag, const Bytes& payload) {
    const Bytes f = BuildUdpFrame(function, 0, tag, payload);
    EXPECT_TRUE(host.SendTo(f.data(), f.size(), drive));
    std::uint8_t buf[1024];
    platform::UdpEndpoint from;
    const int n = host.Receive(buf, sizeof buf, 2000, &from);
    EXPECT_GT(n, 0);
    EXPECT_EQ(from.ip, 0x7F000002u);
    return n > 0 ? Bytes(buf, buf + n) : Bytes{};
  };
  auto words = [](std::initializer_list<std::uint32_t> v) {
    Bytes b;
    for (std::uint32_t x : v) put_u32le(b, x);
    return b;
  };
  EXPECT_EQ(request(3, 77, words({0x0003, 1})), BuildUdpReadReply(77, 0, 1, {5000}));
  // Oscilloscope: start, run, then channel 1 on the frequency (first selection slot).
  for (std::uint32_t reg : {0x3200u, 0x3212u}) {
    const Bytes r = request(6, 1 << 16 | reg, words({reg, 1}));
    ASSERT_GT(r.size(), 16u);
    EXPECT_EQ(r[16], 0);
  }
  Bytes select = words({0x3220, 5});
  for (std::uint16_t w : {1, 0, 0, 0, 0}) put_u16le(select, w);
  const Bytes sel = request(7, 1 << 16 | 0x3220, select);
  ASSERT_GT(sel.size(), 16u);
  EXPECT_EQ(sel[16], 0);

  std::uint8_t buf[32768];
  platform::UdpEndpoint from;
  std::uint32_t last = 0;
  for (int i = 0; i < 3; ++i) {
    const int n = scope.Receive(buf, sizeof buf, 2000, &from);
    ASSERT_EQ(n, 16 + 4 + 132);
    EXPECT_EQ(from.ip, 0x7F000002u);  // from the drive's own address
    EXPECT_EQ(buf[2], 10);
    EXPECT_EQ(get_u16le(buf + 22), 0x3001);
    const std::uint32_t seq = get_u32le(buf + 4);
    if (i > 0) {
      EXPECT_EQ(seq, last + 1);
    }
    last = seq;
  }
  server.Stop();
}

}  // namespace
}  // namespace drivesim
