// The task queue against a fake link with the clock held by the test: service order of the four
// lists, time-outs and retries, cyclic periods, most-overdue-first, midnight, removal,
// the add and modify rules, and callbacks that re-enter the manager.
#include "tests/communicate/fake_link.h"

#include "platform/clock.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <ctime>
#include <algorithm>
#include <atomic>
#include <mutex>
#include <string>
#include <thread>

namespace {

using kvtest::Completion;
using kvtest::FakeLink;
using kvtest::MakeTask;
using kvtest::Recorder;
using kvtest::SteppedManage;
using kvtest::WithCrc;
using Bytes = std::vector<std::uint8_t>;

std::int64_t UtcNoon() {
  setenv("TZ", "UTC", 1);
  tzset();
  return platform::FromLocalTime(platform::LocalTime{2026, 12, 21, 12, 0, 0, 0});
}

// The correct Modbus answer to a request, worked out here rather than by the library.
Bytes Answer(const Bytes& req) {
  switch (req[1]) {
    case 3: {
      const int count = (req[4] << 8) | req[5];
      Bytes r{req[0], 3, static_cast<std::uint8_t>(2 * count)};
      for (int i = 0; i < count; ++i) {
        r.push_back(req[2]);
        r.push_back(static_cast<std::uint8_t>(i));
      }
      return WithCrc(r);
    }
    case 6: return req;
    default: return WithCrc(Bytes(req.begin(), req.begin() + 6));
  }
}

int RegisterOf(const Bytes& req) { return (req[2] << 8) | req[3]; }

// A serial manager whose peer answers every request at once.
struct Bench {
  FakeLink link;
  SteppedManage mgr{CommuType_Serial, &link};
  Recorder rec;
  std::size_t answered = 0;
  std::vector<int> order;  // registers in the order they were sent

