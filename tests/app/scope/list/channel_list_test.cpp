// The channel list's rows: made from the selection keys, mirrored from the records while a
// recording or an upload is shown, their texts (hexadecimal for radix 16), their display
// order, and the reaction to drive events and to channels whose drive is gone.
#include "tests/app/scope/sampling/sampling_fixture.h"

#include "app/scope/chart/TrendPlot.h"
#include "app/scope/list/osci_channel_list.h"

namespace sampling_test {
namespace {

class ChannelListTest : public SamplingTest {
 protected:
  void SetUp() override {
    SamplingTest::SetUp();
    pump = AddDrive(kTestModel, kLinkEthernet, 0x7F000002, "Pump");
    fan = AddDrive(kTestModel, kLinkEthernet, 0x7F000003, "Fan");
    plot = std::make_unique<CTrendPlot>(sampling->Trend());
    list = std::make_unique<COsciChannelList>(*plot, sampling.get());
    list->resetCursors = [this] { ++cursorResets; };
  }
  void TearDown() override {
    list.reset();
    plot.reset();
    SamplingTest::TearDown();
  }
  // A key chosen in the signal-selection dialog.
  void Choose(int entry, int driveNo, int row) { g_OsciSelect[entry] = {MakeOsciKey(driveNo, 0, row), 1}; }
  std::vector<std::pair<int, int>> RowsAndSlots() const {
    std::vector<std::pair<int, int>> out;
    for (const tagOsciListRow& r : list->Rows()) out.emplace_back(static_cast<int>(r.itemData >> 16), OsciRowSlot(r.itemData));
    return out;
  }

