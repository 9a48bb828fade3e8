// Trend files of the largest recording, 20 channels of 1,280,000 samples (a 102 MB file): how
// fast CTrend::SaveRecording writes one as a new file (synced and renamed into place) and how
// fast CTrend::OpenRecording reads it back whole into the store, in MB/s of file, on the
// temporary folder (TMPDIR) and, where there is one, on /dev/shm (no disk).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>

#include "app/model/model_tables.h"
#include "app/scope/chart/Trend.h"

namespace {

class OneDrive : public IOsciDrives {
 public:
  bool IsDriveOnline(int driveNo) const override { return driveNo == 1; }
  void ClearChannelCounts() override {}
  std::string DriveName(int driveNo) const override { return driveNo == 1 ? "M1" : ""; }
};

// Twenty full channels of a model whose signal table has the speed at register 100.
void FillStore() {
  static const bool once = [] {
    InitOsciStore();
    auto* item = new tagMachineListItem;
    item->model = "ZQ150";
    SetMachineListItem(0, item);
    tagModelTables* t = GetModelTables("ZQ150", "V2.10");
    auto* table = new tagSignalTable;
    table->entries[0].name = "Speed";
    table->entries[0].value0 = 100;
    table->entries[0].unit = "rpm";
    table->count = 1;
    t->ethSignals = table;
    return true;
  }();
  (void)once;
  for (int k = 0; k < kOsciChannelSlots; ++k) {
    tagOsciChannel& c = g_OsciStore.Channel[k];
    c.bEnabled = 1;
    c.nDriveNo = 1;
    c.nLinkType = 1;
    c.nRegister = 100;
    c.nRow = 0;
    c.nOrder = k;
    OsciTextSet(c.szModel, "ZQ150");
    OsciTextSet(c.szVersion, "V2.10");
    for (int i = 0; i < kOsciRingLength; ++i) OsciCellStore(c.pRing[i], (i * 31 + k) & 0xFFFF);
  }
  g_OsciStore.nChannels = kOsciChannelSlots;
}

std::string BenchFolder(bool shm) {
  const std::filesystem::path base = shm ? std::filesystem::path("/dev/shm") : std::filesystem::temp_directory_path();
  return (base / ("kv-bench-trend-" + std::to_string(getpid()))).string();
}

void SaveFull(benchmark::State& state) {
  const bool shm = state.range(0) != 0;
  if (shm && !std::filesystem::is_directory("/dev/shm")) {
    state.SkipWithError("no /dev/shm");
    return;
  }
  FillStore();
  OneDrive drives;
  CTrend trend(drives);
  trend.m_nPeriodMs = 32;
  trend.m_fSpanSec = 10.0f;
  const std::string folder = BenchFolder(shm);
  std::filesystem::create_directories(folder);
  const std::string path = folder + "/full.osc";
  for (auto _ : state)
    if (trend.SaveRecording(0, path, 1, kOsciRingLength - 1, false) != 0) state.SkipWithError("save failed");
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(std::filesystem::file_size(path)));
  std::filesystem::remove_all(folder);
}

void OpenFull(benchmark::State& state) {
  const bool shm = state.range(0) != 0;
  if (shm && !std::filesystem::is_directory("/dev/shm")) {
    state.SkipWithError("no /dev/shm");
    return;
  }
  FillStore();
  OneDrive drives;
  CTrend trend(drives);
  trend.m_nPeriodMs = 32;
  trend.m_fSpanSec = 10.0f;
  const std::string folder = BenchFolder(shm);
  std::filesystem::create_directories(folder);
  const std::string path = folder + "/full.osc";
  if (trend.SaveRecording(0, path, 1, kOsciRingLength - 1, false) != 0) {
    state.SkipWithError("save failed");
    return;
  }
  for (auto _ : state)
    if (trend.OpenRecording(path, 1) != 0) state.SkipWithError("open failed");
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(std::filesystem::file_size(path)));
  std::filesystem::remove_all(folder);
}

}  // namespace

BENCHMARK(SaveFull)->ArgName("shm")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(OpenFull)->ArgName("shm")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_MAIN();