  Bench() { mgr.LinkState(CommuState_Connected); }
  bool Add(enTaskType list, std::uint32_t reg, std::uint16_t period = 0, std::uint8_t attempts = 1,
           std::uint32_t tag = 0, std::uint16_t timeOut = 1000) {
    return mgr.UserAddTask(
        MakeTask(list, 3, reg, 1, 1, tag ? tag : (list << 24 | reg), &rec, timeOut, attempts, period));
  }
  // Serves until nothing more is sent with the clock where it is.
  void Serve(bool reply = true) {
    mgr.Pump();
    while (answered < link.sent.size()) {
      const Bytes req = link.sent[answered++];
      order.push_back(RegisterOf(req));
      if (reply) mgr.Receive(Answer(req));
      mgr.Pump();
    }
  }
};

TEST(TaskQueue, ServiceOrderOfTheFourLists) {
  platform::ManualClock clock(UtcNoon());
  Bench b;
  ASSERT_TRUE(b.Add(TaskType_Cycle1, 31, 100));
  ASSERT_TRUE(b.Add(TaskType_Cycle1, 32, 100));
  ASSERT_TRUE(b.Add(TaskType_Cycle0, 21, 100));
  ASSERT_TRUE(b.Add(TaskType_Once1, 11));
  ASSERT_TRUE(b.Add(TaskType_Once1, 12));
  ASSERT_TRUE(b.Add(TaskType_Once0, 1));
  ASSERT_TRUE(b.Add(TaskType_Once0, 2));
  b.Serve();
  // List 0 drained, then list 1, then one cyclic task of list 2 and of list 3 per pass.
  EXPECT_EQ(b.order, (std::vector<int>{1, 2, 11, 12, 21, 31, 32}));
  EXPECT_EQ(b.rec.done.size(), 7u);

  // A new one-shot task goes out while nothing cyclic is due; once the periods have passed,
  // every cyclic task runs once more.
  ASSERT_TRUE(b.Add(TaskType_Once1, 13));
  b.order.clear();
  b.Serve();
  EXPECT_EQ(b.order, (std::vector<int>{13}));
  clock.Advance(100);
  b.order.clear();
  b.Serve();
  std::sort(b.order.begin(), b.order.end());
  EXPECT_EQ(b.order, (std::vector<int>{21, 31, 32}));
  EXPECT_EQ(b.mgr.UserGetTaskNum(TaskType_Cycle1, 1), 2);
  EXPECT_EQ(b.mgr.UserGetTaskNum(TaskType_Once1, 1), 0);
  EXPECT_EQ(b.mgr.UserGetTaskNum(4, 1), 0);
}

TEST(TaskQueue, TimeOutAndRetryCounts) {
  platform::ManualClock clock(UtcNoon());
  for (std::uint8_t attempts : {1, 3}) {
    Bench b;
    ASSERT_TRUE(b.Add(TaskType_Once1, 5, 0, attempts));
    for (int sent = 1; sent <= attempts; ++sent) {
      b.Serve(false);
      if (sent > 1) {
        // The retry waits until the line has been quiet for half the time-out.
        EXPECT_EQ(b.link.sent.size(), static_cast<std::size_t>(sent - 1));
        clock.Advance(500);
        b.Serve(false);
      }
      EXPECT_EQ(b.link.sent.size(), static_cast<std::size_t>(sent));
      clock.Advance(999);
      b.Serve(false);
      EXPECT_EQ(b.link.sent.size(), static_cast<std::size_t>(sent)) << "re-sent before its time-out";
      EXPECT_TRUE(b.rec.done.empty());
      clock.Advance(1);
    }
    b.Serve(false);
    EXPECT_EQ(b.link.sent.size(), attempts);
    ASSERT_EQ(b.rec.done.size(), 1u) << int(attempts);
    EXPECT_EQ(b.rec.done[0].result, 100);
    EXPECT_TRUE(b.mgr.UserGetTaskIsAllEmpty());
    EXPECT_EQ(b.mgr.UserGetTaskState(), TaskState_Done);
  }
}

// A CRC error is retried at once; a time-out on the second attempt ends the task with 100.
TEST(TaskQueue, FailedCheckIsRetriedAtOnceAndTheLastResultCounts) {
  platform::ManualClock clock(UtcNoon());
  Bench b;
  ASSERT_TRUE(b.Add(TaskType_Once1, 5, 0, 3));
  b.mgr.Pump();
  Bytes bad = Answer(b.link.sent[0]);
  bad.back() ^= 1;
  b.mgr.Receive(bad);
  b.mgr.Pump();
  EXPECT_EQ(b.link.sent.size(), 2u);
  b.mgr.Receive(bad);
  b.mgr.Pump();
  EXPECT_EQ(b.link.sent.size(), 3u);
  b.mgr.Receive(bad);
  b.mgr.Pump();
  ASSERT_EQ(b.rec.done.size(), 1u);
  EXPECT_EQ(b.rec.done[0].result, 101);
}

// After a serial time-out the next frame waits until the line has been quiet for half the
// task's time-out (at least 3.5 characters, here at the 9600 baud assumed for a link of unknown
// rate, at most 500 ms); a late reply meanwhile is discarded and restarts the quiet time, so the
// next read is answered with its own values.
struct GuardCase {
  const char* name;
  std::uint16_t timeOut;
  std::int64_t guardMs;
};

class LineGuard : public ::testing::TestWithParam<GuardCase> {};

TEST_P(LineGuard, LateReplyIsDiscardedAndTheNextRequestWaits) {
  const GuardCase& c = GetParam();
  platform::ManualClock clock(UtcNoon());
  Bench b;
  ASSERT_TRUE(b.mgr.UserAddTask(MakeTask(TaskType_Once1, 3, 0x100, 2, 1, 0x01020100, &b.rec, c.timeOut)));
  b.Serve(false);
  clock.Advance(c.timeOut);
  b.Serve(false);
  ASSERT_EQ(b.rec.done.size(), 1u);
  EXPECT_EQ(b.rec.done[0].result, 100);

  ASSERT_TRUE(b.mgr.UserAddTask(MakeTask(TaskType_Once1, 3, 0x210, 2, 1, 0x01020210, &b.rec, c.timeOut)));
  b.Serve(false);
  EXPECT_EQ(b.link.sent.size(), 1u);
  clock.Advance(c.guardMs - 1);
  b.mgr.Receive(Answer(b.link.sent[0]));  // the late reply to 0x100
  b.Serve(false);
  EXPECT_EQ(b.link.sent.size(), 1u);
  EXPECT_EQ(b.mgr.Accumulated(), 0u);
  clock.Advance(c.guardMs - 1);
  b.Serve(false);
  EXPECT_EQ(b.link.sent.size(), 1u) << "sent before the line was quiet for the guard time";
  clock.Advance(1);
  b.Serve(false);
  ASSERT_EQ(b.link.sent.size(), 2u);
  EXPECT_EQ(RegisterOf(b.link.sent[1]), 0x210);
  EXPECT_EQ(b.link.purges, 1);
  b.mgr.Receive(Answer(b.link.sent[1]));
  b.Serve(false);
  ASSERT_EQ(b.rec.done.size(), 2u);
  EXPECT_EQ(b.rec.done[1].result, 0);
  EXPECT_EQ(b.rec.done[1].data, (std::vector<std::uint16_t>{0x0200, 0x0201}));
}

INSTANTIATE_TEST_SUITE_P(TaskQueue, LineGuard,
                         ::testing::Values(GuardCase{"HalfTheTimeOut", 300, 150}, GuardCase{"AtMost500ms", 2000, 500},
                                           GuardCase{"AtLeastThreeAndAHalfCharacters", 4, 5}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(TaskQueue, TimeOutAcrossMidnight) {
  UtcNoon();
  platform::ManualClock clock(platform::FromLocalTime(platform::LocalTime{2026, 12, 21, 23, 59, 59, 900}));
  Bench b;
  ASSERT_TRUE(b.Add(TaskType_Once1, 5));
  b.Serve(false);
  clock.Advance(999);
  EXPECT_EQ(CCommuManage::UserGetMillisecond(), 899u);
  b.Serve(false);
  EXPECT_TRUE(b.rec.done.empty());
  clock.Advance(1);
  b.Serve(false);
  ASSERT_EQ(b.rec.done.size(), 1u);
  EXPECT_EQ(b.rec.done[0].result, 100);
}

// Time-outs and periods follow the monotonic clock: setting the wall clock back changes nothing.
TEST(TaskQueue, WallClockJumpsDoNotMoveDeadlines) {
  platform::ManualClock clock(UtcNoon());
  Bench b;
  ASSERT_TRUE(b.Add(TaskType_Once1, 5));
  b.Serve(false);
  clock.SetWall(clock.Wall() - 3'600'000);
  clock.Advance(1000);
  b.Serve(false);
  ASSERT_EQ(b.rec.done.size(), 1u);
}

// The reply that completes a request takes the steps up to the next send on the thread that
// received it, and the bytes after it in the same read are no reply to that next request, even
// when they have its shape.
TEST(TaskQueue, ACompletedReplySendsTheNextRequestAndItsTailIsDropped) {
  platform::ManualClock clock(UtcNoon());
  Bench b;
  ASSERT_TRUE(b.Add(TaskType_Once1, 11));
  ASSERT_TRUE(b.Add(TaskType_Once1, 12));
  b.mgr.Pump();
  ASSERT_EQ(b.link.sent.size(), 1u);
  Bytes chunk = Answer(b.link.sent[0]);
  const Bytes reply = chunk;
  chunk.insert(chunk.end(), reply.begin(), reply.end());
  b.mgr.Receive(chunk);
  ASSERT_EQ(b.link.sent.size(), 2u);
  EXPECT_EQ(RegisterOf(b.link.sent[1]), 12);
  ASSERT_EQ(b.rec.done.size(), 1u);
  EXPECT_EQ(b.mgr.Slot().state, TaskState_Sent);
  EXPECT_EQ(b.mgr.Accumulated(), 0u);
  b.mgr.Receive(Answer(b.link.sent[1]));
  ASSERT_EQ(b.rec.done.size(), 2u);
  EXPECT_EQ(b.rec.done[1].reg, 12u);
}

TEST(TaskQueue, CyclicTaskRepeatsEveryPeriod) {
  platform::ManualClock clock(UtcNoon());
  Bench b;
  ASSERT_TRUE(b.Add(TaskType_Cycle1, 7, 50));
  b.Serve();
  EXPECT_EQ(b.link.sent.size(), 1u);
  for (int run = 2; run <= 4; ++run) {
    clock.Advance(49);
    b.Serve();
    EXPECT_EQ(b.link.sent.size(), static_cast<std::size_t>(run - 1));
    clock.Advance(1);
    b.Serve();
    EXPECT_EQ(b.link.sent.size(), static_cast<std::size_t>(run));
  }
  EXPECT_EQ(b.rec.done.size(), 4u);
  EXPECT_EQ(b.mgr.UserGetTaskNum(TaskType_Cycle1, 1), 1);
}

// After a time-out the cyclic task waits its time-out, not its period, before it is sent again.
TEST(TaskQueue, CyclicRetryAfterTimeOutWaitsTheTimeOut) {
  platform::ManualClock clock(UtcNoon());
  Bench b;
  ASSERT_TRUE(b.Add(TaskType_Cycle1, 7, 5000, 2, 0, 100));
  b.Serve(false);
  clock.Advance(100);
  b.Serve(false);
  clock.Advance(50);  // the line guard after a serial time-out
  b.Serve(false);
  EXPECT_EQ(b.link.sent.size(), 2u);  // second attempt of the same run
  clock.Advance(100);
  b.Serve(false);
  ASSERT_EQ(b.rec.done.size(), 1u);
  EXPECT_EQ(b.rec.done[0].result, 100);
  // Attempts are reloaded for the next run, due one period after the check that found the
  // last attempt used up.
  clock.Advance(4999);
  b.Serve(false);
  EXPECT_EQ(b.link.sent.size(), 2u);
  clock.Advance(1);
  b.Serve(false);
  EXPECT_EQ(b.link.sent.size(), 3u);
}

TEST(TaskQueue, MostOverdueCyclicTaskIsServedNext) {
  platform::ManualClock clock(UtcNoon());
  Bench b;
  // Three polls last sent 150, 300 and 500 ms ago with a period of 100 ms, in that list order.
  const auto now = static_cast<std::uint32_t>(platform::MonotonicMs());
  for (auto [reg, ago] : {std::pair{1u, 150u}, std::pair{2u, 300u}, std::pair{3u, 500u}}) {
    tagTaskItem t = MakeTask(TaskType_Cycle1, 3, reg, 1, 1, reg, &b.rec, 1000, 1, 100);
    t.attempts = 1;
    t.start = now - ago;
    b.mgr.Inject(t);
  }
  b.Serve();
  // After poll 1 completes, poll 3 (400 ms overdue) goes before poll 2 (200 ms) ahead of it.
  EXPECT_EQ(b.order, (std::vector<int>{1, 3, 2}));
}

TEST(TaskQueue, RemovedTaskLeavesWithoutCallback) {
  platform::ManualClock clock(UtcNoon());
  Bench b;
  ASSERT_TRUE(b.Add(TaskType_Cycle1, 1, 100, 1, 0x4711));
  b.Serve();
  ASSERT_EQ(b.rec.done.size(), 1u);
  ASSERT_TRUE(b.mgr.UserModifyTask(tagUserAction{UserAction_DeviceTag, 0, UserField_State, 1, 0x4711, 0},
                                   TaskState_Remove));
  clock.Advance(100);
  b.Serve();
  EXPECT_EQ(b.rec.done.size(), 1u);
  EXPECT_EQ(b.link.sent.size(), 1u);
  EXPECT_TRUE(b.mgr.UserGetTaskIsAllEmpty());
}

TEST(TaskQueue, NothingRunsOrTimesOutWhileTheLinkIsDown) {
  platform::ManualClock clock(UtcNoon());
  Bench b;
  b.mgr.LinkState(CommuState_Disconnected);
  ASSERT_TRUE(b.Add(TaskType_Once1, 1));
  clock.Advance(5000);
  b.Serve();
  EXPECT_TRUE(b.link.sent.empty());
  EXPECT_EQ(b.mgr.UserGetCommuState(), CommuState_Disconnected);
  b.mgr.LinkState(CommuState_Connected);
  b.Serve();
  ASSERT_EQ(b.rec.done.size(), 1u);
  EXPECT_EQ(b.rec.done[0].result, 0);
  EXPECT_EQ(b.rec.done[0].type, CommuType_Serial);
  EXPECT_EQ(b.rec.done[0].state, CommuState_Connected);
}

struct AddCase {
  const char* name;
  enCommuType type;
  tagTaskItem task;
  bool accepted;
};

void PrintTo(const AddCase& c, std::ostream* os) { *os << c.name; }

class AddRules : public ::testing::TestWithParam<AddCase> {};

TEST_P(AddRules, AcceptedOrRefused) {
  const AddCase& c = GetParam();
  FakeLink link;
  SteppedManage mgr(c.type, &link);
  EXPECT_EQ(mgr.UserAddTask(c.task), c.accepted);
  EXPECT_EQ(mgr.UserGetTaskIsAllEmpty(), !c.accepted);
}

tagTaskItem Set(tagTaskItem t, void (*f)(tagTaskItem&)) {
  f(t);
  return t;
}

const tagTaskItem kRead = MakeTask(TaskType_Once1, 3, 0, 16, 1, 1, nullptr);

INSTANTIATE_TEST_SUITE_P(
    TaskQueue, AddRules,
    ::testing::Values(
        AddCase{"SerialRead16", CommuType_Serial, kRead, true},
        AddCase{"SerialRead17", CommuType_Serial, Set(kRead, [](tagTaskItem& t) { t.count = 17; }), false},
        AddCase{"ListIndex4", CommuType_Serial, Set(kRead, [](tagTaskItem& t) { t.type = enTaskType(4); }), false},
        AddCase{"CyclicPeriod0", CommuType_Serial, Set(kRead, [](tagTaskItem& t) { t.type = TaskType_Cycle1; }), false},
        AddCase{"OneShotAnyPeriod", CommuType_Serial, Set(kRead, [](tagTaskItem& t) { t.period = 300; }), true},
        AddCase{"NotFreshState", CommuType_Serial, Set(kRead, [](tagTaskItem& t) { t.state = TaskState_Sent; }), false},
        AddCase{"NotFreshStart", CommuType_Serial, Set(kRead, [](tagTaskItem& t) { t.start = 5; }), false},
        AddCase{"TimeOut0", CommuType_Serial, Set(kRead, [](tagTaskItem& t) { t.timeOut = 0; }), false},
        AddCase{"Attempts0", CommuType_Serial, Set(kRead, [](tagTaskItem& t) { t.attemptsLeft = 0; }), false},
        AddCase{"SerialWriteOneCount2", CommuType_Serial, Set(kRead, [](tagTaskItem& t) { t.function = 6; t.count = 2; }), false},
        AddCase{"SerialWrite16", CommuType_Serial, Set(kRead, [](tagTaskItem& t) { t.function = 16; }), true},
        AddCase{"SerialFunction7", CommuType_Serial, Set(kRead, [](tagTaskItem& t) { t.function = 7; }), false},
        AddCase{"SerialFunction8", CommuType_Serial, Set(kRead, [](tagTaskItem& t) { t.function = 8; }), false},
        AddCase{"UdpRead100", CommuType_EthernetUDP, Set(kRead, [](tagTaskItem& t) { t.count = 100; }), true},
        AddCase{"UdpRead101", CommuType_EthernetUDP, Set(kRead, [](tagTaskItem& t) { t.count = 101; }), false},
        AddCase{"UdpBlockWrite101", CommuType_EthernetUDP, Set(kRead, [](tagTaskItem& t) { t.function = 7; t.count = 101; }), false},
        AddCase{"UdpWriteOneCount2", CommuType_EthernetUDP, Set(kRead, [](tagTaskItem& t) { t.function = 6; t.count = 2; }), false},
        AddCase{"UdpFunction16", CommuType_EthernetUDP, Set(kRead, [](tagTaskItem& t) { t.function = 16; }), false},
        AddCase{"UdpKeepAlive", CommuType_EthernetUDP, Set(kRead, [](tagTaskItem& t) { t.function = 8; }), true},
        AddCase{"TcpAnything", CommuType_EthernetTCP, Set(kRead, [](tagTaskItem& t) { t.function = 42; }), true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(TaskQueue, AddRefusedWithoutALink) {
  SteppedManage mgr(CommuType_Serial, nullptr);
  EXPECT_FALSE(mgr.UserAddTask(kRead));
  EXPECT_FALSE(mgr.UserConnect());
}

TEST(TaskQueue, KeepAliveIsStoredWithTagAndRegisterZero) {
  platform::ManualClock clock(UtcNoon());
  FakeLink link;
  SteppedManage mgr(CommuType_EthernetUDP, &link);
  Recorder rec;
  mgr.LinkState(CommuState_Connected);
  ASSERT_TRUE(mgr.UserAddTask(MakeTask(TaskType_Cycle0, 8, 0x3200, 0, 0x7F000002, 0x1234, &rec, 1000, 1, 500)));
  mgr.Pump();
  mgr.Receive(kvtest::UdpDatagram(8, 1, 0, {}), 0x7F000002);
  mgr.Pump();
  ASSERT_EQ(rec.done.size(), 1u);
  EXPECT_EQ(rec.done[0].tag, 0u);
  EXPECT_EQ(rec.done[0].reg, 0u);
}

// Duplicates: a queued read or keep-alive is re-armed instead of added; a second write to the
// same tag replaces a queued one's value or, once the first has left, follows it.
TEST(TaskQueue, DuplicateReadReArmsTheQueuedOne) {
  platform::ManualClock clock(UtcNoon());
  Bench b;
  ASSERT_TRUE(b.Add(TaskType_Cycle1, 9, 100, 1, 0x77));
  ASSERT_TRUE(b.mgr.UserModifyTask(tagUserAction{UserAction_All, 0, UserField_State, 0, 0, 0}, TaskState_Suspend));
  b.Serve();
  EXPECT_TRUE(b.link.sent.empty());
  ASSERT_TRUE(b.Add(TaskType_Cycle1, 9, 100, 1, 0x77));
  EXPECT_EQ(b.mgr.UserGetTaskNum(TaskType_Cycle1, 1), 1);
  b.Serve();
  EXPECT_EQ(b.link.sent.size(), 1u);
  // In flight: a duplicate changes nothing and adds nothing.
  clock.Advance(100);
  b.mgr.Pump();
  ASSERT_EQ(b.link.sent.size(), 2u);
  ASSERT_TRUE(b.Add(TaskType_Cycle1, 9, 100, 1, 0x77));
  EXPECT_EQ(b.mgr.UserGetTaskNum(TaskType_Cycle1, 1), 1);
  EXPECT_EQ(b.mgr.Front(TaskType_Cycle1)->state, TaskState_Sent);
}

tagTaskItem Write6(std::uint16_t value, Recorder* rec) {
  tagTaskItem t = MakeTask(TaskType_Once0, 6, 0x0203, 1, 1, 1u << 16 | 0x0203, rec);
  t.data[0] = value;
  return t;
}

TEST(TaskQueue, SecondWriteReplacesAQueuedOne) {
  platform::ManualClock clock(UtcNoon());
  Bench b;
  ASSERT_TRUE(b.mgr.UserAddTask(Write6(10, &b.rec)));
  ASSERT_TRUE(b.mgr.UserAddTask(Write6(20, &b.rec)));
  EXPECT_EQ(b.mgr.UserGetTaskNum(TaskType_Once0, 1), 1);
  b.Serve();
  ASSERT_EQ(b.link.sent.size(), 1u);
  EXPECT_EQ(b.link.sent[0][5], 20);
  ASSERT_EQ(b.rec.done.size(), 1u);
  EXPECT_EQ(b.rec.done[0].data[0], 20);
}

TEST(TaskQueue, SecondWriteFollowsOneInFlight) {
  platform::ManualClock clock(UtcNoon());
  Bench b;
  ASSERT_TRUE(b.mgr.UserAddTask(Write6(10, &b.rec)));
  b.mgr.Pump();
  ASSERT_EQ(b.link.sent.size(), 1u);
  ASSERT_TRUE(b.mgr.UserAddTask(Write6(20, &b.rec)));
  ASSERT_TRUE(b.mgr.UserAddTask(Write6(30, &b.rec)));  // replaces the queued 20
  EXPECT_EQ(b.mgr.UserGetTaskNum(TaskType_Once0, 1), 2);
  b.Serve();
  ASSERT_EQ(b.link.sent.size(), 2u);
  EXPECT_EQ(b.link.sent[0][5], 10);
  EXPECT_EQ(b.link.sent[1][5], 30);
  EXPECT_EQ(b.rec.done.size(), 2u);
}

TEST(TaskQueue, ModifyRefusesBadSelectorsAndValues) {
  Bench b;
  ASSERT_TRUE(b.Add(TaskType_Cycle1, 1, 100));
  const struct {
    tagUserAction action;
    std::uint16_t value;
  } refused[] = {
      {{UserAction_DeviceTagRange, 0, UserField_Period, 1, 10, 9}, 100},  // empty tag range
      {{5, 0, UserField_Period, 1, 0, 0}, 100},                            // unknown action
      {{UserAction_All, 0, 4, 0, 0, 0}, 1},                                // unknown field
      {{UserAction_All, 0, UserField_State, 0, 0, 0}, TaskState_Sent},     // a state callers may not set
      {{UserAction_All, 0, UserField_Period, 0, 0, 0}, 0},
      {{UserAction_All, 0, UserField_TimeOut, 0, 0, 0}, 0},
      {{UserAction_All, 0, UserField_Attempts, 0, 0, 0}, 0},
      {{UserAction_All, 0, UserField_Attempts, 0, 0, 0}, 256},             // would be cut to 0
  };
  for (const auto& r : refused) EXPECT_FALSE(b.mgr.UserModifyTask(r.action, r.value));
  EXPECT_TRUE(b.mgr.UserModifyTask(tagUserAction{UserAction_DeviceTag, 0, UserField_Period, 99, 1, 1}, 5));
}

TEST(TaskQueue, ModifySelectsByListDeviceAndTagRange) {
  platform::ManualClock clock(UtcNoon());
  Recorder rec;
  FakeLink link;
  SteppedManage mgr(CommuType_Serial, &link);
  mgr.LinkState(CommuState_Connected);
  for (std::uint32_t dev : {1u, 2u})
    for (std::uint32_t tag : {10u, 11u, 12u})
      ASSERT_TRUE(mgr.UserAddTask(MakeTask(TaskType_Cycle1, 3, tag, 1, dev, tag, &rec, 1000, 1, 100)));
  ASSERT_TRUE(mgr.UserModifyTask(tagUserAction{UserAction_DeviceTagRange, 0, UserField_State, 2, 11, 12}, TaskState_Suspend));
  ASSERT_TRUE(mgr.UserModifyTask(tagUserAction{UserAction_ListDevice, TaskType_Once1, UserField_State, 1, 0, 0}, TaskState_Suspend));
  mgr.Pump(200);
  // Device 1 (the list-1 selector matched none of its list-3 tasks) and device 2's tag 10 run.
  std::vector<std::pair<std::uint32_t, std::uint32_t>> ran;
  for (std::size_t i = 0; i < link.sent.size(); ++i) {
    ran.emplace_back(link.sent[i][0], RegisterOf(link.sent[i]));
    mgr.Receive(Answer(link.sent[i]));
    mgr.Pump();
  }
  EXPECT_EQ(ran, (std::vector<std::pair<std::uint32_t, std::uint32_t>>{{1, 10}, {1, 11}, {1, 12}, {2, 10}}));
}

TEST(TaskQueue, OneShotTasksCannotBeSuspendedAndKeepTheirRemainingAttempts) {
  platform::ManualClock clock(UtcNoon());
  Bench b;
  ASSERT_TRUE(b.Add(TaskType_Once1, 1));
  ASSERT_TRUE(b.mgr.UserModifyTask(tagUserAction{UserAction_All, 0, UserField_State, 0, 0, 0}, TaskState_Suspend));
  ASSERT_TRUE(b.mgr.UserModifyTask(tagUserAction{UserAction_All, 0, UserField_Attempts, 0, 0, 0}, 5));
  b.Serve(false);
  EXPECT_EQ(b.link.sent.size(), 1u);
  clock.Advance(1000);
  b.Serve(false);
  EXPECT_EQ(b.link.sent.size(), 1u) << "a one-shot task keeps its remaining sends";
  ASSERT_EQ(b.rec.done.size(), 1u);
  EXPECT_EQ(b.rec.done[0].result, 100);
}

TEST(TaskQueue, NewAttemptCountReachesACyclicTaskFromItsNextRun) {
  platform::ManualClock clock(UtcNoon());
  Bench b;
  ASSERT_TRUE(b.Add(TaskType_Cycle1, 1, 5000, 1, 0, 100));
  b.Serve(false);  // run 1, attempt 1 in flight
  ASSERT_TRUE(b.mgr.UserModifyTask(tagUserAction{UserAction_All, 0, UserField_Attempts, 0, 0, 0}, 3));
  clock.Advance(100);
  b.Serve(false);
  EXPECT_EQ(b.link.sent.size(), 1u);  // this run keeps its single attempt
  ASSERT_EQ(b.rec.done.size(), 1u);
  clock.Advance(5000);
  for (int i = 0; i < 3; ++i) {
    b.Serve(false);
    clock.Advance(100);
    b.Serve(false);
    clock.Advance(50);  // the line guard after a serial time-out
  }
  b.Serve(false);
  EXPECT_EQ(b.link.sent.size(), 4u);  // three attempts in run 2
  EXPECT_EQ(b.rec.done.size(), 2u);
}

TEST(TaskQueue, NewTimeOutReachesARequestInFlight) {
  platform::ManualClock clock(UtcNoon());
  Bench b;
  ASSERT_TRUE(b.Add(TaskType_Once1, 1, 0, 1, 0, 60000));
  b.Serve(false);
  ASSERT_TRUE(b.mgr.UserModifyTask(tagUserAction{UserAction_All, 0, UserField_TimeOut, 0, 0, 0}, 50));
  clock.Advance(50);
  b.Serve(false);
  ASSERT_EQ(b.rec.done.size(), 1u);
  EXPECT_EQ(b.rec.done[0].result, 100);
}

TEST(TaskQueue, TcpTasksAreAcceptedButNeverSent) {
  platform::ManualClock clock(UtcNoon());
  FakeLink link;
  SteppedManage mgr(CommuType_EthernetTCP, &link);
  Recorder rec;
  mgr.LinkState(CommuState_Connected);
  ASSERT_TRUE(mgr.UserAddTask(MakeTask(TaskType_Once1, 3, 0, 1, 1, 1, &rec, 10, 2)));
  for (int i = 0; i < 3; ++i) {
    mgr.Pump();
    clock.Advance(10);
  }
  mgr.Pump();
  EXPECT_TRUE(link.sent.empty());
  ASSERT_EQ(rec.done.size(), 1u);
  EXPECT_EQ(rec.done[0].result, 100);
}

TEST(TaskQueue, DestroyingAManagerCallsNoQueuedCallback) {
  Recorder rec;
  FakeLink link;
  {
    SteppedManage mgr(CommuType_Serial, &link);
    mgr.LinkState(CommuState_Connected);
    ASSERT_TRUE(mgr.UserAddTask(MakeTask(TaskType_Once1, 3, 0, 1, 1, 1, &rec)));
    ASSERT_TRUE(mgr.UserAddTask(MakeTask(TaskType_Cycle1, 3, 0, 1, 1, 2, &rec, 1000, 1, 100)));
    mgr.Pump();
  }
  EXPECT_TRUE(rec.done.empty());
}

// With the real manage thread: the peer answers from its own thread, as a link's receive thread
// would, and callbacks re-enter the manager (add a task, suspend their own cyclic task).
class QueueLink : public ICommuLink {
 public:
  bool Connect() override { return true; }
  void Disconnect() override {}
  void SendData(const std::uint8_t* bytes, std::uint32_t length) override {
    std::lock_guard<std::mutex> g(m_mutex);
    m_frames.emplace_back(bytes, bytes + length);
    m_cv.notify_all();
  }
  bool WaitFrame(Bytes* out) {
    std::unique_lock<std::mutex> lk(m_mutex);
    if (!m_cv.wait_for(lk, std::chrono::seconds(5), [&] { return !m_frames.empty(); })) return false;
    *out = m_frames.front();
    m_frames.erase(m_frames.begin());
    return true;
  }
  std::size_t Pending() {
    std::lock_guard<std::mutex> g(m_mutex);
    return m_frames.size();
  }

 private:
  std::mutex m_mutex;
  std::condition_variable m_cv;
  std::vector<Bytes> m_frames;
};

struct Reentry {
  SteppedManage* mgr = nullptr;
  std::atomic<int> oneShot{0};
  std::atomic<int> cyclic{0};
  std::atomic<int> added{0};
};

void OneShotDone(void* user, std::uint32_t, std::uint32_t, std::uint8_t, std::uint32_t, std::uint32_t,
                 std::uint16_t*, std::uint32_t, enCommuType, enCommuState, std::uint8_t) {
  auto* r = static_cast<Reentry*>(user);
  if (r->oneShot++ == 0) {
    tagTaskItem t = MakeTask(TaskType_Once1, 3, 0x22, 1, 1, 0x22, nullptr);
    t.callback = &OneShotDone;
    t.user = r;
    if (r->mgr->UserAddTask(t)) ++r->added;
  }
}

void CyclicDone(void* user, std::uint32_t tag, std::uint32_t device, std::uint8_t, std::uint32_t, std::uint32_t,
                std::uint16_t*, std::uint32_t, enCommuType, enCommuState, std::uint8_t) {
  auto* r = static_cast<Reentry*>(user);
  if (++r->cyclic == 2)
    r->mgr->UserModifyTask(tagUserAction{UserAction_DeviceTag, 0, UserField_State, device, tag, 0}, TaskState_Suspend);
}

TEST(TaskQueue, CallbacksReEnterTheManagerOnItsThread) {
  QueueLink link;
  SteppedManage mgr(CommuType_Serial, &link);
  Reentry r;
  r.mgr = &mgr;
  ASSERT_TRUE(mgr.UserConnect());
  mgr.LinkState(CommuState_Connected);
  tagTaskItem first = MakeTask(TaskType_Once1, 3, 0x21, 1, 1, 0x21, nullptr);
  first.callback = &OneShotDone;
  first.user = &r;
  tagTaskItem poll = MakeTask(TaskType_Cycle1, 3, 0x30, 1, 1, 0x30, nullptr, 1000, 1, 1);
  poll.callback = &CyclicDone;
  poll.user = &r;
  ASSERT_TRUE(mgr.UserAddTask(first));
  ASSERT_TRUE(mgr.UserAddTask(poll));

  // Two one-shot reads and two runs of the poll, each answered from this thread.
  std::vector<int> regs;
  while (regs.size() < 4) {
    Bytes frame;
    ASSERT_TRUE(link.WaitFrame(&frame)) << "the manage thread stopped sending after " << regs.size();
    regs.push_back(RegisterOf(frame));
    mgr.Receive(Answer(frame));
  }
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while ((r.oneShot < 2 || r.cyclic < 2) && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  mgr.UserDisconnect();
  EXPECT_EQ(r.added, 1);
  EXPECT_EQ(r.cyclic, 2);
  EXPECT_EQ(link.Pending(), 0u) << "the suspended poll was sent again";
  EXPECT_EQ(regs.front(), 0x21);
  EXPECT_EQ(std::count(regs.begin(), regs.end(), 0x22), 1);
  ASSERT_NE(mgr.Front(TaskType_Cycle1), nullptr);
  EXPECT_EQ(mgr.Front(TaskType_Cycle1)->state, TaskState_Suspend);
}

}  // namespace
