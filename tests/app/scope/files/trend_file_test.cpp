/*
 * placeholder
 */
#include <gtest/gtest.h>

#include <cstring>

#include "app/scope/files/trend_file_io.h"
#include "trend_file_fixture.h"

namespace {

std::string F32(float v) {
  std::int32_t bits;
  std::memcpy(&bits, &v, sizeof bits);
  unsigned char b[4];
  filebase::put_i32le(b, bits);
  return std::string(reinterpret_cast<char*>(b), 4);
}

std::string TextLine(const std::string& text) {
  char len[8];
  // The text field has a fixed width of 319 characters, filled up with the digit 1, and the
  // four-digit length tells where the text ends. For plain ASCII the line is 5 + 319 + 2 = 326
  // bytes long.
  std::snprintf(len, sizeof len, "%04d,", static_cast<int>(text.size()));
  return len + text + std::string(319 - text.size(), '1') + "\r\n";
}

// The worked one-channel, 64-sample segment, built here by hand.
std::string WorkedFile() {
  std::string f = "KELOTRENDFILE20140623,1000,   1\r\n";
  unsigned char b[4];
  auto le = [&b](std::int32_t v) {
    filebase::put_i32le(b, v);
    return std::string(reinterpret_cast<char*>(b), 4);
  };
  // The header line takes 33 bytes, so the segment number lies at 33 and the end offset at 37.
  // 1077 is where the samples stop and the end line starts: 1087 - 10.
  f += le(1) + le(1077);
  f += "5:7:250:,32,1,64\r\n";
  f += "ZQ150_V2.10\r\n1\r\nM1\r\n1\r\n0\r\n100\r\n0\r\n9\r\n";
  // The radix 10 is written out as five bytes because its low byte is a line feed and gets a
  // carriage return before it. Everything after it in the segment lies one byte further on than
  // four bytes a value would give.
  f += le(0) + le(4096) + F32(0.0f) + std::string("\r\n\0\0\0", 5) + le(0) + le(0xFF) + le(1) + le(0);
  for (int i = 0; i < 4; ++i) f += le(0);
  f += F32(10.0f) + F32(10.0f);
  for (int i = 0; i < 4; ++i) f += le(0);
  f += TextLine("") + TextLine("");
  // The samples 0 to 9 hold no line feed byte, so 64 of them take exactly 256 bytes.
  for (int i = 0; i < 64; ++i) f += le(i % 10);
  return f + "12345678\r\n";
}

class TrendFiles : public TrendFileTest {};

TEST_F(TrendFiles, WritesTheWorkedOneSegmentFileByteForByte) {
  Channel(0, 64, [](int i) { return i % 10; });
  const std::string path = Path("one.osc");
  ASSERT_EQ(trend->SaveRecording(0, path, 1, 63, false), 0);
  const std::string bytes = ReadFile(path);
  EXPECT_EQ(bytes.size(), 1087u);
  EXPECT_EQ(bytes, WorkedFile());
  EXPECT_EQ(trend->CheckRecordingFile(path), 1);
}

TEST_F(TrendFiles, ReadsTheWorkedFileIntoTheStore) {
  const std::string path = Path("one.osc");
  WriteFile(path, WorkedFile());
  // Set apart from the 10 seconds in the file, so the checks below can tell which span was used: 2
  // s at 64 samples per 32 ms is 4000 samples a screen, while the chart ends up with the file's
  // 10.
  trend->m_fSpanSec = 2.0f;
  ASSERT_EQ(trend->OpenRecording(path, 1), 0);
  const tagOsciChannel& c = g_OsciStore.Channel[0];
  EXPECT_EQ(OsciTextGet(c.szName), "M1\\Speed");
  EXPECT_EQ(OsciTextGet(c.szModel), "ZQ150");
  EXPECT_EQ(OsciTextGet(c.szVersion), "V2.10");
  EXPECT_EQ(OsciTextGet(c.szUnit), "rpm");
  EXPECT_EQ(c.nDriveNo, 0);
  EXPECT_EQ(c.nRow, 0);
  EXPECT_EQ(c.nSelectAddr, 3);
  EXPECT_EQ(c.sRadix, 10);
  EXPECT_EQ(c.crColour, 0xFFu);
  EXPECT_EQ(c.nScaleMax, 4096);
  EXPECT_EQ(c.bEnabled, 1);
  EXPECT_EQ(c.bShown, 1);
  EXPECT_EQ(g_OsciStore.nChannels, 1);
  for (int i = 0; i < 64; ++i) EXPECT_EQ(OsciCellLoad(c.pRing[i]), i % 10);
  EXPECT_EQ(OsciCellLoad(c.pRing[64]), kOsciNoSample);
  const CTrend::tagChartIndexes ix = trend->GetIndexes();
  EXPECT_EQ(ix.nFilled, 64);
  EXPECT_EQ(ix.nNewest, 63);
  EXPECT_EQ(ix.nSamplesPerScreen, 2 * 1000 * 64 / 32);  // from the span held before the file's
  EXPECT_EQ(trend->m_fSpanSec, 10.0f);
  EXPECT_EQ(trend->m_nPeriodMs.load(), 32);
  EXPECT_EQ(trend->m_nFileSegments, 1);
  EXPECT_EQ(trend->m_nFileHeaderCode, 1000);
  EXPECT_EQ(trend->GetStartTime().minute, 5);
  EXPECT_EQ(trend->m_stFileStart.millisecond, 250);
  EXPECT_EQ(OsciTextGet(g_OsciStore.szTrendFile), path);
}

TEST_F(TrendFiles, ASecondSegmentRewritesTheCountAndEndsWithANewEndLine) {
  Channel(0, 64, [](int i) { return i % 10; });
  const std::string path = Path("two.osc");
  ASSERT_EQ(trend->SaveRecording(0, path, 1, 63, false), 0);
  Channel(0, 128, [](int i) { return 1000 + i; });
  ASSERT_EQ(trend->SaveRecording(0, path, 2, 127, false), 0);
  const std::string bytes = ReadFile(path);
  // The count sits in a field padded to four places, so it can be rewritten without moving the
  // bytes behind it.
  EXPECT_EQ(bytes.substr(0, 33), "KELOTRENDFILE20140623,1000,   2\r\n");
  // Segment 2: 64 more samples, and seven more digits in its time line ("128") and extremes.
  EXPECT_EQ(bytes.size(), 1087u + (1077u - 33u) + 64u * 4u + 7u);
  EXPECT_EQ(bytes.substr(bytes.size() - 10), "12345678\r\n");
  // The new segment starts at 1077, where the old end line stood, and must overwrite it. Eight
  // bytes past that point are searched as well, so an end line left in place would be found.
  EXPECT_EQ(bytes.substr(33, 1077 - 33 + 8).find("12345678"), std::string::npos);
  EXPECT_EQ(bytes.substr(1077, 4), Le32(2));
  // The end offset is counted from the start of the file, not of the segment, and points at the
  // closing end line.
  EXPECT_EQ(bytes.substr(1081, 4), Le32(static_cast<std::int32_t>(bytes.size()) - 10));

  ASSERT_EQ(trend->OpenRecording(path, 2), 0);
  EXPECT_EQ(trend->GetIndexes().nFilled, 128);
  EXPECT_EQ(OsciCellLoad(g_OsciStore.Ring[0][127]), 1127);
  ASSERT_EQ(trend->OpenRecording(path, 1), 0);
  EXPECT_EQ(trend->GetIndexes().nFilled, 64);
  EXPECT_EQ(trend->OpenRecording(path, 3), -1);
  // Appending needs the count the file has.
  EXPECT_EQ(trend->SaveRecording(0, path, 4, 63, false), -1);
  EXPECT_EQ(ReadFile(path), bytes);
}

// The codes tell the checks apart: -100 for a file that cannot be opened, -101 for no first line,
// -102 for a foreign header, -103 for a last line that is incomplete and -104 for one with other
// text. The header is judged before the end, as the "channel set" case ends correctly and still
// gives -102.
TEST_F(TrendFiles, CheckCodes) {
  const std::string good = WorkedFile();
  const struct {
    const char* name;
    std::string bytes;
    int code;
  } cases[] = {
      {"good", good, 1},
      {"empty", "", -101},
      {"no line feed", "KELOTRENDFILE20140623,1000,   1", -101},
      {"channel set", "KELOTRENDFILEONE20140623,1000\r\n1,0:0:0:,32\r\n12345678\r\n", -102},
      {"other", "HELLO,1000,   1\r\n12345678\r\n", -102},
      {"no last line", "KELOTRENDFILE20140623,1000,   1\r\n1234", -103},
      {"wrong last line", good.substr(0, good.size() - 10) + "12345670\r\n", -104},
      {"end line cut", good.substr(0, good.size() - 1), -103},
  };
  for (const auto& c : cases) {
    const std::string path = Path(std::string(c.name) + ".osc");
    WriteFile(path, c.bytes);
    EXPECT_EQ(trend->CheckRecordingFile(path), c.code) << c.name;
    if (c.code != 1) {
      EXPECT_EQ(trend->OpenRecording(path, 1), c.code) << c.name;
    }
  }
  EXPECT_EQ(trend->CheckRecordingFile(Path("missing.osc")), -100);
  // A file the check refuses as foreign can still be read on the user's say.
  const std::string other = Path("foreign.osc");
  // The first 21 characters are the name and the date digits; the rest of the worked file follows
  // unchanged, so only the header is foreign.
  WriteFile(other, "KELOTRENDFILE20990101" + good.substr(21));
  EXPECT_EQ(trend->CheckRecordingFile(other), -102);
  EXPECT_EQ(trend->LoadRecordingSegment(other, 1), 0);
}

// Every damaged file is refused whole and the recording on show stays as it was.
TEST_F(TrendFiles, DamagedFilesAreRefusedAndTheShownRecordingStays) {
  const std::string good = WorkedFile();
  const std::string shown = Path("shown.osc");
  // Values from 7000 and link type 0 cannot come from the worked file, which holds 0 to 9 and link
  // type 1. Any part of a damaged file that reached the store would show in the checks.
  Channel(0, 64, [](int i) { return 7000 + i; });
  g_OsciStore.Channel[0].nLinkType = 0;  // the serial table: told apart from the files below
  ASSERT_EQ(trend->SaveRecording(0, shown, 1, 63, false), 0);
  ASSERT_EQ(trend->OpenRecording(shown, 1), 0);

  auto replaced = [&good](std::size_t at, const std::string& with, std::size_t len) {
    std::string b = good;
    b.replace(at, len, with);
    return b;
  };
  // 33 bytes of header plus two fields of four put the time line at 41; its 18 bytes put the
  // channel's lines at 59. Counting back from the end, 10 bytes of end line and 256 of samples
  // leave 821 as the start of the samples.
  const std::size_t timeLine = 41, line1 = 59, samples = 1087 - 10 - 256;
  // Row 18 is the first one outside a table of 18 rows. The second digit makes the file a byte
  // longer, so the end offset is raised from 1077 to 1078; otherwise the file could be refused for
  // the offset and the row would go untested.
  std::string rowOutside = replaced(line1 + 23, "18", 1);
  rowOutside.replace(37, 4, Le32(1078));  // the end offset follows the longer line
  // Most entries keep the end line in place, so the first check passes and the loader itself has
  // to find the damage. The two text lines start at 169 and 495, that is 652 and 326 bytes before
  // the samples.
  const struct {
    const char* name;
    std::string bytes;
  } cases[] = {
      {"cut in the samples", good.substr(0, 900) + "12345678\r\n"},
      {"samples count inflated", replaced(timeLine, "5:7:250:,32,1,65\r\n", 18)},
      {"channel count inflated", replaced(timeLine, "5:7:250:,32,2,64\r\n", 18)},
      {"21 channels", replaced(timeLine, "5:7:250:,32,21,64\r\n", 18)},
      {"negative samples", replaced(timeLine, "5:7:250:,32,1,-64\r\n", 18)},
      {"period 0", replaced(timeLine, "5:7:250:,0,1,64\r\n", 18)},
      {"end offset past the end", replaced(37, Le32(5000), 4)},
      {"end offset before its header", replaced(37, Le32(20), 4)},
      {"segment number", replaced(33, Le32(2), 4)},
      {"segment count 0", replaced(0, "KELOTRENDFILE20140623,1000,   0\r\n", 33)},
      {"link type 2", replaced(line1 + 20, "2", 1)},
      {"unknown model", replaced(line1, "ZQ999", 5)},
      {"register no row carries", replaced(line1 + 26, "102", 3)},
      {"register out of the table", replaced(line1 + 26, "900", 3)},
      {"row outside the table", rowOutside},
      {"description too long", replaced(samples - 2 * 326, "0320,", 5)},
      {"description length beyond its text", replaced(samples - 326, "0319,ab\r\n", 326)},
      {"no comment line", replaced(samples - 326, "", 326)},
  };
  for (const auto& c : cases) {
    const std::string path = Path("bad.osc");
    WriteFile(path, c.bytes);
    // Both ways in are tried, as the second one skips the file check and has to refuse on its own.
    EXPECT_EQ(trend->OpenRecording(path, 1), -1) << c.name;
    EXPECT_EQ(trend->LoadRecordingSegment(path, 1), -1) << c.name;
    EXPECT_EQ(g_OsciStore.nChannels, 1) << c.name;
    EXPECT_EQ(g_OsciStore.Channel[0].nLinkType, 0) << c.name;
    EXPECT_EQ(OsciCellLoad(g_OsciStore.Ring[0][5]), 7005) << c.name;
    EXPECT_EQ(trend->GetIndexes().nFilled, 64) << c.name;
    EXPECT_EQ(OsciTextGet(g_OsciStore.szTrendFile), shown) << c.name;
  }
}

TEST_F(TrendFiles, ReadingSegmentThreeNeedsSegmentTwosOwnNumber) {
  Channel(0, 64, [](int i) { return i; });
  const std::string path = Path("three.osc");
  for (int d = 1; d <= 3; ++d) ASSERT_EQ(trend->SaveRecording(0, path, d, 63, false), 0);
  ASSERT_EQ(trend->OpenRecording(path, 3), 0);
  std::string bytes = ReadFile(path);
  // The number field of segment 2 at 1077 becomes 5. The reader passes through segment 2 on its
  // way to segment 3 and must stop there, while segment 1 is reached before it and still opens.
  bytes.replace(1077, 4, Le32(5));
  WriteFile(path, bytes);
  EXPECT_EQ(trend->OpenRecording(path, 3), -1);
  EXPECT_EQ(trend->OpenRecording(path, 1), 0);
}

TEST_F(TrendFiles, SampleRangesRunOverTheRingsEnd) {
  tagOsciChannel& c = Channel(0, 0, [](int) { return 0; });
  for (int i = 0; i < 10; ++i) OsciCellStore(c.pRing[kOsciRingLength - 10 + i], 100 + i);
  for (int i = 0; i < 10; ++i) OsciCellStore(c.pRing[i], 200 + i);
  const std::string path = Path("wrap.osc");
  // First index above last means the range wraps: 10 samples up to the ring's end and 10 from its
  // start. Loaded again, they lie in one piece from index 0.
  ASSERT_EQ(trend->SaveRecording(kOsciRingLength - 10, path, 1, 9, false), 0);
  ASSERT_EQ(trend->OpenRecording(path, 1), 0);
  EXPECT_EQ(trend->GetIndexes().nFilled, 20);
  for (int i = 0; i < 10; ++i) EXPECT_EQ(OsciCellLoad(g_OsciStore.Ring[0][i]), 100 + i);
  for (int i = 0; i < 10; ++i) EXPECT_EQ(OsciCellLoad(g_OsciStore.Ring[0][10 + i]), 200 + i);

  Channel(0, 1, [](int) { return 42; });
  // The path already holds the 20-sample file. Saving as segment 1 without rewriting starts the
  // file anew, and equal first and last indexes mean one sample, not none or a whole ring.
  ASSERT_EQ(trend->SaveRecording(0, path, 1, 0, false), 0);
  ASSERT_EQ(trend->OpenRecording(path, 1), 0);
  EXPECT_EQ(trend->GetIndexes().nFilled, 1);
  EXPECT_EQ(trend->GetIndexes().nNewest, 0);
}

TEST_F(TrendFiles, DescriptionsAndCommentsKeepTheirText) {
  tagOsciChannel& c = Channel(0, 64, [](int i) { return i; });
  OsciTextSet(c.szDesc, "a\nb \xE4\xB8\xAD");
  OsciTextSet(g_OsciStore.szComment, "ab");
  const std::string path = Path("text.osc");
  ASSERT_EQ(trend->SaveRecording(0, path, 1, 63, false), 0);
  const std::string bytes = ReadFile(path);
  // The line feed of the description is stored as a carriage return, so the text stays on one
  // line. The length counts characters, not bytes: a, CR, b, space and one three-byte character
  // make 5, and 319 - 5 = 314 places are filled up.
  EXPECT_NE(bytes.find("0005,a\rb \xE4\xB8\xAD" + std::string(314, '1') + "\r\n"), std::string::npos);
  EXPECT_NE(bytes.find("0002,ab" + std::string(317, '1') + "\r\n"), std::string::npos);
  ASSERT_EQ(trend->OpenRecording(path, 1), 0);
  EXPECT_EQ(OsciTextGet(g_OsciStore.Channel[0].szDesc), "a\rb \xE4\xB8\xAD");
  EXPECT_EQ(OsciTextGet(g_OsciStore.szComment), "ab");
}

TEST_F(TrendFiles, AnOlderFilesCp936NamesAndZeroSpanRead) {
  std::string bytes = WorkedFile();
  // Two bytes replace two bytes, so the end offset stays right. They are not valid UTF-8, and the
  // reader has to fall back to the older code page.
  bytes.replace(59 + 16, 2, "\xC2\xED");  // the drive name "M1" as CP936 text of one character
  const std::size_t span = 59 + 37 + 4 * 12 + 1;  // block 4's radix 10 is five bytes
  bytes.replace(span, 4, F32(0.0f));
  const std::string path = Path("old.osc");
  WriteFile(path, bytes);
  // A span of zero is not taken over, as it would leave the chart without a width.
  ASSERT_EQ(trend->OpenRecording(path, 1), 0);
  EXPECT_EQ(OsciTextGet(g_OsciStore.Channel[0].szName), "\xE9\xA9\xAC\\Speed");
  EXPECT_EQ(trend->m_fSpanSec, 10.0f);
}

TEST_F(TrendFiles, BitSignalsBindToTheRowOfTheirBit) {
  tagOsciChannel& c = Channel(0, 64, [](int i) { return i & 1; });
  c.nRegister = 101;
  c.nBit = 3;
  // Register 101 is carried by the status word and its 16 bit rows, so the loader needs the bit
  // number as well: bit 3 is row 2 + 3 = 5.
  c.nRow = 5;
  const std::string path = Path("bit.osc");
  ASSERT_EQ(trend->SaveRecording(0, path, 1, 63, false), 0);
  ASSERT_EQ(trend->OpenRecording(path, 1), 0);
  EXPECT_EQ(g_OsciStore.Channel[0].nRow, 5);
  EXPECT_EQ(g_OsciStore.Channel[0].nKind, 2);
  EXPECT_EQ(OsciTextGet(g_OsciStore.Channel[0].szName), "M1\\Bit 3");
}

// An end offset whose bytes hold a line feed reads back, also where a carriage return before it
// would pair with it.
TEST_F(TrendFiles, EndOffsetsWithLineFeedBytesReadBack) {
  // The worked file's end offset 1077 grows by 4 a sample, 1 for a three-digit count and 1
  // for each two-byte character of the description.
  const struct {
    // The offset's own stored length is part of the file it measures. With 117 samples the end is
    // 1077 + 4 x 53 + 1 = 1290 = 0x50A. A carriage return before its line feed would move the end
    // to 0x50B, which has no line feed to pair, so the line feed is stored alone.
    int samples;
    const char* desc;
    std::int32_t end;
    std::string field;
  } cases[] = {
      {117, "", 0x50A, std::string("\x0A\x05\x00\x00", 4)},
      {437, "\xC3\xA9\xC3\xA9\xC3\xA9", 0xA0E, std::string("\x0E\x0D\x0A\x00\x00", 5)},  // 0xA0D would pair
  };
  for (const auto& c : cases) {
    const std::string path = Path("lf.osc");
    // With 437 samples and three two-byte characters the end would be 1077 + 4 x 373 + 1 + 3 =
    // 2573 = 0xA0D. Its bytes 0D 0A would read as a pair, so the field takes five bytes, the end
    // moves to 0xA0E, and the line feed in that value gets the carriage return.
    OsciTextSet(Channel(0, c.samples, [](int i) { return i % 10; }).szDesc, c.desc);
    ASSERT_EQ(trend->SaveRecording(0, path, 1, c.samples - 1, false), 0);
    const std::string bytes = ReadFile(path);
    EXPECT_EQ(bytes.substr(37, c.field.size()), c.field) << c.samples;
    EXPECT_EQ(static_cast<std::int32_t>(bytes.size()) - 10, c.end) << c.samples;
    ASSERT_EQ(trend->OpenRecording(path, 1), 0) << c.samples;
    EXPECT_EQ(trend->GetIndexes().nFilled, c.samples);
    EXPECT_EQ(OsciCellLoad(g_OsciStore.Ring[0][c.samples - 1]), (c.samples - 1) % 10);
  }
}

TEST_F(TrendFiles, RewritingASegmentMovesTheOnesAfterIt) {
  Channel(0, 64, [](int i) { return i; });
  const std::string path = Path("rewrite.osc");
  for (int d = 1; d <= 3; ++d) {
    Channel(0, 64, [d](int i) { return d * 100 + i; });
    ASSERT_EQ(trend->SaveRecording(0, path, d, 63, false), 0);
  }
  // The samples stay at three digits, so the extremes take as many bytes as before and the
  // description alone changes the size: two characters of three bytes replace two filler digits, 6
  // - 2 = 4.
  Channel(0, 64, [](int i) { return 900 + i; });
  OsciTextSet(g_OsciStore.Channel[0].szDesc, "\xE4\xB8\xAD\xE4\xB8\xAD");  // four bytes longer
  g_OsciStore.Channel[0].crColour = 0x00FF00;
  const std::string before = ReadFile(path);
  ASSERT_EQ(trend->SaveRecording(0, path, 2, 63, true), 0);
  const std::string after = ReadFile(path);
  EXPECT_EQ(after.size(), before.size() + 4);
  // The header line and segment 1 lie before 1077 and keep their bytes, so the segment count is
  // unchanged too.
  EXPECT_EQ(after.substr(0, 1077), before.substr(0, 1077));
  ASSERT_EQ(trend->OpenRecording(path, 2), 0);
  EXPECT_EQ(g_OsciStore.Channel[0].crColour, 0x00FF00u);
  EXPECT_EQ(OsciCellLoad(g_OsciStore.Ring[0][1]), 901);
  // Segment 3 now lies four bytes further on; its old samples must still be found there.
  ASSERT_EQ(trend->OpenRecording(path, 3), 0);
  EXPECT_EQ(OsciCellLoad(g_OsciStore.Ring[0][1]), 301);
  EXPECT_EQ(trend->m_nFileSegments, 3);
  // A rewrite names a segment the file has.
  EXPECT_EQ(trend->SaveRecording(0, path, 4, 63, true), -1);
  EXPECT_EQ(trend->SaveRecording(0, Path("none.osc"), 1, 63, true), -1);
}

TEST_F(TrendFiles, TwentyFullChannelsRoundTrip) {
  for (int k = 0; k < kOsciChannelSlots; ++k)
    Channel(k, kOsciRingLength, [k](int i) { return (i * 7 + k) & 0xFFFF; });
  g_OsciStore.Channel[3].nOrder = 25;  // display order decides the file's order
  const std::string path = Path("full.osc");
  ASSERT_EQ(trend->SaveRecording(0, path, 1, kOsciRingLength - 1, false), 0);
  ASSERT_EQ(trend->OpenRecording(path, 1), 0);
  EXPECT_EQ(g_OsciStore.nChannels, 20);
  EXPECT_EQ(trend->GetIndexes().nFilled, kOsciRingLength);
  for (int k = 0; k < kOsciChannelSlots; ++k) {
    // Record 3 has the highest order and goes last, so the records after it move up by one:
    // position 3 holds record 4, position 18 holds record 19, and position 19 holds record 3.
    const int from = k < 3 ? k : k == 19 ? 3 : k + 1;
    // A wide step keeps the check short over twenty full rings; the last sample is checked
    // separately because the step need not land on it.
    for (int i = 0; i < kOsciRingLength; i += 9973)
      ASSERT_EQ(OsciCellLoad(g_OsciStore.Ring[k][i]), (i * 7 + from) & 0xFFFF) << k << " " << i;
    ASSERT_EQ(OsciCellLoad(g_OsciStore.Ring[k][kOsciRingLength - 1]), ((kOsciRingLength - 1) * 7 + from) & 0xFFFF);
  }
}

}  // namespace
