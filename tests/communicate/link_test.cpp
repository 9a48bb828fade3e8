// The links on real descriptors: serial on a pseudo-terminal, UDP on loopback with the peer on
// 127.0.0.2 using the same port numbers.
#include "tests/communicate/peers.h"

#include "communicate/serial_link.h"
#include "communicate/udp_link.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>

namespace {

using kvtest::kLoopback1;
using kvtest::kLoopback2;
using kvtest::LinkLog;
using kvtest::PtyPeer;
using Bytes = std::vector<std::uint8_t>;

// Drives serial and UDP links over real descriptors and checks the states, bytes and source
// addresses they report through LinkLog's static callbacks. Most tests take one path: make the far
// end and the log, build the link, set its device path or bind address, connect, exchange bytes,
// disconnect. Received bytes are awaited with WaitBytes, because they arrive on the link's own
// threads. Where a log is used it is declared before its link, so it is destroyed after it, even
// when a failed ASSERT returns early. The last test checks the thread wrapper's join by itself.
const tagSerialInfo kCom3{3, 19200, 8, 1, 'e'};

// A serial line has no message boundaries, so one reply may arrive in several callbacks. Joining
// the chunks in arrival order keeps the comparison independent of where the reads split.
Bytes Joined(const std::vector<LinkLog::Chunk>& chunks) {
  Bytes all;
  for (const auto& c : chunks) all.insert(all.end(), c.bytes.begin(), c.bytes.end());
  return all;
}

template <class F>
long long MillisecondsOf(F&& f) {
  const auto t0 = std::chrono::steady_clock::now();
  f();
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - t0).count();
}

TEST(SerialLink, MissingPortFailsWithAReason) {
  LinkLog log;
  CCommuSerial link(kCom3, &log, &LinkLog::State, &LinkLog::Recv);
  link.SetDevicePath("/dev/kv-no-such-port");
  EXPECT_FALSE(link.Connect());
  EXPECT_EQ(link.GetCommuState(), CommuState_Disconnected);
  // A failed attempt still passes through Connecting, and the exact list also rules out repeated
  // reports.
  EXPECT_EQ(log.States(), (std::vector<enCommuState>{CommuState_Connecting, CommuState_Disconnected}));
  EXPECT_NE(link.GetLastError().find("/dev/kv-no-such-port"), std::string::npos) << link.GetLastError();
}

TEST(SerialLink, FramesGoOutAndBytesComeBackOnAPty) {
  PtyPeer peer;
  // PtyPeer leaves the path empty if opening, granting or unlocking the terminal fails.
  ASSERT_FALSE(peer.SlavePath().empty());
  LinkLog log;
  CCommuSerial link(kCom3, &log, &LinkLog::State, &LinkLog::Recv);
  link.SetDevicePath(peer.SlavePath());
  ASSERT_TRUE(link.Connect()) << link.GetLastError();
  EXPECT_EQ(log.States(), (std::vector<enCommuState>{CommuState_Connecting, CommuState_Connected}));
  EXPECT_FALSE(link.Connect()) << "already connected";

  const Bytes first{0x01, 0x03, 0x00, 0x00, 0x00, 0x01, 0x84, 0x0A};
  const Bytes second{0x01, 0x06, 0x32, 0x00, 0x00, 0x01, 0x47, 0x72};
  // Each frame leaves whole; the send thread purges the line before it writes the next one,
  // which the manager hands over only after the previous reply or its time-out.
  for (const Bytes& frame : {first, second}) {
    link.SendData(frame.data(), static_cast<std::uint32_t>(frame.size()));
    // Reading inside the loop supplies that pacing: the first frame is off the line before the
    // second SendData, so the purge has nothing to drop.
    EXPECT_EQ(peer.Receive(frame.size()), frame);
  }

  const Bytes reply{0x01, 0x03, 0x02, 0x12, 0x34, 0xB5, 0x33};
  ASSERT_TRUE(peer.Send(reply));
  // Returns once 7 bytes are logged, or after its time limit with whatever came, so a lost byte
  // shows up as a mismatch below and not as a hang.
  const auto chunks = log.WaitBytes(reply.size());
  EXPECT_EQ(Joined(chunks), reply);
  for (const auto& c : chunks) EXPECT_EQ(c.source, kSerialSource);

  // The receive thread is blocked in a read; disconnect wakes it rather than waiting it out.
  EXPECT_LT(MillisecondsOf([&] { link.Disconnect(); }), 1000);
  EXPECT_EQ(link.GetCommuState(), CommuState_Disconnected);
  link.SendData(first.data(), static_cast<std::uint32_t>(first.size()));  // dropped at once
  EXPECT_TRUE(peer.Receive(1, 50).empty());

  ASSERT_TRUE(link.Connect()) << "a link reconnects after a disconnect: " << link.GetLastError();
  link.SendData(first.data(), static_cast<std::uint32_t>(first.size()));
  EXPECT_EQ(peer.Receive(first.size()), first);
}

