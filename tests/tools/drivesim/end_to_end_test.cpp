// drivesim as a separate process, reached through the real communication library: on a
// pseudo-terminal (two stations) and on 127.0.0.2, reads and writes, every injected fault seen
// as the result code the library gives it, a run command, a trip, and the oscilloscope stream.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

#include "communicate/commu_manage.h"
#include "tests/tools/drivesim/library_call.h"
#include "tests/tools/drivesim/sim_process.h"

namespace drivesim_test {
namespace {

constexpr std::uint32_t kDriveIp = 0x7F000002;
constexpr std::uint16_t kReference = 0x0003;  // built-in model: P00.03, limit P00.04 (50.00 Hz)
constexpr std::uint16_t kState = 0x3000;
constexpr std::uint16_t kFrequency = 0x3001;
constexpr std::uint16_t kCommand = 0x2000;
constexpr std::uint16_t kFaultCode = 0x0900;


class EndToEnd : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    port = FreeUdpPortPair();
    ASSERT_GT(port, 0);
    sim = new SimProcess;
    std::string err;
    ASSERT_TRUE(sim->Start({"--rtu", "--station", "1,2", "--udp", "127.0.0.2", "--port", std::to_string(port),
                            "--no-timing"},
                           &err))
        << err;
    std::string path;
    ASSERT_TRUE(sim->ReadLine(&path)) << "no pseudo-terminal path";
    std::vector<std::string> lines;
    ASSERT_TRUE(sim->WaitReady(&lines));
    serial = new CCommuManage(tagSerialInfo{1, 19200, 8, 1, 'e'});
    serial->UserSetDevicePath(path);
    ASSERT_TRUE(serial->UserConnect()) << serial->UserGetLastError();
    udp = new CCommuManage(static_cast<std::uint16_t>(port), static_cast<std::uint16_t>(port + 1));
    udp->UserSetBindAddress("127.0.0.1");
    ASSERT_TRUE(udp->UserConnect()) << udp->UserGetLastError();
  }
  static void TearDownTestSuite() {
    delete serial;
    delete udp;
    delete sim;
    serial = udp = nullptr;
    sim = nullptr;
  }
  void SetUp() override {
    ASSERT_NE(serial, nullptr);
    ASSERT_EQ(sim->Control("all clear"), "ok");
  }

  static int port;
  static SimProcess* sim;
  static CCommuManage* serial;
  static CCommuManage* udp;
};
int EndToEnd::port = -1;
SimProcess* EndToEnd::sim = nullptr;
CCommuManage* EndToEnd::serial = nullptr;
CCommuManage* EndToEnd::udp = nullptr;

struct Link {
  const char* name;
  CCommuManage* manager;
  std::uint32_t device;
  const char* target;
  std::uint8_t blockWrite;
};

std::vector<Link> Links(CCommuManage* serial, CCommuManage* udp) {
  return {{"serial", serial, 1, "1", 16}, {"udp", udp, kDriveIp, "127.0.0.2", 7}};
}

TEST_F(EndToEnd, ReadsAndWritesOnBothLinks) {
  for (const Link& l : Links(serial, udp)) {
    SCOPED_TRACE(l.name);
    Outcome o = Call(*l.manager, l.device, 3, kReference, {}, 2);
    ASSERT_EQ(o.result, 0);
    EXPECT_EQ(o.data[0], 5000);
    EXPECT_EQ(Call(*l.manager, l.device, 6, kReference, {2500}).result, 0);
    EXPECT_EQ(Call(*l.manager, l.device, 3, kReference, {}).data.at(0), 2500);
    EXPECT_EQ(Call(*l.manager, l.device, l.blockWrite, 0x0005, {100, 120}).result, 0);
    o = Call(*l.manager, l.device, 3, 0x0005, {}, 2);
    EXPECT_EQ(o.data, (std::vector<std::uint16_t>{100, 120}));
    EXPECT_EQ(Call(*l.manager, l.device, 6, kReference, {9000}).result, 3);  // above the referenced maximum
    EXPECT_EQ(Call(*l.manager, l.device, 6, 0x0777, {1}).result, 2);
    EXPECT_EQ(Call(*l.manager, l.device, 3, 0x0777, {}).result, 2);
    EXPECT_EQ(Call(*l.manager, l.device, 3, 0x2103, {}).data.at(0), 267);  // model identity
    EXPECT_EQ(Call(*l.manager, l.device, 6, kReference, {5000}).result, 0);
  }
  // Station 2 is a drive of its own; station 3 is nobody.
  EXPECT_EQ(Call(*serial, 2, 6, kReference, {1000}).result, 0);
  EXPECT_EQ(Call(*serial, 1, 3, kReference, {}).data.at(0), 5000);
  EXPECT_EQ(Call(*serial, 3, 3, kReference, {}).result, 100);
}

