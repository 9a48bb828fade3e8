// A UDP link manager from the registry on real sockets: the drive on 127.0.0.2, a stranger on
// 127.0.0.3 with the same port numbers. Only the drive's reply and stream count.
#include "tests/communicate/fake_link.h"
#include "tests/communicate/peers.h"

#include "communicate/commu_action.h"
#include "communicate/wire_bytes.h"
#include "platform/clock.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace {

using Bytes = std::vector<std::uint8_t>;
// Runs whole managers over real UDP sockets and pseudo-terminals and checks the result code and
// values that reach the task callback. Most tests get a manager from a CCommuAction registry, with
// the address of this variable as the drive's key, and queue a task. They then read the request at
// the far end, answer it and wait on Seen, whose static callbacks record what the manager reports
// under a mutex. RemoveManager with the same key ends the use of the manager. The late-reply test
// builds its manager directly and moves time by hand.
int g_drive;

struct Seen {
  std::mutex m;
  std::condition_variable cv;
  std::vector<std::uint32_t> oscilloFrom;
  std::vector<std::uint16_t> values;
  int replies = 0;
  // Starts at a value no test expects, so a result that was never delivered cannot pass for 0,
  // which is success.
  std::uint8_t result = 0xFF;

  static void Oscillo(void* user, std::uint32_t src, std::uint16_t, std::uint16_t, std::uint32_t, const std::uint8_t*) {
    auto* s = static_cast<Seen*>(user);
    std::lock_guard<std::mutex> g(s->m);
    s->oscilloFrom.push_back(src);
    s->cv.notify_all();
  }
  static void Reply(void* user, std::uint32_t, std::uint32_t, std::uint8_t, std::uint32_t, std::uint32_t count,
                    std::uint16_t* data, std::uint32_t, enCommuType, enCommuState, std::uint8_t result) {
    auto* s = static_cast<Seen*>(user);
    std::lock_guard<std::mutex> g(s->m);
    ++s->replies;
    s->result = result;
    // Copies count values during the call, so nothing depends on the data pointer afterwards.
    s->values.assign(data, data + count);
    s->cv.notify_all();
  }
  // The predicate runs with m held, so it can read the fields directly but must not lock m itself.
  // False means the condition was still unmet after 5 seconds.
  template <class P>
  bool Wait(P pred) {
    std::unique_lock<std::mutex> lk(m);
    return cv.wait_for(lk, std::chrono::seconds(5), pred);
  }
};

Bytes ReadReply(std::uint32_t tag, std::uint16_t a, std::uint16_t b) {
  // The first four bytes are the drive's status, 0 for success, followed by a 4-byte count and the
  // 2-byte values, low byte first. Values 7 and 8 give 00 00 00 00 02 00 00 00 07 00 08 00.
  Bytes p{0, 0, 0, 0};
  kvtest::PutLe(p, 2, 4);
  kvtest::PutLe(p, a, 2);
  kvtest::PutLe(p, b, 2);
  return kvtest::UdpDatagram(3, 1, tag, p);
}

Bytes OscilloDatagram() {
  Bytes p;
  kvtest::PutLe(p, 1, 2);  // one body
  kvtest::PutLe(p, 0, 2);
  p.resize(p.size() + kOscilloBodyBytes, 0);
  return kvtest::UdpDatagram(10, 2, 0, p);
}

