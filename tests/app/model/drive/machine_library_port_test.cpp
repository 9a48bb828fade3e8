#include "drive_fixture.h"

#include "communicate/commu_action.h"
#include "platform/clock.h"
#include "tests/tools/drivesim/sim_process.h"

namespace {

// The drive against the library's own registry and a UDP manager on loopback: managers are
// shared by reference count, the probe queues on the real task queue, and a disconnect hands
// the manager back.
class MachineLibraryPort : public DriveTest {
 protected:
  void SetUp() override {
    DriveTest::SetUp();
    SetDriveLinkPort(nullptr);
    g_CommuAction.SetEthernetBindAddress("127.0.0.1");
  }
  void TearDown() override {
    g_CommuAction.SetEthernetBindAddress("");
    DriveTest::TearDown();
  }
};

TEST_F(MachineLibraryPort, SharesProbesAndReleasesTheManager) {
  platform::ManualClock clock(1772359200000);
  auto store = OpenStore(kLinkEthernet);
  CMachine a(kTestModel, "", false), b(kTestModel, "", false);
  for (CMachine* d : {&a, &b}) {
    d->m_pRecordStore = store.get();
    d->m_deviceAddress = 0x7F000002;
  }
  DriveLinkPort& port = GetDriveLinkPort();
  const int free = drivesim_test::FreeUdpPortPair();
  ASSERT_GT(free, 0);
  const auto base = static_cast<std::uint16_t>(free);
  CCommuManage* m = port.GetEthernetUDPManager(base, static_cast<std::uint16_t>(base + 1), &a);
  ASSERT_NE(m, nullptr) << g_CommuAction.GetLastError();
  a.SwapManager(m);
  ASSERT_EQ(port.GetEthernetUDPManager(base, static_cast<std::uint16_t>(base + 1), &b), m);
  b.SwapManager(m);
  EXPECT_EQ(port.ReferenceCount(m), 2);
  EXPECT_EQ(port.CommuType(m), CommuType_EthernetUDP);
  EXPECT_TRUE(port.IsRegistered(&a));

  // Shared: a probe once RETRY-TIME has passed.
  g_nRetryTime = 0;
  a.m_connState = kConnOffline;
  clock.Advance(1);
  EXPECT_TRUE(a.ProbePass());

  b.Disconnect();
  EXPECT_FALSE(port.IsRegistered(&b));
  EXPECT_EQ(port.ReferenceCount(m), 1);
  EXPECT_EQ(b.m_pManager, nullptr);
  a.Disconnect();  // the last drive: the manager goes with it
  EXPECT_FALSE(port.IsRegistered(&a));
  EXPECT_EQ(port.ReferenceCount(m), -1);
}

}  // namespace
