// Clearing, resetting and unrolling the chart, auto-save segments, and the single-precision
// sizes the chart works with.
#include "tests/app/scope/trend_fixture.h"

#include "platform/clock.h"

#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

namespace {

constexpr std::int32_t kRing = kOsciRingLength;

TEST(TrendSizes, WorkedInSinglePrecision) {
  EXPECT_EQ(OsciSamplesPerScreen(2.3f, 32), 4600);  // double precision would give 4,599
  EXPECT_EQ(OsciSamplesPerScreen(10.0f, 32), 20'000);
  EXPECT_EQ(OsciSamplesPerScreen(75.5f, 32), 151'000);
  EXPECT_EQ(OsciSamplesPerScreen(10.0f, 0), 0);
  EXPECT_EQ(OsciSegmentPackets(0), kOsciRingPackets);
  for (int n = 1; n <= kOsciChannelSlots; ++n) EXPECT_EQ(OsciSegmentPackets(n), 16'384) << n;
}

TEST_F(TrendTest, ClearEmptiesRingsStatisticsAndZoom) {
  Use(0, 1, 0, 0x7000);
  trend->AddPacket(Body(0, 5000), 3);
  g_OsciStore.ZoomRange[0] = {9, 1, 1};
  g_OsciStore.bZoomFirst = 0;
  g_OsciStore.bZoomApplied = 1;
  g_OsciStore.nZoomActive = 1;
  trend->m_bZoomed = 1;
  trend->m_bSegmentOpen = 1;
  OsciTextSet(g_OsciStore.szComment, "run");

  trend->ClearData();
  EXPECT_EQ(Cell(0, 3 * 64), kOsciNoSample);
  EXPECT_FALSE(OsciRingRange(0, 0, kRing, nullptr, nullptr));
  EXPECT_EQ(trend->GetIndexes().nNewest, 0);
  EXPECT_EQ(trend->GetIndexes().nFilled, 0);
  EXPECT_EQ(trend->m_bSegmentOpen.load(), 0);
  const tagOsciChannel& c = g_OsciStore.Channel[0];
  EXPECT_EQ(c.nLastSeq, 0);
  EXPECT_EQ(c.nMax, 0);
  EXPECT_EQ(c.nMin, 0);
  EXPECT_EQ(g_OsciStore.szComment[0], 0);
  EXPECT_EQ(trend->m_bZoomed, 0);
  EXPECT_EQ(g_OsciStore.ZoomRange[0].bActive, 0);
  EXPECT_EQ(g_OsciStore.bZoomFirst, 1);
  EXPECT_EQ(g_OsciStore.bZoomApplied, 0);
  EXPECT_EQ(g_OsciStore.nZoomActive, 0);
  EXPECT_EQ(c.bEnabled, 1);  // the channels stay

  // The first packet after a clear seeds the range again: 5000 .. 5063, not 0 .. 5063.
  trend->AddPacket(Body(0, 5000), 1);
  EXPECT_EQ(c.nMin, 5000);
  EXPECT_EQ(c.nMax, 5063);
}

TEST_F(TrendTest, ResetForgetsEveryChannel) {
  Use(0, 1, 0, 0x7000);
  g_OsciSelect[0] = {MakeOsciKey(1, 0, 5), 1};
  g_OsciStore.nChannels = 1;
  trend->AddPacket(Body(0), 0);
  trend->m_bLive = 1;
  trend->m_stFileStart.minute = 12;
  trend->ResetAll();
  EXPECT_EQ(g_OsciSelect[0].nKey, 0u);
  EXPECT_EQ(g_OsciSelect[0].bNew, 1u);  // left as it was
  EXPECT_EQ(g_OsciStore.Channel[0].bEnabled, 0);
  EXPECT_EQ(g_OsciStore.nChannels, 0);
  EXPECT_EQ(Cell(0, 0), kOsciNoSample);
  EXPECT_EQ(trend->GetIndexes().nFilled, 0);
  EXPECT_EQ(trend->GetIndexes().nNewest, 0);
  EXPECT_EQ(trend->m_bLive.load(), 0);
  EXPECT_EQ(trend->m_stFileStart.minute, 0);
  EXPECT_EQ(drives.countsCleared, 1);
}

TEST_F(TrendTest, UnrollLeavesRingsThatAreNotFull) {
  Use(0, 1, 0, 0x7000);
  trend->AddPacket(Body(0, 1), 0);
  trend->UnrollRing();
  EXPECT_EQ(Cell(0, 0), 1);
  EXPECT_EQ(trend->GetIndexes().nNewest, 63);
}

// A full ring with the newest sample at 99: the sample at 100 (the oldest) moves to 0, the one
// at 99 to the last index; the block ranges follow.
TEST_F(TrendTest, UnrollPutsTheOldestSampleFirst) {
  Use(0, 1, 0, 0x7000);
  std::int32_t* ring = g_OsciStore.Ring[0];
  for (std::int32_t j = 0; j < kRing; ++j) ring[j] = j % 50'000;
  RebuildOsciBlocks(0);
  trend->SetIndexes(99, kRing);
  trend->m_nPeriodMs = 32;
  {
    platform::ManualClock clock(1'772'359'200'000LL + 5'000);  // 2026-03-01 10:00:05 UTC
    trend->UnrollRing();
  }
  EXPECT_EQ(trend->GetStartTime().hour, 9);
  EXPECT_EQ(trend->GetStartTime().minute, 49);
  EXPECT_EQ(trend->GetStartTime().second, 25);
  EXPECT_EQ(Cell(0, 0), 100);
  EXPECT_EQ(Cell(0, kRing - 1), 99);
  EXPECT_EQ(Cell(0, kRing - 100), 0);
  EXPECT_EQ(trend->GetIndexes().nNewest, kRing - 1);
  std::int32_t lo = 0, hi = 0;
  ASSERT_TRUE(OsciRingRange(0, kRing - 128, 128, &lo, &hi));
  EXPECT_EQ(lo, 0);
  EXPECT_EQ(hi, 29'999);  // old indexes 1,279,972 .. 1,279,999 and 0 .. 99
  ClearOsciRing(0);
}

struct StartBack {
  int period;
  int hour, minute, second, millisecond;
  int wantHour, wantMinute, wantSecond, wantMillisecond;
};

// A full ring at 32 ms a packet spans 640,000 ms; the start time goes back by that much,
// borrowing an hour when needed; at 400 ms a ring spans 8,000,000 ms, more than two hours.
TEST(TrendSizes, TheUnrolledStartLiesOneRingEarlier) {
  const StartBack cases[] = {
      {32, 10, 0, 5, 0, 9, 49, 25, 0},      {32, 10, 20, 0, 0, 10, 9, 20, 0},
      {32, 10, 10, 40, 250, 10, 0, 0, 250}, {32, 0, 1, 0, 0, 23, 50, 20, 0},
      {400, 10, 0, 0, 0, 7, 46, 40, 0},     {0, 10, 3, 4, 5, 10, 3, 4, 5},
  };
  for (const StartBack& t : cases) {
    platform::LocalTime now;
    now.hour = t.hour;
    now.minute = t.minute;
    now.second = t.second;
    now.millisecond = t.millisecond;
    const platform::LocalTime s = OsciUnrolledStart(now, t.period);
    SCOPED_TRACE(testing::Message() << t.period << " ms at " << t.hour << ":" << t.minute << ":" << t.second);
    EXPECT_EQ(s.hour, t.wantHour);
    EXPECT_EQ(s.minute, t.wantMinute);
    EXPECT_EQ(s.second, t.wantSecond);
    EXPECT_EQ(s.millisecond, t.wantMillisecond);
  }
}

class RecordingSink : public IOsciSegmentSink {
 public:
  struct Call {
    std::string path;
    std::int32_t first, last;
  };
  std::vector<Call> calls;
  void SaveSegment(const CTrend&, const std::string& path, std::int32_t first, std::int32_t last) override {
    calls.push_back({path, first, last});
  }
};

// One channel with auto-save on: the packet 16,383 after the segment's first closes it, with a
// range from its first packet's first sample to the end of the packet before the current one,
// which opens the next; the stop writes the open segment through the latest packet.
TEST_F(TrendTest, AutoSaveCutsTheRecordingIntoSegments) {
  setenv("TZ", "UTC", 1);
  tzset();
  platform::ManualClock clock(1'772'359'200'000LL + 61'000);  // 2026-03-01 10:01:01 UTC
  RecordingSink sink;
  trend->SetSegmentSink(&sink);
  g_strOsciAutoSaveDir = "/tmp/osc";
  g_OsciStore.nChannels = 1;
  g_bOsciAutoSave = 1;
  Use(0, 1, 0, 0x7000);
  for (std::uint32_t s = 0; s < 16'383; ++s) trend->AddPacket(Body(0), s);
  EXPECT_TRUE(sink.calls.empty());
  EXPECT_EQ(trend->m_nSegmentPackets.load(), 16'384);
  trend->AddPacket(Body(0), 16'383);
  ASSERT_EQ(sink.calls.size(), 1u);
  EXPECT_EQ(sink.calls[0].path, "/tmp/osc/20260301 100101.osc");
  EXPECT_EQ(sink.calls[0].first, 0);
  EXPECT_EQ(sink.calls[0].last, 16'383 * 64 - 1);
  EXPECT_EQ(trend->m_nSegmentStartSeq.load(), 16'383u);

  for (std::uint32_t s = 16'384; s < 16'400; ++s) trend->AddPacket(Body(0), s);
  trend->SaveOnStop();
  ASSERT_EQ(sink.calls.size(), 2u);
  EXPECT_EQ(sink.calls[1].first, 16'383 * 64);
  EXPECT_EQ(sink.calls[1].last, 16'400 * 64 - 1);

  g_bMachineListChanging = 1;  // no file while the drive list is renumbered
  trend->SaveOnStop();
  g_bMachineListChanging = 0;
  g_bOsciAutoSave = 0;
  trend->SaveOnStop();
  EXPECT_EQ(sink.calls.size(), 2u);
  trend->ClearData();
  g_bOsciAutoSave = 1;
  trend->SaveOnStop();  // the clear closed the segment
  EXPECT_EQ(sink.calls.size(), 2u);
  g_strOsciAutoSaveDir.clear();
}

}  // namespace
