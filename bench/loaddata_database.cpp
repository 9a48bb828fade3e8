// Figures: the whole shipped Database per language (model list and every model's five
// tables plus the variants), and the file-level pieces: reading one large parameter table
// into cells, and parsing it.
#include "app/model/language_text.h"
#include "app/model/settings.h"
#include "app/model/table_loading.h"
#include "app/model/table_parsers.h"
#include "loaddata/table_text.h"

#include <benchmark/benchmark.h>

#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>

namespace fs = std::filesystem;

namespace {

// Times table loading at three depths: a full load through CReadExcelConfigure, splitting one
// file's text into cells, and parsing cells already in memory. The input folder is the
// environment's KV_BIN_DIR, or the path built in when that is not set. The full load and the
// parser run inside a Folder, which points the program's global settings at a copy of the data and
// selects the language; it has to be made first and outlive the loaded tables.
fs::path DataDir() {
  const char* env = std::getenv("KV_BIN_DIR");
  return env ? fs::path(env) : fs::path(KV_BIN_DIR);
}

// A private copy of the data, so that the language selection's write-back touches nothing.
struct Folder {
  fs::path dir = fs::temp_directory_path() / "kv_bench_loaddata";
  explicit Folder(const std::string& language) {
    // The folder name is fixed, so an aborted run may have left files here.
    fs::remove_all(dir);
    fs::create_directories(dir);
    for (const char* part : {"Database", "Language", "setting.ini"})
      fs::copy(DataDir() / part, dir / part, fs::copy_options::recursive);
    SetAppFolder(dir.string());
    LoadLanguageList();
    SelectLanguage(language);
  }
  ~Folder() {
    FreeAllModelTables();
    FreeLanguageList();
    fs::remove_all(dir);
  }
};

void BM_LoadShippedDatabase(benchmark::State& state, const char* language) {
  Folder folder(language);
  int files = 0;
  for (auto _ : state) {
    // Each pass starts without tables; the time therefore includes freeing those of the pass
    // before.
    FreeAllModelTables();
    CReadExcelConfigure reader;
    if (reader.LoadConfigTables(g_strAppDir, language) != 0 || !reader.GetFailedFiles().empty()) {
      state.SkipWithError("the shipped tables did not load");
      return;
    }
    files = reader.GetLoader().getFileCount() + 1;  // and the model list
  }
  state.counters["files"] = files;
  // The rate is files times passes over time, then inverted to seconds per file: 100 files in 10
  // passes taking 2 s give 500 per second, shown as 2 ms.
  state.counters["per_file"] =
      benchmark::Counter(static_cast<double>(files), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK_CAPTURE(BM_LoadShippedDatabase, EN, "EN")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_LoadShippedDatabase, DE, "DE")->Unit(benchmark::kMillisecond);

std::string LargestTable() { return (DataDir() / "Database" / "EN_ZQ5500_FUNCODE.db").string(); }

void BM_ReadCells(benchmark::State& state) {
  std::ifstream in(LargestTable(), std::ios::binary);
  // Read before the loop, so disk time stays out of the figure.
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  for (auto _ : state) {
    CStdStringArray grid;
    ParseTableText(text, grid);
    benchmark::DoNotOptimize(grid.getRow());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(text.size()));
}
BENCHMARK(BM_ReadCells)->Unit(benchmark::kMicrosecond);

struct Done {
  std::mutex mutex;
  std::condition_variable cv;
  bool done = false;
  static void OnEvent(void* ctx, int event, int, int) {
    if (event != KVLOAD_EVENT_ALL_DONE) return;
    auto* self = static_cast<Done*>(ctx);
    std::lock_guard lock(self->mutex);
    self->done = true;
    self->cv.notify_all();
  }
};

void BM_ParseFunCode(benchmark::State& state) {
  Folder folder("EN");
  CKVLoadData loader;
  Done done;
  loader.setCallBack(&Done::OnEvent, &done);
  loader.addLoadFilePath(LargestTable());
  loader.startWork();
  {
    std::unique_lock lock(done.mutex);
    // done stays set, so a load that finished before this wait is not missed.
    done.cv.wait(lock, [&] { return done.done; });
  }
  for (auto _ : state) {
    auto block = std::make_unique<tagModelTables>();
    if (ParseFunCodeTable(loader, 0, block.get()) != 0) state.SkipWithError("parse failed");
    FreeModelTables(block.get(), true);
  }
  // Comes before the locals go: done is destroyed before loader, which was given its address for
  // the callback.
  loader.exitThread();
}
BENCHMARK(BM_ParseFunCode)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
