/*
 * Checks saving and loading of a channel set against a file image assembled byte by byte. Saving
 * turns the channel records of the global store into that image; loading parses one, fills the
 * records and sets the trend object's period, span and start time. Both return 0 on success, and
 * loading returns -1 for a file it refuses, with the store left untouched. The fixture's trend
 * object and the global store are shared by both directions, so a round trip overwrites the
 * records it was saved from.
 */
#include <gtest/gtest.h>

#include "trend_file_fixture.h"

namespace {

class ChannelSetup : public TrendFileTest {
 protected:
  // The worked one-channel set: drive 1's speed at register 100, range 0..9.
  static std::string ChannelLines() {
    std::string f = "ZQ150_V2.10\r\n1\r\nM1\r\n1\r\n0\r\n100\r\n0\r\n9\r\n";
    // The explicit length 5 is needed because the literal contains zero bytes, at which a plain C
    // string would end.
    f += Le32(0) + Le32(4096) + Le32(0) + std::string("\r\n\0\0\0", 5) + Le32(0) + Le32(0xFF) + Le32(1) + Le32(0);
    for (int i = 0; i < 4; ++i) f += Le32(0);
    f += Le32(0x41200000) + Le32(0x41200000);  // 10.0 twice
    for (int i = 0; i < 4; ++i) f += Le32(0);
    const std::string text = "0000," + std::string(319, '1') + "\r\n";
    return f + text + text;
  }
  // Wraps the one channel description in the header, count line and end line. Only the count line
  // varies, so a test can ask for a count that does not match the single channel described.
  static std::string File(const std::string& countLine) {
    return "KELOTRENDFILEONE20140623,1000\r\n" + countLine + "\r\n" + ChannelLines() + "12345678\r\n";
  }
};

TEST_F(ChannelSetup, WritesThe818ByteFile) {
  Channel(0, 64, [](int i) { return i % 10; });
  trend->m_fSpanSec = 2.5f;  // the set always keeps 10 s
  const std::string path = Path("OscChSave.ods");
  // Older content is put there first, so the comparison also shows that saving replaces the whole
  // file.
  WriteFile(path, "an older set");
  ASSERT_EQ(trend->SaveChannelSetup(path), 0);
  const std::string bytes = ReadFile(path);
  EXPECT_EQ(bytes.size(), 818u);
  EXPECT_EQ(bytes, File("1,5:7:250:,32"));
}

TEST_F(ChannelSetup, ReadsAndBindsTheChannels) {
  const std::string path = Path("OscChSave.ods");
  WriteFile(path, File("1,5:7:250:,0"));
  trend->m_fSpanSec = 4.0f;
  ASSERT_EQ(trend->LoadChannelSetup(path), 0);
  const tagOsciChannel& c = g_OsciStore.Channel[0];
  // The file names drive M1 and register 100 but no signal, so this name has to come from binding
  // the channel to the drive's table.
  EXPECT_EQ(OsciTextGet(c.szName), "M1\\Speed");
  EXPECT_EQ(c.bEnabled, 1);
  EXPECT_EQ(c.nDriveNo, 0);
  EXPECT_EQ(c.nRow, 0);
  EXPECT_EQ(g_OsciStore.nChannels, 1);
  EXPECT_EQ(trend->m_nChannels.load(), 1);
  EXPECT_EQ(trend->m_nPeriodMs.load(), 32);  // a period of 0 reads as 32
  EXPECT_EQ(trend->m_fSpanSec, 10.0f);
  // The expected count is 4 * 1000 * 64 / 32 = 8000, which follows the 4 s span set before loading
  // and not the 10 s span held afterwards.
  EXPECT_EQ(trend->GetIndexes().nSamplesPerScreen, 4 * 1000 * 64 / 32);
  EXPECT_EQ(trend->GetIndexes().nFilled, 0);
  EXPECT_EQ(trend->m_stFileStart.second, 7);
}

TEST_F(ChannelSetup, RefusedFilesLeaveTheChannelsAsTheyWere) {
  const std::string path = Path("OscChSave.ods");
  WriteFile(path, File("1,5:7:250:,32"));
  ASSERT_EQ(trend->LoadChannelSetup(path), 0);
  // The colour serves as a marker: a refused file that had already touched the record would
  // overwrite it.
  g_OsciStore.Channel[0].crColour = 0x123456;
  const std::string good = File("1,5:7:250:,32");
  const struct {
    const char* name;
    std::string bytes;
  } cases[] = {
      {"no channel", File("0,5:7:250:,32")},
      {"21 channels", File("21,5:7:250:,32")},
      {"two channels, one described", File("2,5:7:250:,32")},
      {"a trend file", "KELOTRENDFILE20140623" + good.substr(24)},
      {"no end line", good.substr(0, good.size() - 10)},
      {"wrong end line", good.substr(0, good.size() - 10) + "12345670\r\n"},
      {"bad time", File("1,5:61:250:,32")},
      {"negative period", File("1,5:7:250:,-1")},
      {"empty", ""},
  };
  for (const auto& c : cases) {
    WriteFile(path, c.bytes);
    EXPECT_EQ(trend->LoadChannelSetup(path), -1) << c.name;
    EXPECT_EQ(g_OsciStore.Channel[0].crColour, 0x123456u) << c.name;
    EXPECT_EQ(g_OsciStore.nChannels, 1) << c.name;
  }
  EXPECT_EQ(trend->LoadChannelSetup(Path("missing.ods")), -1);
}

// Record k gets display position 19 - k, and the file is written in display order. After loading,
// record 0 therefore holds the former record 19, with colour 19 and text "channel 19".
TEST_F(ChannelSetup, TwentyChannelsRoundTripInDisplayOrder) {
  for (int k = 0; k < kOsciChannelSlots; ++k) {
    tagOsciChannel& c = Channel(k, 0, [](int) { return 0; });
    c.nOrder = kOsciChannelSlots - 1 - k;
    c.crColour = static_cast<COLORREF>(k);
    OsciTextSet(c.szDesc, "channel " + std::to_string(k));
  }
  const std::string path = Path("OscChSave.ods");
  ASSERT_EQ(trend->SaveChannelSetup(path), 0);
  ASSERT_EQ(trend->LoadChannelSetup(path), 0);
  EXPECT_EQ(g_OsciStore.nChannels, 20);
  for (int k = 0; k < kOsciChannelSlots; ++k) {
    EXPECT_EQ(g_OsciStore.Channel[k].crColour, static_cast<COLORREF>(19 - k));
    EXPECT_EQ(OsciTextGet(g_OsciStore.Channel[k].szDesc), "channel " + std::to_string(19 - k));
  }
}

}  // namespace
