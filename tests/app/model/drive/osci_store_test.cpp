/*
 * Checks the global store of channel records and their sample rings: its initial state, its
 * resets, the packed selection keys and the fixed-width text fields. The first two tests share
 * that one global object. The first reads the state left by static initialisation and so has to
 * run before the second, which changes the store and calls InitOsciStore at the end.
 */
#include "app/scope/osci_store.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

bool RingIsEmpty(int k) {
  const auto& ring = g_OsciStore.Ring[k];
  return std::all_of(std::begin(ring), std::end(ring), [](std::int32_t v) { return v == kOsciNoSample; });
}

TEST(OsciStore, StartsEmptyWithFreeRecords) {
  // The static initialiser ran before main.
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
  // One more record follows the ordinary slots; it uses the scratch ring, so the Ring array has no
  // row for it.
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
  // The colour comes from the store's own crDefault entry, changed above, and not from the
  // constant table.
  EXPECT_EQ(c.crColour, 0x123456u);
  EXPECT_EQ(c.szName[0], 0);
  EXPECT_TRUE(RingIsEmpty(3));

  g_OsciStore.nChannels = 4;
  OsciTextSet(g_OsciStore.szComment, "run 1");
  c.sRadix = 16;
  ResetOsciStore();
  EXPECT_EQ(g_OsciStore.nChannels, 0);
  EXPECT_EQ(g_OsciStore.szComment[0], 0);
  EXPECT_EQ(c.sRadix, 0);
  EXPECT_EQ(c.nKind, 3);
  // The default colours and the zoom ranges survive a store reset.
  EXPECT_EQ(g_OsciStore.crDefault[3], 0x123456u);
  EXPECT_EQ(g_OsciStore.ZoomRange[3].bActive, 1);
  // Unlike ResetOsciStore, this also restores the default colours and switches the zoom range off.
  InitOsciStore();
  EXPECT_EQ(g_OsciStore.crDefault[3], kOsciDefaultColours[3]);
  EXPECT_EQ(g_OsciStore.ZoomRange[3].bActive, 0);
}

TEST(OsciStore, SelectionKeys) {
  EXPECT_EQ(MakeOsciKey(1, 0, 5), 0x01000005u);
  // Drive 2 goes into the top byte, bit 3 into the next and row 40, which is 0x28, into the low
  // part.
  EXPECT_EQ(MakeOsciKey(2, 3, 40), 0x02030028u);
  EXPECT_EQ(OsciKeyDrive(0x02030028u), 2);
  EXPECT_EQ(OsciKeyBit(0x02030028u), 3);
  EXPECT_EQ(OsciKeyRow(0x02030028u), 40);
}

TEST(OsciStore, TextFieldsKeepTheirWidth) {
  char16_t unit[8];
  OsciTextSet(unit, "r/min");
  EXPECT_EQ(OsciTextGet(unit), "r/min");
  OsciTextSet(unit, "abcdefghij");
  EXPECT_EQ(OsciTextGet(unit), "abcdefg");  // 7 units and the terminator
  // A character outside the basic plane needs two units; it is never cut in half.
  OsciTextSet(unit, "abcdef\xF0\x9F\x98\x80");
  // Six letters leave one unit before the terminator, too few for the surrogate pair, so the whole
  // character is dropped.
  EXPECT_EQ(OsciTextGet(unit), "abcdef");
  OsciTextSet(unit, "\xC3\xA9t\xE2\x82\xAC");
  EXPECT_EQ(OsciTextGet(unit), "\xC3\xA9t\xE2\x82\xAC");
  // 0xFF cannot occur in UTF-8 and turns into U+FFFD. The literal is split because b would
  // otherwise be read as another hex digit.
  OsciTextSet(unit, "a\xFF" "b");
  EXPECT_EQ(OsciTextGet(unit), "a\xEF\xBF\xBD" "b");
}

}  // namespace
