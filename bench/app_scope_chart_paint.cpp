// The chart's full screen paint (surround, labels, frame, grid, curves, cursors) into a QImage
// with a plot 1536 pixels wide, with the rings full of noise:
// - S in {2,000; 20,000; 200,000; 1,200,000} samples per screen x {1, 20} channels, Ethernet and
//   serial: median and p95 ms of a paint, and the primitives one paint draws;
// - the ratio of the p95 of 20 Ethernet channels at 1,200,000 to that at 20,000 (goal <= 2; the
//   p95 at 1,200,000 goal <= 16 ms);
// - the oscilloscope view itself (1920 x 1000, the same 1536-pixel plot, 20 Ethernet channels):
//   a full repaint of the window against the repaint of one cursor drag step, which composes the
//   cursors on the cached chart, as median and p95 ms, and their ratio (goal <= 1/10).
#include "app/scope/chart/TrendChart.h"
#include "app/scope/chart/recording_canvas.h"
#include "app/scope/ui/qimage_canvas.h"
#include "app/views/scope/FormviewOsciView.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QMouseEvent>
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

class NoDrives : public IOsciDrives {
 public:
  bool IsDriveOnline(int) const override { return false; }
  void ClearChannelCounts() override {}
};

class NoDriveTexts : public IOsciDriveTexts {
 public:
  bool HasDrive(int) const override { return false; }
  std::string DriveName(int) const override { return {}; }
  int ConnState(int) const override { return 0; }
  std::string RunStateText(int) const override { return {}; }
  bool SignalName(int, int, std::string*) const override { return false; }
  std::string SignalOptionText(int, int) const override { return {}; }
};

constexpr int kWidth = 1536;

// The store with every ring full of a noisy wave, once per run.
void FillStore() {
  static const bool filled = [] {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    static int argc = 1;
    static char name[] = "bench_scope_chart";
    static char* argv[] = {name, nullptr};
    static QApplication app(argc, argv);
    InitOsciStore();
    std::mt19937 rng(1);
    std::uniform_int_distribution<std::int32_t> noise(-300, 300);
    for (int k = 0; k < kOsciChannelSlots; ++k) {
      for (std::int32_t i = 0; i < kOsciRingLength; ++i)
        g_OsciStore.Ring[k][i] = (i / 997 + k * 400) % 8000 - 4000 + noise(rng);
      RebuildOsciBlocks(k);
    }
    return true;
  }();
  (void)filled;
}

void UseChannels(int channels, int link) {
  for (int k = 0; k < kOsciChannelSlots; ++k) {
    tagOsciChannel& c = g_OsciStore.Channel[k];
    c.bEnabled = k < channels;
    c.bShown = k < channels;
    c.nLinkType = link;
    c.nOrder = k;
    c.nScaleKind = 0;
    c.sScale = 1;
    c.nScaleMin = -5000;
    c.nScaleMax = 5000;
    c.nPenWidth = 1;
    c.nPenStyle = 0;
    c.crColour = kOsciDefaultColours[k];
  }
}

double Percentile(std::vector<double> v, double p) {
  std::sort(v.begin(), v.end());
  return v[std::min(v.size() - 1, static_cast<std::size_t>(p * static_cast<double>(v.size())))];
}

std::map<std::pair<int, int>, double> g_p95;  // (channels, S) of Ethernet paints -> p95 ms

