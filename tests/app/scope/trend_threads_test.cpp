// The receive thread stores packets (word and bit channels, rings wrapping) while the
// user-interface thread reads what drawing reads: the indexes under the chart lock, ring cells,
// block ranges and the channel statistics, and pauses and resumes the chart. Under the tsan
// preset this shows the engine free of data races; everywhere it checks that a reader only ever
// meets a value some packet stored.
#include "tests/app/scope/trend_fixture.h"

#include <atomic>
#include <thread>

namespace {

constexpr std::uint32_t kPackets = 21'000;  // the rings wrap once

TEST_F(TrendTest, AReaderWalksTheRingsWhileTheReceiveThreadStores) {
  Use(0, 1, 0, 0x7000);
  Use(1, 1, 0, 0x7001, 0, -1);
  Use(2, 1, 1, 0x7010, 2);
  Use(3, 1, 2, 0x7010, 9);
  trend->SetSamplesPerScreen(20'000);

  std::atomic<bool> done{false};
  std::thread writer([&] {
    for (std::uint32_t s = 0; s < kPackets; ++s) {
      const auto first = static_cast<std::uint16_t>(s % 1000);
      for (int c = 0; c < 3; ++c) trend->AddPacket(Body(c, first), s);
    }
    done = true;
  });

  int bad = 0;
  long long reads = 0;
  int pass = 0;
  while (!done.load()) {
    const CTrend::tagChartIndexes x = trend->GetIndexes();
    if (x.nFilled < 0 || x.nFilled > kOsciRingLength) ++bad;
    const std::int32_t newest = x.nNewest < 0 ? x.nNewest + kOsciRingLength : x.nNewest;
    for (std::int32_t a = 0; a < 4096; ++a) {
      const std::int32_t i = (newest - a + kOsciRingLength) % kOsciRingLength;
      const std::int32_t word = Cell(0, i), bit = Cell(3, i);
      if (word != kOsciNoSample && (word < 0 || word >= 1000 + 64)) ++bad;
      if (bit != kOsciNoSample && bit != 0 && bit != 1) ++bad;
      ++reads;
    }
    std::int32_t lo = 0, hi = 0;
    if (OsciRingRange(1, newest - 4095, 4096, &lo, &hi) && (lo < 0 || hi >= 1000 + 64)) ++bad;
    if (OsciStatLoad(g_OsciStore.Channel[2].nMax) > 1) ++bad;
    trend->m_bFrozen = ++pass % 7 == 0;
  }
  writer.join();
  trend->m_bFrozen = 0;
  EXPECT_EQ(bad, 0);
  EXPECT_GT(reads, 0);
  trend->AddPacket(Body(0), kPackets);
  const CTrend::tagChartIndexes x = trend->GetIndexes();
  EXPECT_EQ(x.nFilled, kOsciRingLength);
  EXPECT_EQ(x.nNewest, OsciPacketEndIndex(kPackets - 1));  // the others are one behind
  EXPECT_EQ(Cell(3, 0), (Cell(0, 0) >> 9) & 1);  // the bit channels follow record 2's packets
  trend->ClearData();
}

}  // namespace