TEST(UdpManager, OnlyTheDrivesReplyAndStreamCount) {
  const std::uint16_t port = kvtest::FreeUdpPort(), osc = kvtest::FreeUdpPort();
  platform::UdpSocket drive, stranger;
  ASSERT_TRUE(drive.Bind("127.0.0.2", port)) << drive.LastError();
  ASSERT_TRUE(stranger.Bind("127.0.0.3", port)) << stranger.LastError();

  CCommuAction reg;
  reg.SetEthernetBindAddress("127.0.0.1");
  CCommuManage* mgr = reg.GetEthernetUDPManager(port, osc, &g_drive);
  ASSERT_NE(mgr, nullptr) << reg.GetLastError();
  Seen seen;
  mgr->UserSetOscilloCallBack(&Seen::Oscillo, &seen);

  // The drive holds the manager: its (suspended) poll stays queued.
  tagTaskItem poll = kvtest::MakeTask(TaskType_Cycle1, 3, 0x100, 2, kvtest::kLoopback2, 0x1100, nullptr, 1000, 1, 60000);
  ASSERT_TRUE(mgr->UserAddTask(poll));
  ASSERT_TRUE(mgr->UserModifyTask(tagUserAction{UserAction_Device, 0, UserField_State, kvtest::kLoopback2, 0, 0},
                                  TaskState_Suspend));
  tagTaskItem read = kvtest::MakeTask(TaskType_Once1, 3, 0x10, 2, kvtest::kLoopback2, 0x01020010, nullptr, 2000, 1);
  read.callback = &Seen::Reply;
  read.user = &seen;
  ASSERT_TRUE(mgr->UserAddTask(read));

  std::uint8_t buf[64];
  platform::UdpEndpoint from;
  int n = 0;
  // The first datagram may still be the suspended poll's only send; wait for the read.
  for (int i = 0; i < 3; ++i) {
    n = drive.Receive(buf, sizeof buf, 2000, &from);
    // Bytes 4 to 7 of the request hold the task's tag, low byte first. Testing the length first
    // keeps old buffer contents from being read as a tag after a failed receive.
    if (n == 24 && kvcomm::get_u32le(buf + 4) == 0x01020010) break;
  }
  ASSERT_EQ(n, 24);
  const platform::UdpEndpoint library{kvtest::kLoopback1, port};
  // Same tag and layout as the real reply, so only the sender's address can tell them apart. It is
  // sent first: if it were accepted, the task would complete with 0xBAD instead of 7 and 8.
  const Bytes fake = ReadReply(0x01020010, 0xBAD, 0xBAD);
  ASSERT_TRUE(stranger.SendTo(fake.data(), fake.size(), library));
  const Bytes real = ReadReply(0x01020010, 7, 8);
  ASSERT_TRUE(drive.SendTo(real.data(), real.size(), library));
  ASSERT_TRUE(seen.Wait([&] { return seen.replies == 1; }));
  EXPECT_EQ(seen.result, 0);
  EXPECT_EQ(seen.values, (std::vector<std::uint16_t>{7, 8}));

  const Bytes stream = OscilloDatagram();
  const platform::UdpEndpoint scope{kvtest::kLoopback1, osc};
  // The stranger sends first here too, so its address would be logged ahead of the drive's if its
  // stream were let through.
  ASSERT_TRUE(stranger.SendTo(stream.data(), stream.size(), scope));
  ASSERT_TRUE(drive.SendTo(stream.data(), stream.size(), scope));
  ASSERT_TRUE(seen.Wait([&] { return !seen.oscilloFrom.empty(); }));
  {
    std::lock_guard<std::mutex> g(seen.m);
    EXPECT_EQ(seen.oscilloFrom, (std::vector<std::uint32_t>{kvtest::kLoopback2}));
  }
  // Seen is declared after the registry and is destroyed before it, so the callback is unhooked
  // and the manager removed while Seen still exists.
  mgr->UserSetOscilloCallBack(nullptr, nullptr);
  reg.RemoveManager(mgr, &g_drive);
}

