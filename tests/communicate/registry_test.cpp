// The registry with real links: managers shared per serial port or UDP port pair and counted,
// deleted with their last drive, refused on conflicting settings or ports, and the settings
// push reaching only the managers of the chosen link kind.
#include "tests/communicate/peers.h"

#include "communicate/commu_action.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>

namespace {

using kvtest::PtyPeer;

int g_driveA, g_driveB, g_driveC;  // stand-ins for drive objects: only their addresses count

// A registry whose COM numbers open the given pseudo-terminal.
struct SerialRegistry {
  PtyPeer pty;
  CCommuAction reg;
  SerialRegistry() {
    const std::string path = pty.SlavePath();
    reg.SetComPortResolver([path](int com) { return com == 3 ? path : std::string("/dev/kv-missing"); });
  }
};

const tagSerialInfo kCom3{3, 9600, 8, 1, 'n'};

TEST(Registry, DrivesOnOneComPortShareOneManager) {
  SerialRegistry s;
  CCommuManage* a = s.reg.GetSerialManager(kCom3, &g_driveA);
  ASSERT_NE(a, nullptr) << s.reg.GetLastError();
  CCommuManage* b = s.reg.GetSerialManager(kCom3, &g_driveB);
  EXPECT_EQ(a, b);
  ASSERT_NE(s.reg.GetManagerInfo(a), nullptr);
  EXPECT_EQ(s.reg.GetManagerInfo(a)->nRefCount, 2);
  EXPECT_EQ(a->UserGetCommuState(), CommuState_Connected);
  EXPECT_EQ(a->UserGetCommuType(), CommuType_Serial);

  // Other settings on the same port: refused, nothing created, the drive stays registered.
  tagSerialInfo fast = kCom3;
  fast.baudRate = 19200;
  EXPECT_EQ(s.reg.GetSerialManager(fast, &g_driveC), nullptr);
  EXPECT_NE(s.reg.GetLastError().find("COM3"), std::string::npos);
  EXPECT_EQ(s.reg.GetMachine(&g_driveC), &g_driveC);
  EXPECT_EQ(s.reg.GetManagerInfo(a)->nRefCount, 2);

  s.reg.RemoveManager(a, &g_driveA);
  EXPECT_EQ(s.reg.GetMachine(&g_driveA), nullptr);  // late results for it are dropped
  ASSERT_NE(s.reg.GetManagerInfo(a), nullptr);
  EXPECT_EQ(s.reg.GetManagerInfo(a)->nRefCount, 1);
  EXPECT_EQ(a->UserGetCommuState(), CommuState_Connected);

  s.reg.RemoveManager(a, &g_driveB);
  EXPECT_EQ(s.reg.GetManagerInfo(a), nullptr);
  EXPECT_EQ(s.reg.GetMachine(&g_driveB), nullptr);
  // The port is free again: a new manager opens it.
  CCommuManage* again = s.reg.GetSerialManager(kCom3, &g_driveA);
  ASSERT_NE(again, nullptr) << s.reg.GetLastError();
  s.reg.RemoveManager(again, &g_driveA);
  s.reg.RemoveManager(again, &g_driveC);  // harmless: no longer registered
  EXPECT_EQ(s.reg.GetMachine(&g_driveC), nullptr);
}

TEST(Registry, PortThatCannotOpenGivesNullAndUnregistersTheDrive) {
  SerialRegistry s;
  tagSerialInfo com4 = kCom3;
  com4.comPort = 4;
  EXPECT_EQ(s.reg.GetSerialManager(com4, &g_driveA), nullptr);
  EXPECT_NE(s.reg.GetLastError().find("/dev/kv-missing"), std::string::npos) << s.reg.GetLastError();
  EXPECT_EQ(s.reg.GetMachine(&g_driveA), nullptr);
}

struct Ports {
  std::uint16_t port = kvtest::FreeUdpPort();
  std::uint16_t osc = kvtest::FreeUdpPort();
  std::uint16_t other = kvtest::FreeUdpPort();
};

TEST(Registry, DrivesOnOnePortPairShareOneManager) {
  Ports p;
  ASSERT_TRUE(p.port && p.osc && p.other);
  CCommuAction reg;
  reg.SetEthernetBindAddress("127.0.0.1");
  CCommuManage* a = reg.GetEthernetUDPManager(p.port, p.osc, &g_driveA);
  ASSERT_NE(a, nullptr) << reg.GetLastError();
  EXPECT_EQ(reg.GetEthernetUDPManager(p.port, p.osc, &g_driveB), a);
  EXPECT_EQ(reg.GetManagerInfo(a)->nRefCount, 2);
  EXPECT_EQ(a->UserGetIsExist(p.port, p.osc), 1);

  // A pair sharing one port with the existing manager cannot bind it.
  EXPECT_EQ(reg.GetEthernetUDPManager(p.port, p.other, &g_driveC), nullptr);
  EXPECT_NE(reg.GetLastError().find("in use"), std::string::npos) << reg.GetLastError();
  EXPECT_EQ(reg.GetMachine(&g_driveC), nullptr);
  EXPECT_EQ(reg.GetManagerInfo(a)->nRefCount, 2);
  EXPECT_EQ(a->UserGetCommuState(), CommuState_Connected);

  reg.RemoveManager(a, &g_driveA);
  reg.RemoveManager(a, &g_driveB);
  EXPECT_EQ(reg.GetManagerInfo(a), nullptr);
}

TEST(Registry, RefusedBindAddressFailsWithItsReason) {
  Ports p;
  CCommuAction reg;
  reg.SetEthernetBindAddress("192.0.2.1");  // not an address of this machine
  EXPECT_EQ(reg.GetEthernetUDPManager(p.port, p.osc, &g_driveA), nullptr);
  EXPECT_NE(reg.GetLastError().find("192.0.2.1"), std::string::npos) << reg.GetLastError();
}

TEST(Registry, DestroyingTheRegistryClosesEveryLink) {
  Ports p;
  {
    CCommuAction reg;
    reg.SetEthernetBindAddress("127.0.0.1");
    ASSERT_NE(reg.GetEthernetUDPManager(p.port, p.osc, &g_driveA), nullptr);
  }
  platform::UdpSocket s;
  EXPECT_TRUE(s.Bind("127.0.0.1", p.port)) << s.LastError();
}

// Completions seen on the manage threads.
struct Results {
  std::mutex m;
  std::condition_variable cv;
  std::vector<std::uint8_t> got;
  static void Callback(void* user, std::uint32_t, std::uint32_t, std::uint8_t, std::uint32_t, std::uint32_t,
                       std::uint16_t*, std::uint32_t, enCommuType, enCommuState, std::uint8_t result) {
    auto* r = static_cast<Results*>(user);
    std::lock_guard<std::mutex> g(r->m);
    r->got.push_back(result);
    r->cv.notify_all();
  }
  std::size_t WaitCount(std::size_t n, int ms) {
    std::unique_lock<std::mutex> lk(m);
    cv.wait_for(lk, std::chrono::milliseconds(ms), [&] { return got.size() >= n; });
    return got.size();
  }
};

tagTaskItem SilentRead(std::uint32_t device, Results* r) {
  tagTaskItem t{};
  t.type = TaskType_Once1;
  t.tag = 1;
  t.timeOut = 60000;
  t.attemptsLeft = 1;
  t.callback = &Results::Callback;
  t.user = r;
  t.device = device;
  t.function = 3;
  t.count = 1;
  return t;
}

TEST(Registry, SettingsPushReachesOnlyTheChosenLinkKind) {
  SerialRegistry s;
  Ports p;
  s.reg.SetEthernetBindAddress("127.0.0.1");
  CCommuManage* serial = s.reg.GetSerialManager(kCom3, &g_driveA);
  CCommuManage* udp = s.reg.GetEthernetUDPManager(p.port, p.osc, &g_driveB);
  ASSERT_TRUE(serial && udp) << s.reg.GetLastError();
  Results rs, ru;
  // Nobody answers either request; each would wait a minute for its reply.
  ASSERT_TRUE(serial->UserAddTask(SilentRead(1, &rs)));
  ASSERT_TRUE(udp->UserAddTask(SilentRead(kvtest::kLoopback2, &ru)));

  const tagUserAction everyTask{UserAction_All, 0, UserField_TimeOut, 0, 0, 0};
  s.reg.ModifyTask(everyTask, 20, 1);
  ASSERT_EQ(rs.WaitCount(1, 5000), 1u);
  EXPECT_EQ(rs.got[0], 100);
  EXPECT_EQ(ru.WaitCount(1, 100), 0u);

  s.reg.ModifyTask(everyTask, 20, 0);
  ASSERT_EQ(ru.WaitCount(1, 5000), 1u);
  EXPECT_EQ(ru.got[0], 100);
  s.reg.RemoveManager(serial, &g_driveA);
  s.reg.RemoveManager(udp, &g_driveB);
}

}  // namespace
