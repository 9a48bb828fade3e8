// Writes into a file whose path no longer names the file that was opened, because another
// program or the user removed it or put another file in its place while the project was open.
// Such a write must not report success for bytes nobody reads again, must not overwrite the file
// that took the place, must not bring a removed file back, and must keep what the program holds.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "filebase/ConverterFile.h"
#include "filebase/FileBase.h"
#include "filebase/ProjectAllFile.h"
#include "platform/clock.h"
#include "test_folder.h"

namespace {

namespace fs = std::filesystem;
using fbtest::Container;
using fbtest::ReadRaw;
using fbtest::WriteRaw;
using Bytes = std::vector<unsigned char>;

enum class Fate { Unchanged, Removed, Replaced };

const char* FateName(Fate f) {
  switch (f) {
    case Fate::Unchanged: return "unchanged";
    case Fate::Removed: return "removed";
    default: return "replaced";
  }
}

const Bytes kOther = Container({42});

class LostFileTest : public fbtest::TempFolderTest {
 protected:
  // 5 March: today's day files are 3/<kind>_5.db.
  void SetUp() override {
    TempFolderTest::SetUp();
    clock.SetWall(platform::FromLocalTime({2026, 3, 5, 12, 0, 0, 0}));
  }
  // Keeps a second name for the open file, so the test sees what reaches it, then gives the
  // path its fate: unlinked, or another file renamed over it as a saving program would.
  void Befall(const std::string& path, Fate fate) {
    const std::string keep = path + ".kept";
    ASSERT_EQ(link(path.c_str(), keep.c_str()), 0);
    kept = ReadRaw(keep);
    if (fate == Fate::Removed) fs::remove(path);
    if (fate == Fate::Replaced) {
      WriteRaw(path + ".other", kOther);
      fs::rename(path + ".other", path);
    }
  }
  // After a refused write: the path is as the fate left it and the lost file got nothing.
  void ExpectUntouched(const std::string& path, Fate fate) {
    EXPECT_EQ(ReadRaw(path + ".kept"), kept);
    if (fate == Fate::Removed) {
      EXPECT_FALSE(fs::exists(path)) << "a removed file was brought back";
    } else {
      EXPECT_EQ(ReadRaw(path), kOther) << "the file in its place was overwritten";
    }
  }

