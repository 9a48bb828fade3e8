/*
 * Checks how settings, the language list and texts are read from ini files, and how changed
 * settings are written back and pushed to tasks. The tests mostly write a small file through the
 * fixture, call a loader, then look at the globals it fills or at the file's new content. Those
 * globals are shared by the whole process, so a test loads or sets what it needs before it
 * compares. For languages the order matters: LoadLanguageList fills the list, and SelectLanguage
 * then picks the current entry and stores its code.
 */
#include "app/model/settings.h"
#include "app/model/settings_push.h"
#include "app/model/language_text.h"
#include "model_fixture.h"

#include <gtest/gtest.h>

#include <tuple>

namespace {

using SettingsTest = ModelFolderTest;
using LanguageTest = ModelFolderTest;

TEST_F(SettingsTest, MissingKeysTakeTheirDefaultsAndOnlyFALSESwitchesRetryOff) {
  // The three keys show three rules: a number that does not parse gives 0, an unknown switch word
  // keeps the default, and an absent key takes its default.
  Write("setting.ini", "[Setting]\nSAVE-TIME=abc\nRETRY-CONNECT=false\n");
  LoadSettings();
  // Missing time-outs and retry counts: the smallest the settings dialog offers, since a link
  // manager refuses every task with 0.
  EXPECT_EQ(g_nComTimeOut, 1000);
  EXPECT_EQ(g_nEthTimeOut, 1000);
  EXPECT_EQ(g_nComRetry, 3);
  EXPECT_EQ(g_nEthRetry, 3);
  EXPECT_EQ(g_nRetryTime, 300000);
  EXPECT_EQ(g_nSaveTime, 0);  // a malformed number reads as 0
  EXPECT_EQ(g_nFunCodeTime, 5);
  EXPECT_TRUE(g_bRetryConnect);  // lower-case false is not "FALSE"

  struct Case {
    const char* file;
    bool on;
  };
  // Retry stays on unless the value is exactly FALSE, so an absent key counts as on.
  for (const Case& c : {Case{"[Setting]\n", true}, Case{"[Setting]\nRETRY-CONNECT=TRUE\n", true},
                        Case{"[Setting]\nRETRY-CONNECT=FALSE\n", false}}) {
    Write("setting.ini", c.file);
    LoadSettings();
    EXPECT_EQ(g_bRetryConnect, c.on) << c.file;
  }
}

TEST_F(SettingsTest, TimeOutsAndRetriesThatNoTaskCouldUseTakeTheSmallestOffered) {
  struct Case {
    const char* file;
    int comTimeOut, ethTimeOut, comRetry, ethRetry;
  };
  // Each key is judged alone: in the second row a zero COM time-out becomes 1000 while the
  // Ethernet value 300 stays. The floor replaces values of 0 or less and is no minimum for
  // positive ones, so 300 and a retry count of 1 are kept as they are.
  const Case cases[] = {
      {"[Setting]\nCOM-TIME_OUT=0\nETH-TIME_OUT=-5\nCOM-RETRY=0\nETH-RETRY=x\n", 1000, 1000, 3, 3},
      {"[Setting]\nCOM-TIME_OUT=0\nETH-TIME_OUT=300\nCOM-RETRY=1\n", 1000, 300, 1, 3},
      {"[Setting]\nCOM-TIME_OUT=500\nETH-TIME_OUT=5000\nCOM-RETRY=9\nETH-RETRY=2\n", 500, 5000, 9, 2},
  };
  for (const Case& c : cases) {
    Write("setting.ini", c.file);
    LoadSettings();
    // load() takes plain values out of the globals, so one comparison covers all four and a
    // failure prints the file that caused it.
    EXPECT_EQ(std::make_tuple(g_nComTimeOut.load(), g_nEthTimeOut.load(), g_nComRetry.load(), g_nEthRetry.load()),
              std::make_tuple(c.comTimeOut, c.ethTimeOut, c.comRetry, c.ethRetry))
        << c.file;
    EXPECT_EQ(Read("setting.ini"), c.file);  // reading changes nothing in the file
  }
}

TEST_F(SettingsTest, ReadSettingAndWindowKeys) {
  Write("setting.ini", "[Setting]\nSoftTitle=Line one\\nLine two\nLong=" + std::string(1200, 'x') +
                           "\n[Window]\npane_2=false\n");
  // The two characters \n in the file come back as a real line break.
  EXPECT_EQ(ReadSetting("SoftTitle"), "Line one\nLine two");
  EXPECT_EQ(ReadSetting("Missing"), "Not Found");
  // 1200 characters are cut to 1000.
  EXPECT_EQ(ReadSetting("Long").size(), 1000u);
  EXPECT_EQ(ReadWindowSetting("pane_2", "true"), "false");
  EXPECT_EQ(ReadWindowSetting("pane_3", "true"), "true");
}

// One recorded push; the defaulted comparison lets whole vectors be compared, order included.
struct Push {
  enTaskSettingField field;
  std::uint16_t value;
  bool serial;
  bool operator==(const Push&) const = default;
};
// Lives outside the test because the recording lambda captures nothing. It is cleared before each
// phase, so an expected list holds that phase's pushes alone.
std::vector<Push> g_pushes;

TEST_F(SettingsTest, WritersTouchTheFileOnceAndPushOnlyChanges) {
  Write("setting.ini", "[Setting]\nCOM-TIME_OUT=500\n; keep me\n");
  LoadSettings();
  // From here pushes land in g_pushes. The hook outlives the test unless it is taken out again,
  // which the last line does.
  SetTaskSettingPushForTest([](enTaskSettingField f, std::uint16_t v, bool serial) { g_pushes.push_back({f, v, serial}); });
  g_pushes.clear();

  WriteComTimeOut(500);  // unchanged: nothing at all
  EXPECT_TRUE(g_pushes.empty());
  WriteComTimeOut(800);
  WriteComTimeOut(800);
  EXPECT_EQ(g_pushes, (std::vector<Push>{{enTaskSettingField::TimeOut, 800, true}}));
  // Only the value on its own line is replaced; the comment line after it survives.
  EXPECT_EQ(Read("setting.ini"), "[Setting]\nCOM-TIME_OUT=800\n; keep me\n");

  g_pushes.clear();
  WriteEthRetry(7);
  WriteEthTimeOut(100000);  // beyond the 16-bit field: pushed as its maximum
  WriteComRetry(300);       // beyond the 8-bit field
  WriteRetryTime(2000);     // the plain writers push nothing
  WriteFunCodeTime(10);
  WriteRetryConnect(false);
  EXPECT_EQ(g_pushes, (std::vector<Push>{{enTaskSettingField::Attempts, 7, false},
                                         {enTaskSettingField::TimeOut, 65535, false},
                                         {enTaskSettingField::Attempts, 255, true}}));
  // Clamping applies to the push and not to the stored setting: 100000 went out as 65535 and 300
  // as 255, yet both read back whole.
  LoadSettings();  // what was written reads back
  EXPECT_EQ(g_nEthRetry, 7);
  EXPECT_EQ(g_nEthTimeOut, 100000);
  EXPECT_EQ(g_nComRetry, 300);
  EXPECT_EQ(g_nRetryTime, 2000);
  EXPECT_EQ(g_nFunCodeTime, 10);
  EXPECT_FALSE(g_bRetryConnect);
  SetTaskSettingPushForTest(nullptr);
}

// Wrapping would turn a large setting into a tiny one: 65536 in 16 bits and 256 in 8 bits would
// both become 0, and 300000 would become 37856.
TEST(SettingsClamp, FieldsAreClampedNeverWrapped) {
  EXPECT_EQ(ClampTimeOut(0), 0);
  EXPECT_EQ(ClampTimeOut(1000), 1000);
  EXPECT_EQ(ClampTimeOut(65536), 65535);
  EXPECT_EQ(ClampTimeOut(-5), 0);
  EXPECT_EQ(ClampPeriod(300000), 65535);
  EXPECT_EQ(ClampRetry(256), 255);
  EXPECT_EQ(ClampRetry(0), 0);

  struct Case {
    int funCodeTime, saveTime;
    std::uint16_t period;
    int saveMs;
  };
  // Both settings are in seconds and the results in milliseconds. A period of 70 gives 70000,
  // which is held at 65535. A save time of 0 is raised to 1000, and 2147483647 stops at the
  // largest int, since multiplying it by 1000 would overflow.
  for (const Case& c : {Case{5, 30, 5000, 30000}, Case{0, 0, 0, 1000}, Case{-3, 1, 0, 1000},
                        Case{70, 65535, 65535, 65535000}, Case{2147483647, 2147483647, 65535, 2147483647}}) {
    g_nFunCodeTime = c.funCodeTime;
    g_nSaveTime = c.saveTime;
    EXPECT_EQ(FunCodeRefreshPeriod(), c.period) << c.funCodeTime;
    EXPECT_EQ(SaveTimeMs(), c.saveMs) << c.saveTime;
  }
}

TEST_F(LanguageTest, ListDropsIncompleteEntriesAndRefusesPathNames) {
  Write("setting.ini", "[Setting]\nLanguage=FR\nSoftTitle=KELO Vantix\nSoftVersion=1.0\n");
  Write("Language/language.ini",
        "[LNAGUAGE]\nCOUNT=5\n"
        "LAN_1_NAME=English\nLAN_1_FILE=en.ini\nLAN_1_INDEX=EN\n"
        "LAN_2_NAME=Nothing\nLAN_2_FILE=\nLAN_2_INDEX=XX\n"
        "LAN_3_NAME=Deutsch\nLAN_3_FILE=de.ini\nLAN_3_INDEX=DE\n"
        "LAN_4_NAME=Evil\nLAN_4_FILE=../../setting.ini\nLAN_4_INDEX=EV\n"
        "LAN_5_NAME=Evil code\nLAN_5_FILE=ev.ini\nLAN_5_INDEX=E/V\n");
  // The returned list holds the two entries with path characters, number 4 in its file name and
  // number 5 in its code. Entry 2, with no file, is dropped without being reported.
  std::vector<std::string> refused = LoadLanguageList();
  ASSERT_EQ(g_LanguageList.size(), 2u);
  EXPECT_EQ(g_LanguageList[0]->index, "EN");
  EXPECT_EQ(g_LanguageList[1]->index, "DE");
  EXPECT_EQ(refused.size(), 2u);
  EXPECT_EQ(g_pCurLanguage, nullptr);

  SelectLanguage("");  // FR is not listed: the first entry, written back
  ASSERT_NE(g_pCurLanguage, nullptr);
  EXPECT_EQ(g_pCurLanguage->index, "EN");
  EXPECT_EQ(g_strLanguageFile, g_strAppDir + "Language/en.ini");
  EXPECT_EQ(g_strSoftTitle, "KELO Vantix");
  EXPECT_EQ(g_strSoftVersion, "1.0");
  EXPECT_NE(Read("setting.ini").find("Language=EN"), std::string::npos);

  SelectLanguage("DE");
  EXPECT_EQ(g_pCurLanguage->index, "DE");
  EXPECT_NE(Read("setting.ini").find("Language=DE"), std::string::npos);
  // The fallback is the first entry, not the DE stored by the call before.
  SelectLanguage("de");  // codes compare exactly
  EXPECT_EQ(g_pCurLanguage->index, "EN");
}

// COUNT bounds the entries, but only the numbers the file has keys for are looked up: a COUNT
// at the top of the int range once made start-up look up keys for ever.
TEST_F(LanguageTest, CountBeyondWhatTheFileHoldsReadsTheEntriesItHas) {
  // Key names match in any case, and the first of two equal keys wins, so entry 3 has code DE and
  // not XX. LAN_04 is not taken for entry 4, and 9999999999 lies beyond int, so neither turns up
  // under any COUNT below.
  const std::string entries =
      "LAN_1_NAME=English\nLAN_1_FILE=en.ini\nLAN_1_INDEX=EN\n"
      "lan_3_name=Deutsch\nLan_3_File=de.ini\nLAN_3_INDEX=DE\nLAN_3_INDEX=XX\n"
      "LAN_04_NAME=Zero\nLAN_04_FILE=z.ini\nLAN_04_INDEX=ZZ\n"
      "LAN_2147483647_NAME=Last\nLAN_2147483647_FILE=l.ini\nLAN_2147483647_INDEX=LL\n"
      "LAN_9999999999_NAME=Beyond\nLAN_9999999999_FILE=b.ini\nLAN_9999999999_INDEX=BB\n";
  struct Case {
    const char* count;
    std::vector<std::string> codes;
  } cases[] = {
      {"2147483647", {"EN", "DE", "LL"}},
      {"99999999999", {"EN", "DE", "LL"}},  // read as the largest int
      {"3", {"EN", "DE"}},
      {"2", {"EN"}},
      {"-2147483648", {}},
  };
  for (const Case& c : cases) {
    Write("Language/language.ini", std::string("[LNAGUAGE]\nCOUNT=") + c.count + "\n" + entries);
    // Entries that are passed over because of their number are not reported as refused.
    EXPECT_TRUE(LoadLanguageList().empty()) << c.count;
    std::vector<std::string> codes;
    for (const auto& entry : g_LanguageList) codes.push_back(entry->index);
    EXPECT_EQ(codes, c.codes) << c.count;
  }
}

TEST_F(LanguageTest, EmptyOrMissingListLeavesNoLanguage) {
  Write("setting.ini", "[Setting]\n");
  LoadLanguageList();
  // With nothing listed there is no first entry to fall back on, so the current language stays
  // null.
  SelectLanguage("");
  EXPECT_EQ(g_pCurLanguage, nullptr);
  Write("Language/language.ini", "[LNAGUAGE]\nCOUNT=0\n");
  LoadLanguageList();
  EXPECT_TRUE(g_LanguageList.empty());
}

TEST_F(LanguageTest, TextsByKey) {
  std::string long700(700, 'y');
  UseLanguage("IDS_A=First\\nSecond\nIDS_LONG=" + std::string(1100, 'z') + "\nIDD425_Title=Search\nIDD425_1=" +
              long700 + "\nIDD425_2=\nIDD425_3=Two\\nlines\n");
  // GetLangText turns \n into a line break and cuts at 1000, while dialog texts keep the two
  // characters. A missing key also differs: "Not Found" here, an empty text for a dialog control.
  EXPECT_EQ(GetLangText("IDS_A"), "First\nSecond");
  EXPECT_EQ(GetLangText("IDS_MISSING"), "Not Found");
  EXPECT_EQ(GetLangText("IDS_LONG").size(), 1000u);
  EXPECT_EQ(GetDialogTitleText(425), "Search");
  EXPECT_EQ(GetDialogControlText(425, 1), long700);
  EXPECT_EQ(GetDialogControlText(425, 2), "");   // empty: the template's text stays
  EXPECT_EQ(GetDialogControlText(425, 99), "");  // missing likewise
  EXPECT_EQ(GetDialogControlText(425, 3), "Two\\nlines");  // no line breaks in dialogs
}

// A value with a NUL byte or 100 KB of bytes that are no UTF-8 still comes back as a short text.
TEST_F(LanguageTest, TextsEndAtNulAndAreCut) {
  // The length 30 is given because the literal holds a NUL; without it the string would end there,
  // and the line break before IDS_BAD would be lost.
  UseLanguage(std::string("IDS_NUL=The file\0 is missing.\n", 30) + "IDS_BAD=" + std::string(100000, '\xFE') + "\n");
  EXPECT_EQ(GetLangText("IDS_NUL"), "The file");
  // The limit counts characters, not bytes: a bad byte becomes U+FFFD, which takes three bytes in
  // UTF-8.
  EXPECT_EQ(Utf8Length(GetLangText("IDS_BAD")), 1000u);
  EXPECT_EQ(GetLangText("IDS_BAD").substr(0, 3), "\xEF\xBF\xBD");
}

// The language file is checked before any table is read, since the table parser takes its
// header markers from it; the reason names the file.
TEST_F(LanguageTest, LanguageFileProblemNamesTheFile) {
  struct Case {
    const char* name;
    const char* text;  // null: no file
    std::string problem;
  } cases[] = {
      {"missing", nullptr, "\"Language/en.ini\" is missing or cannot be read."},
      {"empty", "", "\"Language/en.ini\" is empty."},
      {"garbage", "\x7F" "ELF\x02\x01\x01\x00\xFF\xFE random",
       "\"Language/en.ini\" holds no text for IDS_G, IDS_S in section [String]."},
      {"one marker empty", "[String]\nIDS_G=Group\nIDS_S=\n", "\"Language/en.ini\" holds no text for IDS_S in section [String]."},
      {"markers in another section", "[Other]\nIDS_G=Group\nIDS_S=Special\n",
       "\"Language/en.ini\" holds no text for IDS_G, IDS_S in section [String]."},
      {"usable", "[String]\nIDS_G=Group\nIDS_S=Special\n", ""},
  };
  UseLanguage("");
  for (const Case& c : cases) {
    // Removed first, so that the case without a text really runs with no file.
    std::filesystem::remove(dir / "Language/en.ini");
    if (c.text) Write("Language/en.ini", c.text);
    EXPECT_EQ(LanguageFileProblem({"IDS_G", "IDS_S"}), c.problem) << c.name;
  }
  std::filesystem::remove(dir / "Language/en.ini");
  // A directory under the file's name exists but cannot be read as a file, and gets the same
  // reason as a missing one.
  std::filesystem::create_directory(dir / "Language/en.ini");
  EXPECT_EQ(LanguageFileProblem({"IDS_G"}), "\"Language/en.ini\" is missing or cannot be read.");
}

TEST_F(LanguageTest, HostileTextsNeverActAsFormats) {
  UseLanguage("IDS_X=%s%s%n at %d%%\nIDS_END=Done 100%\nIDS_FEW=%d of %d\n");
  // The number passes over both %s and fills the %d, and %% becomes one percent sign. Placeholders
  // with no fitting argument stay as text.
  EXPECT_EQ(FormatLangText("IDS_X", 3), "%s%s%n at 3%");
  EXPECT_EQ(FormatLangText("IDS_END"), "Done 100%");
  EXPECT_EQ(FormatLangText("IDS_FEW", 1), "1 of %d");
  EXPECT_EQ(FormatLangText("IDS_MISSING", 1, "x"), "Not Found");
}

}  // namespace