// A serial manager on a pseudo-terminal: noise on the line before the reply is skipped, and a
// write that the drive answers with an exception completes with its code.
TEST(SerialManager, ReplyAfterNoiseAndAnExceptionOnAPty) {
  kvtest::PtyPeer pty;
  CCommuAction reg;
  const std::string path = pty.SlavePath();
  reg.SetComPortResolver([path](int) { return path; });
  CCommuManage* mgr = reg.GetSerialManager(tagSerialInfo{2, 115200, 8, 1, 'n'}, &g_drive);
  ASSERT_NE(mgr, nullptr) << reg.GetLastError();
  Seen seen;

  tagTaskItem read = kvtest::MakeTask(TaskType_Once1, 3, 0x10, 2, 5, 0x01020010, nullptr, 2000, 1);
  read.callback = &Seen::Reply;
  read.user = &seen;
  ASSERT_TRUE(mgr->UserAddTask(read));
  // Device 5 becomes the station byte, then come function 3, register 0x0010 and count 2, high
  // byte first, and the two CRC bytes: 8 in all.
  EXPECT_EQ(pty.Receive(8), kvtest::WithCrc({0x05, 0x03, 0x00, 0x10, 0x00, 0x02}));
  // The line then carries 11 05 05 03 04 and so on. A frame taken from the first 05 would have
  // function 05 instead of 03, so the manager has to move on by one byte to find the reply.
  Bytes wire{0x11, 0x05};  // a stray station byte right before the real one
  const Bytes reply = kvtest::WithCrc({0x05, 0x03, 0x04, 0x00, 0x07, 0x00, 0x08});
  wire.insert(wire.end(), reply.begin(), reply.end());
  ASSERT_TRUE(pty.Send(wire));
  ASSERT_TRUE(seen.Wait([&] { return seen.replies == 1; }));
  EXPECT_EQ(seen.result, 0);
  EXPECT_EQ(seen.values, (std::vector<std::uint16_t>{7, 8}));

  tagTaskItem write = kvtest::MakeTask(TaskType_Once0, 6, 0x3200, 1, 5, 0x13200, nullptr, 2000, 1);
  write.data[0] = 1;
  write.callback = &Seen::Reply;
  write.user = &seen;
  ASSERT_TRUE(mgr->UserAddTask(write));
  // Reading the request first makes sure it has left before the answer is sent; the link purges
  // the line before writing and could otherwise discard an early answer.
  EXPECT_EQ(pty.Receive(8).size(), 8u);
  // An exception reply sets the top bit of the function code, so 0x06 comes back as 0x86, and the
  // byte after it, 3, becomes the task's result.
  ASSERT_TRUE(pty.Send(kvtest::WithCrc({0x05, 0x86, 0x03})));
  ASSERT_TRUE(seen.Wait([&] { return seen.replies == 2; }));
  EXPECT_EQ(seen.result, 3);
  reg.RemoveManager(mgr, &g_drive);
}

// One request through a real link and what the far end answers: the manager's verdict and the
// values the task is left with.
struct Exchange {
  const char* name;
  enCommuType type;
  std::uint8_t function;
  std::uint32_t reg;
  std::vector<std::uint16_t> data;  // the task's values before the exchange
  // Datagrams or byte runs the far end sends, in order; a forged one comes from the drive's
  // address on another port.
  struct Answer {
    Bytes bytes;
    // Only the UDP branch looks at this; on a serial line there is no sender address to vary.
    bool forged;
  };
  std::vector<Answer> answers;
  // 0 for success, the drive's own code when it refuses, or the manager's code, such as 102 for a
  // reply that names another register.
  std::uint8_t result;
  std::vector<std::uint16_t> values;
};

// GoogleTest finds this by argument lookup and prints the case name in messages in place of the
// raw bytes of the struct.
void PrintTo(const Exchange& c, std::ostream* os) { *os << c.name; }

class OneExchange : public ::testing::TestWithParam<Exchange> {};