  Bytes kept;
  platform::ManualClock clock;
};

TEST_F(LostFileTest, ContainerWritesAreRefusedOnceThePathNamesAnotherFileOrNone) {
  const char nine = 9, seven = 7;
  const char rewritten[2] = {5, 6};
  struct tagWrite {
    const char* name;
    std::function<enErrorMessage(CFileBase&)> write;
    Bytes payloadAfter;  // when the file is unchanged
  };
  const tagWrite writes[] = {
      {"append", [&](CFileBase& f) { return f.WriteBaseFile(&nine, 3, 1); }, {1, 2, 3, 9}},
      {"overwrite in place", [&](CFileBase& f) { return f.WriteBaseFile(&seven, 1, 1); }, {1, 7, 3}},
      {"rewrite", [&](CFileBase& f) { return f.ReplaceBaseFile(rewritten, 2); }, {5, 6}},
      {"clear", [](CFileBase& f) { return f.ClearBaseFile(); }, {}},
      {"flush", [](CFileBase& f) { return f.FlushBaseFile(); }, {1, 2, 3}},
  };
  int n = 0;
  for (const Fate fate : {Fate::Unchanged, Fate::Removed, Fate::Replaced}) {
    for (const tagWrite& w : writes) {
      SCOPED_TRACE(std::string(FateName(fate)) + ", " + w.name);
      const std::string path = Path("c" + std::to_string(n++) + ".db");
      WriteRaw(path, Container({1, 2, 3}));
      CFileBase f;
      ASSERT_EQ(f.OpenBaseFile(path), EM_SUCCESS);
      Befall(path, fate);
      EXPECT_EQ(f.NamesOpenFile(), fate == Fate::Unchanged);
      if (fate == Fate::Unchanged) {
        EXPECT_EQ(w.write(f), EM_SUCCESS);
        EXPECT_EQ(ReadRaw(path), Container(w.payloadAfter));
        continue;
      }
      EXPECT_EQ(w.write(f), EM_NOT_OPEN);
      ExpectUntouched(path, fate);
      // The object stays open with what it held.
      ASSERT_TRUE(f.IsOpen());
      ASSERT_EQ(f.GetFileLength(), 3);
      char back[3] = {};
      ASSERT_EQ(f.ReadBaseFile(back, 0, 3), EM_SUCCESS);
      EXPECT_EQ(Bytes(back, back + 3), (Bytes{1, 2, 3}));
    }
  }
}

tagValueInfo Rec(int v) {
  tagValueInfo r;
  r.nValues = 1;
  r.values[0] = v;
  return r;
}

// Every record file of a drive: an append and a delete after the loss report failure, and the
// store keeps the records it holds (the new one included), so the views still show them.
TEST_F(LostFileTest, EveryRecordFileOfTheStoreReportsALostFileAndKeepsItsRecords) {
  struct tagRecordFile {
    const char* file;
    bool (CConverterFile::*add)(const tagValueInfo&);
    int (CConverterFile::*count)();
    bool (CConverterFile::*del)(int);
  };
  const tagRecordFile files[] = {
      {"mark.db", &CConverterFile::AddMark, &CConverterFile::GetMarkCount, &CConverterFile::DelMark},
      {"runtime.db", &CConverterFile::AddRuntime, &CConverterFile::GetRuntimeCount, &CConverterFile::DelRuntime},
      {"modify.db", &CConverterFile::AddModify, &CConverterFile::GetModifyCount, &CConverterFile::DelModify},
      {"3/fault_5.db", &CConverterFile::AddFault, &CConverterFile::GetFaultCount, &CConverterFile::DelFault},
      {"3/state_5.db", &CConverterFile::AddState, &CConverterFile::GetStateCount, &CConverterFile::DelState},
      {"3/log_5.db", &CConverterFile::AddLog, &CConverterFile::GetLogCount, &CConverterFile::DelLog},
  };
  int n = 0;
  for (const Fate fate : {Fate::Removed, Fate::Replaced}) {
    for (const tagRecordFile& f : files) {
      SCOPED_TRACE(std::string(FateName(fate)) + ", " + f.file);
      CConverterFile store;
      const tagConverterInfo entry = fbtest::SerialEntry("D" + std::to_string(n++));
      ASSERT_EQ(store.Open(dir, &entry), EM_SUCCESS);
      ASSERT_TRUE((store.*f.add)(Rec(1)));
      const std::string path = store.GetFolder() + "/" + f.file;
      Befall(path, fate);
      EXPECT_FALSE((store.*f.add)(Rec(2)));
      EXPECT_FALSE((store.*f.del)(0));
      EXPECT_EQ((store.*f.count)(), 2);
      ExpectUntouched(path, fate);
    }
  }
}

TEST_F(LostFileTest, TheParameterStoreKeepsItsGroupsAndTypeWhenConfigDbIsLost) {
  std::uint16_t group[CConverterFile::kGroupWords];
  for (int i = 0; i < CConverterFile::kGroupWords; ++i) group[i] = static_cast<std::uint16_t>(i + 1);
  int n = 0;
  for (const Fate fate : {Fate::Removed, Fate::Replaced}) {
    SCOPED_TRACE(FateName(fate));
    CConverterFile store;
    const tagConverterInfo entry = fbtest::SerialEntry("D" + std::to_string(n++));
    ASSERT_EQ(store.Open(dir, &entry), EM_SUCCESS);
    ASSERT_TRUE(store.SetConfigType("T"));
    ASSERT_TRUE(store.SaveConfig(group, 0));
    const std::string path = store.GetFolder() + "/config.db";
    Befall(path, fate);
    EXPECT_FALSE(store.SaveConfig(group, 0)) << "a write inside the store";
    EXPECT_FALSE(store.SaveConfig(group, 1)) << "a write that grows the store";
    EXPECT_FALSE(store.SetConfigType("TT"));
    EXPECT_EQ(store.GetConfigType(), "T");
    EXPECT_EQ(store.GetConfig(0, 4), 5);
    EXPECT_EQ(store.GetConfigSize(), 2 + 200);
    ExpectUntouched(path, fate);
  }
}

TEST_F(LostFileTest, AProjectWhoseFileIsLostRefusesNewDrivesAndItsCloseSaysSo) {
  for (const Fate fate : {Fate::Removed, Fate::Replaced}) {
    SCOPED_TRACE(FateName(fate));
    const std::string name = fate == Fate::Removed ? "P" : "Q";
    CProjectAllFile project;
    const tagConverterInfo a = fbtest::SerialEntry("A");
    ASSERT_EQ(project.CreateProject(dir, name, &a), EM_SUCCESS);
    ASSERT_EQ(project.AddConverter(&a), EM_SUCCESS);
    const std::string path = dir + "/" + name + "/" + name + ".zek";
    Befall(path, fate);
    const tagConverterInfo b = fbtest::SerialEntry("B");
    EXPECT_EQ(project.AddConverter(&b), EM_DRIVE_REFUSED);
    EXPECT_EQ(project.GetInfo().count, 1);
    EXPECT_FALSE(project.CloseProject());
    ExpectUntouched(path, fate);
  }
}

}  // namespace