  CMachine* pump = nullptr;
  CMachine* fan = nullptr;
  std::unique_ptr<CTrendPlot> plot;
  std::unique_ptr<COsciChannelList> list;
  int cursorResets = 0;
};

TEST_F(ChannelListTest, KeysBecomeRowsInEntryOrderAndTakeTheLowestFreeSlot) {
  Choose(0, 1, 5);
  Choose(1, 2, 2);
  list->RebuildChannels();
  EXPECT_EQ(RowsAndSlots(), (std::vector<std::pair<int, int>>{{5, 0}, {2, 1}}));
  EXPECT_EQ(list->Rows()[0].itemData, 0x50000u);
  EXPECT_EQ(g_OsciStore.nChannels, 2);
  const tagOsciChannel& c = g_OsciStore.Channel[0];
  EXPECT_EQ(OsciTextGet(c.szName), "Pump\\Signal 6");
  EXPECT_EQ(c.nRegister, 6);
  EXPECT_EQ(c.nDriveNo, 1);
  EXPECT_EQ(c.bShown, 1);
  EXPECT_EQ(g_OsciSelect[0].bNew, 0u);
  EXPECT_EQ(list->Rows()[1].text[2], "Fan\\Signal 3");
  EXPECT_EQ(sampling->m_bCanWriteBack, 0);

  // Slot 0 freed (the delete command's part), a new key: slot 0 again, its row at the end.
  ResetOsciChannel(g_OsciStore.Channel, 0);
  g_OsciSelect[0] = {};
  list->RemoveOrphanChannels();
  ASSERT_EQ(RowsAndSlots(), (std::vector<std::pair<int, int>>{{2, 1}}));
  Choose(2, 1, 4);
  list->RebuildChannels();
  EXPECT_EQ(RowsAndSlots(), (std::vector<std::pair<int, int>>{{2, 1}, {4, 0}}));
  EXPECT_EQ(g_OsciStore.Channel[0].nOrder, 1);
  EXPECT_EQ(g_OsciStore.Channel[1].nOrder, 0);
}

TEST_F(ChannelListTest, WhileARecordingIsShownTheRowsMirrorTheRecords) {
  Choose(0, 1, 1);
  Choose(1, 1, 2);
  list->RebuildChannels();
  g_bOsciHistoryShown = 1;
  g_OsciStore.nChannels = 1;
  list->RebuildChannels();
  EXPECT_EQ(RowsAndSlots(), (std::vector<std::pair<int, int>>{{1, 0}}));
  g_bOsciHistoryShown = 0;
}

TEST_F(ChannelListTest, RadixSixteenShowsHexadecimalCells) {
  Choose(0, 1, 0);
  list->RebuildChannels();
  g_OsciStore.Channel[0].sRadix = 16;
  list->RefreshValues();
  const auto& row = list->Rows()[0];
  EXPECT_EQ(row.text[5], "") << "no sample yet";
  EXPECT_EQ(row.text[10], "0x0");
  EXPECT_EQ(row.text[11], "0x0");
  EXPECT_EQ(row.text[13], "N");
  EXPECT_EQ(row.text[14], "16");
  sampling->OnRun();
  Confirm(pump);
  tagEthernetOscilloBody b{};
  b.channel = 0;
  for (auto& s : b.samples) s = 100;
  sampling->Trend().AddPacket(b, 2);
  list->RefreshValues();
  EXPECT_EQ(list->Rows()[0].text[5], "0x0064");
  EXPECT_EQ(list->Rows()[0].text[10], "0x64");
  g_OsciStore.Channel[0].sRadix = 10;
  list->RefreshValues();
  EXPECT_EQ(list->Rows()[0].text[5], "100");
}

TEST_F(ChannelListTest, OrphansAndADrivesChannelsAreRemoved) {
  Choose(0, 1, 0);
  Choose(1, 2, 1);
  Choose(2, 1, 2);
  list->RebuildChannels();
  // A drive whose model changed: its channels no longer belong to it; their keys stay.
  OsciTextSet(g_OsciStore.Channel[1].szModel, "ZQ5500");
  list->RemoveOrphanChannels();
  EXPECT_EQ(RowsAndSlots(), (std::vector<std::pair<int, int>>{{0, 0}, {2, 2}}));
  EXPECT_EQ(g_OsciStore.nChannels, 2);
  EXPECT_EQ(g_OsciSelect[1].nKey, MakeOsciKey(2, 0, 1));
  EXPECT_EQ(g_OsciStore.Channel[1].bEnabled, 0);

  // The link of Pump changed: its channels and keys go, the other drive's stay.
  Choose(1, 2, 3);
  g_OsciSelect[1].bNew = 1;
  list->RebuildChannels();
  list->RemoveMachineChannels(pump);
  EXPECT_EQ(RowsAndSlots(), (std::vector<std::pair<int, int>>{{3, 1}}));
  EXPECT_EQ(g_OsciSelect[0].nKey, 0u);
  EXPECT_EQ(g_OsciSelect[2].nKey, 0u);
  EXPECT_EQ(g_OsciSelect[1].nKey, MakeOsciKey(2, 0, 3));
  list->RenumberOrder();
  EXPECT_EQ(g_OsciStore.Channel[1].nOrder, 0);
}

TEST_F(ChannelListTest, ADriveGoingOfflineIsStoppedInTheOscilloscope) {
  Choose(0, 1, 0);
  list->RebuildChannels();
  ++pump->m_osciChannelCount;
  sampling->OnRun();
  Confirm(pump);
  ASSERT_TRUE(sampling->IsRunning());
  list->OnMachineLinkState(pump, kConnOnline);
  EXPECT_TRUE(sampling->IsRunning());
  pump->m_connState = kConnOffline;
  list->OnMachineLinkState(pump, kConnOffline);
  EXPECT_FALSE(sampling->IsRunning());
  EXPECT_EQ(pump->m_bOsciSampling, 0);
}

TEST_F(ChannelListTest, ASerialDrivesStatusReplyBecomesSamples) {
  CMachine* belt = AddDrive(kTestModel, kLinkSerial, 1, "Belt");
  // The test model's status registers start at 0x3000; the serial signal on row 0 names it.
  tagSignalTable* table = belt->m_pTables->comSignals;
  table->entries[0].value0 = 0x3001;
  Choose(0, 3, 0);
  list->RebuildChannels();
  ++belt->m_osciChannelCount;
  sampling->OnRun();
  ASSERT_EQ(belt->m_bOsciSampling, 1);
  ASSERT_TRUE(sampling->IsRunning());
  const LPARAM reply = 1 << 16 | 0x3001;
  list->OnMachineValues(belt, reply);
  EXPECT_EQ(sampling->Serial().Steps(2), 1) << "the first poll only keeps the values";
  EXPECT_EQ(cursorResets, 1);
  // A register outside the status table: nothing, not even a refresh.
  const int before = sampling->Serial().Steps(2);
  list->OnMachineValues(belt, 1 << 16 | 0x4444);
  EXPECT_EQ(sampling->Serial().Steps(2), before);
  // A drive that does not sample only refreshes its cells.
  list->OnMachineValues(fan, reply);
  EXPECT_EQ(sampling->Serial().Steps(1), 0);
  table->entries[0].value0 = 1;
}

}  // namespace
}  // namespace sampling_test
