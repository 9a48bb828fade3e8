// The sampling control against drivesim over UDP through the real libraries: the handshake of
// a run, seconds of stream into the rings without a gap, the stop; a datagram from another
// drive of the same link manager, which does not sample, is refused. A serial drive's status
// replies reach the sampling control through the channel list's rows, as the list bar hands
// them on.
#include "tests/app/scope/sampling/sampling_sim_fixture.h"

#include <algorithm>

#include "app/scope/channels/osci_channel_drives.h"
#include "app/scope/channels/osci_channel_rows.h"
#include "app/scope/chart/TrendPlot.h"
#include "platform/udp.h"
#include "tests/app/scope/channels/channel_fakes.h"

namespace links_test {
namespace {

// What the list bar passes from the rows to the sampling control.
class CSamplingRowHooks final : public IOsciChannelHooks {
 public:
  explicit CSamplingRowHooks(COsciSampling& sampling) : m_sampling(sampling) {}
  bool IsSampling() const override { return m_sampling.IsRunning(); }
  void AddSerialSample(int row, int position, int endRow) override {
    m_sampling.AddSerialSample(row, position, m_sampling.Serial().Steps(position), endRow);
  }
  int SerialSteps(int position) const override { return m_sampling.Serial().Steps(position); }

 private:
  COsciSampling& m_sampling;
};

class SamplingSim : public SamplingSimTest {
 protected:
  void TearDown() override {
    rows.reset();
    hooks.reset();
    texts.reset();
    plot.reset();
    sampling.reset();
    SamplingSimTest::TearDown();
  }
  void AddChannel(int position, int signal, int slot) { SamplingSimTest::AddChannel(*sampling, position, signal, slot); }