TEST(SerialLink, SameSettingsCompare) {
  // Never connected: IsExist compares against the settings given to the constructor, so the
  // callbacks can be null. The answer is 1 for the same port and settings, -1 for the same port
  // with any one setting changed, and 0 for another port.
  CCommuSerial link(kCom3, nullptr, nullptr, nullptr);
  struct {
    tagSerialInfo other;
    int expected;
  } cases[] = {
      {kCom3, 1},
      {{3, 9600, 8, 1, 'e'}, -1},
      {{3, 19200, 7, 1, 'e'}, -1},
      {{3, 19200, 8, 2, 'e'}, -1},
      {{3, 19200, 8, 1, 'n'}, -1},
      {{4, 19200, 8, 1, 'e'}, 0},
  };
  for (const auto& c : cases) EXPECT_EQ(link.IsExist(c.other), c.expected) << c.other.comPort << " " << c.other.baudRate;
}

// A drive at 127.0.0.2 with the same port numbers as the link on 127.0.0.1.
struct UdpPeer {
  std::uint16_t port = kvtest::FreeUdpPort();
  std::uint16_t oscPort = kvtest::FreeUdpPort();
  platform::UdpSocket sock;
  // FreeUdpPort returns 0 when it finds nothing, which fails here before the socket is touched.
  // Only the first port is bound; the peer sends its stream from that same socket.
  bool Bind() { return port && oscPort && sock.Bind("127.0.0.2", port); }
};

TEST(UdpLink, DatagramsBothWaysAndTheStreamPort) {
  UdpPeer peer;
  ASSERT_TRUE(peer.Bind()) << peer.sock.LastError();
  LinkLog log;
  CCommuEthernetUDP link(peer.port, peer.oscPort, &log, &LinkLog::State, &LinkLog::Recv, &LinkLog::RecvOscillo);
  link.SetBindAddress("127.0.0.1");
  ASSERT_TRUE(link.Connect()) << link.GetLastError();
  EXPECT_EQ(log.States(), (std::vector<enCommuState>{CommuState_Connecting, CommuState_Connected}));

  const Bytes request{1, 2, 3, 4, 5};
  // SendData takes no address, so the destination has to be set before it.
  link.SetIPAddr(kLoopback2);
  link.SendData(request.data(), static_cast<std::uint32_t>(request.size()));
  std::uint8_t buf[64];
  platform::UdpEndpoint from;
  ASSERT_EQ(peer.sock.Receive(buf, sizeof buf, 2000, &from), 5);
  EXPECT_EQ(Bytes(buf, buf + 5), request);
  EXPECT_EQ(from.ip, kLoopback1);
  EXPECT_EQ(from.port, peer.port);

  const Bytes reply{9, 8, 7};
  ASSERT_TRUE(peer.sock.SendTo(reply.data(), reply.size(), platform::UdpEndpoint{kLoopback1, peer.port}));
  auto chunks = log.WaitBytes(reply.size());
  // A datagram arrives whole, so exactly one chunk is expected and nothing needs joining.
  ASSERT_EQ(chunks.size(), 1u);
  EXPECT_EQ(chunks[0].bytes, reply);
  EXPECT_EQ(chunks[0].source, kLoopback2);

  const Bytes sample(300, 0xAB);
  // The datagram leaves from the peer's ordinary port. It is the port it arrives on that sends it
  // to RecvOscillo, and the `true` below makes WaitBytes ignore the 3 reply bytes logged earlier.
  ASSERT_TRUE(peer.sock.SendTo(sample.data(), sample.size(), platform::UdpEndpoint{kLoopback1, peer.oscPort}));
  chunks = log.WaitBytes(sample.size(), true);
  ASSERT_EQ(chunks.size(), 1u);
  EXPECT_EQ(chunks[0].bytes, sample);
  EXPECT_EQ(chunks[0].source, kLoopback2);

  EXPECT_EQ(link.IsExist(peer.port, peer.oscPort), 1);
  EXPECT_EQ(link.IsExist(peer.port, static_cast<std::uint16_t>(peer.oscPort + 1)), 0);

  // Both receive threads are blocked; disconnect wakes them.
  EXPECT_LT(MillisecondsOf([&] { link.Disconnect(); }), 1000);
  // Read without waiting, so Disconnect must have reported the state before it returned.
  EXPECT_EQ(log.States().back(), CommuState_Disconnected);
}

