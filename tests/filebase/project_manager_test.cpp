#include "filebase/ProjectAllFile.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/clock.h"
#include "test_folder.h"

namespace {

namespace fs = std::filesystem;
using fbtest::ReadRaw;
using fbtest::WriteRaw;

std::int64_t At(int y, int mo, int d) { return platform::FromLocalTime({y, mo, d, 12, 0, 0, 0}); }

tagValueInfo Rec(int v) {
  tagValueInfo r;
  r.nValues = 1;
  r.values[0] = v;
  return r;
}

class ProjectManagerTest : public fbtest::TempFolderTest {
 protected:
  // Creates project P in dir with the given drives, then closes it (date stamped).
  void MakeProject(const std::vector<std::string>& drives) {
    CProjectAllFile p;
    const tagConverterInfo first = fbtest::SerialEntry(drives.front());
    ASSERT_EQ(p.CreateProject(dir, "P", &first), EM_SUCCESS);
    for (const auto& d : drives) {
      const tagConverterInfo e = fbtest::SerialEntry(d);
      ASSERT_EQ(p.AddConverter(&e), EM_SUCCESS) << d;
    }
    ASSERT_TRUE(p.CloseProject());
  }
  std::string ProjectPath() const { return dir + "/P/P.zek"; }

  platform::ManualClock clock{At(2026, 3, 10)};
};

TEST_F(ProjectManagerTest, AProjectOpensWithAStorePerDrive) {
  MakeProject({"A", "B", "C"});
  CProjectAllFile p;
  ASSERT_EQ(p.OpenProject(ProjectPath()), EM_SUCCESS);
  EXPECT_EQ(p.GetProjectFolder(), dir + "/P");
  EXPECT_EQ(p.GetInfo().count, 3);
  for (const char* name : {"A", "B", "C"}) {
    CConverterFile* s = p.FindConverterFile(name);
    ASSERT_NE(s, nullptr) << name;
    EXPECT_EQ(s->GetInfo().name, name);
    EXPECT_TRUE(fs::is_directory(dir + "/P/" + name + "/3"));
  }
  EXPECT_EQ(p.FindConverterFile("a"), nullptr);
  EXPECT_EQ(p.GetInfo().date, 126 * 65536 + 3 * 256 + 10);
}

TEST_F(ProjectManagerTest, AFailedOpenClosesEverythingAndLeavesTheTextAlone) {
  MakeProject({"A", "B", "C"});
  fs::remove_all(dir + "/P/B");
  WriteRaw(dir + "/P/B", {1, 2, 3});  // a file where B's record folder should be
  const auto before = ReadRaw(ProjectPath());
  clock.SetWall(At(2026, 3, 12));
  CProjectAllFile p;
  EXPECT_EQ(p.OpenProject(ProjectPath()), EM_CREATE_FAILED);
  EXPECT_FALSE(p.IsOpen());
  EXPECT_EQ(p.FindConverterFile("A"), nullptr);
  EXPECT_EQ(ReadRaw(ProjectPath()), before);  // no close date stamped
  CDataFile probe;
  EXPECT_EQ(probe.Open(dir + "/P/A/runtime.db", false), EM_SUCCESS);  // A's store let go of it
  probe.Close();
  WriteRaw(ProjectPath(), {9, 9});
  EXPECT_EQ(p.OpenProject(ProjectPath()), EM_BAD_FORMAT);
  EXPECT_EQ(p.OpenProject(dir + "/P/none.zek"), EM_BAD_FORMAT);  // created empty: no text
  EXPECT_EQ(p.OpenProject("P.zek"), EM_BAD_FORMAT);
}

TEST_F(ProjectManagerTest, OpeningEmptiesOnlyDaysOlderThanAYear) {
  MakeProject({"A"});
  {
    // Records of 11 March a year ago, and of 10 March this year.
    clock.SetWall(At(2025, 3, 11));
    CProjectAllFile p;
    ASSERT_EQ(p.OpenProject(ProjectPath()), EM_SUCCESS);
    ASSERT_TRUE(p.FindConverterFile("A")->AddState(Rec(11)));
    ASSERT_TRUE(p.FindConverterFile("A")->AddFault(Rec(11)));
    clock.SetWall(At(2026, 3, 10));
    ASSERT_TRUE(p.FindConverterFile("A")->AddState(Rec(10)));
  }
  clock.SetWall(At(2026, 3, 13));
  CProjectAllFile p;
  ASSERT_EQ(p.OpenProject(ProjectPath()), EM_SUCCESS);
  EXPECT_EQ(ReadRaw(dir + "/P/A/3/state_11.db").size(), 32u);
  EXPECT_EQ(ReadRaw(dir + "/P/A/3/fault_11.db").size(), 32u);
  EXPECT_GT(ReadRaw(dir + "/P/A/3/state_10.db").size(), 32u);
}

TEST_F(ProjectManagerTest, DrivesAreAddedAndDeletedWithTheirFolders) {
  MakeProject({"A"});
  CProjectAllFile p;
  ASSERT_EQ(p.OpenProject(ProjectPath()), EM_SUCCESS);
  const tagConverterInfo a = fbtest::SerialEntry("A");
  EXPECT_EQ(p.AddConverter(&a), EM_DRIVE_REFUSED);
  EXPECT_EQ(p.AddConverter(nullptr), EM_BAD_ARGUMENT);
  for (const char* bad : {"", ".", "..", "x/y", " x"}) {
    const tagConverterInfo e = fbtest::SerialEntry(bad);
    EXPECT_EQ(p.AddConverter(&e), EM_BAD_ARGUMENT) << bad;
  }
  EXPECT_EQ(p.DelConverter("A"), EM_ONLY_DRIVE);
  EXPECT_EQ(p.DelConverter("Z"), EM_NO_SUCH_DRIVE);
  // A leftover folder of an earlier drive lends the new drive nothing.
  fs::create_directories(dir + "/P/B/3");
  WriteRaw(dir + "/P/B/mark.db", fbtest::Container({0x01, 0x00, 5, 0, 0, 0}));
  const tagConverterInfo b = fbtest::SerialEntry("B");
  ASSERT_EQ(p.AddConverter(&b), EM_SUCCESS);
  EXPECT_EQ(p.FindConverterFile("B")->GetMarkCount(), 0);
  ASSERT_TRUE(p.FindConverterFile("B")->AddMark(Rec(1)));
  EXPECT_EQ(p.DelConverter("B"), EM_SUCCESS);
  EXPECT_FALSE(fs::exists(dir + "/P/B"));
  EXPECT_EQ(p.GetInfo().count, 1);
  {
    CProjectFile onDisk;  // the deletion reached the text at once
    p.CloseBaseFile();
    ASSERT_EQ(onDisk.OpenProject(ProjectPath()), EM_SUCCESS);
    EXPECT_EQ(onDisk.GetInfo().count, 1);
    onDisk.CloseBaseFile();
    ASSERT_EQ(p.OpenProject(ProjectPath()), EM_SUCCESS);
  }
  // A drive whose folder cannot be made is not left in the project.
  const tagConverterInfo clash = fbtest::SerialEntry("P.zek");
  EXPECT_EQ(p.AddConverter(&clash), EM_CREATE_FAILED);
  EXPECT_EQ(p.GetInfo().count, 1);
  EXPECT_TRUE(p.CloseProject());
  CProjectAllFile q;
  ASSERT_EQ(q.OpenProject(ProjectPath()), EM_SUCCESS);
  EXPECT_EQ(q.GetInfo().count, 1);
  CProjectAllFile closed;
  EXPECT_EQ(closed.AddConverter(&b), EM_DRIVE_REFUSED);
}

TEST_F(ProjectManagerTest, DeletingADriveNeverFollowsALink) {
  MakeProject({"A", "B"});
  fs::create_directory(dir + "/outside");
  WriteRaw(dir + "/outside/keep.txt", {1});
  CProjectAllFile p;
  ASSERT_EQ(p.OpenProject(ProjectPath()), EM_SUCCESS);
  fs::create_directory_symlink(dir + "/outside", dir + "/P/B/linked");
  ASSERT_EQ(p.DelConverter("B"), EM_SUCCESS);
  EXPECT_FALSE(fs::exists(dir + "/P/B"));
  EXPECT_TRUE(fs::exists(dir + "/outside/keep.txt"));
}

TEST_F(ProjectManagerTest, CreateReplacesAnOlderProjectAndItsLeftoverDriveFolder) {
  MakeProject({"A"});
  CProjectAllFile p;
  ASSERT_EQ(p.OpenProject(ProjectPath()), EM_SUCCESS);
  ASSERT_TRUE(p.FindConverterFile("A")->AddMark(Rec(1)));
  const tagConverterInfo first = fbtest::SerialEntry("A");
  ASSERT_EQ(p.CreateProject(dir, "P", &first), EM_SUCCESS);  // the open project is closed first
  EXPECT_EQ(p.GetInfo().count, 0);
  EXPECT_FALSE(fs::exists(dir + "/P/A"));
  ASSERT_EQ(p.AddConverter(&first), EM_SUCCESS);
  EXPECT_EQ(p.FindConverterFile("A")->GetMarkCount(), 0);
  EXPECT_EQ(p.CreateProject("", "P", &first), EM_BAD_ARGUMENT);
  EXPECT_EQ(p.CreateProject(dir, "a/b", &first), EM_BAD_ARGUMENT);
  EXPECT_EQ(p.CreateProject(dir + "/missing/deeper", "P", &first), EM_CREATE_FAILED);
  EXPECT_FALSE(p.IsOpen());
}

TEST_F(ProjectManagerTest, SaveAsCopiesTheProjectAndRefusesItsOwnPlace) {
  MakeProject({"A", "B"});
  CProjectAllFile p;
  ASSERT_EQ(p.OpenProject(ProjectPath()), EM_SUCCESS);
  ASSERT_TRUE(p.FindConverterFile("B")->AddState(Rec(7)));
  ASSERT_TRUE(p.SaveAs(dir + "/Copy.zek", "Copy"));
  EXPECT_TRUE(fs::exists(dir + "/Copy/Copy.zek"));
  EXPECT_TRUE(fs::is_directory(dir + "/Copy/A"));
  EXPECT_EQ(ReadRaw(dir + "/Copy/B/3/state_10.db"), ReadRaw(dir + "/P/B/3/state_10.db"));
  const auto before = ReadRaw(ProjectPath());
  EXPECT_FALSE(p.SaveAs(dir + "/P.zek", "P"));     // the open project's own folder
  EXPECT_FALSE(p.SaveAs(dir + "/P", "P"));
  EXPECT_FALSE(p.SaveAs(dir + "/Other.zek", "a/b"));
  EXPECT_EQ(ReadRaw(ProjectPath()), before);
  EXPECT_EQ(p.FindConverterFile("B")->GetStateCount(), 1);
  CProjectAllFile copy;
  ASSERT_EQ(copy.OpenProject(dir + "/Copy/Copy.zek"), EM_SUCCESS);
  EXPECT_EQ(copy.GetInfo().name, "P");  // the text is copied as stored
  EXPECT_EQ(copy.FindConverterFile("B")->GetStateCount(), 1);
  EXPECT_FALSE(p.SaveAs(dir + "/Copy.zek", "Copy"));  // its files are open in `copy`
}

TEST_F(ProjectManagerTest, TheGlobalManagerStartsEmpty) { EXPECT_EQ(g_pProjectFile, nullptr); }

}  // namespace
