/*
 * Checks the settings files kept beside a project and the channel formats and limits that use
 * them. Paths are derived from the project file and the drive name, a colour file holds text lines
 * around a block of binary colours, and two row files carry one comma-separated line per signal
 * table row. The readers accept a file whole or leave the caller's data as it was. The later tests
 * follow a sign or radix change into the signal table and convert limits between raw values and
 * display text.
 */
#include <gtest/gtest.h>

#include "app/scope/settings/channel_format.h"
#include "app/scope/settings/color_set_file.h"
#include "app/scope/settings/osci_paths.h"
#include "app/scope/settings/signal_limits.h"
#include "app/scope/settings/signal_row_file.h"
#include "trend_file_fixture.h"

using namespace osci_settings;

namespace {

using SettingsFiles = TrendFileTest;

TEST_F(SettingsFiles, PathsStayInsideTheProjectAndDriveFolders) {
  std::string out = "untouched";
  EXPECT_EQ(ProjectFilePath("/data/p1/plant.zek", kColorSetFileName, out), enPathResult::Ok);
  EXPECT_EQ(out, "/data/p1/OsciColorSet.ocst");
  EXPECT_EQ(DriveFilePath("/data/p1/plant.zek", "M1", kScaleHexFileName, out), enPathResult::Ok);
  EXPECT_EQ(out, "/data/p1/M1/OsSCaleHex.osh");
  out = "untouched";
  // A bare file name gives no folder, and a project directly under the root counts as no project
  // either. The output string is written only on success, which the last check of the test relies
  // on.
  for (const char* project : {"", "plant.zek", "/plant.zek"}) {
    EXPECT_EQ(ProjectFilePath(project, kColorSetFileName, out), enPathResult::NoProject) << project;
    EXPECT_EQ(DriveFilePath(project, "M1", kMaxMinFileName, out), enPathResult::NoProject) << project;
  }
  // A drive name becomes one folder level below the project, so separators of both kinds, dot
  // names and control characters are refused; "../M1" would lead out of the project folder.
  for (const char* drive : {"", "..", ".", "../M1", "a/b", "a\\b", "/etc", "M1\n"})
    EXPECT_EQ(DriveFilePath("/data/p1/plant.zek", drive, kMaxMinFileName, out), enPathResult::BadDriveName) << drive;
  EXPECT_EQ(out, "untouched");
  EXPECT_STRNE(PathResultText(enPathResult::NoProject), "");
}

TEST_F(SettingsFiles, ColourFileWithDefaultsIs73Bytes) {
  tagOsciColorSet s;
  s.strSaveDir = "/data/p1";
  const std::string path = Path(kColorSetFileName);
  WriteFile(path, "an older file");
  ASSERT_TRUE(WriteColorSetFile(path, s));
  const std::string bytes = ReadFile(path);
  // Five colours of four bytes each. The length is passed because the block holds zero bytes, at
  // which a plain literal would end. The whole file is 26 bytes of header, 20 of colours, 7 for
  // FALSE, 10 for the folder and 10 for the end line, 73 together.
  const std::string block("\xFF\xFF\xFF\0\xE6\xE6\xE6\0\0\0\0\0\0\0\xFF\0\xC8\xC8\xC8\0", 20);
  EXPECT_EQ(bytes, "KELOOsciColorSet20140731\r\n" + block + "FALSE\r\n/data/p1\r\n12345678\r\n");
  EXPECT_EQ(bytes.size(), 73u);

  s.bAutoSave = 1;
  s.crGrid = 0x0A0D;  // bytes 0D 0A: the 0x0A is stored after a 0x0D of its own
  ASSERT_TRUE(WriteColorSetFile(path, s));
  const std::string stored = ReadFile(path);
  // The fourth colour ends in FF 00, then come the grid bytes 0D, 0D 0A, 00, 00, and the auto-save
  // word follows at once with no line break between.
  EXPECT_NE(stored.find(std::string("\xFF\0\x0D\x0D\x0A\0\0TRUE", 11)), std::string::npos);
  tagOsciColorSet back;
  ASSERT_EQ(ReadColorSetFile(path, back), enReadResult::Ok);
  EXPECT_EQ(back.crGrid, 0x0A0Du);
  EXPECT_EQ(back.bAutoSave, 1);
  EXPECT_EQ(back.strSaveDir, "/data/p1");

  // The folder is stored as one line, so a line feed in it would shift the lines after it. The
  // write is refused before the older file is touched.
  s.strSaveDir = "two\nlines";
  EXPECT_FALSE(WriteColorSetFile(path, s));
  EXPECT_EQ(ReadFile(path), stored);
}

TEST_F(SettingsFiles, CraftedColourFilesAreRefused) {
  tagOsciColorSet s;
  s.strSaveDir = "/x";
  std::string good;
  ASSERT_TRUE(EncodeColorSet(s, good));
  std::string badEnd = good;
  // Three from the end is the last digit, before the carriage return and line feed, so the end
  // line becomes 12345679.
  badEnd.replace(badEnd.size() - 3, 1, "9");
  for (const std::string& bad : {std::string(), good.substr(0, 30), good.substr(0, good.size() - 2),
                                 "KELOOsciColorSet20140730" + good.substr(24), badEnd}) {
    tagOsciColorSet out;
    // A marker value that differs from what the files hold: it must survive each refusal, so
    // decoding may not fill the result step by step.
    out.crFont = 7;
    EXPECT_FALSE(DecodeColorSet(bad, out));
    EXPECT_EQ(out.crFont, 7u);
  }
  const std::string path = Path(kColorSetFileName);
  WriteFile(path, std::string(kMaxSettingsFileBytes + 1, 'x'));
  tagOsciColorSet out;
  EXPECT_EQ(ReadColorSetFile(path, out), enReadResult::Refused);
  EXPECT_EQ(ReadColorSetFile(Path("none.ocst"), out), enReadResult::Missing);
}

TEST_F(SettingsFiles, AutoSaveFolderFromTheFileOnlyWhenItExists) {
  const std::string project = Path("plant.zek");
  tagOsciColorSet s;
  s.bAutoSave = 1;
  s.crBackground = 0x102030;
  s.strSaveDir = dir.string();
  ASSERT_TRUE(WriteColorSetFile(Path(kColorSetFileName), s));
  bool fromFile = false;
  ASSERT_EQ(LoadColorSetGlobals(project, fromFile), enReadResult::Ok);
  EXPECT_TRUE(fromFile);
  EXPECT_EQ(g_strOsciAutoSaveDir, dir.string());
  EXPECT_EQ(g_crOsciBackground, 0x102030u);
  EXPECT_EQ(g_bOsciAutoSave.load(), 1);

  s.strSaveDir = Path("gone");
  // The file itself is still well formed, so the read result stays Ok; only the flag tells that
  // its folder was not taken.
  ASSERT_TRUE(WriteColorSetFile(Path(kColorSetFileName), s));
  ASSERT_EQ(LoadColorSetGlobals(project, fromFile), enReadResult::Ok);
  EXPECT_FALSE(fromFile);
  EXPECT_EQ(g_strOsciAutoSaveDir, dir.string());

  WriteFile(Path(kColorSetFileName), "damaged");
  EXPECT_EQ(LoadColorSetGlobals(project, fromFile), enReadResult::Refused);
  // A refused file does not leave the earlier colours in force: the globals go back to the
  // defaults, here from 0x102030 to white, and auto-save goes from on to off.
  EXPECT_EQ(g_crOsciBackground, 0xFFFFFFu);
  EXPECT_EQ(g_bOsciAutoSave.load(), 0);
  g_bOsciAutoSave = 0;
}

tagSignalTable ThreeRows() {
  tagSignalTable t;
  t.count = 3;
  t.entries[0].sign = 1;
  t.entries[1].sign = 10;
  t.entries[1].radix = 10;
  // The field is an unsigned 16-bit value, so -10 is kept as 65526 and has to be read as signed to
  // come out as -10 in the file.
  t.entries[2].sign = static_cast<std::uint16_t>(-10);
  t.entries[2].radix = 16;
  t.entries[0].value6 = 4096;
  t.entries[0].value7 = -4096;
  t.entries[2].value6 = 2147483647;
  // Written as a subtraction because 2147483648 does not fit an int before the minus sign is
  // applied. Rows 0 and 2 together cover both ends of the 32-bit range.
  t.entries[2].value7 = -2147483647 - 1;
  return t;
}

TEST_F(SettingsFiles, RowFilesWriteOneLinePerRow) {
  tagSignalTable t = ThreeRows();
  t.count = 4;
  t.entries[3].sign = static_cast<std::uint16_t>(-10);
  t.entries[3].radix = 16;
  ASSERT_TRUE(SaveScaleHexFile(Path(kScaleHexFileName), t));
  EXPECT_EQ(ReadFile(Path(kScaleHexFileName)), "KELOsSCaleHex\r\n0,1,10\r\n1,10,10\r\n2,-10,16\r\n3,-10,16\r\n12345678\r\n");
  t.count = 2;
  ASSERT_TRUE(SaveMaxMinFile(Path(kMaxMinFileName), t));
  EXPECT_EQ(ReadFile(Path(kMaxMinFileName)), "KELOMaxMin\r\n0,4096,-4096\r\n1,0,0\r\n12345678\r\n");
}

TEST_F(SettingsFiles, RowFilesReadBackIntoTheTable) {
  const tagSignalTable written = ThreeRows();
  ASSERT_TRUE(SaveScaleHexFile(Path(kScaleHexFileName), written));
  ASSERT_TRUE(SaveMaxMinFile(Path(kMaxMinFileName), written));
  tagSignalTable t;
  // The row count must be set before loading: a file is accepted only when it has exactly that
  // many rows, numbered from 0 in order.
  t.count = 3;
  ASSERT_EQ(LoadScaleHexFile(Path(kScaleHexFileName), t), enReadResult::Ok);
  ASSERT_EQ(LoadMaxMinFile(Path(kMaxMinFileName), t), enReadResult::Ok);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(t.entries[i].sign, written.entries[i].sign);
    EXPECT_EQ(t.entries[i].radix, written.entries[i].radix);
    EXPECT_EQ(t.entries[i].value6, written.entries[i].value6);
    EXPECT_EQ(t.entries[i].value7, written.entries[i].value7);
  }
  EXPECT_EQ(LoadScaleHexFile(Path("none.osh"), t), enReadResult::Missing);
}