TEST_F(EndToEnd, InjectedFaultsArriveAsTheirResultCodes) {
  struct Case {
    const char* fault;  // applied to the link's drive
    std::uint8_t function;
    int serialResult;
    int udpResult;
  } cases[] = {
      {"silent", 3, 100, 100},
      {"offline", 3, 100, 100},
      {"crc", 3, 101, 101},
      {"crc", 6, 101, 101},
      {"length", 3, 102, 102},
      {"length", 6, 100, 102},  // a short serial frame never completes; a UDP write lacks its status
      {"echo", 6, 102, 100},    // serial echoes another value; UDP echoes another tag, dropped
      {"exception 3", 3, 3, 3},
      {"exception 4", 6, 4, 4},
      {"delay 50", 3, 0, 0},
      // 50 ms after the 250 ms time-out: inside the serial line guard, so the late reply is
      // discarded instead of answering the next request.
      {"delay 300", 3, 100, 100},
  };
  for (const Link& l : Links(serial, udp)) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(l.name) + ": " + c.fault + " on function " + std::to_string(c.function));
      ASSERT_EQ(sim->Control(std::string(l.target) + " " + c.fault), "ok");
      const Outcome o = c.function == 3 ? Call(*l.manager, l.device, 3, kReference, {})
                                        : Call(*l.manager, l.device, 6, kReference, {5000});
      EXPECT_EQ(o.result, l.device == 1 ? c.serialResult : c.udpResult);
      ASSERT_EQ(sim->Control(std::string(l.target) + " clear"), "ok");
    }
    // A UDP reply names only its task's tag: a read of nobody lets the late reply of the last
    // case pass by before the next read of the same tag.
    EXPECT_EQ(Call(*l.manager, l.device == 1 ? 3 : 0x7F000009, 3, kReference, {}).result, 100) << l.name;
    // Replies from another address are dropped by the library: time-out.
    ASSERT_EQ(sim->Control(std::string(l.target) + (l.device == 1 ? " address 9" : " address 127.0.0.9")), "ok");
    EXPECT_EQ(Call(*l.manager, l.device, 3, kReference, {}).result, 100) << l.name;
    ASSERT_EQ(sim->Control(std::string(l.target) + " clear"), "ok");
    // Every second request dropped: a second attempt gets through every time.
    ASSERT_EQ(sim->Control(std::string(l.target) + " drop 2"), "ok");
    for (int i = 0; i < 3; ++i) EXPECT_EQ(Call(*l.manager, l.device, 3, kReference, {}, 1, 250, 2).result, 0) << l.name;
    ASSERT_EQ(sim->Control(std::string(l.target) + " clear"), "ok");
    // Offline and back.
    ASSERT_EQ(sim->Control(std::string(l.target) + " offline"), "ok");
    EXPECT_EQ(Call(*l.manager, l.device, 3, kReference, {}).result, 100) << l.name;
    ASSERT_EQ(sim->Control(std::string(l.target) + " online"), "ok");
    EXPECT_EQ(Call(*l.manager, l.device, 3, kReference, {}).result, 0) << l.name;
  }
  // Faults are scoped: station 2 answers while station 1 is silent.
  ASSERT_EQ(sim->Control("1 silent"), "ok");
  EXPECT_EQ(Call(*serial, 2, 3, kReference, {}).result, 0);
}