TEST(UdpLink, PortInUseFailsTheConnect) {
  UdpPeer peer;
  platform::UdpSocket squatter;
  // Only the stream port is taken, which shows that one busy port out of the two fails the whole
  // connect. The peer is never bound here and just supplies the numbers.
  ASSERT_TRUE(squatter.Bind("127.0.0.1", peer.oscPort));
  LinkLog log;
  CCommuEthernetUDP link(peer.port, peer.oscPort, &log, &LinkLog::State, &LinkLog::Recv, &LinkLog::RecvOscillo);
  link.SetBindAddress("127.0.0.1");
  EXPECT_FALSE(link.Connect());
  EXPECT_EQ(link.GetCommuState(), CommuState_Disconnected);
  EXPECT_EQ(log.States().back(), CommuState_Disconnected);
  EXPECT_NE(link.GetLastError().find("in use"), std::string::npos) << link.GetLastError();

  CCommuEthernetUDP bad(peer.port, peer.oscPort, nullptr, nullptr, nullptr, nullptr);
  bad.SetBindAddress("not-an-address");
  EXPECT_FALSE(bad.Connect());
  EXPECT_FALSE(bad.GetLastError().empty());
}

TEST(UdpLink, DisconnectingOneLinkLeavesTheOtherWorking) {
  UdpPeer a, b;
  ASSERT_TRUE(a.Bind() && b.Bind());
  LinkLog logA, logB;
  CCommuEthernetUDP linkA(a.port, a.oscPort, &logA, &LinkLog::State, &LinkLog::Recv, &LinkLog::RecvOscillo);
  CCommuEthernetUDP linkB(b.port, b.oscPort, &logB, &LinkLog::State, &LinkLog::Recv, &LinkLog::RecvOscillo);
  linkA.SetBindAddress("127.0.0.1");
  linkB.SetBindAddress("127.0.0.1");
  ASSERT_TRUE(linkA.Connect() && linkB.Connect());
  // From here on link B must still receive and send, so both directions are tried after A has
  // gone.
  linkA.Disconnect();
  const Bytes reply{1, 2};
  ASSERT_TRUE(b.sock.SendTo(reply.data(), reply.size(), platform::UdpEndpoint{kLoopback1, b.port}));
  EXPECT_EQ(Joined(logB.WaitBytes(2)), reply);
  linkB.SetIPAddr(kLoopback2);
  linkB.SendData(reply.data(), 2);
  std::uint8_t buf[8];
  platform::UdpEndpoint from;
  EXPECT_EQ(b.sock.Receive(buf, sizeof buf, 2000, &from), 2);
}

}  // namespace

namespace {

// Atomic because the hook increments it during the join while the started thread reads it.
std::atomic<int> g_pumps{0};
void CountPump() { ++g_pumps; }

// A join keeps calling the program's pump hook until the thread has ended, so a user
// interface that joins a link thread keeps processing its events meanwhile.
TEST(CommuThread, JoinCallsThePumpHookUntilTheThreadEnds) {
  CCommuThread::SetPumpHook(&CountPump);
  // Reset before Start, since a count left at 3 or more would let the thread end without any
  // pumping.
  g_pumps = 0;
  CCommuThread t;
  ASSERT_TRUE(t.Start([] {
    while (g_pumps < 3) std::this_thread::yield();
  }));
  EXPECT_FALSE(t.Start([] {})) << "one thread at a time";
  t.Join();
  CCommuThread::SetPumpHook(nullptr);
  // The thread ends only after three pumps, so a join that never called the hook would hang. More
  // than three is fine, as the hook may run again before the end is noticed.
  EXPECT_GE(g_pumps, 3);
  EXPECT_FALSE(t.IsHeld());
  t.Join();  // nothing held: returns at once
}

}  // namespace
