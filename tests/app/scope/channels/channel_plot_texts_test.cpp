// The rows' value cells from the chart's own texts: before the first sample and after a packet,
// in hexadecimal and in decimal.
#include "tests/app/scope/plot_fixture.h"

#include "app/scope/channels/osci_channel_rows.h"
#include "channel_fakes.h"

namespace {

// Joins the real plot texts with the rows under test, while the list, the drives and the hooks are
// fakes. One channel in slot 0 shows signal row 5 in radix 16.
class ChannelPlotTextsTest : public PlotTest {
 protected:
  void SetUp() override {
    PlotTest::SetUp();
    FakeOsciDriveTexts::Drive pump;
    pump.name = "Pump";
    pump.signals = {{5, "Speed"}};
    texts.drives[1] = pump;
    tagOsciChannel& c = Word(0, 0, 1000);
    c.nRow = 5;
    c.sRadix = 16;
    g_OsciStore.nChannels = 1;
    // The row is added by hand instead of through a rebuild, so its item data must name the same
    // signal row and slot as the channel.
    list.AppendRow(OsciItemData(5, 0), c.crColour);
    rowTexts = std::make_unique<COsciPlotRowTexts>(*plot);
    rows = std::make_unique<COsciChannelRows>(list, channelDrives, *rowTexts, hooks);
  }
  void TearDown() override {
    // The rows were given the texts, and the texts the plot, so they are released in that order
    // before the base class takes the plot down.
    rows.reset();
    rowTexts.reset();
    g_OsciStore.nChannels = 0;
    PlotTest::TearDown();
  }
  // A packet of samples all equal to v.
  void Packet(std::uint32_t seq, std::uint16_t v) {
    tagEthernetOscilloBody b{};
    for (auto& s : b.samples) s = v;
    trend->AddPacket(b, seq);
    View(static_cast<std::int32_t>(seq * 64 + 63), static_cast<std::int32_t>(seq * 64 + 64), 640);
  }

  CFakeChannelList list;
  CFakeChannelDrives channelDrives;
  CRecordingChannelHooks hooks;
  std::unique_ptr<COsciPlotRowTexts> rowTexts;
  std::unique_ptr<COsciChannelRows> rows;
};

// Before any sample the latest value is empty, yet the maximum and minimum read 0x0, because an
// empty statistic counts as zero in hexadecimal. Afterwards 100 is 0x0064 in the latest column and
// 0x64 in the others.
TEST_F(ChannelPlotTextsTest, RadixSixteenCellsBeforeAndAfterTheFirstPacket) {
  rows->RefreshValues();
  EXPECT_EQ(list.Cell(0, kOsciColName), "Pump\\Speed");
  EXPECT_EQ(list.Cell(0, kOsciColLatest), "") << "no sample yet";
  EXPECT_EQ(list.Cell(0, kOsciColMax), "0x0");
  EXPECT_EQ(list.Cell(0, kOsciColMin), "0x0");
  EXPECT_EQ(list.Cell(0, kOsciColSign), "N");
  EXPECT_EQ(list.Cell(0, kOsciColRadix), "16");

  Packet(2, 100);
  rows->RefreshValues();
  EXPECT_EQ(list.Cell(0, kOsciColLatest), "0x0064");
  EXPECT_EQ(list.Cell(0, kOsciColMax), "0x64");
  EXPECT_EQ(list.Cell(0, kOsciColMin), "0x64");

  // No new packet is needed: the next refresh reads the radix from the channel and writes the same
  // sample in decimal.
  g_OsciStore.Channel[0].sRadix = 10;
  rows->RefreshValues();
  EXPECT_EQ(list.Cell(0, kOsciColLatest), "100");
  EXPECT_EQ(list.Cell(0, kOsciColMax), "100");
}

}  // namespace
