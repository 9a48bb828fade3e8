/*
 * Tests CConverterFile, the record store of one drive: a folder named after the drive, with a few
 * fixed files and with day files in month folders. Day files are named by kind and day without a
 * year, so a file comes round again after a year and the store must tell old records from new
 * ones. The tests set the ManualClock first, because it decides which day file an append goes to,
 * then open a store, record, let it go out of scope and open the folder again. Others cover the
 * cache of past days, the parameter store, links, damaged files, leftover temporaries and reading
 * while a thread records.
 */
#include "filebase/ConverterFile.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <thread>

#include "platform/clock.h"
#include "platform/profile.h"
#include "test_folder.h"

namespace {

namespace fs = std::filesystem;
using fbtest::ReadRaw;

// The default is noon; the tests around midnight pass hour and minute themselves.
std::int64_t At(int y, int mo, int d, int h = 12, int mi = 0) { return platform::FromLocalTime({y, mo, d, h, mi, 0, 0}); }

// The first value identifies the record, so records made from different numbers are never equal
// and the duplicate test does not drop them.
tagValueInfo State(int v) {
  tagValueInfo r;
  r.nValues = 2;
  r.values[0] = v;
  r.values[1] = v * 7;
  return r;
}

// The default model is one for which the store keeps no alarm handle file.
tagConverterInfo Entry(const std::string& name, const std::string& model = "ZQ45") {
  tagConverterInfo e;
  e.name = name;
  e.model = model;
  e.version = "1.0";
  return e;
}

class RecordStoreTest : public fbtest::TempFolderTest {
 protected:
  // Opens the store of drive X at the given time, appends one state record valued v, closes.
  void RecordStateOn(std::int64_t when, int v, int kind = CConverterFile::DAY_STATE) {
    // The clock must be set before the open, since the store takes today's files by this date.
    clock->SetWall(when);
    // The store lives inside this call, so its files are released on return and the next open of
    // the same folder does not find them busy.
    CConverterFile s;
    ASSERT_EQ(s.Open(dir, &x), EM_SUCCESS);
    if (kind == CConverterFile::DAY_STATE) {
      EXPECT_TRUE(s.AddState(State(v)));
    } else if (kind == CConverterFile::DAY_FAULT) {
      EXPECT_TRUE(s.AddFault(State(v)));
    } else {
      EXPECT_TRUE(s.AddLog(State(v)));
    }
  }
  // 999 stands for a missing list. No test expects that number, so a null result fails the
  // comparison instead of being dereferenced.
  std::size_t CountOn(CConverterFile& s, int month, int day) {
    auto list = s.GetStateByTime(month, day);
    return list ? list->size() : 999;
  }

