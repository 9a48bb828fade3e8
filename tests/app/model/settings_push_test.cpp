// The settings writers against real link managers: a new retry count reaches the tasks already
// queued in every manager of its link kind, the cyclic polls included, and none of the other
// kind. Nothing answers; the far ends only count the requests, so each completion shows how
// many attempts its task was given.
#include "app/model/settings.h"
#include "communicate/commu_action.h"
#include "model_fixture.h"
#include "tests/communicate/peers.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

namespace {

int g_drive1, g_drive2, g_drive3;

// Counts the requests that reach one far end, on a thread of its own.
class RequestCounter {
 public:
  explicit RequestCounter(std::function<bool()> receiveOne) : m_receive(std::move(receiveOne)) {
    m_thread = std::thread([this] {
      while (!m_stop) {
        if (m_receive()) ++m_count;
      }
    });
  }
  ~RequestCounter() {
    m_stop = true;
    m_thread.join();
  }
  int Count() const { return m_count; }

 private:
  std::function<bool()> m_receive;
  std::atomic<bool> m_stop{false};
  std::atomic<int> m_count{0};
  std::thread m_thread;
};

// Each completion of a cyclic poll, with the number of requests its far end had seen by then.
struct Poll {
  const RequestCounter* counter = nullptr;
  std::mutex m;
  std::condition_variable cv;
  std::vector<int> seen;
  static void Callback(void* user, std::uint32_t, std::uint32_t, std::uint8_t, std::uint32_t, std::uint32_t,
                       std::uint16_t*, std::uint32_t, enCommuType, enCommuState, std::uint8_t) {
    auto* p = static_cast<Poll*>(user);
    std::lock_guard lock(p->m);
    p->seen.push_back(p->counter->Count());
    p->cv.notify_all();
  }
  std::size_t WaitCompletions(std::size_t n) {
    std::unique_lock lock(m);
    cv.wait_for(lock, std::chrono::seconds(10), [&] { return seen.size() >= n; });
    return seen.size();
  }
  // Requests made for the last completion.
  int LastAttempts() {
    std::lock_guard lock(m);
    return seen.size() < 2 ? -1 : seen.back() - seen[seen.size() - 2];
  }
};

tagTaskItem CyclicPoll(std::uint32_t device, Poll* p) {
  tagTaskItem t{};
  t.type = TaskType_Cycle1;
  t.tag = 3 << 24 | 1 << 16 | 0x7000;
  t.period = 20;
  t.timeOut = 60;
  t.attemptsLeft = 1;
  t.callback = &Poll::Callback;
  t.user = p;
  t.device = device;
  t.function = 3;
  t.reg = 0x7000;
  t.count = 1;
  return t;
}

using SettingsPushTest = ModelFolderTest;

TEST_F(SettingsPushTest, RetryCountReachesEveryQueuedTaskOfItsLinkKindOnly) {
  // The settings file also says where links open: UDP on 127.0.0.1 (so the drives' ends can
  // sit on 127.0.0.2 with the same ports) and COM3 on the pseudo-terminal.
  kvtest::PtyPeer pty;
  Write("setting.ini", "[Setting]\nCOM-RETRY=1\nETH-RETRY=1\nETH-BIND=127.0.0.1\n[SerialPorts]\nCOM3=" +
                           pty.SlavePath() + "\n");
  LoadSettings();
  std::uint16_t p1 = kvtest::FreeUdpPort(), o1 = kvtest::FreeUdpPort(), p2 = kvtest::FreeUdpPort(),
                o2 = kvtest::FreeUdpPort();
  ASSERT_TRUE(p1 && o1 && p2 && o2);

  // The drives' ends: 127.0.0.2 on each manager's port, and the pseudo-terminal (8 bytes a read).
  platform::UdpSocket drive1, drive2;
  ASSERT_TRUE(drive1.Bind("127.0.0.2", p1) && drive2.Bind("127.0.0.2", p2));
  auto udpReceiver = [](platform::UdpSocket& s) {
    return [&s] {
      std::uint8_t buf[600];
      return s.Receive(buf, sizeof buf, 20, nullptr) > 0;
    };
  };
  RequestCounter c1(udpReceiver(drive1)), c2(udpReceiver(drive2));
  RequestCounter c3([&pty] { return pty.Receive(8, 20).size() == 8; });

  CCommuManage* udp1 = g_CommuAction.GetEthernetUDPManager(p1, o1, &g_drive1);
  CCommuManage* udp2 = g_CommuAction.GetEthernetUDPManager(p2, o2, &g_drive2);
  CCommuManage* serial = g_CommuAction.GetSerialManager(tagSerialInfo{3, 9600, 8, 1, 'n'}, &g_drive3);
  ASSERT_TRUE(udp1 && udp2 && serial) << g_CommuAction.GetLastError();

  Poll poll1, poll2, poll3;
  poll1.counter = &c1;
  poll2.counter = &c2;
  poll3.counter = &c3;
  ASSERT_TRUE(udp1->UserAddTask(CyclicPoll(kvtest::kLoopback2, &poll1)));
  ASSERT_TRUE(udp2->UserAddTask(CyclicPoll(kvtest::kLoopback2, &poll2)));
  ASSERT_TRUE(serial->UserAddTask(CyclicPoll(1, &poll3)));
  for (Poll* p : {&poll1, &poll2, &poll3}) {
    ASSERT_GE(p->WaitCompletions(2), 2u);
    EXPECT_EQ(p->LastAttempts(), 1);
  }

  WriteEthRetry(3);
  // The poll in hand finishes as it was queued; every later one makes three attempts.
  for (Poll* p : {&poll1, &poll2}) {
    std::size_t now = p->WaitCompletions(0);
    ASSERT_GE(p->WaitCompletions(now + 2), now + 2);
    EXPECT_EQ(p->LastAttempts(), 3);
  }
  std::size_t now = poll3.WaitCompletions(0);
  ASSERT_GE(poll3.WaitCompletions(now + 2), now + 2);
  EXPECT_EQ(poll3.LastAttempts(), 1);  // the serial poll keeps its count

  WriteComRetry(2);
  now = poll3.WaitCompletions(0);
  ASSERT_GE(poll3.WaitCompletions(now + 2), now + 2);
  EXPECT_EQ(poll3.LastAttempts(), 2);

  g_CommuAction.RemoveManager(udp1, &g_drive1);
  g_CommuAction.RemoveManager(udp2, &g_drive2);
  g_CommuAction.RemoveManager(serial, &g_drive3);
  g_CommuAction.SetEthernetBindAddress("");
}

}  // namespace