TEST_P(OneExchange, ThroughTheRealLink) {
  const Exchange& c = GetParam();
  CCommuAction reg;
  kvtest::PtyPeer pty;
  platform::UdpSocket drive, forger;
  const std::uint16_t port = kvtest::FreeUdpPort(), osc = kvtest::FreeUdpPort();
  CCommuManage* mgr = nullptr;
  // A station number on the serial line; the UDP branch replaces it with the drive's IP address.
  std::uint32_t device = 1;
  if (c.type == CommuType_Serial) {
    const std::string path = pty.SlavePath();
    reg.SetComPortResolver([path](int) { return path; });
    mgr = reg.GetSerialManager(tagSerialInfo{2, 115200, 8, 1, 'n'}, &g_drive);
  } else {
    ASSERT_TRUE(drive.Bind("127.0.0.2", port)) << drive.LastError();
    // Port 0 lets the system choose, giving a sender with the drive's address but a different
    // port.
    ASSERT_TRUE(forger.Bind("127.0.0.2", 0)) << forger.LastError();
    reg.SetEthernetBindAddress("127.0.0.1");
    mgr = reg.GetEthernetUDPManager(port, osc, &g_drive);
    device = kvtest::kLoopback2;
  }
  ASSERT_NE(mgr, nullptr) << reg.GetLastError();
  Seen seen;
  tagTaskItem t = kvtest::MakeTask(c.function == 3 ? TaskType_Once1 : TaskType_Once0, c.function, c.reg,
                                   static_cast<std::uint32_t>(c.data.size()), device, 0x01020010, nullptr, 2000, 1);
  // Filled in for reads as well, so a refused read can be seen to leave the old values alone.
  std::copy(c.data.begin(), c.data.end(), t.data);
  t.callback = &Seen::Reply;
  t.user = &seen;
  ASSERT_TRUE(mgr->UserAddTask(t));

  if (c.type == CommuType_Serial) {
    EXPECT_EQ(pty.Receive(8).size(), 8u);
    for (const auto& a : c.answers) ASSERT_TRUE(pty.Send(a.bytes));
  } else {
    std::uint8_t buf[64];
    platform::UdpEndpoint from;
    ASSERT_GT(drive.Receive(buf, sizeof buf, 2000, &from), 0);
    // Answers go to the address the request came from, so both senders reach the manager's own
    // socket.
    for (const auto& a : c.answers) ASSERT_TRUE((a.forged ? forger : drive).SendTo(a.bytes.data(), a.bytes.size(), from));
  }
  ASSERT_TRUE(seen.Wait([&] { return seen.replies == 1; }));
  EXPECT_EQ(seen.result, c.result);
  EXPECT_EQ(seen.values, c.values);
  reg.RemoveManager(mgr, &g_drive);
}

Bytes RefusedRead(std::uint32_t tag) {
  // Status 4 marks a refusal, yet two values follow. A manager that copied them anyway would leave
  // 0x0BAD in the task in place of 0x1111 and 0x2222.
  Bytes p{4, 0, 0, 0};
  kvtest::PutLe(p, 2, 4);
  kvtest::PutLe(p, 0x0BAD, 2);
  kvtest::PutLe(p, 0x0BAD, 2);
  return kvtest::UdpDatagram(3, 1, tag, p);
}

INSTANTIATE_TEST_SUITE_P(
    Manager, OneExchange,
    ::testing::Values(
        Exchange{"SerialWriteOneEcho", CommuType_Serial, 6, 0x0200, {5},
                 {{{0x01, 0x06, 0x02, 0x00, 0x00, 0x05, 0x48, 0x71}, false}}, 0, {5}},
        Exchange{"SerialWriteOneOtherRegister", CommuType_Serial, 6, 0x0200, {5},
                 {{{0x01, 0x06, 0x02, 0x01, 0x00, 0x05, 0x19, 0xB1}, false}}, 102, {5}},
        Exchange{"UdpReadRefusedLeavesTheValues", CommuType_EthernetUDP, 3, 0x10, {0x1111, 0x2222},
                 {{RefusedRead(0x01020010), false}}, 4, {0x1111, 0x2222}},
        Exchange{"UdpReplyFromAnotherPortOfTheDrive", CommuType_EthernetUDP, 3, 0x10, {0, 0},
                 {{ReadReply(0x01020010, 0xBAD, 0xBAD), true}, {ReadReply(0x01020010, 7, 8), false}}, 0, {7, 8}}),
    [](const auto& info) { return std::string(info.param.name); });