  IOsciSamplingUi window;
  std::unique_ptr<COsciSampling> sampling;
  std::unique_ptr<CTrendPlot> plot;
  CFakeChannelList list;
  std::unique_ptr<COsciPlotRowTexts> texts;
  std::unique_ptr<CSamplingRowHooks> hooks;
  std::unique_ptr<COsciChannelRows> rows;
  int statusReplies = 0;
};

std::vector<std::uint8_t> OscilloDatagram(std::uint32_t seq, std::uint16_t channel, std::uint16_t signal) {
  std::vector<std::uint8_t> d(16 + 4 + 132, 0);
  auto put16 = [&](std::size_t at, std::uint16_t v) {
    d[at] = static_cast<std::uint8_t>(v);
    d[at + 1] = static_cast<std::uint8_t>(v >> 8);
  };
  d[2] = 10;  // oscilloscope function
  d[3] = 2;   // oscilloscope kind
  put16(4, static_cast<std::uint16_t>(seq));
  put16(6, static_cast<std::uint16_t>(seq >> 16));
  put16(12, 4 + 132);
  put16(16, 1);
  put16(20, channel);
  put16(22, signal);
  for (int i = 0; i < 64; ++i) put16(24 + 2 * static_cast<std::size_t>(i), 1234);
  return d;
}

TEST_F(SamplingSim, StartStreamAndStopOverUdp) {
  ASSERT_NO_FATAL_FAILURE(StartSim("ZQ150", "1", "127.0.0.2-127.0.0.3"));
  CMachine* pump = AddDrive("ZQ150", kLinkEthernet, kIp2, false, "Pump");
  CMachine* fan = AddDrive("ZQ150", kLinkEthernet, kIp3, false, "Fan");
  ASSERT_TRUE(Connect(*pump, kLinkEthernet));
  ASSERT_TRUE(Connect(*fan, kLinkEthernet));
  ASSERT_TRUE(Pump([&] { return pump->m_connState == kConnOnline && fan->m_connState == kConnOnline; }));
  g_DriveList = {pump, fan};
  sampling = std::make_unique<COsciSampling>(window);
  const tagSignalTable* table = BindOsciSignalTable(*pump);
  ASSERT_NE(table, nullptr);
  const int first = table->entries[0].value0;
  AddChannel(0, first, 0);
  AddChannel(0, first + 2, 1);

  sampling->RegisterStreamCallback();
  sampling->OnRun();
  ASSERT_TRUE(Pump([&] { return sampling->IsRunning(); })) << Describe(recorder->Frames());
  EXPECT_EQ(pump->m_bOsciSampling, 1);
  EXPECT_EQ(g_nEthTimeOut, 1000);
  EXPECT_EQ(g_nEthRetry, 9);

  // About three seconds of stream: both rings fill packet after packet.
  ASSERT_TRUE(Pump(
      [&] {
        sampling->OnTimer(COsciSampling::kTimerWatch);
        return Newest(0) >= RunStart(0) + 90;
      },
      20000));
  EXPECT_TRUE(sampling->IsRunning()) << "the watchdog saw packets";
  const std::uint32_t last = Newest(0);
  // Once running, each ring holds every packet.
  for (int k = 0; k < 2; ++k) EXPECT_EQ(MissingPackets(k, last), 0u) << "channel " << k;

  // Fan talks over the same manager but does not sample: its datagram is refused.
  const std::uint64_t foreign = sampling->ForeignDatagrams();
  platform::UdpSocket from;
  ASSERT_TRUE(from.Bind("127.0.0.3", 0)) << from.LastError();
  const auto datagram = OscilloDatagram(last + 1000, 5, static_cast<std::uint16_t>(first));
  ASSERT_TRUE(from.SendTo(datagram.data(), datagram.size(), {0x7F000001, static_cast<std::uint16_t>(port + 1)}));
  ASSERT_TRUE(Pump([&] { return sampling->ForeignDatagrams() > foreign; }));
  EXPECT_EQ(OsciCellLoad(g_OsciStore.Ring[4][((last + 1000) * 64) % kOsciRingLength]), kOsciNoSample);

  sampling->StopAll();
  ASSERT_TRUE(Pump([&] { return !sampling->IsRunning(); })) << Describe(recorder->Frames());
  EXPECT_EQ(pump->m_bOsciSampling, 0);
  EXPECT_EQ(g_nEthTimeOut, 150);
  EXPECT_EQ(g_nEthRetry, 1);
  const std::string state = sim.Control("127.0.0.2 state");
  EXPECT_NE(state.find("scope idle"), std::string::npos) << state;
}

TEST_F(SamplingSim, SerialSamplingOfTwoSignalsOverThePseudoTerminal) {
  ASSERT_NO_FATAL_FAILURE(StartSim("ZQ150"));
  CMachine* belt = AddDrive("ZQ150", kLinkSerial, 1, false, "Belt");
  ASSERT_TRUE(Connect(*belt, kLinkSerial));
  ASSERT_TRUE(Pump([&] { return belt->m_connState == kConnOnline; }));
  g_DriveList = {belt};
  sampling = std::make_unique<COsciSampling>(window);
  plot = std::make_unique<CTrendPlot>(sampling->Trend());
  texts = std::make_unique<COsciPlotRowTexts>(*plot);
  hooks = std::make_unique<CSamplingRowHooks>(*sampling);
  rows = std::make_unique<COsciChannelRows>(list, ProjectOsciChannelDrives(), *texts, *hooks);
  onStatus = [this](CMachine* drive, LPARAM lParam) {
    ++statusReplies;
    const auto it = std::find(g_DriveList.begin(), g_DriveList.end(), drive);
    rows->OnMachineValues(it == g_DriveList.end() ? -1 : static_cast<int>(it - g_DriveList.begin()), lParam);
  };
  // Output frequency and output voltage: serial signal rows 0 and 3, STATUS rows 1 and 4.
  g_OsciSelect[0] = {MakeOsciKey(1, 0, 0), 1};
  g_OsciSelect[1] = {MakeOsciKey(1, 0, 3), 1};
  rows->RebuildChannels();
  ASSERT_EQ(list.RowCount(), 2);
  belt->m_osciChannelCount = 2;
  sampling->OnRun();
  ASSERT_TRUE(sampling->IsRunning());
  EXPECT_EQ(belt->m_osciPollList, (std::vector<int>{1, 4}));
  const int before = statusReplies;

  // Every poll turns into the packets of the 32 ms steps since the one before.
  ASSERT_TRUE(Pump([&] { return sampling->Serial().Steps(0) >= 40; }, 15000))
      << statusReplies - before << " replies, steps " << sampling->Serial().Steps(0);
  const std::uint32_t last = static_cast<std::uint32_t>(OsciStatLoad(g_OsciStore.Channel[0].nLastSeq));
  EXPECT_GE(last, 40u);
  EXPECT_GE(statusReplies - before, 10);
  for (int k = 0; k < 2; ++k) {
    for (std::uint32_t s = 0; s <= last; ++s)
      ASSERT_NE(OsciCellLoad(g_OsciStore.Ring[k][s * 64]), kOsciNoSample) << "channel " << k << " step " << s;
  }
  EXPECT_EQ(OsciStatLoad(g_OsciStore.Channel[1].nLastSeq), static_cast<std::int32_t>(last));
  EXPECT_EQ(OsciCellLoad(g_OsciStore.Ring[1][last * 64]), belt->m_statusValue[4].load());

  sampling->StopAll();
  EXPECT_FALSE(sampling->IsRunning());
  EXPECT_EQ(belt->m_bOsciSampling, 0);
  EXPECT_TRUE(belt->m_osciPollList.empty());
}

}  // namespace
}  // namespace links_test
