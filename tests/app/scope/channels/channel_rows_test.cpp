/*
 * Exercises the step from selection keys to channels and list rows, and back when channels are
 * deleted, orphaned or lose their drive. Tests put keys into the global selection and call
 * RebuildChannels, which fills records in the global store and appends one row for each channel it
 * makes. A row's item data ties it to its record by slot, so slot and row position can differ, and
 * nOrder has to follow the row. The remaining tests cover the cell texts, the selection words sent
 * to sampling drives, and the replies and link changes that arrive from them.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>

#include "channel_fakes.h"
#include "app/scope/channels/osci_channel_rows.h"
#include "app/scope/osci_store.h"

namespace {

class ChannelRowsTest : public ::testing::Test {
 protected:
  // The store, the selection and the three flags are global, so each test starts by resetting
  // them. Pump gets position 0, number 1 and link 1; Fan gets position 1, number 2 and link 0.
  void SetUp() override {
    InitOsciStore();
    std::fill(std::begin(g_OsciSelect), std::end(g_OsciSelect), tagOsciSelect{});
    g_bOsciHistoryShown = 0;
    g_bOsciFaultUpload = 0;
    g_bMachineListChanging = 0;
    drives.Add("Pump", 1);
    drives.Add("Fan", 0);
  }
  // The flags are cleared again so that later tests in the same program do not run with them set.
  void TearDown() override {
    g_bOsciHistoryShown = 0;
    g_bOsciFaultUpload = 0;
    g_bMachineListChanging = 0;
  }
  // Puts a new key into a selection entry and raises the drive's channel count, which the rows
  // lower again on deletion. driveNo starts at 1, hence the -1 for the position. A number without
  // a drive still leaves its key, as one test needs.
  void Choose(int entry, int driveNo, int row) {
    g_OsciSelect[entry] = {MakeOsciKey(driveNo, row, row), 1};
    if (tagFakeDrive* d = drives.At(driveNo - 1)) ++d->channels;
  }
  // Reads the slots from the item data in list order, which shows both the rows that remain and
  // their sequence.
  std::vector<int> SlotsInRowOrder() const {
    std::vector<int> slots;
    for (const tagFakeRow& r : list.rows) slots.push_back(OsciItemSlot(r.data));
    return slots;
  }

  CFakeChannelList list;
  CFakeChannelDrives drives;
  CFakeRowTexts texts;
  CRecordingChannelHooks hooks;
  // Declared last because it is built from the members above, which must exist before it and be
  // destroyed after it.
  COsciChannelRows rows{list, drives, texts, hooks};
};

// 5 in the high word and 2 in the low byte give 0x50002, and both parts can be taken out again.
TEST(OsciItemDataTest, SignalRowInTheHighWordSlotInTheLowByte) {
  EXPECT_EQ(OsciItemData(5, 2), 0x50002u);
  EXPECT_EQ(OsciItemSlot(OsciItemData(5, 2)), 2);
  EXPECT_EQ(OsciItemSignalRow(OsciItemData(5, 2)), 5);
}

TEST_F(ChannelRowsTest, KeysBecomeRowsInEntryOrderOnTheLowestFreeSlots) {
  // Entry 3 is chosen before entry 1 to show that the order of entries counts, not the order of
  // choosing.
  Choose(3, 2, 4);
  Choose(1, 1, 5);
  g_OsciStore.Channel[0].bEnabled = 1;  // slot 0 is taken by a channel made before
  list.AppendRow(OsciItemData(0, 0), 0);
  rows.RebuildChannels();

  ASSERT_EQ(list.RowCount(), 3);
  EXPECT_EQ(list.rows[1].data, OsciItemData(5, 1));  // entry 1 first: drive 1, row 5, slot 1
  EXPECT_EQ(list.rows[2].data, OsciItemData(4, 2));
  EXPECT_EQ(g_OsciStore.nChannels, 2);  // the keys, not the rows
  EXPECT_EQ(rows.m_nRows, 2);
  // A key that has become a channel is no longer new, so the next rebuild does not make it twice.
  for (int e : {1, 3}) EXPECT_EQ(g_OsciSelect[e].bNew, 0u);

  const tagOsciChannel& c = g_OsciStore.Channel[1];
  EXPECT_EQ(OsciTextGet(c.szName), "Pump\\S5");
  EXPECT_EQ(list.Cell(1, kOsciColName), "2:1");  // the refresh rewrote it from the plot's text
  EXPECT_EQ(list.Cell(1, kOsciColUnit), "A");
  EXPECT_EQ(c.nDriveNo, 1);
  EXPECT_EQ(c.nRow, 5);
  // The expected numbers come from the fake table for row 5: 0x3000 + 5, slot 40 + 5, bit 5, and a
  // scale from -5 to 1000 + 5.
  EXPECT_EQ(c.nRegister, 0x3005);
  EXPECT_EQ(c.nSelectAddr, 45);
  EXPECT_EQ(c.nBit, 5);
  EXPECT_EQ(c.nScaleMax, 1005);
  EXPECT_EQ(c.nScaleMin, -5);
  EXPECT_EQ(c.sScale, 10);
  EXPECT_EQ(c.sRadix, 10);
  EXPECT_EQ(c.nLinkType, 1);
  EXPECT_EQ(OsciTextGet(c.szModel), "ZQ45");
  EXPECT_EQ(OsciTextGet(c.szVersion), "V1");
  // The record points at the entry in the drive's own table and does not hold a copy, so the table
  // has to outlive the channel.
  EXPECT_EQ(c.pSignal, &drives.At(0)->table->entries[5]);
  EXPECT_TRUE(c.bEnabled && c.bShown);
  EXPECT_EQ(g_OsciStore.Channel[2].nLinkType, 0);
  // nOrder is the row's place in the list; row 0 belongs to the channel made by hand.
  EXPECT_EQ(c.nOrder, 1);
  EXPECT_EQ(g_OsciStore.Channel[2].nOrder, 2);
  EXPECT_EQ(hooks.calls.front(), "ClearWriteBack");
}

TEST_F(ChannelRowsTest, AFreedSlotIsTakenAgainWhileTheRowGoesLast) {
  Choose(0, 1, 1);
  Choose(1, 1, 2);
  rows.RebuildChannels();
  list.selected = 0;
  // The deletion frees slot 0 together with its key in entry 0, so the rebuild below does not
  // bring the old channel back.
  ASSERT_TRUE(rows.DeleteSelectedChannel());
  Choose(4, 2, 3);
  rows.RebuildChannels();
  // The new channel takes slot 0, the lowest free one, but its row is appended, so the list reads
  // slot 1 and then slot 0.
  EXPECT_EQ(SlotsInRowOrder(), (std::vector<int>{1, 0}));
  EXPECT_EQ(g_OsciStore.Channel[0].nOrder, 1);
  EXPECT_EQ(g_OsciStore.Channel[1].nOrder, 0);
  EXPECT_EQ(OsciTextGet(g_OsciStore.Channel[0].szName), "Fan\\S3");
}

TEST_F(ChannelRowsTest, ABitSignalIsNamedWithItsParametersOptionText) {
  auto& t = *drives.At(0)->table;
  // flag8 marks the row as a bit signal. Its name gets the option text as a third part, while row
  // 2 without the flag keeps two parts.
  t.entries[3].flag8 = 1;
  drives.At(0)->option = "Remote";
  Choose(0, 1, 3);
  Choose(1, 1, 2);
  drives.At(0)->table->entries[2].flag8 = 0;
  rows.RebuildChannels();
  EXPECT_EQ(OsciTextGet(g_OsciStore.Channel[0].szName), "Pump\\S3\\Remote");
  EXPECT_EQ(OsciTextGet(g_OsciStore.Channel[1].szName), "Pump\\S2");
  // An option the list does not have appends nothing.
  drives.At(0)->option.clear();
  Choose(2, 1, 3);
  // Clearing the key does not remove the channel: slots 0 and 1 stay in use, and the new channel
  // lands in slot 2.
  g_OsciSelect[0] = {};
  rows.RebuildChannels();
  EXPECT_EQ(OsciTextGet(g_OsciStore.Channel[2].szName), "Pump\\S3");
}

// Kind 3 has a constant factor and full scale 16384; kind 5 refers to parameters and has full
// scale 32767. Kind 0 leaves the scaling fields as they were reset.
TEST_F(ChannelRowsTest, ScalingFromTheSignalRow) {
  auto& t = *drives.At(0)->table;
  t.entries[1].scalingKind = 3;
  // For a constant the integer field carries the bits of a float, so the test stores 0.5 bit by
  // bit and not as a converted number.
  t.entries[1].terms[0].code = std::bit_cast<int>(0.5f);
  t.entries[1].value4 = 2;
  t.entries[2].scalingKind = 5;
  t.entries[2].termCount = 2;
  // A parameter term packs the group into the high word and the index into the low word, here
  // group 4, index 7.
  t.entries[2].terms[0].code = (4 << 16) | 7;
  t.entries[2].terms[1].code = (4 << 16) | 8;
  t.entries[2].termHasFactor[1] = 1;
  t.entries[2].termFactor[1] = 1.5f;
  Choose(0, 1, 1);
  Choose(1, 1, 2);
  Choose(2, 1, 4);  // kind 0: as reset
  rows.RebuildChannels();

  const tagOsciChannel& constant = g_OsciStore.Channel[0];
  EXPECT_EQ(constant.nFullScale, 16384);
  EXPECT_FLOAT_EQ(constant.fFactor, 0.5f);
  EXPECT_EQ(constant.nPrecision, 2);
  const tagOsciChannel& relative = g_OsciStore.Channel[1];
  EXPECT_EQ(relative.nFullScale, 32767);
  EXPECT_EQ(relative.pRefValue[0], &drives.At(0)->para);
  EXPECT_EQ(relative.pRefValue[1], &drives.At(0)->para);
  // termCount is 2, so the third reference stays null.
  EXPECT_EQ(relative.pRefValue[2], nullptr);
  // The terms are looked up in order, so the latest request is the second one: 4 x 100 + 8.
  EXPECT_EQ(drives.lastPara, 408);
  EXPECT_EQ(relative.nRefScale[0], -2);
  EXPECT_EQ(relative.bRefFactor[0], 0);
  EXPECT_EQ(relative.bRefFactor[1], 1);
  EXPECT_FLOAT_EQ(relative.fRefFactor[1], 1.5f);
  EXPECT_EQ(g_OsciStore.Channel[2].nFullScale, 0);
}

// The failing keys come first to show that they neither stop the rebuild nor enter the channel
// count.
TEST_F(ChannelRowsTest, KeysThatCannotBecomeChannelsAreNotCounted) {
  Choose(0, 7, 1);   // no such drive
  Choose(1, 1, 50);  // no such signal row
  Choose(2, 1, 1);
  rows.RebuildChannels();
  EXPECT_EQ(list.RowCount(), 1);
  EXPECT_EQ(g_OsciStore.nChannels, 1);
}

// The store already holds the recorded channels, so the rebuild makes the list follow the store.
// The old row for slot 5 goes, and each enabled record gets a row built from its own nRow and
// slot.
TEST_F(ChannelRowsTest, ARecordingShownMirrorsTheRecordsAndMakesNone) {
  for (int k = 0; k < 2; ++k) {
    g_OsciStore.Channel[k].bEnabled = 1;
    g_OsciStore.Channel[k].nRow = 8 + k;
    g_OsciStore.Channel[k].bShown = 0;
    OsciTextSet(g_OsciStore.Channel[k].szUnit, "Hz");
  }
  g_OsciStore.nChannels = 2;
  Choose(0, 1, 1);  // not made while a recording is shown
  list.AppendRow(OsciItemData(1, 5), 0);
  g_bOsciHistoryShown = 1;
  rows.RebuildChannels();
  ASSERT_EQ(list.RowCount(), 2);
  EXPECT_EQ(list.rows[1].data, OsciItemData(9, 1));
  EXPECT_EQ(list.rows[1].colour, g_OsciStore.Channel[1].crColour);
  EXPECT_EQ(list.Cell(1, kOsciColUnit), "Hz");
  EXPECT_EQ(g_OsciStore.Channel[1].bShown, 1);
  // The key stays marked as new, so it is still waiting for a rebuild without a recording.
  EXPECT_EQ(g_OsciSelect[0].bNew, 1u);
  EXPECT_EQ(hooks.calls.front(), "ClearWriteBack");
}

// The rows are still built, but the link cell was never written and the axis margins were not
// touched, so the refresh step was skipped.
TEST_F(ChannelRowsTest, DuringAFaultUploadTheRowsAreNotRefreshed) {
  g_OsciStore.Channel[0].bEnabled = 1;
  g_OsciStore.nChannels = 1;
  g_bOsciFaultUpload = 1;
  rows.RebuildChannels();
  EXPECT_EQ(list.Cell(0, kOsciColLink), "<unset>");
  EXPECT_EQ(std::count(hooks.calls.begin(), hooks.calls.end(), "InvalidateAxisMargins"), 0);
}

// Pump has two channels but is sent its selection once, with both in the same block of words. Fan
// is skipped because it is not sampling.
TEST_F(ChannelRowsTest, WhileSamplingTheSelectionIsSentToEachSamplingDrive) {
  drives.At(0)->sampling = true;
  hooks.sampling = true;
  Choose(0, 1, 2);
  Choose(1, 2, 1);  // Fan carries a channel but does not sample
  Choose(2, 1, 5);
  rows.RebuildChannels();
  EXPECT_EQ(std::count(hooks.calls.begin(), hooks.calls.end(), "SendSelection 0"), 1);
  EXPECT_EQ(std::count(hooks.calls.begin(), hooks.calls.end(), "SendSelection 1"), 0);
  OsciSelectionWords want{};
  // The index is the signal's selection slot less 40 and the value is the channel slot plus 1,
  // which leaves 0 for an unused word. Row 5 in slot 2 therefore gives want[5] = 3.
  want[2] = 1;  // slot 0 + 1 at selection slot 42 - 40
  want[5] = 3;
  EXPECT_EQ(hooks.words, want);
}

TEST_F(ChannelRowsTest, ASelectionSlotOutsideTheBlockIsLeftOut) {
  // 40 + kOsciSelectionWords maps to the index just past the block, the first one that must not be
  // written.
  drives.At(0)->table->entries[3].value1 = 40 + kOsciSelectionWords;
  Choose(0, 1, 3);
  rows.RebuildChannels();
  OsciSelectionWords words{};
  // The drive's one channel was left out, so no word is set and the function reports that there is
  // nothing to send.
  EXPECT_FALSE(OsciDriveSelection(drives, 0, words));
}

// The fraction is dropped, so 100.9 gives 0x64. Four digits are a minimum for the latest value and
// not a cut: 70000 keeps its fifth digit as 0x11170. An empty text gives 0x0 for the maximum and
// minimum and stays empty elsewhere, and a text that is no number counts as 0.
TEST(OsciHexCellTest, Cases) {
  const struct {
    std::string text;
    int column;
    std::string want;
  } cases[] = {
      {"100", kOsciColLatest, "0x0064"},     {"100.9", kOsciColCursorA, "0x64"},
      {"65535", kOsciColLatest, "0xFFFF"},   {"70000", kOsciColLatest, "0x11170"},
      {"", kOsciColLatest, ""},              {"", kOsciColDelta, ""},
      {"", kOsciColMax, "0x0"},              {"", kOsciColMin, "0x0"},
      {"255", kOsciColMin, "0xFF"},          {"-1", kOsciColMax, "0xFFFFFFFF"},
      {"abc", kOsciColMax, "0x0"},
      // Beyond 32 bits the whole part is clamped, not wrapped to its low bits.
      {"5000000000", kOsciColMax, "0x7FFFFFFF"}, {"-5000000000", kOsciColMin, "0x80000000"},
      {"4294967396", kOsciColLatest, "0x7FFFFFFF"},
  };
  for (const auto& c : cases) EXPECT_EQ(OsciHexCell(c.text, c.column), c.want) << c.text << " col " << c.column;
}

TEST_F(ChannelRowsTest, RefreshWritesDecimalOrHexadecimalCells) {
  Choose(0, 1, 1);
  Choose(1, 1, 2);
  rows.RebuildChannels();
  g_OsciStore.Channel[1].sRadix = 16;
  g_OsciStore.Channel[1].sScale = -10;
  // These texts are the same for both rows, so differences between the rows below come from the
  // radix and the scale of their channels.
  texts.values = {{kOsciColLatest, "100"}, {kOsciColCursorA, ""}, {kOsciColSpan, "1.5s"}, {kOsciColMax, ""}};
  rows.RefreshValues();
  EXPECT_EQ(list.Cell(0, kOsciColLatest), "100");
  EXPECT_EQ(list.Cell(0, kOsciColSign), "N");
  EXPECT_EQ(list.Cell(0, kOsciColRadix), "10");
  EXPECT_EQ(list.Cell(1, kOsciColLatest), "0x0064");
  EXPECT_EQ(list.Cell(1, kOsciColCursorA), "");
  // The span is a time with a unit and is copied unchanged even in radix 16.
  EXPECT_EQ(list.Cell(1, kOsciColSpan), "1.5s");
  EXPECT_EQ(list.Cell(1, kOsciColMax), "0x0");
  // The sign column follows the sign of the scale: -10 gives "Y", 10 gives "N".
  EXPECT_EQ(list.Cell(1, kOsciColSign), "Y");
  EXPECT_EQ(list.Cell(1, kOsciColRadix), "16");
  EXPECT_EQ(list.Cell(1, kOsciColRun), "4:1");

  texts.values[kOsciColLatest] = "5";
  g_bMachineListChanging = 1;
  rows.RefreshValues();
  // While the machine list is changing the refresh returns without writing, so the new text "5"
  // does not appear and the old cell stays.
  EXPECT_EQ(list.Cell(1, kOsciColLatest), "0x0064");
}

// Removing orphans disables the record, deletes the row and lowers the count, but leaves the
// selection key in place. RemoveMachineChannels, in contrast, clears the keys too.
TEST_F(ChannelRowsTest, OrphansLoseRecordAndRowButKeepTheirKeys) {
  drives.Add("Mixer", 1);
  Choose(0, 1, 1);
  Choose(1, 2, 1);
  Choose(2, 3, 2);
  Choose(3, 2, 3);
  rows.RebuildChannels();
  drives.At(1)->id.name = "Fan2";     // renamed: both its channels are orphans
  drives.At(2)->id.version = "V2";    // a new parameter table: so is its channel
  rows.RemoveOrphanChannels();
  EXPECT_EQ(SlotsInRowOrder(), (std::vector<int>{0}));
  EXPECT_EQ(g_OsciStore.nChannels, 1);
  for (int k : {1, 2, 3}) EXPECT_EQ(g_OsciStore.Channel[k].bEnabled, 0) << k;
  EXPECT_NE(g_OsciSelect[1].nKey, 0u);
  // A channel whose number names another position belongs to no drive either.
  g_OsciStore.Channel[0].nDriveNo = 2;
  rows.RemoveOrphanChannels();
  EXPECT_EQ(list.RowCount(), 0);
}

// Name, link, model, version and position must all agree. Each failing case changes a single one
// of them, and the prefix case shows that the whole name is compared.
TEST_F(ChannelRowsTest, AChannelBelongsToADriveOnlyWhenAllOfItsIdentityMatches) {
  Choose(0, 2, 1);
  rows.RebuildChannels();
  const tagOsciChannel& c = g_OsciStore.Channel[0];
  const tagOsciDriveIdentity fan = drives.Identity(1);
  const struct {
    const char* name;
    tagOsciDriveIdentity drive;
    int position;
    bool belongs;
  } cases[] = {
      {"the same drive", fan, 1, true},
      {"renamed", {"Fan2", fan.linkKind, fan.model, fan.version}, 1, false},
      {"a prefix of the name", {"Fa", fan.linkKind, fan.model, fan.version}, 1, false},
      {"another link", {fan.name, 1, fan.model, fan.version}, 1, false},
      {"another model", {fan.name, fan.linkKind, "ZQ5500", fan.version}, 1, false},
      {"another table version", {fan.name, fan.linkKind, fan.model, "V2"}, 1, false},
      {"another position", fan, 0, false},
  };
  for (const auto& t : cases) EXPECT_EQ(OsciChannelBelongs(c, t.drive, t.position), t.belongs) << t.name;
}

// Deleting a drive shifts the later ones down, so their channels and keys must get the new number
// before the orphan check runs. Otherwise Mixer's channel would also look like an orphan.
TEST_F(ChannelRowsTest, ADeletedDrivesChannelGoesWhileTheRenumberedOnesStay) {
  drives.Add("Mixer", 1);
  Choose(0, 1, 1);
  Choose(1, 2, 2);
  Choose(2, 3, 3);
  rows.RebuildChannels();
  // The main frame deletes Fan: its channel loses its drive and key, Mixer's moves down a number.
  g_OsciStore.Channel[1].nDriveNo = kOsciDeletedDrive;
  g_OsciSelect[1] = {};
  g_OsciStore.Channel[2].nDriveNo = 2;
  g_OsciSelect[2].nKey = MakeOsciKey(2, 3, 3);
  drives.drives.erase(drives.drives.begin() + 1);
  rows.RemoveOrphanChannels();
  EXPECT_EQ(SlotsInRowOrder(), (std::vector<int>{0, 2}));
  EXPECT_EQ(g_OsciStore.nChannels, 2);
  EXPECT_EQ(g_OsciStore.Channel[1].bEnabled, 0);
  // Removing rows does not update nOrder; this separate call sets it to the new list positions.
  // Slot 2 is now in row 1.
  rows.RenumberOrder();
  EXPECT_EQ(g_OsciStore.Channel[2].nOrder, 1);
  // Mixer's channel and its key are found under its new number.
  rows.RemoveMachineChannels(1);
  EXPECT_EQ(SlotsInRowOrder(), (std::vector<int>{0}));
  EXPECT_EQ(g_OsciSelect[2].nKey, 0u);
  EXPECT_NE(g_OsciSelect[0].nKey, 0u);
}

// Channels in slots 0 and 2 belong to Pump and go together with their keys, although Fan's row
// lies between them. The remaining key is compared whole to show that it was not altered.
TEST_F(ChannelRowsTest, RemovingADrivesChannelsFreesTheirKeys) {
  Choose(0, 1, 1);
  Choose(1, 2, 1);
  Choose(2, 1, 2);
  rows.RebuildChannels();
  rows.RemoveMachineChannels(0);
  EXPECT_EQ(SlotsInRowOrder(), (std::vector<int>{1}));
  EXPECT_EQ(g_OsciStore.nChannels, 1);
  EXPECT_EQ(g_OsciSelect[0].nKey, 0u);
  EXPECT_EQ(g_OsciSelect[2].nKey, 0u);
  EXPECT_EQ(g_OsciSelect[1].nKey, MakeOsciKey(2, 1, 1));
  rows.RenumberOrder();
  EXPECT_EQ(g_OsciStore.Channel[1].nOrder, 0);
  // A position without a drive changes nothing.
  rows.RemoveMachineChannels(9);  // no such drive
  EXPECT_EQ(list.RowCount(), 1);
}

TEST_F(ChannelRowsTest, DeletingTheSelectedChannel) {
  Choose(0, 1, 1);
  Choose(1, 1, 2);
  Choose(2, 2, 3);
  rows.RebuildChannels();
  // The zoom range is given to the channel about to be deleted, so its mark and the number of
  // active zooms must both drop to 0.
  g_OsciStore.ZoomRange[1] = {10, 0, 1};
  g_OsciStore.nZoomActive = 1;
  list.selected = 1;
  // The rebuild already recorded calls; clearing them leaves just those of the deletion to
  // compare.
  hooks.calls.clear();
  ASSERT_TRUE(rows.DeleteSelectedChannel());
  EXPECT_EQ(SlotsInRowOrder(), (std::vector<int>{0, 2}));
  EXPECT_EQ(list.selected, 1);  // the row below
  EXPECT_EQ(g_OsciSelect[1].nKey, 0u);
  // Pump had two channels and keeps one. Fan's count is not involved.
  EXPECT_EQ(drives.At(0)->channels, 1);
  EXPECT_EQ(g_OsciStore.nZoomActive, 0);
  EXPECT_EQ(g_OsciStore.ZoomRange[1].bActive, 0);
  EXPECT_EQ(g_OsciStore.Channel[1].bEnabled, 0);
  EXPECT_EQ(g_OsciStore.nChannels, 2);
  // The row of slot 2 moved up, and this deletion renumbers the order itself.
  EXPECT_EQ(g_OsciStore.Channel[2].nOrder, 1);
  EXPECT_EQ(hooks.calls, (std::vector<std::string>{"InvalidateAxisMargins", "ClearWriteBack"}));

  list.selected = -1;
  EXPECT_FALSE(rows.DeleteSelectedChannel());
}

TEST_F(ChannelRowsTest, DeletingWhileSamplingResendsOrStopsTheDrive) {
  drives.At(0)->sampling = true;
  Choose(0, 1, 1);
  Choose(1, 1, 2);
  Choose(2, 2, 3);
  rows.RebuildChannels();
  // Set after the rebuild, so the rebuild itself sends no selection and the calls below belong to
  // the deletion.
  hooks.sampling = true;
  hooks.calls.clear();
  list.selected = 0;
  rows.DeleteSelectedChannel();
  EXPECT_EQ(hooks.calls, (std::vector<std::string>{"InvalidateAxisMargins", "SendSelection 0"}));
  OsciSelectionWords want{};
  // The remaining Pump channel is signal row 2 in slot 1: index 42 - 40 = 2, value 1 + 1 = 2.
  want[2] = 2;
  EXPECT_EQ(hooks.words, want);
  hooks.calls.clear();
  list.selected = 0;
  rows.DeleteSelectedChannel();
  // This was Pump's last channel, so the drive is stopped instead of being sent an empty
  // selection. Fan still has a channel, so the chart is not cleared.
  EXPECT_EQ(hooks.calls, (std::vector<std::string>{"InvalidateAxisMargins", "StopMachine 0"}));
}

// With no channel left there is nothing to plot, so the chart data is cleared and a fault upload
// in progress is ended by resetting its flag.
TEST_F(ChannelRowsTest, DeletingTheLastChannelClearsTheChartAndTheUpload) {
  Choose(0, 1, 1);
  rows.RebuildChannels();
  g_bOsciFaultUpload = 1;
  list.selected = 0;
  rows.DeleteSelectedChannel();
  EXPECT_EQ(g_OsciStore.nChannels, 0);
  EXPECT_EQ(g_bOsciFaultUpload, 0);
  EXPECT_NE(std::find(hooks.calls.begin(), hooks.calls.end(), "ClearChartData"), hooks.calls.end());
}

// A reply counts as a sample when the drive is online and sampling and the register matches its
// channel. In the other table cases no sample is added, but the cells are still refreshed.
TEST_F(ChannelRowsTest, SerialStatusRepliesFeedTheSamplingChannel) {
  tagFakeDrive& fan = *drives.At(1);
  Choose(0, 2, 2);  // register 0x3002
  rows.RebuildChannels();
  fan.statusRow = 30;
  fan.statusCount = 4;
  // The low word is the register; 0x3002 belongs to Fan's signal row 2.
  const LPARAM reply = (10 << 16) | 0x3002;
  const struct {
    const char* name;
    int conn;
    bool sampling;
    LPARAM lParam;
    int steps;
    // The sample covers the status block from row 30 up to 30 + 4 = 34, for the drive at position
    // 1. With 10 steps so far the cursors are reset as well, with 100 they are not.
    std::vector<std::string> want;
    bool refreshed;
  } cases[] = {
      {"sampling", kConnOnline, true, reply, 100, {"AddSerialSample 30 1 34"}, true},
      {"first steps", kConnOnline, true, reply, 10, {"AddSerialSample 30 1 34", "ResetCursors"}, true},
      {"not sampling", kConnOnline, false, reply, 100, {}, true},
      {"offline", kConnOffline, true, reply, 100, {}, true},
      {"other register", kConnOnline, true, (10 << 16) | 0x3004, 100, {}, true},
  };
  for (const auto& c : cases) {
    fan.conn = c.conn;
    fan.sampling = c.sampling;
    hooks.steps = c.steps;
    hooks.calls.clear();
    // Cells are emptied before each call, so a written link cell proves that this call refreshed
    // the row.
    list.rows[0].cells.clear();
    rows.OnMachineValues(1, c.lParam);
    EXPECT_EQ(hooks.calls, c.want) << c.name;
    EXPECT_EQ(list.Cell(0, kOsciColLink) != "<unset>", c.refreshed) << c.name;
  }
  // A register outside the status table ends it before the refresh.
  fan.conn = kConnOnline;
  fan.sampling = true;
  fan.statusRow = 1001;
  list.rows[0].cells.clear();
  rows.OnMachineValues(1, reply);
  EXPECT_EQ(list.Cell(0, kOsciColLink), "<unset>");
  // An Ethernet drive's replies are no samples.
  drives.At(0)->sampling = true;
  drives.At(0)->channels = 1;
  hooks.calls.clear();
  rows.OnMachineValues(0, reply);
  EXPECT_TRUE(hooks.calls.empty());
}

// An offline state reports the drive as stopped before it stops it, and the order of the two calls
// is checked. Online and connecting lead to a refresh without any hook.
TEST_F(ChannelRowsTest, ALinkLostStopsTheDriveAndEveryStateRefreshes) {
  Choose(0, 1, 1);
  rows.RebuildChannels();
  for (int state : {kConnOnline, kConnConnecting, kConnOffline}) {
    hooks.calls.clear();
    list.rows[0].cells.clear();
    rows.OnMachineLinkState(0, state);
    // "3:0" is the fake text for the link column of slot 0, so it shows that the row was
    // refreshed.
    EXPECT_EQ(list.Cell(0, kOsciColLink), "3:0") << state;
    if (state == kConnOffline)
      EXPECT_EQ(hooks.calls, (std::vector<std::string>{"OnMachineStopped 0", "StopMachine 0"}));
    else
      EXPECT_TRUE(hooks.calls.empty()) << state;
  }
  list.rows[0].cells.clear();
  // While the machine list is changing, positions may not match the drives, and a link change then
  // leaves the rows untouched. Position 5 has no drive at all.
  g_bMachineListChanging = 1;
  rows.OnMachineLinkState(0, kConnOffline);
  rows.OnMachineLinkState(5, kConnOffline);
  EXPECT_EQ(list.Cell(0, kOsciColLink), "<unset>");
}

}  // namespace