// A serial manager whose line guard a test can watch.
class WatchedSerial : public CCommuManage {
 public:
  explicit WatchedSerial(tagSerialInfo info) : CCommuManage(info) {}
  // Takes the manager's own lock, because the value changes on the manager's side while the test
  // polls it.
  std::uint32_t QuietSince() {
    std::lock_guard<std::recursive_mutex> g(m_lock);
    return m_dwGuardFrom;
  }
};

// A reply that comes after its request timed out, while the line guard holds, is discarded: the
// next request leaves only once the line has been quiet for the guard and gets its own values.
TEST(SerialManager, LateReplyWithinTheGuardIsDiscardedOnAPty) {
  // Not passed to the manager, yet it drives its timing, so it is declared first to be in place
  // before the manager starts and until after it is destroyed.
  platform::ManualClock clock;
  kvtest::PtyPeer pty;
  WatchedSerial mgr(tagSerialInfo{2, 115200, 8, 1, 'n'});
  mgr.UserSetDevicePath(pty.SlavePath());
  ASSERT_TRUE(mgr.UserConnect()) << mgr.UserGetLastError();
  Seen first, second;
  tagTaskItem a = kvtest::MakeTask(TaskType_Once1, 3, 0x100, 2, 1, 0x01020100, nullptr, 300, 1);
  a.callback = &Seen::Reply;
  a.user = &first;
  tagTaskItem b = kvtest::MakeTask(TaskType_Once1, 3, 0x110, 2, 1, 0x01020110, nullptr, 300, 1);
  b.callback = &Seen::Reply;
  b.user = &second;
  ASSERT_TRUE(mgr.UserAddTask(a));
  ASSERT_TRUE(mgr.UserAddTask(b));
  EXPECT_EQ(pty.Receive(8), kvtest::WithCrc({0x01, 0x03, 0x01, 0x00, 0x00, 0x02}));

  clock.Advance(300);
  ASSERT_TRUE(first.Wait([&] { return first.replies == 1; }));
  EXPECT_EQ(first.result, 100);
  // The 50 ms are real time while the manual clock stands still, so the guard cannot run out
  // during this wait.
  EXPECT_TRUE(pty.Receive(8, 50).empty()) << "the next request went out at once after the time-out";
  // Moves off the moment of the time-out, so that lateAt cannot equal a guard start recorded then
  // and the polling below really waits for the late reply.
  clock.Advance(1);
  const auto lateAt = static_cast<std::uint32_t>(clock.Monotonic());
  ASSERT_TRUE(pty.Send(kvtest::WithCrc({0x01, 0x03, 0x04, 0xAA, 0xAA, 0xBB, 0xBB})));
  // The bytes cross real threads, so their arrival has to be confirmed before the clock moves
  // again; otherwise they would be stamped with a later time.
  for (int i = 0; i < 5000 && mgr.QuietSince() != lateAt; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  ASSERT_EQ(mgr.QuietSince(), lateAt) << "the late reply never reached the manager";
  // Counted from the start of the request, the time-out falls at 300 and the late reply at 301, so
  // a guard of 150 ends at 451. This step reaches 450, where a guard counted from the time-out
  // would already have let the request go, and the next one reaches 451.
  clock.Advance(149);  // the guard is half the time-out, counted from the late reply
  EXPECT_TRUE(pty.Receive(8, 50).empty());
  clock.Advance(1);
  EXPECT_EQ(pty.Receive(8), kvtest::WithCrc({0x01, 0x03, 0x01, 0x10, 0x00, 0x02}));
  ASSERT_TRUE(pty.Send(kvtest::WithCrc({0x01, 0x03, 0x04, 0x00, 0x07, 0x00, 0x08})));
  ASSERT_TRUE(second.Wait([&] { return second.replies == 1; }));
  EXPECT_EQ(second.result, 0);
  EXPECT_EQ(second.values, (std::vector<std::uint16_t>{7, 8}));
  // Both Seen objects are declared after the manager and destroyed before it, so the link is
  // closed while they still exist.
  mgr.UserDisconnect();
}

}  // namespace
