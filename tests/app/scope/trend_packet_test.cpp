// Placing packets: ring positions by sequence number, the newest index and fill count that follow
// the online channels, dropped packets, the bit fan-out, minimum and maximum, pausing.
#include "tests/app/scope/trend_fixture.h"

namespace {

constexpr std::int32_t kRing = kOsciRingLength;

struct Placement {
  std::uint32_t seq;
  std::int32_t position;  // first ring index of the packet
  std::int32_t newest;
  std::int32_t filled;
};

// One channel, online, one packet into a fresh chart. Sequence numbers of 2^25 and beyond
// overflow a 32-bit product with 64; they must land where their number modulo 20,000 says.
TEST_F(TrendTest, APacketLandsWhereItsSequenceNumberSays) {
  const Placement cases[] = {
      {0, 0, 63, 64},
      {1, 64, 127, 128},
      {19'999, 1'279'936, -1, kRing},
      {20'000, 0, 63, kRing},
      {33'554'432, 923'648, 923'711, kRing},
      {0xFFFFFFFFu, 466'880, 466'943, kRing},
  };
  for (const Placement& t : cases) {
    SCOPED_TRACE(t.seq);
    Fresh();
    Use(0, 1, 0, 0x7000);
    trend->AddPacket(Body(0, 500), t.seq);
    for (int i = 0; i < 64; ++i) ASSERT_EQ(Cell(0, t.position + i), 500 + i);
    EXPECT_EQ(Cell(0, (t.position + kRing - 1) % kRing), kOsciNoSample);
    EXPECT_EQ(Cell(0, (t.position + 64) % kRing), kOsciNoSample);
    const CTrend::tagChartIndexes x = trend->GetIndexes();
    EXPECT_EQ(x.nNewest, t.newest);
    EXPECT_EQ(x.nFilled, t.filled);
    EXPECT_EQ(static_cast<std::uint32_t>(g_OsciStore.Channel[0].nLastSeq), t.seq);
    EXPECT_EQ(trend->m_nLatestSeq.load(), t.seq);
  }
}

TEST_F(TrendTest, SuccessivePacketsGrowTheFillUntilTheRingsWrap) {
  Use(0, 1, 0, 0x7000);
  trend->AddPacket(Body(0), 0);
  trend->AddPacket(Body(0), 1);
  EXPECT_EQ(trend->GetIndexes().nNewest, 127);
  EXPECT_EQ(trend->GetIndexes().nFilled, 128);
  trend->AddPacket(Body(0, 7), 19'999);
  EXPECT_EQ(trend->GetIndexes().nFilled, kRing);
  trend->AddPacket(Body(0, 9), 20'000);  // wraps onto the first packet's place
  EXPECT_EQ(Cell(0, 0), 9);
  EXPECT_EQ(trend->GetIndexes().nNewest, 63);
  EXPECT_EQ(trend->GetIndexes().nFilled, kRing);
}

struct Refusal {
  const char* what;
  int channel;
  std::uint32_t seq;
  bool stored;
};

// After packet 10 of channel 0 (samples from 100) another packet arrives.
TEST_F(TrendTest, PacketsOfNoChannelOrOlderThanTheNewestAreDropped) {
  const Refusal cases[] = {
      {"channel 20", 20, 11, false},
      {"older sequence", 0, 9, false},
      {"same sequence again", 0, 10, true},
      {"next sequence", 0, 11, true},
  };
  for (const Refusal& t : cases) {
    SCOPED_TRACE(t.what);
    Fresh();
    Use(0, 1, 0, 0x7000);
    trend->AddPacket(Body(0, 100), 10);
    trend->AddPacket(Body(t.channel, 3000), t.seq);
    const std::int32_t at = static_cast<std::int32_t>(t.seq % kOsciRingPackets) * 64;
    EXPECT_EQ(Cell(0, at) == 3000, t.stored);
    EXPECT_EQ(static_cast<std::uint32_t>(g_OsciStore.Channel[0].nLastSeq), t.stored ? t.seq : 10u);
    EXPECT_EQ(trend->m_nLatestSeq.load(), t.channel >= kOsciChannelSlots ? 10u : t.seq);
  }
}

TEST_F(TrendTest, NothingIsStoredWhileTheDriveListChanges) {
  Use(0, 1, 0, 0x7000);
  g_bMachineListChanging = 1;
  trend->AddPacket(Body(0), 4);
  EXPECT_EQ(Cell(0, 4 * 64), kOsciNoSample);
  EXPECT_EQ(g_OsciStore.Channel[0].nLastSeq, 0);
  EXPECT_EQ(trend->GetIndexes().nFilled, 0);
}

// Signed channels keep their samples sign-extended, others zero-extended; the range starts at
// the first sample after a clear and takes in every sample stored.
TEST_F(TrendTest, WordSamplesAndTheirRange) {
  Use(0, 1, 0, 0x7000, 0, -10);
  Use(1, 1, 0, 0x7001);
  tagEthernetOscilloBody body = Body(0, 0xFFF0);  // -16 .. 47 as signed 16-bit
  trend->AddPacket(body, 0);
  body.channel = 1;
  trend->AddPacket(body, 0);
  EXPECT_EQ(Cell(0, 0), -16);
  EXPECT_EQ(Cell(0, 63), 47);
  EXPECT_EQ(Cell(1, 0), 0xFFF0);
  EXPECT_EQ(Cell(1, 16), 0);  // 0xFFF0 + 16 wraps to 0 as a 16-bit word
  const tagOsciChannel& s = g_OsciStore.Channel[0];
  const tagOsciChannel& u = g_OsciStore.Channel[1];
  EXPECT_EQ(s.nMin, -16);
  EXPECT_EQ(s.nMax, 47);
  EXPECT_EQ(u.nMin, 0);
  EXPECT_EQ(u.nMax, 0xFFFF);
  EXPECT_EQ(s.bHasData, 1);
  std::int32_t lo = 0, hi = 0;
  ASSERT_TRUE(OsciRingRange(0, 0, 64, &lo, &hi));
  EXPECT_EQ(lo, -16);
  EXPECT_EQ(hi, 47);
}

// Two bit channels of one status word (bits 0 and 3) both get their bit of every sample from
// one packet of either; a word channel of the same register and a bit channel of another drive
// keep their own samples; during a fault-waveform upload a bit channel stores the whole word.
TEST_F(TrendTest, BitChannelsFanOutFromOneStatusWord) {
  Use(0, 1, 1, 0x7010, 0);
  Use(1, 1, 2, 0x7010, 3);
  Use(2, 1, 0, 0x7010);
  Use(3, 2, 1, 0x7010, 0);
  Use(4, 1, 1, 0x7011, 0);
  for (int k = 2; k <= 4; ++k) trend->AddPacket(Body(k, 9000), 0);
  tagEthernetOscilloBody body = Body(1, 0);
  for (int i = 0; i < 64; ++i) body.samples[i] = static_cast<std::uint16_t>(i);
  trend->AddPacket(body, 1);
  for (int i = 0; i < 64; ++i) {
    ASSERT_EQ(Cell(0, 64 + i), i & 1) << i;
    ASSERT_EQ(Cell(1, 64 + i), (i >> 3) & 1) << i;
    ASSERT_EQ(Cell(2, 64 + i), kOsciNoSample) << i;
    ASSERT_EQ(Cell(3, 64 + i), kOsciNoSample) << i;
    ASSERT_EQ(Cell(4, 64 + i), kOsciNoSample) << i;
  }
  EXPECT_EQ(Cell(2, 0), 9000);
  EXPECT_EQ(g_OsciStore.Channel[0].nLastSeq, 1);
  EXPECT_EQ(g_OsciStore.Channel[1].nLastSeq, 1);
  EXPECT_EQ(g_OsciStore.Channel[2].nLastSeq, 0);
  EXPECT_EQ(g_OsciStore.Channel[3].nLastSeq, 0);
  EXPECT_EQ(g_OsciStore.Channel[0].nMin, 0);
  EXPECT_EQ(g_OsciStore.Channel[0].nMax, 1);
  EXPECT_EQ(g_OsciStore.Channel[1].nMax, 1);

  // A bit number beyond 15 can only come from a damaged trend file; it is taken modulo 16.
  Use(5, 1, 1, 0x7020, 35);
  body.channel = 5;
  trend->AddPacket(body, 1);
  EXPECT_EQ(Cell(5, 64 + 8), 1);
  EXPECT_EQ(Cell(5, 64 + 7), 0);
  EXPECT_EQ(g_OsciStore.Channel[5].nMax, 1);

  g_bOsciFaultUpload = 1;
  trend->AddPacket(Body(0, 40), 2);
  EXPECT_EQ(Cell(0, 128), 40);
  EXPECT_EQ(Cell(0, 128 + 63), 103);
  EXPECT_EQ(Cell(1, 128), kOsciNoSample);
  EXPECT_EQ(g_OsciStore.Channel[1].nLastSeq, 1);
}

struct Holdback {
  const char* what;
  std::uint32_t laggingSeq;   // newest packet of channel 1 (drive 2)
  bool drive2Online;
  int channel1Drive;
  std::int32_t newest;        // after packet 100 of channel 0 (drive 1)
};

// Channel 0 of drive 1 has just delivered packet 100. Channel 1 lags behind; it holds back the
// common newest packet while its drive is online and it lags by no more than 30 packets.
TEST_F(TrendTest, TheCommonNewestFollowsTheOnlineChannels) {
  const Holdback cases[] = {
      {"lag of 30", 70, true, 2, 71 * 64 - 1},
      {"lag of 31", 69, true, 2, 101 * 64 - 1},
      {"lagging drive offline", 70, false, 2, 101 * 64 - 1},
      {"lagging channel names no drive of the project", 70, true, 9, 101 * 64 - 1},
      {"lagging channel's drive deleted", 70, true, kOsciDeletedDrive, 101 * 64 - 1},
      {"ahead of the packet", 105, true, 2, 101 * 64 - 1},
  };
  for (const Holdback& t : cases) {
    SCOPED_TRACE(t.what);
    Fresh();
    Use(0, 1, 0, 0x7000);
    Use(1, 2, 0, 0x7000);
    drives.online[1] = true;
    trend->AddPacket(Body(1), t.laggingSeq);
    g_OsciStore.Channel[1].nDriveNo = t.channel1Drive;
    drives.online[1] = t.drive2Online;
    trend->AddPacket(Body(0), 100);
    EXPECT_EQ(trend->GetIndexes().nNewest, t.newest);
    EXPECT_EQ(trend->GetIndexes().nFilled, t.newest + 1);
  }
}

// The first enabled online channel starts the common newest; a disabled record of an online
// drive still holds it back, one with no drive never does.
TEST_F(TrendTest, DisabledRecordsOfOnlineDrivesHoldBackToo) {
  Use(0, 1, 0, 0x7000);
  tagOsciChannel& other = Use(1, 1, 0, 0x7001);
  trend->AddPacket(Body(1), 90);
  other.bEnabled = 0;
  trend->AddPacket(Body(0), 100);
  EXPECT_EQ(trend->GetIndexes().nNewest, 91 * 64 - 1);
  other.nDriveNo = 0;
  trend->AddPacket(Body(0), 101);
  EXPECT_EQ(trend->GetIndexes().nNewest, 102 * 64 - 1);
}

// With no online channel the recording keeps the newest index and fill it had (the samples are
// still stored), instead of falling back to the ring's start.
TEST_F(TrendTest, WithoutAnOnlineChannelNewestAndFillStay) {
  Use(0, 1, 0, 0x7000);
  trend->AddPacket(Body(0), 50);
  drives.online[0] = false;
  trend->AddPacket(Body(0, 700), 51);
  EXPECT_EQ(Cell(0, 51 * 64), 700);
  EXPECT_EQ(trend->GetIndexes().nNewest, 51 * 64 - 1);
  EXPECT_EQ(trend->GetIndexes().nFilled, 51 * 64);
}

TEST_F(TrendTest, PausedPacketsAreStoredButTheNewestStands) {
  Use(0, 1, 0, 0x7000);
  trend->AddPacket(Body(0), 0);
  trend->m_bFrozen = 1;
  trend->AddPacket(Body(0, 1), 1);
  trend->AddPacket(Body(0, 2), 2);
  EXPECT_EQ(Cell(0, 128), 2);
  EXPECT_EQ(trend->GetIndexes().nNewest, 63);
  EXPECT_EQ(trend->GetIndexes().nFilled, 192);
  trend->m_bFrozen = 0;
  trend->AddPacket(Body(0, 3), 3);
  EXPECT_EQ(trend->GetIndexes().nNewest, 255);
}

}  // namespace
