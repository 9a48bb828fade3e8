// The TCP link stub against a local listener: it connects and reports its states, sends only
// what it is explicitly given, discards what it receives, and goes down when the peer closes,
// refuses or the link is disconnected.
#include "tests/communicate/peers.h"

#include "communicate/commu_manage.h"
#include "communicate/tcp_link.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <gtest/gtest.h>

namespace {

using kvtest::kLoopback1;
using kvtest::LinkLog;
using Bytes = std::vector<std::uint8_t>;
using States = std::vector<enCommuState>;

// A listening socket on 127.0.0.1 and the one connection it accepts.
class Listener {
 public:
  Listener() {
    m_listen = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(kLoopback1);
    socklen_t len = sizeof addr;
    if (m_listen < 0 || ::bind(m_listen, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
        ::listen(m_listen, 1) != 0 || ::getsockname(m_listen, reinterpret_cast<sockaddr*>(&addr), &len) != 0)
      return;
    m_port = ntohs(addr.sin_port);
  }
  ~Listener() {
    CloseConnection();
    if (m_listen >= 0) ::close(m_listen);
  }
  std::uint16_t Port() const { return m_port; }
  // The peer's port of the accepted connection, or 0.
  std::uint16_t Accept() {
    pollfd p{m_listen, POLLIN, 0};
    if (::poll(&p, 1, 2000) <= 0) return 0;
    sockaddr_in peer{};
    socklen_t len = sizeof peer;
    m_conn = ::accept(m_listen, reinterpret_cast<sockaddr*>(&peer), &len);
    return m_conn < 0 ? 0 : ntohs(peer.sin_port);
  }
  bool Send(const Bytes& b) { return ::send(m_conn, b.data(), b.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(b.size()); }
  // Up to n bytes; empty when the other end closed or nothing came within the wait.
  Bytes Receive(std::size_t n, int waitMs = 2000) {
    Bytes got;
    while (got.size() < n) {
      pollfd p{m_conn, POLLIN, 0};
      if (::poll(&p, 1, waitMs) <= 0) break;
      std::uint8_t buf[256];
      const ssize_t r = ::recv(m_conn, buf, std::min(sizeof buf, n - got.size()), 0);
      if (r <= 0) break;
      got.insert(got.end(), buf, buf + r);
    }
    return got;
  }
  // True when the other end has closed the connection.
  bool SeesEndOfStream() {
    pollfd p{m_conn, POLLIN, 0};
    std::uint8_t b;
    return ::poll(&p, 1, 2000) > 0 && ::recv(m_conn, &b, 1, 0) == 0;
  }
  void CloseConnection() {
    if (m_conn >= 0) ::close(m_conn);
    m_conn = -1;
  }

 private:
  int m_listen = -1;
  int m_conn = -1;
  std::uint16_t m_port = 0;
};

TEST(TcpLink, ConnectsDiscardsWhatItReceivesAndFollowsThePeersClose) {
  Listener peer;
  ASSERT_NE(peer.Port(), 0);
  LinkLog log;
  CCommuEthernetTCP link(kLoopback1, peer.Port(), &log, &LinkLog::State, &LinkLog::Recv);
  ASSERT_TRUE(link.Connect()) << link.GetLastError();
  const std::uint16_t from = peer.Accept();
  ASSERT_NE(from, 0);
  EXPECT_EQ(log.WaitStates(2), (States{CommuState_Connecting, CommuState_Connected}));
  EXPECT_EQ(link.GetLocalIP(), kLoopback1);
  EXPECT_EQ(link.GetLocalPort(), from);
  EXPECT_FALSE(link.Connect()) << "a second connect while connected";

  // What the peer sends is read and dropped: no receive callback, the link stays up.
  ASSERT_TRUE(peer.Send(Bytes(1000, 0x55)));
  const Bytes hello{1, 2, 3};
  ASSERT_TRUE(link.SlaveSend(hello.data(), static_cast<std::uint32_t>(hello.size())));
  EXPECT_EQ(peer.Receive(3), hello);
  // A frame handed over like a manager's is not sent.
  link.SendData(hello.data(), static_cast<std::uint32_t>(hello.size()));
  EXPECT_TRUE(peer.Receive(1, 100).empty());
  EXPECT_TRUE(log.WaitBytes(1, false, 100).empty());
  EXPECT_EQ(link.GetCommuState(), CommuState_Connected);

  peer.CloseConnection();
  EXPECT_EQ(log.WaitStates(3).back(), CommuState_Disconnected);
  EXPECT_FALSE(link.SlaveSend(hello.data(), 3));

  // It connects again after the close.
  ASSERT_TRUE(link.Connect()) << link.GetLastError();
  ASSERT_NE(peer.Accept(), 0);
  EXPECT_EQ(log.WaitStates(5).back(), CommuState_Connected);
  link.Disconnect();
  EXPECT_EQ(link.GetCommuState(), CommuState_Disconnected);
  EXPECT_TRUE(peer.SeesEndOfStream());
}

TEST(TcpLink, RefusedConnectEndsDisconnectedWithAReason) {
  std::uint16_t port = 0;
  {
    Listener closed;  // a port that was free a moment ago and has no listener now
    port = closed.Port();
  }
  ASSERT_NE(port, 0);
  LinkLog log;
  CCommuEthernetTCP link(kLoopback1, port, &log, &LinkLog::State, &LinkLog::Recv);
  const bool started = link.Connect();
  EXPECT_EQ(log.WaitStates(2), (States{CommuState_Connecting, CommuState_Disconnected})) << started;
  EXPECT_NE(link.GetLastError().find("refused"), std::string::npos) << link.GetLastError();
}

// A TCP manager connects its link but never hands it a request.
TEST(TcpLink, ManagerConnectsButSendsNothing) {
  Listener peer;
  ASSERT_NE(peer.Port(), 0);
  CCommuManage mgr(kLoopback1, peer.Port(), 0);
  ASSERT_TRUE(mgr.UserConnect()) << mgr.UserGetLastError();
  ASSERT_NE(peer.Accept(), 0);
  for (int i = 0; i < 2000 && mgr.UserGetCommuState() != CommuState_Connected; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  EXPECT_EQ(mgr.UserGetCommuState(), CommuState_Connected);
  EXPECT_TRUE(peer.Receive(1, 100).empty());
  mgr.UserDisconnect();
  EXPECT_EQ(mgr.UserGetCommuState(), CommuState_Disconnected);
}

}  // namespace
