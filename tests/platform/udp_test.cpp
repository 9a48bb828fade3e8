/*
 * Checks the UDP socket class and its IPv4 text helpers on the loopback network. The first socket
 * of a test usually binds port 0, so the system picks a free one, and LocalPort tells the rest of
 * the test which it was. Send and receive are then checked together with the sender's address,
 * followed by refused binds, the time-out and the wake-up from another thread.
 */
#include "platform/udp.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <thread>
#include <vector>

namespace {

using platform::UdpEndpoint;
using platform::UdpSocket;

constexpr std::uint32_t kLoop1 = 0x7F000001;
constexpr std::uint32_t kLoop2 = 0x7F000002;

TEST(Udp, ParseAndFormatDottedQuads) {
  struct Case {
    const char* text;
    bool ok;
    std::uint32_t ip;
  };
  // Each part has one to three digits and is read as decimal even with leading zeros, so "010" is
  // 10 and not octal 8, while the four digits of "0004" are refused. Spaces, signs and hex are
  // refused too.
  const Case cases[] = {
      {"127.0.0.1", true, kLoop1},     {"0.0.0.0", true, 0},
      {"255.255.255.255", true, 0xFFFFFFFF}, {"192.168.001.010", true, 0xC0A8010A},
      {"256.0.0.1", false, 0},         {"1.2.3", false, 0},
      {"1.2.3.4.5", false, 0},         {"1.2.3.4 ", false, 0},
      {" 1.2.3.4", false, 0},          {"1..3.4", false, 0},
      {"1.2.3.-4", false, 0},          {"1.2.3.0004", false, 0},
      {"0x7f.0.0.1", false, 0},        {"", false, 0},
  };
  for (const Case& c : cases) {
    std::uint32_t ip = 0;
    EXPECT_EQ(platform::ParseIPv4(c.text, &ip), c.ok) << c.text;
    if (c.ok) {
      EXPECT_EQ(ip, c.ip) << c.text;
    }
  }
  EXPECT_EQ(platform::FormatIPv4(0xC0A8010A), "192.168.1.10");
}

TEST(Udp, TwoLoopbackAddressesShareAPortAndSeeTheirSenders) {
  UdpSocket a;
  ASSERT_TRUE(a.Bind("127.0.0.1", 0)) << a.LastError();
  std::uint16_t port = a.LocalPort();
  ASSERT_NE(port, 0);
  UdpSocket b;
  ASSERT_TRUE(b.Bind("127.0.0.2", port)) << b.LastError();

  // The zero byte in the middle would expose code that treats the data as text.
  const std::vector<std::uint8_t> request = {0x01, 0x02, 0x00, 0xFF};
  ASSERT_TRUE(a.SendTo(request.data(), request.size(), {kLoop2, port})) << a.LastError();
  std::uint8_t buf[64];
  UdpEndpoint from;
  ASSERT_EQ(b.Receive(buf, sizeof buf, 2000, &from), 4);
  EXPECT_EQ(std::vector<std::uint8_t>(buf, buf + 4), request);
  EXPECT_EQ(from.ip, kLoop1);
  EXPECT_EQ(from.port, port);

  // An empty datagram is still a datagram: Receive returns its length 0, which must stay distinct
  // from a time-out, and still fills in the sender.
  ASSERT_TRUE(b.SendTo(nullptr, 0, from));
  EXPECT_EQ(a.Receive(buf, sizeof buf, 2000, &from), 0);
  EXPECT_EQ(from.ip, kLoop2);
  EXPECT_EQ(from.port, port);
}

TEST(Udp, RefusedBindsSayWhy) {
  // Stays bound for the whole test, so that its port is taken when the cases try it.
  UdpSocket a;
  ASSERT_TRUE(a.Bind("127.0.0.1", 0)) << a.LastError();
  std::uint16_t port = a.LocalPort();
  struct Case {
    const char* address;
    std::uint16_t port;
    const char* reason;
  };
  const Case cases[] = {
      {"127.0.0.1", port, "in use"},
      {"", port, "in use"},  // every local address includes the one taken
      {"192.0.2.1", 0, "not an address of this computer"},
      {"127.1", 0, "not an IPv4 address"},
  };
  for (const Case& c : cases) {
    UdpSocket s;
    EXPECT_FALSE(s.Bind(c.address, c.port)) << c.address;
    EXPECT_NE(s.LastError().find(c.reason), std::string::npos) << s.LastError();
    EXPECT_FALSE(s.IsOpen());
  }
  // Root binds any port; an ordinary user is told what a privileged port needs.
  if (::geteuid() != 0) {
    UdpSocket s;
    // The bind may succeed where the system lets ordinary users have low ports, so the message is
    // checked only after a refusal.
    if (!s.Bind("127.0.0.1", 1)) {
      EXPECT_NE(s.LastError().find("CAP_NET_BIND_SERVICE"), std::string::npos) << s.LastError();
    }
  }
}

TEST(Udp, ReceiveTimesOutOnTime) {
  UdpSocket s;
  ASSERT_TRUE(s.Bind("127.0.0.1", 0)) << s.LastError();
  std::uint8_t buf[16];
  UdpEndpoint from;
  auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(s.Receive(buf, sizeof buf, 80, &from), UdpSocket::kTimeout);
  auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                std::chrono::steady_clock::now() - start).count();
  // One below the 80 asked for, because the cast to milliseconds drops the fraction.
  EXPECT_GE(ms, 79);
  EXPECT_LT(ms, 1000);
}

TEST(Udp, UnblockWakesABlockedReceive) {
  UdpSocket s;
  ASSERT_TRUE(s.Bind("", 0)) << s.LastError();
  int result = 0;
  std::thread receiver([&] {
    std::uint8_t buf[16];
    UdpEndpoint from;
    result = s.Receive(buf, sizeof buf, 60000, &from);
  });
  // Can come before the receiver thread has reached Receive. The request must hold until then, or
  // join would wait for the 60 s time-out.
  s.Unblock();
  receiver.join();
  EXPECT_EQ(result, UdpSocket::kUnblocked);
  s.Close();
  EXPECT_FALSE(s.IsOpen());
}

}  // namespace
