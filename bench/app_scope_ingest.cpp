// The oscilloscope's sample ingestion, CTrend::AddPacket, with the rings wrapping:
// - time per body for 1, 10 and 20 word channels, and for the worst bit fan-out (20 bit channels
//   of one status word, so every body is written into all 20 rings); heap allocations per body,
//   counted by this program's operator new, must be 0;
// - the chart lock seen from both sides while the receive thread stores 10 channels: how long a
//   reader's GetIndexes takes (wait and hold) and how long one AddPacket takes, p50 and p99;
// - ClearData's time and the longest AddPacket while it runs (the fill is outside the lock).
// The stream brings 625 bodies a second per channel (one 64-sample packet every 32 ms x 20).
#include "app/scope/chart/Trend.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

// Counted by the operator new of bench/alloc_count.cpp.
long long AllocationCount();

namespace {

class AllOnline : public IOsciDrives {
 public:
  bool IsDriveOnline(int driveNo) const override { return driveNo == 1; }
  void ClearChannelCounts() override {}
};

void UseChannels(int channels, bool bits) {
  static const bool initialised = (InitOsciStore(), true);
  (void)initialised;
  for (int k = 0; k < kOsciChannelSlots; ++k) {
    tagOsciChannel& c = g_OsciStore.Channel[k];
    c.bEnabled = k < channels;
    c.nDriveNo = k < channels ? 1 : 0;
    c.nKind = bits ? 1 : 0;
    c.nRegister = bits ? 0x7010 : 0x7000 + k;
    c.nBit = bits ? k % 16 : 0;
    c.sScale = 1;
    c.nLinkType = 1;
  }
}

tagEthernetOscilloBody Body() {
  tagEthernetOscilloBody b{};
  for (int i = 0; i < 64; ++i) b.samples[i] = static_cast<std::uint16_t>(i * 997);
  return b;
}

double Percentile(std::vector<double>& v, double p) {
  if (v.empty()) return 0;
  const auto at = static_cast<std::size_t>(p * static_cast<double>(v.size() - 1));
  std::nth_element(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(at), v.end());
  return v[at];
}

double NsSince(std::chrono::steady_clock::time_point t) {
  return std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - t).count();
}

void BM_AddPacket(benchmark::State& state) {
  const int channels = static_cast<int>(state.range(0));
  const bool bits = state.range(1) != 0;
  UseChannels(channels, bits);
  AllOnline drives;
  CTrend trend(drives);
  tagEthernetOscilloBody body = Body();
  std::uint32_t seq = 0;
  auto store = [&] {
    for (int c = 0; c < channels; ++c) {
      body.channel = static_cast<std::uint16_t>(c);
      trend.AddPacket(body, seq);
    }
    ++seq;
  };
  for (auto _ : state) store();
  const double bodies = static_cast<double>(state.iterations()) * channels;
  state.counters["per_body"] = benchmark::Counter(bodies, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  state.counters["ring_wraps"] = static_cast<double>(seq / kOsciRingPackets);
  // Allocations over one more full turn of the rings, outside the timing loop (the benchmark
  // library allocates between its batches).
  const long long before = AllocationCount();
  for (int i = 0; i < kOsciRingPackets; ++i) store();
  state.counters["allocs_per_body"] =
      static_cast<double>(AllocationCount() - before) / (static_cast<double>(kOsciRingPackets) * channels);
  trend.ClearData();
}
BENCHMARK(BM_AddPacket)
    ->ArgNames({"channels", "bits"})
    ->Args({1, 0})
    ->Args({10, 0})
    ->Args({20, 0})
    ->Args({20, 1})
    ->MinTime(1.0);

// The receive thread: stores 10 word channels as fast as it can, timing every AddPacket, until
// it is stopped and joined.
class StoringThread {
 public:
  static constexpr int kChannels = 10;
  explicit StoringThread(CTrend& trend, bool yield) {
    UseChannels(kChannels, false);
    m_times.reserve(1 << 22);
    m_thread = std::thread([this, &trend, yield] {
      tagEthernetOscilloBody body = Body();
      for (std::uint32_t seq = 0; !m_stop.load(std::memory_order_relaxed); ++seq) {
        for (int c = 0; c < kChannels; ++c) {
          body.channel = static_cast<std::uint16_t>(c);
          const auto t = std::chrono::steady_clock::now();
          trend.AddPacket(body, seq);
          if (m_times.size() < m_times.capacity()) m_times.push_back(NsSince(t));
        }
        if (yield) std::this_thread::yield();
      }
    });
  }
  // Stops the thread and hands over the times it took.
  std::vector<double>& Join() {
    m_stop = true;
    m_thread.join();
    return m_times;
  }

 private:
  std::atomic<bool> m_stop{false};
  std::vector<double> m_times;
  std::thread m_thread;
};

// The receive thread stores 10 channels as fast as it can; the benchmark thread reads the
// indexes, as drawing does, and times each call.
void BM_ChartLock(benchmark::State& state) {
  AllOnline drives;
  CTrend trend(drives);
  StoringThread writer(trend, false);
  std::vector<double> read;
  read.reserve(1 << 22);
  std::int64_t sum = 0;
  for (auto _ : state) {
    const auto t = std::chrono::steady_clock::now();
    const CTrend::tagChartIndexes x = trend.GetIndexes();
    const double ns = NsSince(t);
    if (read.size() < read.capacity()) read.push_back(ns);
    sum += x.nNewest;
  }
  std::vector<double>& store = writer.Join();
  benchmark::DoNotOptimize(sum);
  state.counters["read_p50_ns"] = Percentile(read, 0.50);
  state.counters["read_p99_ns"] = Percentile(read, 0.99);
  state.counters["add_p50_ns"] = Percentile(store, 0.50);
  state.counters["add_p99_ns"] = Percentile(store, 0.99);
  trend.ClearData();
}
BENCHMARK(BM_ChartLock)->MinTime(1.0)->UseRealTime();

// ClearData while the receive thread stores 10 channels: its time, and AddPacket's p99 and
// longest time meanwhile (the longest includes the writer being scheduled out on a busy machine).
void BM_ClearWhileStoring(benchmark::State& state) {
  AllOnline drives;
  CTrend trend(drives);
  StoringThread writer(trend, true);
  for (auto _ : state) trend.ClearData();
  std::vector<double>& store = writer.Join();
  state.counters["add_p99_ns"] = Percentile(store, 0.99);
  state.counters["add_max_us"] = store.empty() ? 0 : *std::max_element(store.begin(), store.end()) / 1000.0;
}
BENCHMARK(BM_ClearWhileStoring)->Unit(benchmark::kMillisecond)->Iterations(20)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