TEST_F(SettingsFiles, CraftedRowFilesChangeNothing) {
  const struct {
    const char* name;
    std::string bytes;
  } cases[] = {
      {"wrong header", "KELOMaxMin\r\n0,1,10\r\n1,10,10\r\n12345678\r\n"},
      {"no end line", "KELOsSCaleHex\r\n0,1,10\r\n1,10,10\r\n"},
      {"wrong end line", "KELOsSCaleHex\r\n0,1,10\r\n1,10,10\r\n12345679\r\n"},
      {"a row short", "KELOsSCaleHex\r\n0,1,10\r\n12345678\r\n"},
      {"a row too many", "KELOsSCaleHex\r\n0,1,10\r\n1,10,10\r\n2,10,10\r\n12345678\r\n"},
      {"rows out of order", "KELOsSCaleHex\r\n1,1,10\r\n0,10,10\r\n12345678\r\n"},
      {"scale beyond 16 bits", "KELOsSCaleHex\r\n0,40000,10\r\n1,10,10\r\n12345678\r\n"},
      {"negative radix", "KELOsSCaleHex\r\n0,1,-16\r\n1,10,10\r\n12345678\r\n"},
      {"text in a field", "KELOsSCaleHex\r\n0,1,1x\r\n1,10,10\r\n12345678\r\n"},
      {"two fields", "KELOsSCaleHex\r\n0,1\r\n1,10,10\r\n12345678\r\n"},
      {"empty field", "KELOsSCaleHex\r\n0,,10\r\n1,10,10\r\n12345678\r\n"},
      {"spaces", "KELOsSCaleHex\r\n0, 1,10\r\n1,10,10\r\n12345678\r\n"},
  };
  for (const auto& c : cases) {
    WriteFile(Path(kScaleHexFileName), c.bytes);
    tagSignalTable t;
    t.count = 2;
    // The marker shows that rows are stored only after the whole file has passed. In the "no end
    // line" case row 0 is valid and would have set the sign to 1, yet 5 must remain.
    t.entries[0].sign = 5;
    EXPECT_EQ(LoadScaleHexFile(Path(kScaleHexFileName), t), enReadResult::Refused) << c.name;
    EXPECT_EQ(t.entries[0].sign, 5) << c.name;
    EXPECT_EQ(t.entries[1].radix, 10) << c.name;
  }
  std::vector<tagRowValues> rows;
  // 2147483648 is one more than a signed 32-bit value can hold. The next call shows that lines
  // ending in a bare line feed are accepted too.
  EXPECT_FALSE(DecodeRowFile("KELOMaxMin\r\n0,2147483648,0\r\n12345678\r\n", kMaxMinFormat, 1, rows));
  EXPECT_TRUE(DecodeRowFile("KELOMaxMin\n0,-5,-7\n12345678\n", kMaxMinFormat, 1, rows));
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].first, -5);
}

