// One ZQ150 drive object on a serial link at 115200 baud, 8E1, against drivesim pacing its
// replies at the baud rate with the 3.5-character silences. The status table's polling periods
// are set to "every visit", so the drive's two status runs (12 registers each) go out back to
// back. Reported: status polls per second, the rate the line allows for the same frames as the
// simulator plays it (the 1.75 ms silence before each reply, then its characters of 11 bits; the
// request crosses the pseudo-terminal at once) and their ratio. The once-a-second fault-code read shares the wire and is not counted as a poll.
#include "app/model/drive_link_port.h"
#include "app/model/drive_messages.h"
#include "communicate/commu_action.h"

#include "bench/bench_drive.h"
#include "bench/bench_main.h"

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>

namespace {

constexpr int kBaud = 115200;
constexpr int kPollsPerRun = 200;

// Line time of one read of n registers: the silence before the reply (1.75 ms above 19200
// baud), then the reply's 5 + 2n characters of 11 bits.
double WireSeconds(int n) { return 1.75e-3 + (5.0 + 2.0 * n) * 11.0 / kBaud; }

struct Setup : BenchDriveSetup {
  bool Start() {
    const std::string bin = BinFolder();
    if (!LoadProgram("ZQ150")) return false;
    // Every status run is polled on every visit of the cyclic list.
    tagStatusTable* status = FindModelTables("ZQ150", "")->status;
    for (int r = 0; r < status->count; ++r) status->rows[r].planPeriod = status->rows[r].planPeriod / 10 * 10;

    if (!sim.Start({"--model", "ZQ150", "--database", bin + "/Database", "--rtu", "--baud", std::to_string(kBaud),
                    "--parity", "e", "--no-stdin"},
                   &error))
      return false;
    std::string path;
    std::vector<std::string> lines;
    if (!sim.ReadLine(&path) || !sim.WaitReady(&lines, 20000)) return Fail("drivesim did not start");
    g_CommuAction.SetComPortResolver([path](int) { return path; });
    g_nComTimeOut = 200;
    g_nComRetry = 1;
    g_bRetryConnect = true;
    if (!MakeDrive("kv_bench_app", "ZQ150", "Drive1", kLinkSerial, 1)) return false;
    if (!drive->ConnectSerial({1, kBaud, 8, 1, 'e'})) return Fail("connect failed: " + g_CommuAction.GetLastError());
    return true;
  }
};

void BM_SerialStatusPollRate(benchmark::State& state) {
  Setup s;
  if (!s.Start()) {
    state.SkipWithError(s.error.c_str());
    return;
  }
  double polls = 0, wire = 0, seconds = 0;
  // The first replies bring the drive online and read its identity: not part of the cycle.
  while (s.sink->WaitPop(std::chrono::milliseconds(2000)) && s.drive->m_statusReplyCount < 2) {
  }
  for (auto _ : state) {
    while (s.sink->TryPop()) {
    }
    const auto start = std::chrono::steady_clock::now();
    int n = 0;
    double w = 0;
    while (n < kPollsPerRun) {
      auto m = s.sink->WaitPop(std::chrono::milliseconds(2000));
      if (!m) {
        state.SkipWithError("the polls stopped");
        return;
      }
      if (m->msg != WM_DRIVE_STATUS) continue;
      ++n;
      w += WireSeconds(LParamHigh16(m->lParam));
    }
    const double t = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    state.SetIterationTime(t);
    polls += n;
    wire += w;
    seconds += t;
  }
  state.counters["polls_per_s"] = polls / seconds;
  state.counters["wire_polls_per_s"] = polls / wire;
  state.counters["fraction_of_wire"] = wire / seconds;
}
BENCHMARK(BM_SerialStatusPollRate)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return RunBenchmarksFromBinDir(argc, argv, KV_BENCH_BIN_DIR); }
