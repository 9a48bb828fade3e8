// The oscilloscope window's live run against drivesim over UDP: ten channels of one drive
// streamed at 32 ms, auto-save on, the view at a 600 s span in a 1000 x 700 window offscreen,
// its timers in the event loop as the program runs them, for KV_BENCH_SECONDS (default 30). Reported: packets the
// simulator sent and the view received (and any missing), timer 0's jitter (how far the
// intervals between live repaints stray from its 800 ms), CPU time per second of stream (the
// whole process: receive thread, auto-save, painting) and the paint times' 95th percentile.
#include "app/model/drive_link_port.h"
#include "app/model/drive_messages.h"
#include "app/model/machine.h"
#include "app/model/machine_list.h"
#include "app/model/settings.h"
#include "app/model/view_services.h"
#include "app/scope/osci_drives.h"
#include "communicate/commu_action.h"
#include "platform/message.h"
#include "app/views/scope/FormViewFrameOsci.h"
#include "tests/app/views/scope/osci_stream_run.h"

#include "bench/bench_drive.h"
#include "bench/bench_main.h"

#include <QApplication>

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <deque>
#include <filesystem>
#include <memory>
#include <mutex>

namespace {

constexpr int kChannels = 10;

struct Setup : BenchDriveSetup {
  int port = 0;
  std::unique_ptr<CFormViewFrameOsci> window;
  CFormviewOsciView* view = nullptr;
  std::mutex uiMutex;
  std::deque<std::function<void()>> uiWork;

  // The main frame's share: write results to the view, posted work run in order.
  static void Handle(const platform::PostedMessage& m) {
    if (m.msg == WM_WRITE_RESULT && g_pOsciView)
      g_pOsciView->OnSamplingWriteReply(reinterpret_cast<CMachine*>(m.wParam), m.lParam);
  }
  void Dispatch() {
    while (auto m = sink->TryPop()) Handle(*m);
    for (;;) {
      std::function<void()> work;
      {
        std::lock_guard lock(uiMutex);
        if (uiWork.empty()) return;
        work = std::move(uiWork.front());
        uiWork.pop_front();
      }
      work();
    }
  }
  bool PumpUntil(const std::function<bool()>& done, int timeoutMs) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (std::chrono::steady_clock::now() < end) {
      Dispatch();
      if (done()) return true;
      if (auto m = sink->WaitPop(std::chrono::milliseconds(20))) Handle(*m);
    }
    return false;
  }

  bool Start() {
    const std::string bin = BinFolder();
    if (!LoadProgram("ZQ150")) return false;
    port = drivesim_test::FreeUdpPortPair();
    if (port <= 0) return Fail("no free UDP ports");
    if (!sim.Start({"--model", "ZQ150", "--database", bin + "/Database", "--udp", "127.0.0.2", "--port",
                    std::to_string(port)},
                   &error))
      return false;
    std::vector<std::string> lines;
    if (!sim.WaitReady(&lines, 20000)) return Fail("drivesim did not start");
    g_nEthTimeOut = 150;
    g_nEthRetry = 1;
    g_bRetryConnect = true;
    g_CommuAction.SetEthernetBindAddress("127.0.0.1");
    SetUiPoster([this](std::function<void()> work) {
      std::lock_guard lock(uiMutex);
      uiWork.push_back(std::move(work));
    });
    if (!MakeDrive("kv_bench_scope_stream", "ZQ150", "Pump", kLinkEthernet, 0x7F000002)) return false;
    std::filesystem::create_directories(dir / "auto");
    if (!drive->ConnectEthernet(static_cast<std::uint16_t>(port), static_cast<std::uint16_t>(port + 1)))
      return Fail("connect failed: " + g_CommuAction.GetLastError());
    if (!PumpUntil([&] { return drive->m_connState == kConnOnline; }, 8000)) return Fail("the drive did not come online");
    g_DriveList = {drive.get()};

    InitOsciStore();
    window = std::make_unique<CFormViewFrameOsci>();
    view = window->View();
    window->resize(1000, 700);
    window->show();
    // The window is up before a run starts: its first paint (fonts, the picture) is not the run's.
    QCoreApplication::processEvents();
    g_strOsciAutoSaveDir = (dir / "auto").string();
    g_bOsciAutoSave = 1;
    view->SetTimeSpan(600.0f);
    const tagSignalTable* table = BindOsciSignalTable(*drive);
    if (!table) return Fail("no signal table");
    const std::vector<int> registers = osci_check::DistinctSignalRegisters(*table, kChannels);
    if (static_cast<int>(registers.size()) != kChannels) return Fail("too few signals");
    for (int k = 0; k < kChannels; ++k) {
      if (!view->Controller().CreateChannelFromSignal(0, registers[static_cast<std::size_t>(k)], k))
        return Fail("channel not made");
      ++g_OsciStore.nChannels;
      ++drive->m_osciChannelCount;
    }
    view->OnCommand(CFormviewOsciView::ID_OSC_RUN);
    view->OnRun();
    if (!PumpUntil([&] { return view->IsRunning(); }, 8000)) return Fail("the handshake did not finish");
    return true;
  }

  ~Setup() {
    if (view && sink) {
      view->StopAll();
      PumpUntil([&] { return !view->IsRunning(); }, 5000);
    }
    window.reset();
    g_DriveList.clear();
    RefreshOsciDriveSnapshot();
    drive.reset();
    SetUiPoster(nullptr);
    g_CommuAction.SetEthernetBindAddress("");
  }
};

void BM_OsciStreamRun(benchmark::State& state) {
  const char* env = std::getenv("KV_BENCH_SECONDS");
  const int seconds = env ? std::max(1, std::atoi(env)) : 30;
  Setup s;
  if (!s.Start()) {
    state.SkipWithError(s.error.c_str());
    return;
  }
  osci_check::tagStreamFigures f;
  long sent = 0;
  for (auto _ : state) {
    f = osci_check::RunStream(*s.view, seconds, kChannels, [&s] { s.Dispatch(); });
    sent = osci_check::SimSequence(s.sim.Control("127.0.0.2 state"));
    state.SetIterationTime(seconds);
  }
  osci_check::PrintStreamFigures(f, sent);
  state.counters["packets_sent"] = static_cast<double>(sent);
  state.counters["packets_received"] = f.received;
  state.counters["packets_missing"] = f.missing;
  state.counters["watchdog_stopped"] = f.running ? 0 : 1;
  state.counters["timer0_jitter_median_ms"] = osci_check::Percentile(f.jitterMs, 0.5);
  state.counters["timer0_jitter_p95_ms"] = osci_check::Percentile(f.jitterMs, 0.95);
  state.counters["cpu_ms_per_stream_s"] = f.cpuMsPerSecond;
  state.counters["paint_p95_ms"] = osci_check::Percentile(f.paintMs, 0.95);
}
BENCHMARK(BM_OsciStreamRun)->UseManualTime()->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  QApplication app(argc, argv);
  return RunBenchmarksFromBinDir(argc, argv, KV_BENCH_BIN_DIR);
}