TEST_F(EndToEnd, RunsTripsAndResets) {
  for (const Link& l : Links(serial, udp)) {
    SCOPED_TRACE(l.name);
    ASSERT_EQ(Call(*l.manager, l.device, 6, kCommand, {1}).result, 0);  // forward run
    int frequency = 0;
    // The drive ramps on its own clock: asked again until it has moved, within a generous bound.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (frequency <= 0 && std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
      const Outcome o = Call(*l.manager, l.device, 3, kState, {}, 2);
      ASSERT_EQ(o.result, 0);
      EXPECT_EQ(o.data[0], 1);  // running forward
      frequency = static_cast<std::int16_t>(o.data[1]);
    }
    EXPECT_GT(frequency, 0);  // ramping up
    ASSERT_EQ(sim->Control(std::string(l.target) + " trip 9"), "ok");
    Outcome o = Call(*l.manager, l.device, 3, kState, {});
    EXPECT_EQ(o.data.at(0), 4);  // faulted
    EXPECT_EQ(Call(*l.manager, l.device, 3, kFaultCode, {}).data.at(0), 9);
    EXPECT_EQ(Call(*l.manager, l.device, 6, kCommand, {1}).result, 4);  // no run while tripped
    EXPECT_EQ(Call(*l.manager, l.device, 6, kCommand, {7}).result, 0);  // fault reset
    EXPECT_EQ(Call(*l.manager, l.device, 3, kState, {}).data.at(0), 3);
    EXPECT_EQ(Call(*l.manager, l.device, 3, kFrequency, {}).data.at(0), 0);
  }
}

struct Scope {
  std::mutex m;
  std::condition_variable cv;
  std::vector<std::uint32_t> sequences;
  std::vector<std::uint16_t> signals;
  std::uint32_t source = 0;
  static void Callback(void* user, std::uint32_t src, std::uint16_t bodies, std::uint16_t, std::uint32_t seq,
                       const std::uint8_t* first) {
    auto* s = static_cast<Scope*>(user);
    std::lock_guard<std::mutex> hold(s->m);
    s->source = src;
    s->sequences.push_back(seq);
    for (std::uint16_t i = 0; i < bodies; ++i) s->signals.push_back(ReadOscilloBody(first, i).signalIndex);
    s->cv.notify_all();
  }
};

TEST_F(EndToEnd, OscilloscopeHandshakeAndStream) {
  Scope scope;
  udp->UserSetOscilloCallBack(&Scope::Callback, &scope);
  // The keep-alive the program queues while it samples (it also makes the drive known here).
  ASSERT_TRUE(AddKeepAlive(*udp, kDriveIp));
  EXPECT_EQ(Call(*udp, kDriveIp, 6, 0x3200, {1}).result, 0);  // start
  EXPECT_EQ(Call(*udp, kDriveIp, 6, 0x3212, {1}).result, 0);  // run
  EXPECT_EQ(Call(*udp, kDriveIp, 7, 0x3220, {0, 1, 0, 0, 2}).result, 0);  // current on 1, speed on 2
  {
    std::unique_lock<std::mutex> hold(scope.m);
    ASSERT_TRUE(scope.cv.wait_for(hold, std::chrono::seconds(5), [&] { return scope.sequences.size() >= 5; }));
    EXPECT_EQ(scope.source, kDriveIp);
    for (std::size_t i = 1; i < scope.sequences.size(); ++i) EXPECT_EQ(scope.sequences[i], scope.sequences[i - 1] + 1);
    EXPECT_EQ(scope.signals.at(0), 0x3003);
    EXPECT_EQ(scope.signals.at(1), 0x3006);
  }
  EXPECT_EQ(Call(*udp, kDriveIp, 6, 0x3213, {1}).result, 0);  // halt
  // Halted, the drive names the datagram it would send next: every one before it arrives, and
  // it sends no later one, even after another exchange.
  const std::string halted = sim->Control("127.0.0.2 state");
  const std::size_t at = halted.find(" scope idle sequence ");
  ASSERT_NE(at, std::string::npos) << halted;
  const std::uint32_t next = static_cast<std::uint32_t>(std::stoul(halted.substr(at + 21)));
  {
    std::unique_lock<std::mutex> hold(scope.m);
    ASSERT_TRUE(scope.cv.wait_for(hold, std::chrono::seconds(10),
                                  [&] { return !scope.sequences.empty() && scope.sequences.back() + 1 >= next; }));
  }
  EXPECT_EQ(Call(*udp, kDriveIp, 3, kReference, {}).result, 0);
  EXPECT_EQ(sim->Control("127.0.0.2 state").substr(at), halted.substr(at));
  {
    std::lock_guard<std::mutex> hold(scope.m);
    EXPECT_EQ(scope.sequences.back() + 1, next);  // nothing after the halt
  }
  udp->UserSetOscilloCallBack(nullptr, nullptr);
  RemoveDeviceTasks(*udp, kDriveIp);
}

