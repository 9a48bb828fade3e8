#pragma once
// A live run of the oscilloscope view measured as the program runs it: the event loop with the
// view's own timers, the messages handed on every 5 ms, for a number of seconds. What it gives
// is for reading (packets, timer 0's regularity, CPU time, paint times), never a limit.
#include "app/views/scope/FormviewOsciView.h"
#include "tests/app/scope/sampling/osci_ring_check.h"

#include <QElapsedTimer>
#include <QEvent>
#include <QEventLoop>
#include <QTimer>

#include <sys/resource.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

namespace osci_check {

inline double CpuSeconds() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
         static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

inline double Percentile(std::vector<double> v, double p) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v[std::min(v.size() - 1, static_cast<std::size_t>(p * static_cast<double>(v.size())))];
}

// The sequence of the simulator's latest packet in its state line ("... sequence N").
inline long SimSequence(const std::string& state) {
  const std::size_t at = state.find("sequence ");
  return at == std::string::npos ? -1 : std::atol(state.c_str() + at + 9);
}

// Paint times, and the moments of the full paints, which a live chart makes at timer 0.
class PaintClock : public QObject {
 public:
  explicit PaintClock(CFormviewOsciView& view) : m_view(view) { m_clock.start(); }
  bool eventFilter(QObject* watched, QEvent* e) override {
    if (watched != &m_view || e->type() != QEvent::Paint) return false;
    const int fullBefore = m_view.FullPaintCount();
    const qint64 t0 = m_clock.nsecsElapsed();
    static_cast<QObject&>(m_view).event(e);
    paintMs.push_back(static_cast<double>(m_clock.nsecsElapsed() - t0) / 1e6);
    if (m_view.FullPaintCount() != fullBefore) fullPaintAtMs.push_back(static_cast<double>(t0) / 1e6);
    return true;
  }
  std::vector<double> paintMs;
  std::vector<double> fullPaintAtMs;

 private:
  CFormviewOsciView& m_view;
  QElapsedTimer m_clock;
};

struct tagStreamFigures {
  int seconds = 0;
  int channels = 0;
  bool running = false;         // still running at the end (no watchdog stop)
  std::uint32_t received = 0;   // packets of channel 0 from the run's start to its newest
  std::uint32_t firstSeq = 0;
  std::uint32_t missing = 0;    // over every channel
  int periodMs = 0;             // timer 0
  std::vector<double> jitterMs; // |interval between live repaints - period|
  double cpuMsPerSecond = 0;
  std::vector<double> paintMs;
};

// Runs the view's event loop for `seconds`, dispatch() every 5 ms, and reads the rings of
// `channels` channels at the end.
inline tagStreamFigures RunStream(CFormviewOsciView& view, int seconds, int channels,
                                  const std::function<void()>& dispatch) {
  tagStreamFigures f;
  f.seconds = seconds;
  f.channels = channels;
  f.periodMs = view.TimerPeriod(CFormviewOsciView::kTimerPlot);
  PaintClock clock(view);
  view.installEventFilter(&clock);
  QEventLoop loop;
  QTimer messages;
  QObject::connect(&messages, &QTimer::timeout, dispatch);
  messages.start(5);
  QTimer::singleShot(seconds * 1000, &loop, &QEventLoop::quit);
  const double cpu0 = CpuSeconds();
  loop.exec();
  f.cpuMsPerSecond = 1000.0 * (CpuSeconds() - cpu0) / seconds;
  messages.stop();
  view.removeEventFilter(&clock);

  f.running = view.IsRunning();
  const std::uint32_t last = Newest(0);
  f.firstSeq = RunStart(0);
  f.received = last >= f.firstSeq ? last - f.firstSeq + 1 : 0;
  for (int k = 0; k < channels; ++k) f.missing += MissingPackets(k, last);
  for (std::size_t i = 1; i < clock.fullPaintAtMs.size(); ++i)
    f.jitterMs.push_back(std::abs(clock.fullPaintAtMs[i] - clock.fullPaintAtMs[i - 1] - f.periodMs));
  f.paintMs = std::move(clock.paintMs);
  return f;
}

inline void PrintStreamFigures(const tagStreamFigures& f, long sent) {
  std::printf(
      "oscilloscope run %d s, %d channels at 32 ms: packets sent %ld, received %u (from sequence %u), missing %u, "
      "%s; timer 0 (%d ms) jitter median %.1f ms, p95 %.1f ms, worst %.1f ms over %zu repaints; CPU %.1f ms per "
      "second of stream; paint p95 %.2f ms, worst %.2f ms over %zu paints\n",
      f.seconds, f.channels, sent, f.received, f.firstSeq, f.missing, f.running ? "still running" : "STOPPED",
      f.periodMs, Percentile(f.jitterMs, 0.5), Percentile(f.jitterMs, 0.95), Percentile(f.jitterMs, 1.0),
      f.jitterMs.size(), f.cpuMsPerSecond, Percentile(f.paintMs, 0.95), Percentile(f.paintMs, 1.0), f.paintMs.size());
}

}  // namespace osci_check
