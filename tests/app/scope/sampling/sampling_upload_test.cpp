// The fault-waveform upload: datagram 0 makes the channels, later ones fill them, bodies that
// cannot belong to the drive are dumped and refused; only the current drive's datagrams count.
#include "tests/app/scope/sampling/sampling_fixture.h"

#include "app/model/settings.h"
#include "platform/clock.h"

#include <fstream>
#include <sstream>

namespace sampling_test {
namespace {

// Builds stream bodies by hand, feeds them to the sampling control as a fault-waveform upload and
// reads the outcome from the oscilloscope store, the fake window, the message boxes and the dump
// files. Some cases call the upload methods directly; others go through ReceiveDatagram or a write
// reply, where the global upload flag and the window's current drive come into play. Body takes
// the channel counted from 1 as on the wire, while the store and the check and create methods
// count from 0. Message boxes and received uploads wait in the user-interface queue until
// ui.RunAll is called.
tagEthernetOscilloBody Body(int channel, int signal, int first = 0) {
  tagEthernetOscilloBody b{};
  b.channel = static_cast<std::uint16_t>(channel);
  b.signalIndex = static_cast<std::uint16_t>(signal);
  for (int i = 0; i < 64; ++i) b.samples[i] = static_cast<std::uint16_t>(first + i);
  return b;
}

class UploadTest : public SamplingTest {
 protected:
  void SetUp() override {
    SamplingTest::SetUp();
    drive = AddDrive(kTestModel, kLinkEthernet, 0x7F000002, "Pump");
    window.current = drive;
    // This is the same object as the model's Ethernet table, so a test that rewrites that table
    // changes what the drive sees without binding it again.
    drive->m_pSignalTable = drive->m_pTables->ethSignals;
    // Dumps are written to the project's folder, here the test directory that Dumps searches.
    g_strProjectPath = (dir / "plant.zek").string();
  }
  void TearDown() override {
    // The path is global and would otherwise still name this test's directory in the next test.
    g_strProjectPath.clear();
    SamplingTest::TearDown();
  }
  std::vector<std::filesystem::path> Dumps() const {
    std::vector<std::filesystem::path> out;
    for (const auto& e : std::filesystem::directory_iterator(dir))
      if (e.path().filename().string().ends_with("WrongOsc.ows")) out.push_back(e.path());
    // A directory iterator gives its entries in no fixed order.
    std::sort(out.begin(), out.end());
    return out;
  }
  CMachine* drive = nullptr;
};

TEST_F(UploadTest, DatagramZeroMakesOneChannelPerBodyAndTheNextOnesFillThem) {
  std::vector<tagEthernetOscilloBody> first = {Body(1, 2), Body(2, 4), Body(3, 6, 100)};
  // Drive number 1 is list position 0. The body's signal is a register, not a row: register 2 is
  // found in row 1, which has selection slot 0x3221 and the name "Signal 2".
  sampling->HandleUploadDatagram(1, 0, first);
  EXPECT_EQ(g_OsciStore.nChannels, 3);
  EXPECT_EQ(drive->m_osciChannelCount, 3);
  EXPECT_EQ(sampling->Trend().m_nChannels, 3);
  EXPECT_EQ(window.calls["rebuild"], 1);
  const int rows[] = {1, 3, 5};
  for (int k = 0; k < 3; ++k) {
    const tagOsciChannel& c = g_OsciStore.Channel[k];
    EXPECT_EQ(c.bEnabled, 1) << k;
    EXPECT_EQ(c.nDriveNo, 1);
    EXPECT_EQ(c.nRow, rows[k]);
    EXPECT_EQ(c.nRegister, rows[k] + 1);
    EXPECT_EQ(c.nSelectAddr, 0x3220 + rows[k]);
    EXPECT_EQ(c.nScaleMax, 1000);
    EXPECT_EQ(c.nLinkType, kLinkEthernet);
    EXPECT_EQ(OsciTextGet(c.szName), "Pump\\Signal " + std::to_string(rows[k] + 1));
    EXPECT_EQ(g_OsciSelect[k].nKey, MakeOsciKey(1, 0, rows[k]));
    EXPECT_EQ(g_OsciSelect[k].bNew, 0u);
  }
  EXPECT_EQ(OsciCellLoad(g_OsciStore.Ring[2][0]), 100);
  // Three bodies make three channels, so the selection after them stays empty.
  EXPECT_EQ(g_OsciSelect[3].nKey, 0u);
  EXPECT_EQ(sampling->m_bUnsaved, 1);
  EXPECT_EQ(sampling->m_bNewReplayFile, 0);

  std::vector<tagEthernetOscilloBody> later = {Body(1, 2, 7)};
  sampling->HandleUploadDatagram(1, 3, later);
  // Each packet fills 64 ring cells, so sample 0 of datagram 3 lands in cell 192.
  EXPECT_EQ(OsciCellLoad(g_OsciStore.Ring[0][3 * 64]), 7);
  EXPECT_EQ(window.calls["values"], 0);
  // Datagram 3 left the list values and axes alone; datagram 4 refreshes both.
  sampling->HandleUploadDatagram(1, 4, later);
  EXPECT_EQ(window.calls["values"], 1);
  EXPECT_EQ(window.calls["axes"], 1);
  EXPECT_TRUE(Dumps().empty());
  EXPECT_FALSE(sampling->IsRunning()) << "an upload is not a running sampling";
}

TEST_F(UploadTest, TheBodyCheckCountsEachBitGroupAsOneRegister) {
  // 16 word rows from register 100 and two groups of 17 bit rows: 100 + 16 + 2 = 118.
  tagSignalTable* t = drive->m_pTables->ethSignals;
  *t = tagSignalTable{};
  // Rows 0 to 15 hold registers 100 to 115, rows 16 to 32 share register 116 and rows 33 to 49
  // share 117. Flag 1 opens a group and flag 2 continues it.
  for (int r = 0; r < 50; ++r) {
    tagSignalEntry& e = t->entries[static_cast<std::size_t>(r)];
    e.value0 = r < 16 ? 100 + r : r < 33 ? 116 : 117;
    e.flag8 = r < 16 ? 0 : (r == 16 || r == 33) ? 1 : 2;
  }
  t->count = 50;
  // Both groups count in full here, 2 * 17 = 34. The bound is then 100 + (50 - 34) + 2 = 118;
  // counting every row would have let signals up to 150 through.
  t->flaggedCount = 34;
  const struct {
    int driveNo, channel, signal, ok;
  } cases[] = {{1, 0, 100, 1}, {1, 19, 118, 1}, {1, 0, 119, 0}, {1, 0, 99, 0},
               {1, 20, 100, 0}, {0, 0, 100, 0}, {2, 0, 100, 0}, {127, 0, 100, 0}};
  // Channels 0 to 19 pass and 20 does not. With a single drive in the project, drive number 1 is
  // the only one that passes.
  for (const auto& c : cases)
    EXPECT_EQ(sampling->CheckUploadBody(c.driveNo, c.channel, c.signal), c.ok) << c.driveNo << "/" << c.channel << "/" << c.signal;
}

TEST_F(UploadTest, ARejectedBodyDumpsItsDatagramAndStopsTheRest) {
  // A fixed time makes the file name predictable: 9:05:07 gives the prefix "957-", without leading
  // zeros.
  platform::ManualClock clock(platform::FromLocalTime({2026, 12, 27, 9, 5, 7, 0}));
  // Wire channel 21 is channel 20, beyond the slots: dumped, refused with its number.
  std::vector<tagEthernetOscilloBody> bodies = {Body(1, 2), Body(21, 3, 65500), Body(2, 4)};
  sampling->HandleUploadDatagram(1, 0, bodies);
  // The body before the bad one keeps its channel, and the one after it is never handled.
  EXPECT_EQ(g_OsciStore.nChannels, 1);
  EXPECT_EQ(window.calls["rebuild"], 1);
  ui.RunAll();
  EXPECT_EQ(boxes, (std::vector<std::string>{FormatLangText("IDS_CFormviewOsciView_str1", 20)}));
  const auto dumps = Dumps();
  ASSERT_EQ(dumps.size(), 1u);
  const std::string name = dumps[0].filename().string();
  EXPECT_TRUE(name.starts_with("957-")) << name;
  EXPECT_TRUE(name.ends_with("-WrongOsc.ows")) << name;
  // Binary mode keeps the "\r\n" line ends as written, so the whole text can be compared.
  std::ifstream in(dumps[0], std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  // Handled bodies carry their channel from 0, the rest the wire's channel.
  std::string expected = "WrongOsci:   0,\r\n0,2,";
  for (int i = 0; i < 64; ++i) expected += std::to_string(i) + ",";
  expected += "\r\n20,3,";
  // Samples wrap at 16 bits: 65500 + 35 is 65535 and the next one is 0.
  for (int i = 0; i < 64; ++i) expected += std::to_string((65500 + i) & 0xFFFF) + ",";
  expected += "\r\n2,4,";
  for (int i = 0; i < 64; ++i) expected += std::to_string(i) + ",";
  expected += "\r\n";
  EXPECT_EQ(text.str(), expected);

  // A second dump in the same second gets a name of its own.
  ASSERT_TRUE(sampling->DumpRejectedBodies({Body(1, 1)}));
  EXPECT_EQ(Dumps().size(), 2u);
  // Without a project nothing is written anywhere.
  g_strProjectPath.clear();
  EXPECT_FALSE(sampling->DumpRejectedBodies({Body(1, 1)}));
}

TEST_F(UploadTest, AChannelNeedsADriveOfTheProjectAndARowOfItsOwn) {
  // The project has one drive and its table holds signals 1 to 6, so each case breaks exactly one
  // condition. The first two messages report a wrong station number.
  const struct {
    int driveNo, channel, signal;
    std::string box;
  } cases[] = {{0, 0, 1, "设备站点号为0错误!"},
               {3, 0, 1, "设备站点号为3错误!"},
               {1, 20, 1, FormatLangText("IDS_CFormviewOsciView_str1", 20)},
               {1, 0, 7, FormatLangText("IDS_CFormviewOsciView_str2", 7)}};
  for (const auto& c : cases) {
    // Emptied for each case, so that a box left from the one before cannot satisfy the comparison.
    boxes.clear();
    EXPECT_EQ(sampling->CreateUploadChannel(c.driveNo, c.channel, c.signal), 0);
    ui.RunAll();
    EXPECT_EQ(boxes, std::vector<std::string>{c.box}) << c.driveNo << "/" << c.channel << "/" << c.signal;
  }
  EXPECT_EQ(g_OsciStore.nChannels, 0);
}

TEST_F(UploadTest, OnlyTheCurrentDrivesDatagramsReachTheUpload) {
  CMachine* other = AddDrive(kTestModel, kLinkEthernet, 0x7F000003, "Fan");
  g_bOsciFaultUpload = 1;
  // Fan shares Pump's link manager, so its datagram is only refused once the queued work runs and
  // finds that Fan is not the current drive.
  Stream(other, 0, {1});
  ui.RunAll();
  EXPECT_EQ(g_OsciStore.nChannels, 0);
  EXPECT_EQ(sampling->ForeignDatagrams(), 1u);
  // An address of no drive of the manager is refused on the receive thread already.
  std::vector<tagEthernetOscilloBody> stray = {Body(1, 1)};
  sampling->ReceiveDatagram(drive->m_pManager.load(), 0x7F000009, 0, stray);
  // A result of 0 shows that nothing was queued for the stray address.
  EXPECT_EQ(ui.RunAll(), 0);
  EXPECT_EQ(sampling->ForeignDatagrams(), 2u);
  Stream(drive, 0, {1});
  EXPECT_EQ(g_OsciStore.nChannels, 0) << "nothing happens on the receive thread";
  ui.RunAll();
  EXPECT_EQ(g_OsciStore.nChannels, 1);
  // The flag is global, so it is put back for the tests that follow.
  g_bOsciFaultUpload = 0;
}

TEST_F(UploadTest, TheFaultConfirmationStartsTheUploadAndARunEndsIt) {
  ASSERT_TRUE(sampling->RequestFaultWaveform(0));
  EXPECT_EQ(Writes(drive).back(), (RegWrite{6, 0x3214, 1}));
  // The request alone only queues the write; the drive's confirmation of that register turns the
  // upload on.
  Reply(drive, 0x3214);
  EXPECT_EQ(g_bOsciFaultUpload, 1);
  Ticks(1, COsciSampling::kTimerValues);
  EXPECT_EQ(window.calls["values"], 0) << "no channels yet";
  std::vector<tagEthernetOscilloBody> first = {Body(1, 1)};
  sampling->HandleUploadDatagram(1, 0, first);
  Ticks(1, COsciSampling::kTimerValues);
  EXPECT_EQ(window.calls["values"], 1);
  // The flag falls as soon as the run is requested, before the drive has confirmed any step.
  sampling->OnRun();
  EXPECT_EQ(g_bOsciFaultUpload, 0);
}

}  // namespace
}  // namespace sampling_test
