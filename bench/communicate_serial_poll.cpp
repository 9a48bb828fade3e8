// Polling one drive over Modbus RTU as fast as the line allows: drivesim with wire timing at
// 115200 baud 8E1 on a pseudo-terminal, read 16 registers at a time, first by the library's
// cyclic poll and then, on the same line, by libmodbus's master (a benchmark-only peer, when it
// was found at build time), in alternating rounds of one run. Reported: both rates, their
// ratio, and the wire limit of one exchange as the simulator plays it: the 1.75 ms silence
// before the reply, then its 37 characters of 11 bits (the request crosses the
// pseudo-terminal at once).
#include "communicate/commu_manage.h"
#include "tests/tools/drivesim/sim_process.h"

#include "bench/bench_main.h"

#include <benchmark/benchmark.h>

#ifdef KV_HAVE_LIBMODBUS
#include <modbus.h>
#endif

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <mutex>
#include <utility>
#include <string>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kBaud = 115200;
constexpr int kRegisters = 16;
constexpr std::uint16_t kFirstRegister = 0x0000;
constexpr auto kRound = std::chrono::milliseconds(1000);
constexpr int kRounds = 8;
// Between rounds: time for a reply still on the line to end before the other master opens it.
constexpr auto kHandOver = std::chrono::milliseconds(50);

double WireLimitPerSecond() {
  const double charUs = 11e6 / kBaud;
  const double silenceUs = 1750;
  return 1e6 / (silenceUs + (5.0 + 2.0 * kRegisters) * charUs);
}

struct Polls {
  // Count and time of the latest completion, read together: a rate from one completion to
  // another counts whole exchanges, as libmodbus's loop below does from its first request to
  // its last reply.
  std::mutex lock;
  int ok = 0;
  int failed = 0;
  Clock::time_point last;
  static void Callback(void* user, std::uint32_t, std::uint32_t, std::uint8_t, std::uint32_t, std::uint32_t,
                       std::uint16_t*, std::uint32_t, enCommuType, enCommuState, std::uint8_t result) {
    auto* p = static_cast<Polls*>(user);
    const auto now = Clock::now();
    std::lock_guard<std::mutex> g(p->lock);
    if (result != 0) {
      ++p->failed;
      return;
    }
    ++p->ok;
    p->last = now;
  }
  std::pair<int, Clock::time_point> Latest() {
    std::lock_guard<std::mutex> g(lock);
    return {ok, last};
  }
};

// The library's cyclic poll, due again at once after each reply; polls per second.
double PollWithLibrary(const std::string& device, std::string* error) {
  CCommuManage mgr(tagSerialInfo{1, kBaud, 8, 1, 'e'});
  mgr.UserSetDevicePath(device);
  if (!mgr.UserConnect()) {
    *error = mgr.UserGetLastError();
    return 0;
  }
  Polls polls;
  tagTaskItem t{};
  t.type = TaskType_Cycle1;
  t.tag = 3u << 24 | kRegisters << 16 | kFirstRegister;
  t.period = 1;
  t.timeOut = 200;
  t.attemptsLeft = 1;
  t.callback = &Polls::Callback;
  t.user = &polls;
  t.device = 1;
  t.function = 3;
  t.reg = kFirstRegister;
  t.count = kRegisters;
  if (!mgr.UserAddTask(t)) {
    *error = "the poll was refused";
    return 0;
  }
  // The first exchange opens the line; count from its completion to the last one in the round.
  const auto settle = Clock::now() + std::chrono::seconds(2);
  while (polls.Latest().first == 0 && Clock::now() < settle) std::this_thread::yield();
  const auto [first, t0] = polls.Latest();
  std::this_thread::sleep_for(kRound);
  mgr.UserDisconnect();
  const auto [last, t1] = polls.Latest();
  std::this_thread::sleep_for(kHandOver);
  if (polls.failed > 0) *error = std::to_string(polls.failed) + " polls failed";
  const int done = last - first;
  const double seconds = std::chrono::duration<double>(t1 - t0).count();
  if (done <= 0 || seconds <= 0) {
    if (error->empty()) *error = "no poll completed";
    return 0;
  }
  return done / seconds;
}

#ifdef KV_HAVE_LIBMODBUS
// libmodbus's master reading the same registers back to back; polls per second.
double PollWithLibmodbus(const std::string& device, std::string* error) {
  modbus_t* ctx = modbus_new_rtu(device.c_str(), kBaud, 'E', 8, 1);
  if (!ctx || modbus_set_slave(ctx, 1) != 0 || modbus_connect(ctx) != 0) {
    *error = std::string("libmodbus: ") + modbus_strerror(errno);
    if (ctx) modbus_free(ctx);
    return 0;
  }
  modbus_set_response_timeout(ctx, 0, 200000);
  modbus_flush(ctx);
  std::uint16_t values[kRegisters];
  int done = 0, failed = 0;
  std::string why;
  const auto t0 = Clock::now();
  while (Clock::now() - t0 < kRound) {
    if (modbus_read_registers(ctx, kFirstRegister, kRegisters, values) == kRegisters) {
      ++done;
    } else if (++failed == 1) {
      why = modbus_strerror(errno);
    }
  }
  const double seconds = std::chrono::duration<double>(Clock::now() - t0).count();
  modbus_close(ctx);
  modbus_free(ctx);
  std::this_thread::sleep_for(kHandOver);
  if (failed > 0) *error = "libmodbus: " + std::to_string(failed) + " polls failed (" + why + ")";
  return done / seconds;
}
#endif

void BM_SerialPollRate(benchmark::State& state) {
  drivesim_test::SimProcess sim;
  std::string error, path;
  std::vector<std::string> lines;
  if (!sim.Start({"--rtu", "--baud", std::to_string(kBaud), "--parity", "e", "--no-stdin"}, &error) ||
      !sim.ReadLine(&path) || !sim.WaitReady(&lines)) {
    state.SkipWithError(error.empty() ? "drivesim did not start" : error.c_str());
    return;
  }
  double ours = 0, theirs = 0;
  // The load of a shared machine moves from round to round: the spread of the per-round ratio
  // tells a real difference from a loaded moment.
  double lowest = 0, highest = 0;
  for (auto _ : state) {
    for (int r = 0; r < kRounds; ++r) {
      const double mine = PollWithLibrary(path, &error);
      ours += mine / kRounds;
#ifdef KV_HAVE_LIBMODBUS
      const double peer = PollWithLibmodbus(path, &error);
      theirs += peer / kRounds;
      if (peer > 0) {
        const double ratio = mine / peer;
        lowest = r == 0 ? ratio : std::min(lowest, ratio);
        highest = r == 0 ? ratio : std::max(highest, ratio);
      }
#endif
      if (!error.empty()) {
        state.SkipWithError(error.c_str());
        return;
      }
    }
  }
  const double wire = WireLimitPerSecond();
  state.counters["library_per_s"] = ours;
  state.counters["wire_limit_per_s"] = wire;
  state.counters["library_of_wire"] = ours / wire;
  if (theirs > 0) {
    state.counters["libmodbus_per_s"] = theirs;
    state.counters["library_over_libmodbus"] = ours / theirs;
    state.counters["round_ratio_lowest"] = lowest;
    state.counters["round_ratio_highest"] = highest;
  }
}
BENCHMARK(BM_SerialPollRate)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace

int main(int argc, char** argv) { return RunBenchmarksFromBinDir(argc, argv, KV_BENCH_BIN_DIR); }
