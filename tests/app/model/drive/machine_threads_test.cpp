#include "drive_fixture.h"

#include "platform/clock.h"

#include <atomic>
#include <thread>

namespace {

// 2026-03-01 10:00:00 UTC.
constexpr std::int64_t kMorning = 1772359200000;
constexpr std::int64_t kDayMs = 86'400'000;

class MachineThreads : public DriveTest {
 protected:
  // A drive that is online with a serial store and manager, its threads not started.
  std::unique_ptr<CMachine> OnlineDrive(FakeLinkPort::Manager& m) {
    auto drive = std::make_unique<CMachine>(kTestModel, "", false);
    drive->m_pRecordStore = store.get();
    port.Attach(*drive, m);
    drive->SetConnState(kConnOnline);
    drive->m_statusReplyCount = 2;
    return drive;
  }
  void SetUp() override {
    DriveTest::SetUp();
    store = OpenStore(kLinkSerial);
  }
  void TearDown() override {
    store.reset();
    DriveTest::TearDown();
  }
  int ProbesQueued() {
    std::lock_guard lock(port.managerLock);
    return port.probesQueued;
  }
  // Waits until the manage thread has made `until` passes in all.
  static bool WaitManaged(const std::atomic<unsigned>& managed, unsigned until,
                          std::chrono::steady_clock::time_point deadline) {
    while (managed < until) {
      if (std::chrono::steady_clock::now() >= deadline) return false;
      std::this_thread::yield();
    }
    return true;
  }
  std::unique_ptr<CConverterFile> store;
};

TEST_F(MachineThreads, StateRecordLayoutAndConditions) {
  platform::ManualClock clock(kMorning);
  FakeLinkPort::Manager m;
  auto drive = OnlineDrive(m);
  drive->m_statusValue[0] = 0x0004;
  drive->m_statusValue[1] = 0xBEEF;
  drive->m_statusValue[2] = 0x1111;  // not recorded
  drive->m_statusValue[3] = 0x0007;

  drive->m_statusReplyCount = 1;
  EXPECT_FALSE(drive->RecorderPass());  // one status reply is not enough
  drive->m_statusReplyCount = 2;
  Drain();
  ASSERT_TRUE(drive->RecorderPass());
  ASSERT_EQ(store->GetStateCount(), 1);
  auto rec = store->GetState(0);
  ASSERT_NE(rec, nullptr);
  EXPECT_EQ(rec->nStrings, 0);
  ASSERT_EQ(rec->nValues, 3);
  EXPECT_EQ(rec->values[0], 10 * 3'600'000);
  EXPECT_EQ(static_cast<std::uint32_t>(rec->values[1]), 0x0004BEEFu);
  EXPECT_EQ(static_cast<std::uint32_t>(rec->values[2]), 0x00070000u);
  EXPECT_EQ(Posted(WM_DRIVE_STATE_RECORD), std::vector<LPARAM>{0});

  drive->SetConnState(kConnOffline);
  clock.Advance(60'000);
  EXPECT_FALSE(drive->RecorderPass());
}

TEST_F(MachineThreads, StateRecordsKeepTheirPeriodAcrossMidnight) {
  platform::ManualClock clock(kMorning);
  FakeLinkPort::Manager m;
  auto drive = OnlineDrive(m);
  ASSERT_TRUE(drive->RecorderPass());
  clock.Advance(29'999);
  EXPECT_FALSE(drive->RecorderPass());
  clock.Advance(1);
  EXPECT_TRUE(drive->RecorderPass());

  // Ten seconds before midnight, then the first pass of the new day writes at once.
  clock.SetWall(kMorning + 14 * 3'600'000 - 10'000);
  EXPECT_TRUE(drive->RecorderPass());
  clock.Advance(15'000);
  EXPECT_TRUE(drive->RecorderPass());
  clock.Advance(1'000);
  EXPECT_FALSE(drive->RecorderPass());
}

TEST_F(MachineThreads, NoMoreThanOneRecordASecond) {
  platform::ManualClock clock(kMorning);
  g_nSaveTime = 0;
  FakeLinkPort::Manager m;
  auto drive = OnlineDrive(m);
  EXPECT_EQ(drive->m_recordPeriod, 0);
  EXPECT_TRUE(drive->RecorderPass());
  clock.Advance(10);
  EXPECT_FALSE(drive->RecorderPass());
  clock.Advance(989);
  EXPECT_FALSE(drive->RecorderPass());
  clock.Advance(1);
  EXPECT_TRUE(drive->RecorderPass());
}

TEST_F(MachineThreads, NoFlaggedStatusRowNoRecord) {
  platform::ManualClock clock(kMorning);
  tagStatusTable* status = FindModelTables(kTestModel, "")->status;
  for (int r = 0; r < status->count; ++r) status->rows[r].recordFlag = 0;
  FakeLinkPort::Manager m;
  auto drive = OnlineDrive(m);
  Drain();
  EXPECT_FALSE(drive->RecorderPass());
  EXPECT_EQ(store->GetStateCount(), 0);
  EXPECT_TRUE(Posted(WM_DRIVE_STATE_RECORD).empty());
}

struct ProbeCase {
  const char* name;
  int refs;
  bool retryConnect;
  int state;
  // Probes queued after each of the passes at 0, 200, ..., 2200 ms.
  std::vector<int> expected;
};

TEST_F(MachineThreads, ProbeScheduleByManagerSharingAndSetting) {
  const ProbeCase cases[] = {
      {"alone", 1, true, kConnOffline, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}},
      {"alone, connecting", 1, true, kConnConnecting, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}},
      {"shared", 2, true, kConnOffline, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1}},
      {"retry off", 1, false, kConnOffline, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
      {"online", 1, true, kConnOnline, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
      {"no registry entry", -1, true, kConnOffline, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    platform::ManualClock clock(kMorning);
    g_bRetryConnect = c.retryConnect;
    FakeLinkPort::Manager m;
    m.refs = c.refs;
    m.registered = c.refs > 0;
    CMachine drive(kTestModel, "", false);
    port.Attach(drive, m);
    drive.m_connState = c.state;
    for (std::size_t pass = 0; pass < c.expected.size(); ++pass) {
      if (pass) clock.Advance(200);
      drive.ProbePass();
      EXPECT_EQ(static_cast<int>(port.TaskCount()), c.expected[pass]) << "pass " << pass;
    }
    for (const tagTaskItem& t : port.Tasks()) {
      EXPECT_EQ(t.type, TaskType_Once0);
      EXPECT_EQ(t.tag, 0x13200u);
      EXPECT_EQ(t.function, 6);
      EXPECT_EQ(t.reg, 0x3200u);
      EXPECT_EQ(t.count, 1u);
      EXPECT_EQ(t.data[0], 1);
      EXPECT_EQ(t.timeOut, 500);
      EXPECT_EQ(t.attemptsLeft, 3);
      EXPECT_EQ(t.callback, &OnProbeReply);
      EXPECT_EQ(t.user, &drive);
    }
    port.ClearTasks();
  }
}

TEST_F(MachineThreads, ProbeRepliesRearmOrDropTheProbe) {
  platform::ManualClock clock(kMorning);
  FakeLinkPort::Manager m;
  m.type = CommuType_EthernetUDP;
  CMachine drive(kTestModel, "", false);
  auto eth = OpenStore(kLinkEthernet, "E");
  drive.m_pRecordStore = eth.get();
  drive.m_deviceAddress = 0x7F000002;
  port.Attach(drive, m);
  drive.m_connState = kConnOffline;

  ASSERT_TRUE(drive.ProbePass());
  EXPECT_EQ(port.Tasks()[0].timeOut, 300);  // Ethernet settings on a UDP manager
  EXPECT_EQ(port.Tasks()[0].attemptsLeft, 2);
  ASSERT_TRUE(port.CompleteNext(kTaskResultTimeOut));
  ASSERT_EQ(port.modifications.size(), 1u);
  EXPECT_EQ(port.modifications[0].first.action, UserAction_DeviceTag);
  EXPECT_EQ(port.modifications[0].first.from, 0x13200u);
  EXPECT_EQ(port.modifications[0].first.device, 0x7F000002u);
  EXPECT_EQ(port.modifications[0].second, TaskState_Remove);
  port.ClearTasks();

  ASSERT_TRUE(drive.ProbePass());
  ASSERT_TRUE(port.CompleteNext(2));  // an exception answer: the drive is there
  ASSERT_EQ(port.modifications.size(), 1u);
  EXPECT_EQ(port.modifications[0].first.action, UserAction_Device);
  EXPECT_EQ(port.modifications[0].second, TaskState_Ready);
  auto tasks = port.Tasks();
  ASSERT_EQ(tasks.size(), 1u);  // the identity read
  EXPECT_EQ(tasks[0].reg, 0x7001u);
  EXPECT_EQ(tasks[0].function, 3);
  EXPECT_EQ(tasks[0].type, TaskType_Once1);
  port.ClearTasks();

  ASSERT_TRUE(drive.ProbePass());
  ASSERT_TRUE(port.CompleteNext(kTaskResultCrc));
  EXPECT_TRUE(port.modifications.empty());
  EXPECT_EQ(port.TaskCount(), 0u);

  // A reply for a drive that left the registry is dropped.
  ASSERT_TRUE(drive.ProbePass());
  {
    std::lock_guard lock(port.registryMutex);
    port.registered.clear();
  }
  ASSERT_TRUE(port.CompleteNext(kTaskResultOk));
  EXPECT_TRUE(port.modifications.empty());
  EXPECT_EQ(port.TaskCount(), 0u);
}

// Drives are destroyed while their recorder and probe threads run, replies arrive on a
// manage thread and the user-interface thread writes: nothing may be used after it is freed
// (asan) and nothing may race (tsan).
TEST_F(MachineThreads, DestroyedWhileThreadsRunAndRepliesArrive) {
  g_nSaveTime = 0;
  auto offlineStore = OpenStore(kLinkSerial, "Drive2");
  for (int round = 0; round < 3; ++round) {
    FakeLinkPort::Manager recording, probing;
    probing.refs = 1;
    // Counted before the offline drive gets its manager: its probe thread may queue the first
    // probe at once, and an OK answer to that one brings the drive online for the round.
    const int probesBefore = ProbesQueued();
    auto online = std::make_unique<CMachine>(kTestModel, "", true);
    auto offline = std::make_unique<CMachine>(kTestModel, "", true);
    online->m_pRecordStore = store.get();
    offline->m_pRecordStore = offlineStore.get();
    port.Attach(*online, recording);
    port.Attach(*offline, probing);
    online->SetConnState(kConnOnline);
    online->m_statusReplyCount = 2;
    offline->SetConnState(kConnOffline);

    std::atomic<bool> stop{false};
    std::atomic<unsigned> managed{0};  // passes of the manage thread
    CMachine* onlineDrive = online.get();  // stays a key after the drive is freed
    std::thread manage([&] {
      std::uint8_t results[] = {kTaskResultOk, kTaskResultTimeOut, 2, kTaskResultOk};
      for (unsigned n = 0; !stop; ++n, ++managed) {
        if (!port.CompleteNext(results[n % 4], {20, 21, 22, 23})) std::this_thread::yield();
        // Replies of the online drive's reads, as its cyclic status poll brings them.
        std::lock_guard lock(port.managerLock);
        std::uint16_t words[4] = {4, 5, 6, 7};
        OnTaskReply(onlineDrive, 0, 0, 3, 0x0102, 1, words, 0, CommuType_Serial,
                    CommuState_Connected, 0);
      }
    });
    for (int k = 0; k < 50; ++k) {
      online->StoreParaValue(1, 3, static_cast<std::uint16_t>(k));
      online->WriteRegister(0x0103, static_cast<std::uint16_t>(k));
      tagLimitValue check = CheckParaValue(1, "5.5", kTestModel, "", -1, 3);
      check.oldText = "5.0";
      online->WriteWithRefLimits(check);
      online->m_statusValue[k % 4] = static_cast<std::uint16_t>(k);
      (void)online->GetEventText();
      ui.RunAll();
    }
    // Both threads have been at work in this round, and each round lets the manage thread go
    // on for longer, before the drives go.
    bool recorded = false;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!(recorded && ProbesQueued() > probesBefore) && std::chrono::steady_clock::now() < deadline) {
      if (auto m = sink->WaitPop(std::chrono::milliseconds(50))) recorded = recorded || m->msg == WM_DRIVE_STATE_RECORD;
    }
    // (No ASSERT while the manage thread runs: it must be joined.)
    EXPECT_TRUE(recorded);
    EXPECT_GT(ProbesQueued(), probesBefore);
    EXPECT_TRUE(WaitManaged(managed, managed + round * 200, deadline));
    online.reset();
    offline.reset();
    // Replies still queued for the freed drives reach the callbacks and are dropped.
    EXPECT_TRUE(WaitManaged(managed, managed + 20, std::chrono::steady_clock::now() + std::chrono::seconds(20)));
    stop = true;
    manage.join();
    while (port.CompleteNext(kTaskResultOk)) {
    }
    ui.RunAll();  // work posted for freed drives finds them gone
    EXPECT_EQ(port.removals, 2 * (round + 1));
  }
  // Both threads were at work before their drives went.
  EXPECT_GT(store->GetStateCount(), 0);
  {
    std::lock_guard lock(port.managerLock);
    EXPECT_GT(port.probesQueued, 0);
  }
}

}  // namespace
