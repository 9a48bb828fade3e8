/*
 * Drives the chart with numbered packets while auto-save is on and then reads the written segment
 * files back. Packets of 64 samples go to the chart, which hands a segment to the sink when it is
 * full or when SaveOnStop ends the run. File names come from a manual clock, so the expected paths
 * are fixed. Auto-save and its folder are globals; they are set up before the feed and cleared
 * again in TearDown.
 */
#include "app/scope/files/osci_segment_writer.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/clock.h"
#include "trend_file_fixture.h"

namespace {

class SegmentWriter : public TrendFileTest {
 protected:
  void SetUp() override {
    TrendFileTest::SetUp();
    // File names are built from local time, so the zone is pinned to UTC, and tzset makes the
    // change take effect. The base SetUp has to run first because it creates the folder used
    // below.
    setenv("TZ", "UTC", 1);
    tzset();
    g_strOsciAutoSaveDir = dir.string();
    Channel(0, 0, [](int) { return 0; });
  }
  void TearDown() override {
    g_bOsciAutoSave = 0;
    g_strOsciAutoSaveDir.clear();
    TrendFileTest::TearDown();
  }
  // The expected value depends only on the running sample number, so a gap or a repeat shows as a
  // wrong value. Segment two starts at sample 16383 x 64 = 1048512, whose low 16 bits are 65472.
  static std::int32_t Sample(std::int64_t n) { return static_cast<std::int32_t>(n & 0xFFFF); }
  void Feed(std::uint32_t from, std::uint32_t to) {
    tagEthernetOscilloBody b{};
    for (std::uint32_t s = from; s < to; ++s) {
      for (int i = 0; i < 64; ++i) b.samples[i] = static_cast<std::uint16_t>(Sample(std::int64_t{s} * 64 + i));
      trend->AddPacket(b, s);
    }
  }
  // The samples of a one-segment file, checked against the count stream from sample `from` on.
  void ExpectSegment(const std::string& path, std::int64_t from, std::int32_t count) {
    ASSERT_EQ(trend->OpenRecording(path, 1), 0) << path;
    ASSERT_EQ(trend->GetIndexes().nFilled, count) << path;
    for (std::int32_t i = 0; i < count; ++i)
      ASSERT_EQ(OsciCellLoad(g_OsciStore.Ring[0][i]), Sample(from + i)) << path << " " << i;
  }
};

// Two segments closed in one second, beside an older file of the same name: none is lost or
// overwritten, and together they hold every sample that arrived.
TEST_F(SegmentWriter, SegmentsFollowEachOtherWithoutAGapAndKeepTheirNames) {
  platform::ManualClock clock(1'772'359'200'000LL + 61'000);  // 2026-03-01 10:01:01
  const std::string base = Path("20260301 100101.osc");
  WriteFile(base, "an older recording");
  COsciSegmentWriter writer;
  trend->SetSegmentSink(&writer);
  g_bOsciAutoSave = 1;
  // A segment holds 16383 packets. The packet numbered 16383 starts the second one, which
  // SaveOnStop closes with 10 packets. The clock stands still, so both want the name already taken
  // and get _2 and _3.
  Feed(0, 16'383 + 10);
  trend->SaveOnStop();
  trend->SetSegmentSink(nullptr);
  EXPECT_EQ(writer.WrittenCount(), 2);
  EXPECT_EQ(writer.FailedCount(), 0);
  EXPECT_EQ(writer.LastPath(), Path("20260301 100101_3.osc"));
  EXPECT_EQ(ReadFile(base), "an older recording");
  ExpectSegment(Path("20260301 100101_2.osc"), 0, 16'383 * 64);
  ExpectSegment(Path("20260301 100101_3.osc"), 16'383 * 64, 10 * 64);
}

// The segment's own start time goes into its file, in local time.
TEST_F(SegmentWriter, EachSegmentCarriesItsOwnStartTime) {
  platform::ManualClock clock(1'772'359'200'000LL + 61'500);  // 10:01:01.500
  COsciSegmentWriter writer;
  trend->SetSegmentSink(&writer);
  g_bOsciAutoSave = 1;
  Feed(0, 100);
  clock.Advance(125'250);  // 10:03:06.750
  Feed(100, 16'383);
  Feed(16'383, 16'384);  // closes the first segment, opens the second at 10:03:06.750
  clock.Advance(1'000);
  Feed(16'384, 16'390);
  trend->SaveOnStop();
  trend->SetSegmentSink(nullptr);
  ASSERT_EQ(writer.WrittenCount(), 2);
  // The name carries the second in which the segment was closed, 10:03:06, while the start time
  // inside is 10:01:01.500.
  ASSERT_EQ(trend->OpenRecording(Path("20260301 100306.osc"), 1), 0);
  EXPECT_EQ(trend->GetStartTime().minute, 1);
  EXPECT_EQ(trend->GetStartTime().second, 1);
  EXPECT_EQ(trend->GetStartTime().millisecond, 500);
  ASSERT_EQ(trend->OpenRecording(Path("20260301 100307.osc"), 1), 0);
  EXPECT_EQ(trend->GetStartTime().minute, 3);
  EXPECT_EQ(trend->GetStartTime().second, 6);
  EXPECT_EQ(trend->GetStartTime().millisecond, 750);
}

TEST_F(SegmentWriter, AFolderThatCannotBeWrittenCountsAsLost) {
  platform::ManualClock clock(1'772'359'200'000LL);
  g_strOsciAutoSaveDir = Path("missing");
  COsciSegmentWriter writer;
  trend->SetSegmentSink(&writer);
  g_bOsciAutoSave = 1;
  Feed(0, 5);
  trend->SaveOnStop();
  trend->SetSegmentSink(nullptr);
  EXPECT_EQ(writer.WrittenCount(), 0);
  EXPECT_EQ(writer.FailedCount(), 1);
}

}  // namespace
