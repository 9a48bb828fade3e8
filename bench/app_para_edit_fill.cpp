// The parameter editing view on the largest shipped model (ZQ850 in hidden mode, every group
// shown), offscreen:
// - FillParamTree: binding a drive, all group and code rows built from the tables;
// - a full value update: every code's value changed, then one WM_DRIVE_PARAM update per group as
//   a read of all groups brings them (every value cell rewritten);
// - the same update with nothing changed (no cell touched).
#include "app/model/language_text.h"
#include "app/model/machine.h"
#include "app/model/drive_messages.h"
#include "app/model/para_edit_rows.h"
#include "app/model/settings.h"
#include "app/model/table_loading.h"
#include "app/views/parameters/FormviewParaEdit.h"

#include <QApplication>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>

namespace {

constexpr const char* kModel = "ZQ850";

struct Setup {
  std::unique_ptr<CMachine> drive;
  std::unique_ptr<CFormviewParaEdit> view;
  std::vector<tagParaGroupRow> rows;
  int codes = 0;
};

Setup& Shared() {
  static Setup s = [] {
    Setup out;
    SetAppFolder(KV_BENCH_BIN_DIR);
    LoadLanguageList();
    SelectLanguage("EN");
    g_strNoValue = GetLangText("IDS_CKeloVantixApp_str2");
    CReadExcelConfigure reader;
    if (reader.LoadConfigTables(g_strAppDir, "EN") != 0) std::abort();
    g_bHiddenMode = true;
    out.drive = std::make_unique<CMachine>(kModel, "", false);
    out.view = std::make_unique<CFormviewParaEdit>();
    out.view->resize(1400, 900);
    out.view->show();
    out.rows = ParaEditRows(*out.drive, true);
    for (const tagParaGroupRow& r : out.rows) out.codes += static_cast<int>(r.codes.size());
    return out;
  }();
  return s;
}

void Update(Setup& s) {
  for (const tagParaGroupRow& r : s.rows)
    s.view->UpdateParamValues(DriveParamLParam(r.group, 0, static_cast<int>(r.codes.size())));
}

void BM_FillParamTree(benchmark::State& state) {
  Setup& s = Shared();
  for (auto _ : state) s.view->FillParamTree(s.drive.get(), true);
  state.counters["groups"] = static_cast<double>(s.rows.size());
  state.counters["codes"] = s.codes;
}
BENCHMARK(BM_FillParamTree)->Unit(benchmark::kMillisecond);

void BM_FullValueUpdate(benchmark::State& state) {
  Setup& s = Shared();
  s.view->FillParamTree(s.drive.get(), true);
  std::uint16_t base = 1;
  for (auto _ : state) {
    state.PauseTiming();
    for (const tagParaGroupRow& r : s.rows)
      for (const tagParaCodeRow& c : r.codes) s.drive->m_paraValue[c.group][c.index] = static_cast<std::uint16_t>(base + c.index);
    base = static_cast<std::uint16_t>(base == 1 ? 2 : 1);
    state.ResumeTiming();
    Update(s);
  }
  state.counters["codes"] = s.codes;
}
BENCHMARK(BM_FullValueUpdate)->Unit(benchmark::kMillisecond);

void BM_UnchangedValueUpdate(benchmark::State& state) {
  Setup& s = Shared();
  s.view->FillParamTree(s.drive.get(), true);
  for (auto _ : state) Update(s);
}
BENCHMARK(BM_UnchangedValueUpdate)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  Shared().view.reset();
  Shared().drive.reset();
  FreeAllModelTables();
  FreeLanguageList();
  benchmark::Shutdown();
  return 0;
}