TEST(EndToEndTiming, PacedRepliesAtTheBaudRate) {
  SimProcess sim;
  std::string err, path;
  ASSERT_TRUE(sim.Start({"--rtu", "--baud", "9600", "--parity", "n"}, &err)) << err;
  ASSERT_TRUE(sim.ReadLine(&path));
  std::vector<std::string> lines;
  ASSERT_TRUE(sim.WaitReady(&lines));
  CCommuManage m(tagSerialInfo{1, 9600, 8, 1, 'n'});
  m.UserSetDevicePath(path);
  ASSERT_TRUE(m.UserConnect()) << m.UserGetLastError();
  const Outcome o = Call(m, 1, 3, kReference, {}, 16, 1000);
  EXPECT_EQ(o.result, 0);
  EXPECT_EQ(o.data.at(0), 5000);
}

}  // namespace
}  // namespace drivesim_test

namespace drivesim_test {
namespace {

// Not a CI test: a steady poll for KV_SOAK_SECONDS (default 600) over two stations on the
// pseudo-terminal and two drives on loopback, counting lost replies (any result but 0) and
// misdirected ones (a value that belongs to another drive). Run it with
// --gtest_also_run_disabled_tests --gtest_filter=*Soak*.
TEST(EndToEndSoak, DISABLED_SteadyPoll) {
  const char* env = std::getenv("KV_SOAK_SECONDS");
  const int seconds = env ? std::atoi(env) : 600;
  const int port = FreeUdpPortPair();
  ASSERT_GT(port, 0);
  SimProcess sim;
  std::string err, path;
  ASSERT_TRUE(sim.Start({"--rtu", "--station", "1,2", "--baud", "115200", "--udp", "127.0.0.2-127.0.0.3", "--port",
                         std::to_string(port)},
                        &err))
      << err;
  ASSERT_TRUE(sim.ReadLine(&path));
  std::vector<std::string> lines;
  ASSERT_TRUE(sim.WaitReady(&lines));
  CCommuManage serial(tagSerialInfo{1, 115200, 8, 1, 'e'});
  serial.UserSetDevicePath(path);
  ASSERT_TRUE(serial.UserConnect()) << serial.UserGetLastError();
  CCommuManage udp(static_cast<std::uint16_t>(port), static_cast<std::uint16_t>(port + 1));
  udp.UserSetBindAddress("127.0.0.1");
  ASSERT_TRUE(udp.UserConnect()) << udp.UserGetLastError();

  struct Target {
    CCommuManage* m;
    std::uint32_t device;
    std::uint16_t mark;  // a reference value only this drive holds
  };
  const std::vector<Target> targets{{&serial, 1, 1001}, {&serial, 2, 1002}, {&udp, kDriveIp, 2002}, {&udp, kDriveIp + 1, 2003}};
  for (const Target& t : targets) ASSERT_EQ(Call(*t.m, t.device, 6, kReference, {t.mark}).result, 0);

  struct Tally {
    long requests = 0, lost = 0, misdirected = 0;
    double worstMs = 0;
  };
  Tally tally[2];
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  auto poll = [&](int link) {
    while (std::chrono::steady_clock::now() < end) {
      for (const Target& t : targets) {
        if ((t.m == &udp) != (link == 1)) continue;
        const auto t0 = std::chrono::steady_clock::now();
        const Outcome o = Call(*t.m, t.device, 3, kReference, {}, 8, 500);
        const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
        Tally& s = tally[link];
        ++s.requests;
        s.worstMs = std::max(s.worstMs, ms);
        if (o.result != 0) ++s.lost;
        else if (o.data.empty() || o.data[0] != t.mark) ++s.misdirected;
      }
    }
  };
  std::thread a(poll, 0), b(poll, 1);
  a.join();
  b.join();
  const char* names[] = {"serial", "udp"};
  for (int i = 0; i < 2; ++i) {
    std::printf("soak %s: %d s, %ld requests, %ld lost, %ld misdirected, worst %.1f ms\n", names[i], seconds,
                tally[i].requests, tally[i].lost, tally[i].misdirected, tally[i].worstMs);
    EXPECT_EQ(tally[i].lost, 0) << names[i];
    EXPECT_EQ(tally[i].misdirected, 0) << names[i];
  }
}

}  // namespace
}  // namespace drivesim_test
