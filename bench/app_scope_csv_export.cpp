// The CSV export of 20 channels of 1,200,000 samples each: half shown as integers, half with one
// decimal (scale 10), with a progress callback as the view's progress bar uses it. MB/s of CSV
// text written, on the temporary folder (TMPDIR) and, where there is one, on /dev/shm (no disk).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>

#include "app/scope/chart/Trend.h"
#include "app/scope/files/trend_csv.h"

namespace {

// CTrend needs a drive source to be built; this one reports every drive offline, so the export
// works from the filled store alone.
class NoDrives : public IOsciDrives {
 public:
  bool IsDriveOnline(int) const override { return false; }
  void ClearChannelCounts() override {}
};

constexpr std::int32_t kSamples = 1'200'000;

// The store is initialised once per process, but the channel settings and samples are written
// again on each call, so both folder runs export the same data.
void FillStore() {
  static const bool once = [] {
    InitOsciStore();
    return true;
  }();
  (void)once;
  for (int k = 0; k < kOsciChannelSlots; ++k) {
    tagOsciChannel& c = g_OsciStore.Channel[k];
    c.bEnabled = 1;
    c.nOrder = k;
    c.nRow = k;
    c.nScaleKind = 0;
    c.sScale = k % 2 ? 10 : 1;
    // The mask keeps values within 16 bits: on channel 2, sample 2114 gives 65534 + 2 = 65536,
    // which wraps to 0.
    for (int i = 0; i < kSamples; ++i) OsciCellStore(c.pRing[i], (i * 31 + k) & 0xFFFF);
  }
  g_OsciStore.nChannels = kOsciChannelSlots;
}

void ExportCsv(benchmark::State& state) {
  const bool shm = state.range(0) != 0;
  if (shm && !std::filesystem::is_directory("/dev/shm")) {
    state.SkipWithError("no /dev/shm");
    return;
  }
  FillStore();
  NoDrives drives;
  CTrend trend(drives);
  const std::filesystem::path base = shm ? std::filesystem::path("/dev/shm") : std::filesystem::temp_directory_path();
  // The process id keeps simultaneous runs apart, so the remove_all at the end deletes only this
  // run's folder.
  const std::filesystem::path folder = base / ("kv-bench-csv-" + std::to_string(getpid()));
  std::filesystem::create_directories(folder);
  const std::string path = (folder / "full.csv").string();
  std::int64_t calls = 0, done = 0;
  const auto name = [](int k) { return "M1\\Signal " + std::to_string(k); };
  // Keeps the last reported position for the completeness check after the loop.
  const auto progress = [&](std::int64_t d, std::int64_t) {
    ++calls;
    done = d;
  };
  for (auto _ : state)
    if (osci_files::ExportTrendCsv(trend, path, 1, 0, kSamples - 1, false, name, progress) != 0)
      state.SkipWithError("export failed");
  // Each pass writes the same data to the same path, so the last file's size stands for all; it
  // must be read before the folder is removed.
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(std::filesystem::file_size(path)));
  state.counters["values/s"] =
      benchmark::Counter(static_cast<double>(state.iterations()) * kSamples * kOsciChannelSlots,
                         benchmark::Counter::kIsRate);
  state.counters["progress_calls"] = static_cast<double>(calls) / static_cast<double>(state.iterations());
  // The last report must reach 1,200,000 x 20 = 24,000,000 values.
  if (done != static_cast<std::int64_t>(kSamples) * kOsciChannelSlots) state.SkipWithError("progress short");
  std::filesystem::remove_all(folder);
}

}  // namespace

// Wall-clock time counts waiting on the disk, which CPU time would leave out.
BENCHMARK(ExportCsv)->ArgName("shm")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK_MAIN();