  // Noon on 5 March 2026, hence the files that end in _5 in month folder 3.
  std::unique_ptr<platform::ManualClock> clock = std::make_unique<platform::ManualClock>(At(2026, 3, 5));
  tagConverterInfo x = Entry("X");
};

TEST_F(RecordStoreTest, OpenMakesTheRecordFolderWithTodaysFiles) {
  // The lower-case spelling gets no alarm handle file, so the model is compared with case.
  for (const std::string model : {"ZQ45", "ZQ5500", "zq5500"}) {
    CConverterFile s;
    const tagConverterInfo e = Entry("Drive " + model, model);
    ASSERT_EQ(s.Open(dir, &e), EM_SUCCESS);
    const std::string f = Path(e.name);
    EXPECT_EQ(s.GetFolder(), f);
    for (const char* name : {"config.db", "runtime.db", "mark.db", "modify.db", "3/fault_5.db", "3/state_5.db",
                             "3/log_5.db"})
      EXPECT_TRUE(fs::exists(f + "/" + name)) << name;
    EXPECT_EQ(fs::exists(f + "/3/alarmhandle_5.db"), model == "ZQ5500") << model;
    EXPECT_EQ(s.AddAlarmHandle(State(1)), model == "ZQ5500");
  }
  CConverterFile s;
  const tagConverterInfo bad = Entry("../up");
  EXPECT_EQ(s.Open(dir, &bad), EM_BAD_ARGUMENT);
  EXPECT_EQ(s.Open(dir, nullptr), EM_BAD_ARGUMENT);
  EXPECT_EQ(s.Open("", &x), EM_BAD_ARGUMENT);
  // The store makes the drive's folder but not missing parents above it.
  EXPECT_EQ(s.Open(Path("missing/deeper"), &x), EM_CREATE_FAILED);
  EXPECT_FALSE(fs::exists(Path("up")));
}

TEST_F(RecordStoreTest, RecordsSurviveAReopenAndDuplicatesAreLeftOut) {
  {
    CConverterFile s;
    ASSERT_EQ(s.Open(dir, &x), EM_SUCCESS);
    EXPECT_TRUE(s.AddFault(State(1)));
    // The repeated fault is reported as success but not stored again.
    EXPECT_TRUE(s.AddFault(State(1)));
    EXPECT_TRUE(s.AddMark(State(2)));
    EXPECT_TRUE(s.AddModify(State(3)));
    EXPECT_TRUE(s.AddRuntime(State(4)));
    EXPECT_TRUE(s.AddState(State(5)));
    EXPECT_TRUE(s.AddLog(State(6)));
    EXPECT_EQ(s.GetFaultCount(), 1);
  }
  // One hour after noon is still 5 March, so the second store reads the same day files.
  clock->Advance(3600 * 1000);
  CConverterFile s;
  ASSERT_EQ(s.Open(dir, &x), EM_SUCCESS);
  EXPECT_EQ(s.GetFaultCount(), 1);
  EXPECT_EQ(s.GetMark(0)->values[0], 2);
  EXPECT_EQ(s.GetModify(0)->values[0], 3);
  EXPECT_EQ(s.GetRuntime(0)->values[0], 4);
  EXPECT_EQ(s.GetState(0)->values[0], 5);
  EXPECT_EQ(s.GetLog(0)->values[0], 6);
  EXPECT_EQ(s.GetLog(1), nullptr);
  EXPECT_TRUE(s.DelMark(0));
  EXPECT_EQ(s.GetMarkCount(), 0);
  tagConverterInfo moved = x;
  moved.comPort = 4;
  EXPECT_TRUE(s.ModifyInfo(&moved));
  EXPECT_EQ(s.GetInfo().comPort, 4);
  moved.name = "a/b";
  // A name that cannot be a folder name is refused, and the old one stays in force.
  EXPECT_FALSE(s.ModifyInfo(&moved));
  EXPECT_EQ(s.GetInfo().name, "X");
}

TEST_F(RecordStoreTest, TheDayRollsOverAtMidnightAndAcrossMonths) {
  clock->SetWall(At(2026, 3, 31, 23, 59));
  CConverterFile s;
  ASSERT_EQ(s.Open(dir, &x), EM_SUCCESS);
  ASSERT_TRUE(s.AddState(State(1)));
  auto today = s.GetStateByTime(3, 31);
  ASSERT_EQ(today->size(), 1u);
  clock->Advance(2 * 60 * 1000);  // 00:01 on 1 April
  // This append is the first call after midnight and has to switch to the new day itself before it
  // writes.
  ASSERT_TRUE(s.AddState(State(2)));
  EXPECT_TRUE(fs::exists(Path("X/4/state_1.db")));
  EXPECT_EQ(s.GetStateCount(), 1);
  EXPECT_EQ(s.GetState(0)->values[0], 2);
  EXPECT_EQ(today->size(), 1u);  // the snapshot taken before the roll is still whole
  auto yesterday = s.GetStateByTime(3, 31);
  ASSERT_TRUE(yesterday);
  ASSERT_EQ(yesterday->size(), 1u);
  EXPECT_EQ((*yesterday)[0]->values[0], 1);
  // Comparing the pointers shows that the second query returned the same list and did not load the
  // file again.
  EXPECT_EQ(s.GetStateByTime(3, 31).get(), yesterday.get());  // served from the cache
  EXPECT_EQ(s.GetStateByTime(4, 1)->size(), 1u);
  // A date outside the calendar gives null, unlike a day without records, which gives an empty
  // list.
  EXPECT_EQ(s.GetStateByTime(13, 1), nullptr);
  EXPECT_EQ(s.GetStateByTime(4, 0), nullptr);
}

TEST_F(RecordStoreTest, TwentyPastDaysAreCachedAndTheTwentyFirstReusesTheOldestSlot) {
  CConverterFile s;
  ASSERT_EQ(s.Open(dir, &x), EM_SUCCESS);
  auto first = s.GetStateByTime(1, 1);
  ASSERT_TRUE(first);
  EXPECT_TRUE(first->empty());
  EXPECT_TRUE(fs::exists(Path("X/1/state_1.db")));  // a missing day is created empty
  // With 1 January this makes twenty past days, which fills the cache.
  for (int d = 2; d <= 20; ++d) ASSERT_TRUE(s.GetStateByTime(1, d));
  CDataFile probe;
  // A file held by another object cannot be opened, which makes this probe a test of whether the
  // cache still holds the day.
  EXPECT_EQ(probe.Open(Path("X/1/state_1.db"), false), EM_OPEN_FAILED);  // still held by slot 0
  ASSERT_TRUE(s.GetStateByTime(1, 21));
  EXPECT_EQ(probe.Open(Path("X/1/state_1.db"), false), EM_SUCCESS);  // slot 0 was reused
  EXPECT_TRUE(first->empty());  // the old snapshot stays valid
}

TEST_F(RecordStoreTest, ClearEmptiesTodayOrAPastDay) {
  RecordStateOn(At(2026, 3, 4), 4);
  clock->SetWall(At(2026, 3, 5));
  CConverterFile s;
  ASSERT_EQ(s.Open(dir, &x), EM_SUCCESS);
  ASSERT_TRUE(s.AddState(State(5)));
  ASSERT_EQ(CountOn(s, 3, 4), 1u);
  // The day was cached by the query just before, so clearing has to empty the cached list as well
  // as the file.
  EXPECT_TRUE(s.Clear(CConverterFile::DAY_STATE, 3, 4));
  EXPECT_EQ(CountOn(s, 3, 4), 0u);
  EXPECT_EQ(ReadRaw(Path("X/3/state_4.db")).size(), 32u);
  EXPECT_TRUE(s.Clear(CConverterFile::DAY_STATE, 3, 5));
  EXPECT_EQ(s.GetStateCount(), 0);
  // 9 is none of the day kinds.
  EXPECT_FALSE(s.Clear(9, 3, 5));
}

TEST_F(RecordStoreTest, TheRingKeepsAYearAndEmptiesOnlyWhatIsOlder) {
  // A year ago: 10 to 13 March 2025. This year: 10 March, then a gap until 13 March.
  for (int d = 10; d <= 14; ++d) RecordStateOn(At(2025, 3, d), 2025 * 100 + d);
  // This lands in the same state_10.db as the record of 10 March 2025, which must be gone before
  // the new one is stored. The values tell the years apart: 202510 and 202610.
  RecordStateOn(At(2026, 3, 10), 202610);
  clock->SetWall(At(2026, 3, 13));
  CConverterFile s;
  ASSERT_EQ(s.Open(dir, &x), EM_SUCCESS);
  EXPECT_EQ(s.GetStateCount(), 0);  // today's file held last year's 13 March
  // The records of 11 and 12 March 2025 are now 367 and 366 days old and go; the one of 10 March
  // 2026 is 3 days old and stays.
  ASSERT_TRUE(s.ClearStaleDays());
  EXPECT_EQ(ReadRaw(Path("X/3/state_11.db")).size(), 32u);
  EXPECT_EQ(ReadRaw(Path("X/3/state_12.db")).size(), 32u);
  EXPECT_EQ(CountOn(s, 3, 10), 1u);
  EXPECT_EQ((*s.GetStateByTime(3, 10))[0]->values[0], 202610);
  // Tomorrow's date still shows its record of a year ago (364 days old), until its day comes.
  clock->SetWall(At(2026, 3, 13, 23, 59));
  EXPECT_EQ(CountOn(s, 3, 14), 1u);
  // It is now 00:01 on 14 March 2026, 365 days after the stored record. The list cached two
  // minutes earlier may no longer be served.
  clock->Advance(2 * 60 * 1000);
  EXPECT_EQ(CountOn(s, 3, 14), 0u);  // now the cached day is a year old
}

TEST_F(RecordStoreTest, AnUncleanCloseKeepsEveryRecordedDay) {
  for (int d = 10; d <= 12; ++d) {
    RecordStateOn(At(2026, 3, d), d);
    RecordStateOn(At(2026, 3, d), d, CConverterFile::DAY_FAULT);
    RecordStateOn(At(2026, 3, d), d, CConverterFile::DAY_LOG);
  }
  clock->SetWall(At(2026, 3, 13));
  CConverterFile s;
  ASSERT_EQ(s.Open(dir, &x), EM_SUCCESS);
  // The days are one to three days old, so the sweep for stale days must leave them alone.
  ASSERT_TRUE(s.ClearStaleDays());
  for (int d = 10; d <= 12; ++d) {
    EXPECT_EQ(CountOn(s, 3, d), 1u) << d;
    EXPECT_EQ(s.GetFaultByTime(3, d)->size(), 1u) << d;
    EXPECT_EQ(s.GetLogByTime(3, d)->size(), 1u) << d;
  }
}

TEST_F(RecordStoreTest, TheTwentyNinthOfFebruaryLastsNoLongerThanAYear) {
  RecordStateOn(At(2024, 2, 29), 29);
  // 365 days after 29 February 2024. That date does not occur in 2025, and the record still shows.
  clock->SetWall(At(2025, 2, 28));
  {
    CConverterFile s;
    ASSERT_EQ(s.Open(dir, &x), EM_SUCCESS);
    EXPECT_EQ(CountOn(s, 2, 29), 1u);
  }
  // 367 days after the record. Its file never became today's file in between, so the sweep has to
  // empty it.
  clock->SetWall(At(2025, 3, 2));
  CConverterFile s;
  ASSERT_EQ(s.Open(dir, &x), EM_SUCCESS);
  ASSERT_TRUE(s.ClearStaleDays());
  EXPECT_EQ(ReadRaw(Path("X/2/state_29.db")).size(), 32u);
}

TEST_F(RecordStoreTest, TheParameterStoreWritesAtItsOffsetsFromTheStart) {
  std::uint16_t group[100];
  // The high byte is the index and the low byte is 1, so value 5 is 0x0501. Swapped bytes or a
  // wrong index would show.
  for (int i = 0; i < 100; ++i) group[i] = static_cast<std::uint16_t>(0x0100 * i + 1);
  {
    CConverterFile s;
    ASSERT_EQ(s.Open(dir, &x), EM_SUCCESS);
    EXPECT_EQ(s.GetConfigSize(), 0);
    ASSERT_TRUE(s.SetConfigType("AB"));
    ASSERT_TRUE(s.SaveConfig(group, 0));
    // The type "AB" with its NUL takes 3 bytes and a group of 100 values 200, so the store has
    // 203.
    EXPECT_EQ(s.GetConfigSize(), 203);
    // A type text of 127 characters is refused and the stored one stays as it was.
    EXPECT_FALSE(s.SetConfigType(std::string(127, 't')));
    EXPECT_EQ(s.GetConfigType(), "AB");
  }
  CConverterFile s;
  ASSERT_EQ(s.Open(dir, &x), EM_SUCCESS);
  EXPECT_EQ(s.GetConfigType(), "AB");
  ASSERT_TRUE(s.SaveConfig(group, 1));  // lands at 203, because the type was read at open
  const auto raw = ReadRaw(Path("X/config.db"));
  // 3 + 2 * 200 = 403 bytes of payload inside the 32 bytes of an empty container.
  ASSERT_EQ(raw.size(), 32u + 403);
  // Value 5 of group 1 (0x0501) at payload offset 213, low byte first, stored complemented.
  EXPECT_EQ(raw[16 + 213], 255 - 0x01);
  EXPECT_EQ(raw[16 + 214], 255 - 0x05);
  EXPECT_EQ(raw[16 + 0], 255 - 'A');
  EXPECT_EQ(raw[16 + 2], 255);
  EXPECT_EQ(s.GetConfig(1, 5), 0x0501);
  // A group that is not stored, or a value index past 99, reads as 0xFFFF.
  EXPECT_EQ(s.GetConfig(2, 0), 0xFFFF);
  EXPECT_EQ(s.GetConfig(1, 100), 0xFFFF);
  // The groups are saved in rising order, so each one starts exactly where the store ends.
  for (int g = 2; g < 50; ++g) ASSERT_TRUE(s.SaveConfig(group, g));
  EXPECT_EQ(s.GetConfigSize(), 3 + 50 * 200);
  std::uint16_t out[100] = {};
  s.getConfig(49, out);
  EXPECT_EQ(out[99], group[99]);
  std::uint16_t untouched[100] = {7};
  s.getConfig(50, untouched);
  // Reading a group behind the end leaves the caller's buffer as it was.
  EXPECT_EQ(untouched[0], 7);
  group[3] = 0xBEEF;
  ASSERT_TRUE(s.SaveConfig(group, 10));  // inside the store: written in place
  EXPECT_EQ(s.GetConfig(10, 3), 0xBEEF);
  EXPECT_EQ(s.GetConfigSize(), 3 + 50 * 200);
  EXPECT_FALSE(s.SaveConfig(nullptr, 0));
  EXPECT_FALSE(s.SaveConfig(group, -1));
  EXPECT_EQ(s.ConfigSaveAs(Path("copy.db")), EM_SUCCESS);
  EXPECT_EQ(ReadRaw(Path("copy.db")), ReadRaw(Path("X/config.db")));
}

// A new type text of another length moves the groups with it in the same rewrite: the groups
// read right after it are the ones saved under the old text, without a second step.
TEST_F(RecordStoreTest, ATypeChangeMovesTheGroupsInOneRewrite) {
  std::uint16_t group[100];
  for (int i = 0; i < 100; ++i) group[i] = static_cast<std::uint16_t>(0x0100 * i + 1);
  {
    CConverterFile s;
    ASSERT_EQ(s.Open(dir, &x), EM_SUCCESS);
    ASSERT_TRUE(s.SetConfigType("AB"));
    for (int g = 0; g < 3; ++g) ASSERT_TRUE(s.SaveConfig(group, g));
    // A longer text, a shorter one and the same one again. With "ZQ150_1.02" the groups start at
    // byte 11, with "Z" at byte 2.
    for (const std::string type : {"ZQ150_1.02", "Z", "Z"}) {
      ASSERT_TRUE(s.SetConfigType(type)) << type;
      EXPECT_EQ(s.GetConfigSize(), static_cast<int>(type.size()) + 1 + 600) << type;
      EXPECT_EQ(s.GetConfig(1, 5), 0x0501) << type;
      EXPECT_EQ(s.GetConfig(2, 99), group[99]) << type;
    }
  }
  CConverterFile s;
  ASSERT_EQ(s.Open(dir, &x), EM_SUCCESS);
  EXPECT_EQ(s.GetConfigType(), "Z");
  EXPECT_EQ(s.GetConfig(0, 0), 0x0001);
  // Value 50 has the high byte 0x32, which is 50.
  EXPECT_EQ(s.GetConfig(2, 50), 0x3201);
  EXPECT_EQ(fbtest::ReadRaw(Path("X/config.db")).size(), 32u + 2 + 600);
}

// A record or month folder that is a symbolic link is never written through: the store does not
// open (or, at the day roll, keeps the day in memory) and what lies behind the link stays as it was.
TEST_F(RecordStoreTest, LinkedRecordFoldersAreNeverWrittenThrough) {
  // The outside files are valid, so the refusal can come from the link alone.
  const std::vector<unsigned char> outsideDay = fbtest::Container({1, 0, 7, 0, 0, 0});
  for (const std::string linked : {"X", "X/3"}) {
    SCOPED_TRACE(linked);
    // Where X is itself the link of the round before, this removes the link and not the folder
    // behind it.
    fs::remove_all(Path("X"));
    fs::remove_all(Path("outside"));
    fs::create_directories(Path("outside"));
    fbtest::WriteRaw(Path("outside/state_5.db"), outsideDay);
    fbtest::WriteRaw(Path("outside/runtime.db"), outsideDay);
    // The link X/3 needs its parent folder, while the link X must not find a folder in its place.
    if (linked == "X/3") fs::create_directories(Path("X"));
    fs::create_directory_symlink(Path("outside"), Path(linked));
    CConverterFile s;
    EXPECT_EQ(s.Open(dir, &x), EM_CREATE_FAILED);
    EXPECT_EQ(s.GetOpenFault().kind, tagOpenFault::FAULT_LINKED_FOLDER);
    EXPECT_EQ(s.GetOpenFault().path, Path(linked));
    EXPECT_FALSE(s.AddState(State(1)));
    EXPECT_EQ(fbtest::ReadRaw(Path("outside/state_5.db")), outsideDay);
    EXPECT_EQ(fbtest::ReadRaw(Path("outside/runtime.db")), outsideDay);
  }
  fs::remove_all(Path("X"));
  CConverterFile s;
  ASSERT_EQ(s.Open(dir, &x), EM_SUCCESS);
  fs::create_directory_symlink(Path("outside"), Path("X/4"));
  // On 5 April the day file would be X/4/state_5.db, and a state_5.db does lie behind the link.
  // Writing through it would change that file.
  clock->SetWall(At(2026, 4, 5));
  EXPECT_FALSE(s.AddState(State(2)));
  // The append reported failure because nothing reached the disk, but the record is kept in memory
  // for the day.
  EXPECT_EQ(s.GetStateCount(), 1);
  EXPECT_EQ(s.GetStateByTime(4, 6), nullptr);
  EXPECT_EQ(fbtest::ReadRaw(Path("outside/state_5.db")), outsideDay);
}

// One damaged file costs nothing else: it is moved aside under a name that says so, a fresh
// file takes its place and the store opens with every other file as it was.
TEST_F(RecordStoreTest, ADamagedFileIsMovedAsideAndAFreshOneTakesItsPlace) {
  // A file below the drive's folder and a change made to its bytes in place.
  struct Case {
    const char* file;
    std::function<void(std::vector<unsigned char>&)> damage;
  };
  // In state_5.db byte 16 is the first of the payload, the value count. 2 with 0x40 flipped is
  // 0x42, or 66. In config.db the last byte of the closing part is changed.
  const Case cases[] = {
      {"runtime.db", [](std::vector<unsigned char>& b) { b.clear(); }},
      {"3/state_5.db", [](std::vector<unsigned char>& b) { b[16] ^= 0x40; }},  // a value count above 60
      {"config.db", [](std::vector<unsigned char>& b) { b[b.size() - 1] ^= 0x01; }},
      {"mark.db", [](std::vector<unsigned char>& b) { b = std::vector<unsigned char>(40, 0xA5); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    fs::remove_all(Path("X"));
    {
      CConverterFile s;
      ASSERT_EQ(s.Open(dir, &x), EM_SUCCESS);
      ASSERT_TRUE(s.AddState(State(1)));
      ASSERT_TRUE(s.AddMark(State(2)));
      ASSERT_TRUE(s.AddRuntime(State(3)));
      ASSERT_TRUE(s.SetConfigType("AB"));
    }
    // The second round damages the fresh file again while the first aside file still exists, so a
    // further name with -2 is needed.
    for (int round = 1; round <= 2; ++round) {
      std::vector<unsigned char> bytes = fbtest::ReadRaw(Path(std::string("X/") + c.file));
      c.damage(bytes);
      fbtest::WriteRaw(Path(std::string("X/") + c.file), bytes);
      CConverterFile s;
      ASSERT_EQ(s.Open(dir, &x), EM_SUCCESS);
      const std::string aside = Path(std::string("X/") + c.file) + (round == 1 ? ".damaged" : ".damaged-2");
      // The list covers this open alone; the file moved in the round before is not named again.
      EXPECT_EQ(s.GetMovedAside(), std::vector<std::string>{aside});
      EXPECT_EQ(fbtest::ReadRaw(aside), bytes);
      EXPECT_EQ(fbtest::ReadRaw(Path(std::string("X/") + c.file)).size(), 32u);
      const std::string file = c.file;
      EXPECT_EQ(s.GetStateCount(), file == "3/state_5.db" ? 0 : 1);
      EXPECT_EQ(s.GetMarkCount(), file == "mark.db" ? 0 : 1);
      EXPECT_EQ(s.GetRuntimeCount(), file == "runtime.db" ? 0 : 1);
      EXPECT_EQ(s.GetConfigType(), file == "config.db" ? "" : "AB");
      // The fresh file is written again for the next round (the others keep their one record).
      ASSERT_TRUE(s.AddState(State(1)) && s.AddMark(State(2)) && s.AddRuntime(State(3)) && s.SetConfigType("AB"));
    }
  }
  // A file held by another object is not damaged and is never moved.
  CConverterFile s;
  CDataFile holder;
  ASSERT_EQ(holder.Open(Path("X/modify.db"), false), EM_SUCCESS);
  EXPECT_EQ(s.Open(dir, &x), EM_OPEN_FAILED);
  EXPECT_EQ(s.GetOpenFault().kind, tagOpenFault::FAULT_BUSY);
  EXPECT_EQ(s.GetOpenFault().path, Path("X/modify.db"));
  EXPECT_TRUE(s.GetMovedAside().empty());
}

// Temporaries of rewrites that a crash cut off are swept from the record and month folders when
// the store opens; one a live writer holds stays, and so does every name that is not ours.
TEST_F(RecordStoreTest, OpenSweepsStaleTemporariesOfItsFolders) {
  {
    CConverterFile s;
    ASSERT_EQ(s.Open(dir, &x), EM_SUCCESS);
  }
  // The swept names have six characters after .kv-, while toolong1 has eight and so is not taken
  // for a temporary.
  for (const char* name : {"X/.kv-Stale1", "X/3/.kv-Stale2", "X/.kv-Held01", "X/.kv-toolong1"})
    fbtest::WriteRaw(Path(name), {1, 2, 3});
  fs::create_directory(Path("X/.kv-Folder"));
  fbtest::WriteRaw(Path("X/.kv-Folder/config.db"), {1});
  // The lock belongs to this descriptor and stands for a writer still at work, so it has to stay
  // open until the checks are done.
  const int held = open(Path("X/.kv-Held01").c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_EQ(flock(held, LOCK_EX | LOCK_NB), 0);
  // The files just written carry real system time, so the clock is set from that time plus the
  // stale limit and five seconds.
  const auto now = std::chrono::duration_cast<std::chrono::milliseconds>(
                       std::chrono::system_clock::now().time_since_epoch()).count();
  clock->SetWall(now + platform::kStaleTempMs + 5000);
  {
    CConverterFile s;
    ASSERT_EQ(s.Open(dir, &x), EM_SUCCESS);
  }
  EXPECT_FALSE(fs::exists(Path("X/.kv-Stale1")));
  EXPECT_FALSE(fs::exists(Path("X/3/.kv-Stale2")));
  EXPECT_FALSE(fs::exists(Path("X/.kv-Folder")));
  EXPECT_TRUE(fs::exists(Path("X/.kv-Held01")));
  EXPECT_TRUE(fs::exists(Path("X/.kv-toolong1")));
  close(held);
}

TEST_F(RecordStoreTest, SaveAsCopiesTheRecordFolder) {
  // This day is written by an earlier store and not opened by the one that copies, yet it must be
  // in the copy too.
  RecordStateOn(At(2026, 3, 4), 4);
  clock->SetWall(At(2026, 3, 5));
  CConverterFile s;
  ASSERT_EQ(s.Open(dir, &x), EM_SUCCESS);
  ASSERT_TRUE(s.AddState(State(5)));
  ASSERT_TRUE(s.AddMark(State(6)));
  // The target folder has to exist; SaveAs puts the drive's folder X inside it.
  ASSERT_TRUE(fs::create_directory(Path("copy")));
  ASSERT_TRUE(s.SaveAs(Path("copy")));
  for (const char* f : {"mark.db", "runtime.db", "modify.db", "config.db", "3/state_4.db", "3/state_5.db"})
    EXPECT_EQ(ReadRaw(Path(std::string("copy/X/") + f)), ReadRaw(Path(std::string("X/") + f))) << f;
  // The copy has a folder for December although nothing was recorded in it.
  EXPECT_TRUE(fs::is_directory(Path("copy/X/12")));
  EXPECT_FALSE(s.SaveAs(dir));  // onto itself
}

TEST_F(RecordStoreTest, QueriesStayValidWhileTheRecorderAppends) {
  clock->SetWall(At(2026, 3, 5, 23, 59));
  CConverterFile s;
  ASSERT_EQ(s.Open(dir, &x), EM_SUCCESS);
  std::atomic<bool> done{false};
  std::thread recorder([&] {
    for (int i = 0; i < 400; ++i) {
      s.AddState(State(i));
      // Records 0 to 200 are already stored on 5 March, so that day ends with 201 records and the
      // next one gets 199.
      if (i == 200) clock->Advance(2 * 60 * 1000);  // the day rolls over under the readers
    }
    done = true;
  });
  std::size_t seen = 0;
  while (!done) {
    // 6 March is asked for before it begins, so the roll can meet a day the readers have already
    // queried.
    for (int day : {5, 6}) {
      if (auto list = s.GetStateByTime(3, day)) {
        for (const auto& rec : *list) seen += static_cast<std::size_t>(rec->nValues);
      }
    }
    // The day may roll between the two calls and make the index too large, and a count of 0 gives
    // -1. Both come back as null, hence the test.
    if (auto last = s.GetState(s.GetStateCount() - 1)) seen += static_cast<std::size_t>(last->values[1] >= 0);
  }
  // The totals below hold only once the recorder has finished its last append.
  recorder.join();
  EXPECT_GT(seen, 0u);
  EXPECT_EQ(s.GetStateByTime(3, 5)->size() + s.GetStateByTime(3, 6)->size(), 400u);
}

}  // namespace
