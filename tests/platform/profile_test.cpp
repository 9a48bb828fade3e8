/*
 * Checks reading and writing of INI-style files through the platform profile functions, each test
 * in its own temporary folder. Reads go through tables of section, key and expected text, and
 * writes are compared as whole files, so a change to a neighbouring line or line break shows up.
 * Further tests cover refused writes, files changed by others between reads, several writers at
 * once, and the removal of leftover temporary files. That last test moves time forward with a
 * ManualClock instead of waiting.
 */
#include "platform/profile.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include <thread>
#include <vector>

#include "platform/clock.h"
#include "temp_dir.h"

namespace {

using platform::GetProfileInt;
using platform::GetProfileSection;
using platform::GetProfileString;
using platform::HasProfileKey;
using platform::WriteProfileString;

// Holds the awkward forms on purpose: a byte-order mark, a key and a section repeated in other
// case, blanks around names and values, an empty value and a line without an equals sign.
const char kSettings[] =
    "\xEF\xBB\xBF; settings of the program\r\n"
    "[Setting]\r\n"
    "COM-TIME_OUT = 1000  \r\n"
    "# a comment that looks like a key=value\r\n"
    "Empty=\r\n"
    "com-time_out=2000\r\n"
    "\r\n"
    "[setting]\r\n"
    "Second=only in the repeated section\r\n"
    "[Window]\r\n"
    "  Width\t=\t 640\r\n"
    "Text=caf\xC3\xA9 \xE2\x82\xAC\r\n"
    "Eq=a=b\r\n"
    "Neg= -42x\r\n"
    "Junk=x12\r\n"
    "Huge=99999999999\r\n"
    "noequals\r\n";

struct ReadCase {
  const char* name;
  const char* section;
  const char* key;
  // Limit in bytes, not characters; 0 means no limit.
  std::size_t maxLen;
  const char* expected;
};

TEST(Profile, ReadsWithWindowsRules) {
  kvtest::TempDir dir;
  std::string path = dir.File("setting.ini");
  kvtest::WriteFile(path, kSettings);
  // The Text value is caf, a two-byte letter, a blank and a three-byte sign, 9 bytes in all. A
  // limit of 4 would split the letter, so 3 bytes remain; 5 keeps it whole; 8 would split the
  // sign, so 6 remain.
  const ReadCase cases[] = {
      {"blanks around the value dropped", "Setting", "COM-TIME_OUT", 0, "1000"},
      {"section and key ignore case, first match wins", "SETTING", "com-time_out", 0, "1000"},
      {"comment line is no key", "Setting", "# a comment that looks like a key", 0, "DEF"},
      {"empty value is a value", "Setting", "Empty", 0, ""},
      {"only the first occurrence of a section counts", "Setting", "Second", 0, "DEF"},
      {"blanks and tabs around key and value", "window", "width", 0, "640"},
      {"UTF-8 text kept", "Window", "Text", 0, "caf\xC3\xA9 \xE2\x82\xAC"},
      {"cut before a two-byte sequence", "Window", "Text", 4, "caf"},
      {"cut after a whole sequence", "Window", "Text", 5, "caf\xC3\xA9"},
      {"cut inside a three-byte sequence", "Window", "Text", 8, "caf\xC3\xA9 "},
      {"value keeps later '='", "Window", "Eq", 0, "a=b"},
      {"line without '=' is no key", "Window", "noequals", 0, "DEF"},
      {"missing key gives the default", "Window", "Nothing", 0, "DEF"},
      {"missing section gives the default", "Nothing", "Width", 0, "DEF"},
      {"default is cut too", "Nothing", "Width", 2, "DE"},
  };
  for (const ReadCase& c : cases)
    EXPECT_EQ(GetProfileString(path, c.section, c.key, "DEF", c.maxLen), c.expected) << c.name;

  EXPECT_EQ(GetProfileString(dir.File("missing.ini"), "Setting", "COM-TIME_OUT", "DEF"), "DEF");
  EXPECT_EQ(GetProfileInt(path, "Setting", "COM-TIME_OUT", -1), 1000);
  // Parsing stops at the first character that is no digit, so -42x gives -42.
  EXPECT_EQ(GetProfileInt(path, "Window", "Neg", -1), -42);
  // Text without a leading number gives 0, not the default.
  EXPECT_EQ(GetProfileInt(path, "Window", "Junk", -1), 0);
  // A number too large for an int is held at the int maximum.
  EXPECT_EQ(GetProfileInt(path, "Window", "Huge", -1), 2147483647);
  EXPECT_EQ(GetProfileInt(path, "Window", "Nothing", -1), -1);
  // An empty value gives the default here, although GetProfileString returns it as an empty
  // string.
  EXPECT_EQ(GetProfileInt(path, "Setting", "Empty", -1), -1);
  EXPECT_EQ(GetProfileInt(dir.File("missing.ini"), "Window", "Width", 7), 7);
  EXPECT_TRUE(HasProfileKey(path, "setting", "EMPTY"));
  EXPECT_FALSE(HasProfileKey(path, "Setting", "Second"));

  using Pairs = std::vector<std::pair<std::string, std::string>>;
  // The listing keeps file order, the keys' own spelling and repeated keys, but leaves out the
  // comment line and the second section of the same name.
  EXPECT_EQ(GetProfileSection(path, "SETTING"),
            (Pairs{{"COM-TIME_OUT", "1000"}, {"Empty", ""}, {"com-time_out", "2000"}}));
  EXPECT_TRUE(GetProfileSection(path, "Nothing").empty());
}

struct WriteCase {
  const char* name;
  const char* before;  // nullptr: no file
  const char* section;
  const char* key;
  const char* value;
  const char* after;
};

// A replaced line keeps its key spelling and the blanks around the equals sign, while all text
// after them is the old value: "x = 1  ; not a comment" becomes "x = 9". New lines take the file's
// own line break, and a last line without one is completed first. A new section is set off by a
// blank line unless the file already ends with one.
TEST(Profile, WriteChangesOnlyItsOwnLine) {
  const WriteCase cases[] = {
      {"value replaced, spacing, comments, blank lines and other sections kept",
       "\xEF\xBB\xBF; top\r\n[A]\r\nx = 1  ; not a comment\r\n\r\n# note\r\n[B]\r\nx=2\r\n",
       "a", "X", "9",
       "\xEF\xBB\xBF; top\r\n[A]\r\nx = 9\r\n\r\n# note\r\n[B]\r\nx=2\r\n"},
      {"first of two equal keys replaced", "[A]\nk=1\nK=2\n", "A", "k", "3", "[A]\nk=3\nK=2\n"},
      {"empty value filled", "[A]\nk=\nz=1\n", "A", "k", "v", "[A]\nk=v\nz=1\n"},
      {"new key after the section's last key, before its blank lines and comments",
       "[A]\na=1\n; tail\n\n[B]\nb=2\n", "A", "new", "x y",
       "[A]\na=1\nnew=x y\n; tail\n\n[B]\nb=2\n"},
      {"new key into an empty section", "[A]\n\n[B]\n", "A", "k", "1", "[A]\nk=1\n\n[B]\n"},
      {"new key into the last section without final line break", "[A]\r\na=1", "A", "k", "2",
       "[A]\r\na=1\r\nk=2\r\n"},
      {"missing section appended with the file's line breaks", "[A]\r\na=1\r\n", "New", "k", "v",
       "[A]\r\na=1\r\n\r\n[New]\r\nk=v\r\n"},
      {"missing section after a final blank line", "[A]\na=1\n\n", "New", "k", "v",
       "[A]\na=1\n\n[New]\nk=v\n"},
      {"missing section into a file without final line break", "; only a comment", "S", "k",
       "v", "; only a comment\n\n[S]\nk=v\n"},
      {"missing file created", nullptr, "Setting", "PALO", "", "[Setting]\nPALO=\n"},
      {"only the first occurrence of a section is written", "[A]\na=1\n[a]\nk=old\n", "A", "k",
       "new", "[A]\na=1\nk=new\n[a]\nk=old\n"},
  };
  for (const WriteCase& c : cases) {
    // A new folder for each case makes sure that the case without a file really starts without
    // one.
    kvtest::TempDir dir;
    std::string path = dir.File("setting.ini");
    if (c.before) kvtest::WriteFile(path, c.before);
    // Read first, so that a stale parse of the old file would show.
    GetProfileString(path, c.section, c.key, "");
    ASSERT_TRUE(WriteProfileString(path, c.section, c.key, c.value)) << c.name;
    EXPECT_EQ(kvtest::ReadFile(path), c.after) << c.name;
    EXPECT_EQ(GetProfileString(path, c.section, c.key, "DEF"), c.value) << c.name;
  }
}

TEST(Profile, WriteRefusesWhatItCannotStoreAndKeepsTheFile) {
  kvtest::TempDir dir;
  std::string path = dir.File("setting.ini");
  const std::string before = "[A]\nk=1\n";
  kvtest::WriteFile(path, before);
  // A line break in the value would spill into a second line of the file.
  EXPECT_FALSE(WriteProfileString(path, "A", "k", "two\nlines"));
  // Stored as it is, this would read back as key k with the value x=1.
  EXPECT_FALSE(WriteProfileString(path, "A", "k=x", "1"));
  EXPECT_FALSE(WriteProfileString(path, "A", "", "1"));
  EXPECT_FALSE(WriteProfileString(path, "A]", "k", "1"));
  EXPECT_FALSE(WriteProfileString(dir.File("no/such/folder/setting.ini"), "A", "k", "1"));
  // None of the refused calls may have touched the existing text.
  EXPECT_EQ(kvtest::ReadFile(path), before);
  // The replacement leaves no temporary file behind and keeps the file's permissions.
  ::chmod(path.c_str(), 0640);
  ASSERT_TRUE(WriteProfileString(path, "A", "k", "2"));
  struct stat st {};
  ASSERT_EQ(::stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u);
  std::size_t entries = 0;
  for ([[maybe_unused]] auto& e : std::filesystem::directory_iterator(dir.path())) ++entries;
  // Only setting.ini may be left, so this also shows that the refused writes left no temporary
  // file and did not create the missing folder.
  EXPECT_EQ(entries, 1u);
}

TEST(Profile, ReadSeesAFileChangedInPlaceWithSameSize) {
  // Another program may rewrite the file in place within the file system's time-stamp tick;
  // the parsed copy must not hide that change.
  kvtest::TempDir dir;
  std::string path = dir.File("lang.ini");
  for (int i = 0; i < 20; ++i) {
    // The values run from 1000 to 1019, always four digits, so the file size never gives the
    // change away.
    std::string value = std::to_string(1000 + i);
    // Opening with trunc rewrites the same file rather than replacing it, and the temporary stream
    // is closed before the read below.
    std::ofstream(path, std::ios::binary | std::ios::in | std::ios::out | std::ios::trunc)
        << "[String]\nIDS_X=" << value << "\n";
    ASSERT_EQ(GetProfileString(path, "String", "IDS_X", ""), value);
  }
}

// A write puts one key into a file that all threads share, so two writers starting from the same
// old text would drop one of the keys. Each thread has its own section and each value is unique,
// for example 309 for K9 in S3, so a lost or misplaced write shows as a wrong number or -1.
TEST(Profile, ConcurrentWritersLoseNothing) {
  kvtest::TempDir dir;
  std::string path = dir.File("setting.ini");
  std::vector<std::thread> writers;
  for (int t = 0; t < 4; ++t)
    writers.emplace_back([&, t] {
      for (int i = 0; i < 10; ++i)
        WriteProfileString(path, "S" + std::to_string(t), "K" + std::to_string(i),
                           std::to_string(t * 100 + i));
    });
  for (auto& w : writers) w.join();
  for (int t = 0; t < 4; ++t)
    for (int i = 0; i < 10; ++i)
      EXPECT_EQ(GetProfileInt(path, "S" + std::to_string(t), "K" + std::to_string(i), -1),
                t * 100 + i);
}

// Temporaries of interrupted rewrites go the first time the file is used again; a rewrite in
// progress (its writer holds the lock), a fresh temporary and every name that is not exactly
// one of ours stay.
TEST(Profile, FirstUseSweepsOnlyOurOwnStaleTemporaries) {
  kvtest::TempDir dir;
  const std::string path = dir.File("setting.ini");
  kvtest::WriteFile(path, "[Setting]\nLanguage=EN\n");
  // Each name fails one condition for removal: Live01 will be locked, two endings have five and
  // seven characters instead of six, one contains an underscore, one belongs to other.ini, one
  // lacks the leading dot, and Link01 will be a symbolic link.
  const char* const kept[] = {".setting.ini.tmpLive01", ".setting.ini.tmp12345", ".setting.ini.tmp1234567",
                              ".setting.ini.tmpAb_12x", ".other.ini.tmpAbc123", "setting.ini.tmpAbc123",
                              ".setting.ini.tmpLink01"};
  for (const char* name : kept) kvtest::WriteFile(dir.File(name), "x");
  // The loop above made a plain file under this name, and create_symlink fails if the name is
  // taken.
  std::filesystem::remove(dir.File(".setting.ini.tmpLink01"));
  std::filesystem::create_symlink(path, dir.File(".setting.ini.tmpLink01"));
  kvtest::WriteFile(dir.File(".setting.ini.tmpAbc123"), "left by a killed writer");
  // The open descriptor plays the writer in progress. An flock belongs to the open file, so it
  // also holds against another open in the same process, and it lasts until the descriptor is
  // closed.
  const int live = ::open(dir.File(".setting.ini.tmpLive01").c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(live, 0);
  ASSERT_EQ(::flock(live, LOCK_EX | LOCK_NB), 0);

  // Just written: not stale yet, whoever made it.
  EXPECT_EQ(platform::SweepStaleTemps(dir.path(), ".setting.ini.tmp"), 0);
  EXPECT_TRUE(std::filesystem::exists(dir.File(".setting.ini.tmpAbc123")));

  // Only the clock moves, one second past the stale age; the files keep their real time stamps and
  // so look old.
  platform::ManualClock later(platform::WallEpochMs() + platform::kStaleTempMs + 1000);
  // This is the first profile call on the file, and it does the sweep as well as the read.
  EXPECT_EQ(GetProfileString(path, "Setting", "Language", ""), "EN");
  EXPECT_FALSE(std::filesystem::exists(dir.File(".setting.ini.tmpAbc123")));
  // The link is tested as a link first, because exists follows it to its target.
  for (const char* name : kept) EXPECT_TRUE(std::filesystem::is_symlink(dir.File(name)) ||
                                            std::filesystem::exists(dir.File(name))) << name;
  // The link pointed at the settings file itself, whose text must have survived the sweep.
  EXPECT_EQ(kvtest::ReadFile(path), "[Setting]\nLanguage=EN\n");
  ::close(live);
  // Once its writer is gone that one is stale too; a file's first write sweeps as a read does.
  EXPECT_TRUE(platform::IsStaleTemp(dir.File(".setting.ini.tmpLive01")));
  EXPECT_TRUE(WriteProfileString(dir.File("other.ini"), "S", "K", "1"));
  EXPECT_FALSE(std::filesystem::exists(dir.File(".other.ini.tmpAbc123")));
  // The unlocked temporary stays although it is now stale: setting.ini has had its first use, and
  // the write to other.ini sweeps only names that belong to other.ini.
  EXPECT_TRUE(std::filesystem::exists(dir.File(".setting.ini.tmpLive01")));
}

}  // namespace
