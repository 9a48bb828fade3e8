// 86,400 state appends (one a second for a whole day) into one drive's state file of today,
// through the record store as the recorder thread calls it: duplicate test, write, flush.
// Run on the temporary folder's disk and, when present, on /dev/shm, where no flush waits for a
// disk and only the library's own cost remains.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "filebase/ConverterFile.h"
#include "platform/clock.h"

namespace {

constexpr int kAppends = 86'400;
constexpr int kWindow = 1'000;

std::string MakeFolder(const std::filesystem::path& base) {
  std::string pattern = (base / "kvbench-XXXXXX").string();
  std::vector<char> buf(pattern.begin(), pattern.end());
  buf.push_back('\0');
  const char* made = mkdtemp(buf.data());
  return made ? std::string(made) : std::string();
}

void StateAppends(benchmark::State& state, const std::filesystem::path& base) {
  setenv("TZ", "UTC", 1);
  tzset();
  for (auto _ : state) {
    const std::string dir = MakeFolder(base);
    if (dir.empty()) {
      state.SkipWithError("no temporary folder");
      return;
    }
    platform::ManualClock clock(platform::FromLocalTime({2026, 6, 15, 0, 0, 0, 0}));
    double firstUs = 0, lastUs = 0, totalS = 0;
    {
      CConverterFile store;
      tagConverterInfo entry;
      entry.name = "Drive";
      entry.model = "ZQ45";
      if (store.Open(dir, &entry) != EM_SUCCESS) {
        state.SkipWithError("store did not open");
        return;
      }
      tagValueInfo rec;
      rec.nValues = 11;  // time of day and twenty status values, two per value
      using Clock = std::chrono::steady_clock;
      const auto start = Clock::now();
      auto windowStart = start;
      for (int i = 0; i < kAppends; ++i) {
        if (i == kAppends - kWindow) windowStart = Clock::now();
        rec.values[0] = i * 1000;
        for (int v = 1; v < 11; ++v) rec.values[v] = (i * 31 + v) & 0xFFFF;
        if (!store.AddState(rec)) {
          state.SkipWithError("append failed");
          return;
        }
        clock.Advance(1000);
        if (i == kWindow - 1) firstUs = std::chrono::duration<double, std::micro>(Clock::now() - start).count() / kWindow;
      }
      const auto end = Clock::now();
      lastUs = std::chrono::duration<double, std::micro>(end - windowStart).count() / kWindow;
      totalS = std::chrono::duration<double>(end - start).count();
      const auto day = store.GetStateByTime(6, 15);
      if (!day || day->size() != static_cast<std::size_t>(kAppends)) state.SkipWithError("records missing");
    }
    state.counters["total_s"] = totalS;
    state.counters["first1000_us"] = firstUs;
    state.counters["last1000_us"] = lastUs;
    state.counters["last_over_first"] = firstUs > 0 ? lastUs / firstUs : 0;
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }
}

void BM_StateAppendsDisk(benchmark::State& state) { StateAppends(state, std::filesystem::temp_directory_path()); }
void BM_StateAppendsShm(benchmark::State& state) {
  if (!std::filesystem::is_directory("/dev/shm")) {
    state.SkipWithError("no /dev/shm");
    return;
  }
  StateAppends(state, "/dev/shm");
}

}  // namespace

BENCHMARK(BM_StateAppendsShm)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(BM_StateAppendsDisk)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK_MAIN();