TEST_F(SettingsFiles, SignAndRadixToggleAndReachTheSignalTable) {
  tagOsciChannel c{};
  c.sScale = 10;
  c.sRadix = 10;
  c.nRow = 1;
  // Direction 0 selects a negative scale or radix 10, direction 1 a positive scale or radix 16.
  // Repeating a direction changes nothing and still returns true, so the setter picks a state and
  // does not flip it. The size of the scale is kept.
  const struct {
    int direction, column, scale, radix;
  } steps[] = {
      {0, kOsciSignColumn, -10, 10}, {0, kOsciSignColumn, -10, 10}, {1, kOsciSignColumn, 10, 10},
      {1, kOsciRadixColumn, 10, 16}, {1, kOsciRadixColumn, 10, 16}, {0, kOsciRadixColumn, 10, 10},
  };
  for (const auto& s : steps) {
    EXPECT_TRUE(SetChannelFormat(c, s.direction, s.column));
    EXPECT_EQ(c.sScale, s.scale);
    EXPECT_EQ(c.sRadix, s.radix);
  }
  EXPECT_FALSE(SetChannelFormat(c, 0, 12));
  c.sScale = 1;
  SetChannelFormat(c, 0, kOsciSignColumn);
  EXPECT_EQ(c.sScale, -1);

  tagSignalTable t = ThreeRows();
  // Only the column named is copied: this call moves the scale, and the radix reaches the row with
  // the second call.
  ASSERT_TRUE(CopyChannelFormat(c, kOsciSignColumn, t));
  c.sRadix = 16;
  ASSERT_TRUE(CopyChannelFormat(c, kOsciRadixColumn, t));
  EXPECT_EQ(static_cast<std::int16_t>(t.entries[1].sign), -1);
  EXPECT_EQ(t.entries[1].radix, 16);
  // The table has three rows, so 3 is the first index outside it and must be refused, as is the
  // marker for no row.
  c.nRow = 3;
  EXPECT_FALSE(CopyChannelFormat(c, kOsciSignColumn, t));
  c.nRow = kOsciNoRow;
  EXPECT_FALSE(CopyChannelFormat(c, kOsciSignColumn, t));
}