void BM_ChartPaint(benchmark::State& state) {
  const auto samples = static_cast<std::int32_t>(state.range(0));
  const int channels = static_cast<int>(state.range(1));
  const int link = static_cast<int>(state.range(2));
  FillStore();
  UseChannels(channels, link);
  NoDrives drives;
  NoDriveTexts texts;
  CTrend trend(drives);
  trend.SetIndexes(654'321, kOsciRingLength);
  trend.SetSamplesPerScreen(samples);
  trend.m_fSpanSec = static_cast<float>(samples) / 64.0f * 0.032f;
  CTrendPlot plot(trend, texts);
  QImage image(kWidth + 280, 700, QImage::Format_RGB32);
  plot.SetPlotRect(140, 40, 140 + kWidth, 640, 0, 0, image.width(), image.height());
  CTrendChart chart(trend, plot, [] { return platform::LocalTime{}; });
  const tagOsciRect client{0, 0, image.width(), image.height()};

  CRecordingCanvas counted;
  PaintOsciScreen(counted, chart, plot, client);

  std::vector<double> ms;
  for (auto _ : state) {
    const auto t0 = std::chrono::steady_clock::now();
    {
      CQImageCanvas dc(image);
      PaintOsciScreen(dc, chart, plot, client);
    }
    const auto t1 = std::chrono::steady_clock::now();
    ms.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
    benchmark::DoNotOptimize(image.constBits());
  }
  state.counters["median_ms"] = Percentile(ms, 0.5);
  state.counters["p95_ms"] = Percentile(ms, 0.95);
  state.counters["primitives"] = static_cast<double>(counted.primitives.size());
  if (link == 1) g_p95[{channels, samples}] = Percentile(ms, 0.95);
  UseChannels(0, 1);
}
BENCHMARK(BM_ChartPaint)
    ->ArgNames({"S", "channels", "ethernet"})
    ->ArgsProduct({{2'000, 20'000, 200'000, 1'200'000}, {1, 20}, {1, 0}})
    ->Unit(benchmark::kMillisecond)
    ->MinTime(0.5);

// Runs after the paints: how much more a 60-fold span costs.
void BM_ChartPaintRatio(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(g_p95.size());
  const auto big = g_p95.find({20, 1'200'000}), small = g_p95.find({20, 20'000});
  if (big == g_p95.end() || small == g_p95.end() || small->second <= 0.0) {
    state.SkipWithError("the 20-channel Ethernet paints did not run");
    return;
  }
  state.counters["p95_1.2M_ms"] = big->second;
  state.counters["p95_20k_ms"] = small->second;
  state.counters["ratio_1.2M_20k"] = big->second / small->second;
}
BENCHMARK(BM_ChartPaintRatio)->Iterations(1);

// Paint events the view received.
class PaintCounter : public QObject {
 public:
  int paints = 0;

 protected:
  bool eventFilter(QObject*, QEvent* e) override {
    if (e->type() == QEvent::Paint) ++paints;
    return false;
  }
};

void SendMouse(QWidget& w, QEvent::Type type, QPoint p, Qt::MouseButton button, Qt::MouseButtons buttons) {
  QMouseEvent e(type, QPointF(p), w.mapToGlobal(QPointF(p)), button, buttons, Qt::NoModifier);
  QCoreApplication::sendEvent(&w, &e);
}

std::map<std::pair<int, int>, double> g_viewMedian;  // (S, drag) -> median ms

// drag 0: the window repainted in full after the chart changed; drag 1: one step of a cursor
// drag, from the mouse move to the end of its paint.
void BM_ViewRepaint(benchmark::State& state) {
  const auto samples = static_cast<std::int32_t>(state.range(0));
  const bool drag = state.range(1) != 0;
  FillStore();
  UseChannels(20, 1);
  {
    CFormviewOsciView view;
    view.resize(kWidth * 5 / 4, 1000);
    view.show();
    view.Trend().SetIndexes(654'321, kOsciRingLength);
    view.Trend().SetSamplesPerScreen(samples);
    view.Trend().m_fSpanSec = static_cast<float>(samples) / 64.0f * 0.032f;
    PaintCounter counter;
    view.installEventFilter(&counter);
    QCoreApplication::processEvents();
    const tagOsciRect plot = view.Plot().m_rcPlot;
    if (drag) SendMouse(view, QEvent::MouseButtonPress, {plot.left, plot.top - 6}, Qt::LeftButton, Qt::LeftButton);
    const int fullBefore = view.FullPaintCount(), paintsBefore = counter.paints;
    std::vector<double> ms;
    int step = 0;
    for (auto _ : state) {
      const auto t0 = std::chrono::steady_clock::now();
      if (drag) {
        const int x = plot.left + 100 + (step++ * 37) % (plot.right - plot.left - 200);
        SendMouse(view, QEvent::MouseMove, {x, (plot.top + plot.bottom) / 2}, Qt::NoButton, Qt::LeftButton);
      } else {
        view.InvalidatePlot();
      }
      QCoreApplication::processEvents();
      const auto t1 = std::chrono::steady_clock::now();
      ms.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
    }
    if (drag) SendMouse(view, QEvent::MouseButtonRelease, {plot.left, plot.top}, Qt::LeftButton, Qt::NoButton);
    state.counters["median_ms"] = Percentile(ms, 0.5);
    state.counters["p95_ms"] = Percentile(ms, 0.95);
    // One paint event a step; full paints of the chart only where the chart changed.
    state.counters["paints_per_step"] = static_cast<double>(counter.paints - paintsBefore) / static_cast<double>(ms.size());
    state.counters["chart_paints_per_step"] =
        static_cast<double>(view.FullPaintCount() - fullBefore) / static_cast<double>(ms.size());
    g_viewMedian[{samples, drag ? 1 : 0}] = Percentile(ms, 0.5);
  }
  UseChannels(0, 1);
}
BENCHMARK(BM_ViewRepaint)
    ->ArgNames({"S", "drag"})
    ->ArgsProduct({{20'000, 1'200'000}, {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->MinTime(0.5);

void BM_CursorDragRatio(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(g_viewMedian.size());
  for (const std::int32_t samples : {20'000, 1'200'000}) {
    const auto full = g_viewMedian.find({samples, 0}), drag = g_viewMedian.find({samples, 1});
    if (full == g_viewMedian.end() || drag == g_viewMedian.end() || full->second <= 0.0) {
      state.SkipWithError("the view repaints did not run");
      return;
    }
    state.counters["drag_over_full_S" + std::to_string(samples)] = drag->second / full->second;
  }
}
BENCHMARK(BM_CursorDragRatio)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
