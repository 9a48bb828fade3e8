/*
 * Checks the process-wide oscilloscope store, g_OsciStore, and the helpers around it: setting up
 * and resetting records, packing selection keys, finding the range of a ring stretch and keeping
 * texts in fixed fields. The tests have no fixture, so state left in the store carries over to
 * whatever runs next in the same process. A test that writes to the store therefore initialises it
 * again or clears the ring it used before it ends.
 */
#include "app/scope/osci_store.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

namespace {

// Reads the cells themselves rather than the block ranges, so the two can be checked against each
// other.
bool RingIsEmpty(int k) {
  const auto& ring = g_OsciStore.Ring[k];
  return std::all_of(std::begin(ring), std::end(ring), [](std::int32_t v) { return v == kOsciNoSample; });
}

TEST(OsciStore, StartsEmptyWithFreeRecords) {
  // The store is dirtied first, since an untouched one could pass the checks below without
  // InitOsciStore doing anything.
  g_OsciStore.Ring[0][7] = 5;
  g_OsciStore.Channel[2].pRing = nullptr;
  InitOsciStore();  // as main() does first
  EXPECT_TRUE(RingIsEmpty(0));
  EXPECT_TRUE(RingIsEmpty(kOsciChannelSlots - 1));
  for (int k = 0; k < kOsciChannelSlots; ++k) {
    const tagOsciChannel& c = g_OsciStore.Channel[k];
    EXPECT_EQ(c.pRing, g_OsciStore.Ring[k]);
    EXPECT_EQ(c.crColour, kOsciDefaultColours[k]);
    EXPECT_EQ(c.nPenWidth, 1);
    EXPECT_EQ(c.nLinkType, kOsciNoLink);
    EXPECT_EQ(c.nRow, kOsciNoRow);
    EXPECT_EQ(c.nKind, 0);
    EXPECT_EQ(c.sRadix, 0);
  }
  // One record lies past the channel slots; its samples go to ScratchRing, not to a channel's
  // ring.
  EXPECT_EQ(g_OsciStore.Channel[kOsciChannelSlots].pRing, g_OsciStore.ScratchRing);
  EXPECT_EQ(g_OsciStore.crDefault[5], 0xCED148u);
  EXPECT_EQ(g_OsciStore.bZoomFirst, 1);
  EXPECT_EQ(g_OsciStore.nChannels, 0);
  EXPECT_EQ(g_bOsciRunning.load(), 0);
  EXPECT_EQ(g_bMachineListChanging.load(), 0);
}

TEST(OsciStore, RecordResetAndStoreReset) {
  tagOsciChannel& c = g_OsciStore.Channel[3];
  c.bEnabled = 1;
  c.nDriveNo = 2;
  c.nRow = 7;
  OsciTextSet(c.szName, "Drive 1\\Speed");
  g_OsciStore.Ring[3][100] = 42;
  g_OsciStore.ZoomRange[3] = {10, -10, 1};
  g_OsciStore.crDefault[3] = 0x123456;

  ResetOsciChannel(g_OsciStore.Channel, 3);
  EXPECT_EQ(c.bEnabled, 0);
  EXPECT_EQ(c.nDriveNo, 0);
  EXPECT_EQ(c.nRow, kOsciNoRow);
  EXPECT_EQ(c.nKind, 3);
  EXPECT_EQ(c.sRadix, 10);
  // The colour comes from the store's crDefault, changed above, not from the built-in
  // kOsciDefaultColours.
  EXPECT_EQ(c.crColour, 0x123456u);
  EXPECT_EQ(c.szName[0], 0);
  EXPECT_TRUE(RingIsEmpty(3));
  EXPECT_FALSE(OsciRingRange(3, 0, kOsciRingLength, nullptr, nullptr));

  g_OsciStore.nChannels = 4;
  OsciTextSet(g_OsciStore.szComment, "run 1");
  c.sRadix = 16;
  ResetOsciStore();
  EXPECT_EQ(g_OsciStore.nChannels, 0);
  EXPECT_EQ(g_OsciStore.szComment[0], 0);
  // The two resets differ: ResetOsciChannel leaves radix 10, ResetOsciStore leaves 0.
  EXPECT_EQ(c.sRadix, 0);
  EXPECT_EQ(c.nKind, 3);
  // The default colours and the zoom ranges survive a store reset.
  EXPECT_EQ(g_OsciStore.crDefault[3], 0x123456u);
  EXPECT_EQ(g_OsciStore.ZoomRange[3].bActive, 1);
  InitOsciStore();
  EXPECT_EQ(g_OsciStore.crDefault[3], kOsciDefaultColours[3]);
  EXPECT_EQ(g_OsciStore.ZoomRange[3].bActive, 0);
}

// The drive sits from bit 24 up, the bit number from bit 16 and the row below them: drive 2, bit
// 3, row 40 (0x28) pack to 0x02030028.
TEST(OsciStore, SelectionKeys) {
  EXPECT_EQ(MakeOsciKey(1, 0, 5), 0x01000005u);
  EXPECT_EQ(MakeOsciKey(2, 3, 40), 0x02030028u);
  EXPECT_EQ(OsciKeyDrive(0x02030028u), 2);
  EXPECT_EQ(OsciKeyBit(0x02030028u), 3);
  EXPECT_EQ(OsciKeyRow(0x02030028u), 40);
}

TEST(OsciStore, DriveNumbersThatAChannelMayName) {
  EXPECT_FALSE(IsOsciDriveNo(0));
  EXPECT_TRUE(IsOsciDriveNo(1));
  EXPECT_TRUE(IsOsciDriveNo(126));  // drive position 125
  EXPECT_FALSE(IsOsciDriveNo(127));
  EXPECT_FALSE(IsOsciDriveNo(kOsciDeletedDrive));
  EXPECT_EQ(OsciKeyDrive(MakeOsciKey(126, 15, 199)), 126);
}

// The block ranges answer a stretch of a ring as its cells would, across block edges, the ring's
// end and missing samples; also after the cells were written behind their back and rebuilt.
TEST(OsciStore, BlockRangesAnswerLikeTheCells) {
  constexpr int k = 4;
  ClearOsciRing(k);
  std::mt19937 random(7);
  std::int32_t* ring = g_OsciStore.Ring[k];
  // Block 3 (cells 192 to 255) and each fifth block after it stay without samples; the other cells
  // get values from -10000 to 10000.
  for (int i = 0; i < kOsciRingLength; ++i)
    ring[i] = (i / 64) % 5 == 3 ? kOsciNoSample : static_cast<std::int32_t>(random() % 20001) - 10000;
  // Both values lie outside the random range, so a stretch over the ring's end must return exactly
  // -20000 and 20000.
  ring[kOsciRingLength - 1] = 20000;
  ring[0] = -20000;
  RebuildOsciBlocks(k);
  struct Stretch {
    std::int32_t first, count;
  };
  const Stretch stretches[] = {{0, 64}, {5, 1}, {63, 2}, {10, 1000}, {kOsciRingLength - 10, 20},
                               {-10, 20}, {3 * 64, 64}, {3 * 64 + 1, 62}, {1000, kOsciRingLength},
                               {kOsciRingLength - 64, 128}, {77, 64 * 300 + 5}};
  for (const Stretch& st : stretches) {
    std::int32_t lo = 0, hi = 0;
    // The limits start crossed; if they are still crossed after the loop, the stretch held no
    // sample.
    std::int32_t wantLo = INT32_MAX, wantHi = INT32_MIN;
    for (std::int32_t j = 0; j < std::min(st.count, kOsciRingLength); ++j) {
      // In C++ the remainder of -10 stays negative, so the length is added before the second
      // remainder: -10 becomes kOsciRingLength - 10.
      const std::int32_t v = ring[((st.first + j) % kOsciRingLength + kOsciRingLength) % kOsciRingLength];
      if (v == kOsciNoSample) continue;
      wantLo = std::min(wantLo, v);
      wantHi = std::max(wantHi, v);
    }
    const bool any = wantLo <= wantHi;
    ASSERT_EQ(OsciRingRange(k, st.first, st.count, &lo, &hi), any) << st.first << "+" << st.count;
    if (!any) continue;
    EXPECT_EQ(lo, wantLo) << st.first << "+" << st.count;
    EXPECT_EQ(hi, wantHi) << st.first << "+" << st.count;
  }
  EXPECT_FALSE(OsciRingRange(k, 3 * 64, 64, nullptr, nullptr));  // a block without samples
  EXPECT_FALSE(OsciRingRange(kOsciChannelSlots, 0, 64, nullptr, nullptr));
  ClearOsciRing(k);
}

TEST(OsciStore, TextFieldsKeepTheirWidth) {
  char16_t unit[8];
  OsciTextSet(unit, "r/min");
  EXPECT_EQ(OsciTextGet(unit), "r/min");
  OsciTextSet(unit, "abcdefghij");
  EXPECT_EQ(OsciTextGet(unit), "abcdefg");  // 7 units and the terminator
  // A character outside the basic plane needs two units; it is never cut in half.
  OsciTextSet(unit, "abcdef\xF0\x9F\x98\x80");
  // Six units are used and one is left before the terminator, too few for the pair, so the whole
  // character is dropped.
  EXPECT_EQ(OsciTextGet(unit), "abcdef");
  OsciTextSet(unit, "\xC3\xA9t\xE2\x82\xAC");
  EXPECT_EQ(OsciTextGet(unit), "\xC3\xA9t\xE2\x82\xAC");
  // 0xFF never occurs in valid UTF-8 and becomes U+FFFD. The literal is split because \xFFb would
  // be read as a single escape.
  OsciTextSet(unit, "a\xFF" "b");
  EXPECT_EQ(OsciTextGet(unit), "a\xEF\xBF\xBD" "b");
}

}  // namespace