TEST_F(SettingsFiles, LimitsConvertByScalingKind) {
  std::atomic<std::uint16_t> ref{3000};
  tagOsciChannel c{};
  c.nScaleKind = 1;
  c.fFactor = 50;
  c.nFullScale = 4096;
  c.nPrecision = 10;
  std::int32_t raw = 0;
  // Kind 1 gives raw x factor / full scale: 4096 x 50 / 4096 = 50.0, and back 25.0 x 4096 / 50 =
  // 2048. Precision 10 yields one decimal.
  EXPECT_EQ(OsciLimitText(c, 4096, false), "50.0");
  ASSERT_TRUE(OsciLimitRaw(c, 25.0, false, raw));
  EXPECT_EQ(raw, 2048);

  c.nScaleKind = 0;
  c.sScale = -10;
  // For kind 0 only the size of the scale divides: -25 / 10 = -2.5. Its minus sign does not turn
  // the value round, unlike the reference scale below.
  EXPECT_EQ(OsciLimitText(c, -25, false), "-2.5");
  ASSERT_TRUE(OsciLimitRaw(c, -2.5, false, raw));
  EXPECT_EQ(raw, -25);

  // Live reference kinds use the reference scale with its sign: P x L / (scale x full scale).
  c.nScaleKind = 2;
  c.pRefValue[0] = &ref;
  c.nRefScale[0] = -10;
  // 3000 x 4096 / (-10 x 4096) = -300.0.
  EXPECT_EQ(OsciLimitText(c, 4096, false), "-300.0");
  ASSERT_TRUE(OsciLimitRaw(c, -300.0, false, raw));
  EXPECT_EQ(raw, 4096);
  EXPECT_EQ(OsciLimitText(c, 4096, true), "50.0");  // a shown recording takes the stored factor
  c.nScaleKind = 5;
  c.nRefScale[0] = 10;
  EXPECT_EQ(OsciLimitText(c, 4096, false), "500.0");

  c.pRefValue[0] = nullptr;
  EXPECT_EQ(OsciLimitText(c, 4096, false), "");
  // Another marker: a missing reference, an unknown kind and an overflow must each leave it alone.
  // For the last one, 1e12 lies far beyond the 32-bit range of a raw value.
  raw = 7;
  EXPECT_FALSE(OsciLimitRaw(c, 1.0, false, raw));
  c.nScaleKind = 9;
  EXPECT_FALSE(OsciLimitRaw(c, 1.0, false, raw));
  c.nScaleKind = 0;
  EXPECT_FALSE(OsciLimitRaw(c, 1e12, false, raw));
  EXPECT_EQ(raw, 7);
}

}  // namespace
