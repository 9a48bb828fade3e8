/*
 * Drives CProjectAllFile through real folders in a temporary directory and judges it by return
 * codes, open faults and raw bytes on disk. Tests build project P with MakeProject, which closes
 * it again, and then open it through an object of their own, because an open project holds its
 * file against other objects. The fixture's ManualClock sets the date that closing stamps and that
 * picks the day files, so moving it plays through days and years. One test forks children and
 * kills them during a save-as to look at what stays behind.
 */
#include "filebase/ProjectAllFile.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <random>

#include "platform/clock.h"
#include "platform/profile.h"
#include "test_folder.h"

namespace {

namespace fs = std::filesystem;
using fbtest::ReadRaw;
using fbtest::WriteRaw;

// Noon keeps the moment far from both midnights, so the local calendar day is the one asked for.
std::int64_t At(int y, int mo, int d) { return platform::FromLocalTime({y, mo, d, 12, 0, 0, 0}); }

// A record with one value and no strings. nValues has to be set, because a default record counts
// eight values, as the layout test of CDataFile shows.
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
    // CreateProject takes the first drive's entry but adds no drive (the count is 0 right after
    // it), so the loop below has to add the first one as well.
    const tagConverterInfo first = fbtest::SerialEntry(drives.front());
    ASSERT_EQ(p.CreateProject(dir, "P", &first), EM_SUCCESS);
    for (const auto& d : drives) {
      const tagConverterInfo e = fbtest::SerialEntry(d);
      ASSERT_EQ(p.AddConverter(&e), EM_SUCCESS) << d;
    }
    // A failed ASSERT in this helper ends the helper alone; the calling test runs on.
    ASSERT_TRUE(p.CloseProject());
  }
  // The project file lies in a folder of the same name. OpenProject needs this full path; the bare
  // name P.zek is refused.
  std::string ProjectPath() const { return dir + "/P/P.zek"; }

  // GoogleTest builds a new fixture for every test, so a test starts on 10 March 2026 whatever an
  // earlier one did to its clock. That date is why day files here end in _10 and lie in month
  // folder 3.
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
  // Drive names are compared with case.
  EXPECT_EQ(p.FindConverterFile("a"), nullptr);
  // The date is packed as year minus 1900, month and day: 126 * 65536 + 3 * 256 + 10 = 8258314 for
  // 10 March 2026, the day MakeProject closed the project.
  EXPECT_EQ(p.GetInfo().date, 126 * 65536 + 3 * 256 + 10);
}

TEST_F(ProjectManagerTest, AFailedOpenClosesEverythingAndLeavesTheTextAlone) {
  MakeProject({"A", "B", "C"});
  fs::remove_all(dir + "/P/B");
  WriteRaw(dir + "/P/B", {1, 2, 3});  // a file where B's record folder should be
  const auto before = ReadRaw(ProjectPath());
  // Two days later than the stored date, so that a close stamp would change the bytes. On the 10th
  // it would write the same date again and the comparison below could not notice it.
  clock.SetWall(At(2026, 3, 12));
  CProjectAllFile p;
  EXPECT_EQ(p.OpenProject(ProjectPath()), EM_CREATE_FAILED);
  EXPECT_EQ(p.GetLastOpenFault().kind, tagOpenFault::FAULT_NOT_CREATABLE);
  EXPECT_EQ(p.GetLastOpenFault().path, dir + "/P/B");
  EXPECT_FALSE(p.IsOpen());
  // A's own folder is intact, yet its store must not stay reachable once B has failed.
  EXPECT_EQ(p.FindConverterFile("A"), nullptr);
  EXPECT_EQ(ReadRaw(ProjectPath()), before);  // no close date stamped
  CDataFile probe;
  EXPECT_EQ(probe.Open(dir + "/P/A/runtime.db", false), EM_SUCCESS);  // A's store let go of it
  probe.Close();
  // Two bytes cannot be a container, so this open fails in another way, and the fault it reports
  // replaces the one kept from the open before.
  WriteRaw(ProjectPath(), {9, 9});
  EXPECT_EQ(p.OpenProject(ProjectPath()), EM_BAD_FORMAT);
  EXPECT_EQ(p.GetLastOpenFault().kind, tagOpenFault::FAULT_NOT_CONTAINER);
  // A missing project is refused, not made.
  EXPECT_EQ(p.OpenProject(dir + "/P/none.zek"), EM_OPEN_FAILED);
  EXPECT_EQ(p.GetLastOpenFault().kind, tagOpenFault::FAULT_UNREADABLE);
  EXPECT_EQ(p.GetLastOpenFault().path, dir + "/P/none.zek");
  EXPECT_FALSE(fs::exists(dir + "/P/none.zek"));
  EXPECT_NE(p.OpenProject("P.zek"), EM_SUCCESS);
}

TEST_F(ProjectManagerTest, OpeningEmptiesOnlyDaysOlderThanAYear) {
  MakeProject({"A"});
  {
    // Records of 11 March a year ago, and of 10 March this year.
    clock.SetWall(At(2025, 3, 11));
    // The block ends this object's life, which frees the project's files for the second open
    // below.
    CProjectAllFile p;
    ASSERT_EQ(p.OpenProject(ProjectPath()), EM_SUCCESS);
    ASSERT_TRUE(p.FindConverterFile("A")->AddState(Rec(11)));
    ASSERT_TRUE(p.FindConverterFile("A")->AddFault(Rec(11)));
    // The clock jumps a year while the store is open, and the next append goes to state_10.db. Day
    // files carry month and day but no year, so 2025 and 2026 share the same names.
    clock.SetWall(At(2026, 3, 10));
    ASSERT_TRUE(p.FindConverterFile("A")->AddState(Rec(10)));
  }
  // Now the records of 11 March 2025 are 367 days old and the one of 10 March 2026 is 3 days old.
  clock.SetWall(At(2026, 3, 13));
  CProjectAllFile p;
  ASSERT_EQ(p.OpenProject(ProjectPath()), EM_SUCCESS);
  // 32 bytes is an empty container: 16 bytes in front of the payload and 16 behind it. The file is
  // emptied, not removed.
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
  // The name becomes a folder name, so an empty one, the dot names, a separator and a leading
  // blank are refused.
  for (const char* bad : {"", ".", "..", "x/y", " x"}) {
    const tagConverterInfo e = fbtest::SerialEntry(bad);
    EXPECT_EQ(p.AddConverter(&e), EM_BAD_ARGUMENT) << bad;
  }
  EXPECT_EQ(p.DelConverter("A"), EM_ONLY_DRIVE);
  // With one drive left, an unknown name still gives EM_NO_SUCH_DRIVE: the name is looked up
  // before the last drive is protected.
  EXPECT_EQ(p.DelConverter("Z"), EM_NO_SUCH_DRIVE);
  // A leftover folder of an earlier drive lends the new drive nothing.
  fs::create_directories(dir + "/P/B/3");
  // This is a well-formed file with one record of value 5. The count of 0 below therefore shows
  // that old content was dropped, not that a damaged file was set aside.
  WriteRaw(dir + "/P/B/mark.db", fbtest::Container({0x01, 0x00, 5, 0, 0, 0}));
  const tagConverterInfo b = fbtest::SerialEntry("B");
  ASSERT_EQ(p.AddConverter(&b), EM_SUCCESS);
  EXPECT_EQ(p.FindConverterFile("B")->GetMarkCount(), 0);
  // The mark gives B a file with content in an open store, so the deletion has to let go of its
  // files as well as remove the folder.
  ASSERT_TRUE(p.FindConverterFile("B")->AddMark(Rec(1)));
  EXPECT_EQ(p.DelConverter("B"), EM_SUCCESS);
  EXPECT_FALSE(fs::exists(dir + "/P/B"));
  EXPECT_EQ(p.GetInfo().count, 1);
  {
    CProjectFile onDisk;  // the deletion reached the text at once
    // p must let go of the project file before onDisk can open it, and onDisk must do the same
    // before p comes back.
    p.CloseBaseFile();
    ASSERT_EQ(onDisk.OpenProject(ProjectPath()), EM_SUCCESS);
    EXPECT_EQ(onDisk.GetInfo().count, 1);
    onDisk.CloseBaseFile();
    ASSERT_EQ(p.OpenProject(ProjectPath()), EM_SUCCESS);
  }
  // A drive whose folder cannot be made is not left in the project.
  const tagConverterInfo clash = fbtest::SerialEntry("P.zek");
  // The drive's folder would be P/P.zek, the path of the project file itself, so no folder can be
  // made there.
  EXPECT_EQ(p.AddConverter(&clash), EM_CREATE_FAILED);
  EXPECT_EQ(p.GetInfo().count, 1);
  EXPECT_TRUE(p.CloseProject());
  // A second object reads the stored text, which shows that the refused drive did not reach the
  // disk either.
  CProjectAllFile q;
  ASSERT_EQ(q.OpenProject(ProjectPath()), EM_SUCCESS);
  EXPECT_EQ(q.GetInfo().count, 1);
  CProjectAllFile closed;
  // An object without an open project answers with the same code as a name already taken.
  EXPECT_EQ(closed.AddConverter(&b), EM_DRIVE_REFUSED);
}

TEST_F(ProjectManagerTest, DeletingADriveNeverFollowsALink) {
  MakeProject({"A", "B"});
  fs::create_directory(dir + "/outside");
  WriteRaw(dir + "/outside/keep.txt", {1});
  CProjectAllFile p;
  ASSERT_EQ(p.OpenProject(ProjectPath()), EM_SUCCESS);
  // The link is made after the open, inside B's folder. The deletion has to remove the link
  // itself; walking through it would take keep.txt too.
  fs::create_directory_symlink(dir + "/outside", dir + "/P/B/linked");
  ASSERT_EQ(p.DelConverter("B"), EM_SUCCESS);
  EXPECT_FALSE(fs::exists(dir + "/P/B"));
  EXPECT_TRUE(fs::exists(dir + "/outside/keep.txt"));
}

TEST_F(ProjectManagerTest, CreateReplacesAnOlderProjectAndItsLeftoverDriveFolder) {
  MakeProject({"A"});
  CProjectAllFile p;
  ASSERT_EQ(p.OpenProject(ProjectPath()), EM_SUCCESS);
  // Leaves a record in A's folder, so that the mark count after the new creation can tell a fresh
  // folder from the old one.
  ASSERT_TRUE(p.FindConverterFile("A")->AddMark(Rec(1)));
  const tagConverterInfo first = fbtest::SerialEntry("A");
  ASSERT_EQ(p.CreateProject(dir, "P", &first), EM_SUCCESS);  // the open project is closed first
  EXPECT_EQ(p.GetInfo().count, 0);
  EXPECT_FALSE(fs::exists(dir + "/P/A"));
  ASSERT_EQ(p.AddConverter(&first), EM_SUCCESS);
  EXPECT_EQ(p.FindConverterFile("A")->GetMarkCount(), 0);
  EXPECT_EQ(p.CreateProject("", "P", &first), EM_BAD_ARGUMENT);
  EXPECT_EQ(p.CreateProject(dir, "a/b", &first), EM_BAD_ARGUMENT);
  // CreateProject makes the project's own folder but no missing parents above it.
  EXPECT_EQ(p.CreateProject(dir + "/missing/deeper", "P", &first), EM_CREATE_FAILED);
  // After the failed creations no project is open; a caller cannot go on with the earlier one.
  EXPECT_FALSE(p.IsOpen());
}

TEST_F(ProjectManagerTest, SaveAsCopiesTheProjectAndRefusesItsOwnPlace) {
  MakeProject({"A", "B"});
  CProjectAllFile p;
  ASSERT_EQ(p.OpenProject(ProjectPath()), EM_SUCCESS);
  ASSERT_TRUE(p.FindConverterFile("B")->AddState(Rec(7)));
  // The path without its extension names the target folder and the second argument names the file
  // in it: Copy.zek with "Copy" gives Copy/Copy.zek.
  ASSERT_TRUE(p.SaveAs(dir + "/Copy.zek", "Copy"));
  EXPECT_TRUE(fs::exists(dir + "/Copy/Copy.zek"));
  EXPECT_TRUE(fs::is_directory(dir + "/Copy/A"));
  EXPECT_EQ(ReadRaw(dir + "/Copy/B/3/state_10.db"), ReadRaw(dir + "/P/B/3/state_10.db"));
  const auto before = ReadRaw(ProjectPath());
  EXPECT_FALSE(p.SaveAs(dir + "/P.zek", "P"));     // the open project's own folder
  // Without the extension the path leads to the same folder and is refused as well.
  EXPECT_FALSE(p.SaveAs(dir + "/P", "P"));
  EXPECT_FALSE(p.SaveAs(dir + "/Other.zek", "a/b"));
  EXPECT_EQ(ReadRaw(ProjectPath()), before);
  EXPECT_EQ(p.FindConverterFile("B")->GetStateCount(), 1);
  // From here on the copy is held open by a second object, which the last check of this test
  // relies on.
  CProjectAllFile copy;
  ASSERT_EQ(copy.OpenProject(dir + "/Copy/Copy.zek"), EM_SUCCESS);
  EXPECT_EQ(copy.GetInfo().name, "P");  // the text is copied as stored
  EXPECT_EQ(copy.FindConverterFile("B")->GetStateCount(), 1);
  EXPECT_FALSE(p.SaveAs(dir + "/Copy.zek", "Copy"));  // its files are open in `copy`
}

// The faults an outside test found in whole projects: a record folder linked to a place outside
// the project is not written through, and one damaged day file no longer keeps the project shut.
TEST_F(ProjectManagerTest, ALinkedRecordFolderIsRefusedAndADamagedDayFileMovedAside) {
  MakeProject({"A", "B"});
  fs::create_directory(dir + "/outside");
  // A valid day file, so that the refusal below can come from the link alone and not from bad
  // content.
  const auto day = fbtest::Container({1, 0, 9, 0, 0, 0});
  WriteRaw(dir + "/outside/state_10.db", day);
  fs::remove_all(dir + "/P/A/3");
  fs::create_directory_symlink(dir + "/outside", dir + "/P/A/3");
  const auto text = ReadRaw(ProjectPath());
  CProjectAllFile p;
  EXPECT_EQ(p.OpenProject(ProjectPath()), EM_CREATE_FAILED);
  EXPECT_EQ(p.GetLastOpenFault().kind, tagOpenFault::FAULT_LINKED_FOLDER);
  EXPECT_EQ(p.GetLastOpenFault().path, dir + "/P/A/3");
  EXPECT_EQ(ReadRaw(dir + "/outside/state_10.db"), day);
  EXPECT_EQ(ReadRaw(ProjectPath()), text);

  // This removes the link and not the folder behind it. A is left without its month folder, which
  // the next open has to make again.
  fs::remove(dir + "/P/A/3");
  auto damaged = ReadRaw(dir + "/P/B/3/log_10.db");
  damaged[0] ^= 0x01;
  WriteRaw(dir + "/P/B/3/log_10.db", damaged);
  // A file of zero length counts as damaged too, not as a new one.
  WriteRaw(dir + "/P/A/runtime.db", {});
  ASSERT_EQ(p.OpenProject(ProjectPath()), EM_SUCCESS);
  // The list follows the order of the drives, A before B.
  EXPECT_EQ(p.GetMovedAside(),
            (std::vector<std::string>{dir + "/P/A/runtime.db.damaged", dir + "/P/B/3/log_10.db.damaged"}));
  EXPECT_EQ(ReadRaw(dir + "/P/B/3/log_10.db.damaged"), damaged);
  EXPECT_TRUE(p.FindConverterFile("B")->AddLog(Rec(1)));
}

TEST_F(ProjectManagerTest, ACheckReadsTheFileWithoutOpeningOrClosingAnything) {
  MakeProject({"A"});
  WriteRaw(dir + "/garbage.zek", {'n', 'o', 't', ' ', 'a', ' ', 'p', 'r', 'o', 'j', 'e', 'c', 't'});
  CProjectAllFile p;
  ASSERT_EQ(p.OpenProject(ProjectPath()), EM_SUCCESS);
  tagOpenFault fault;
  EXPECT_EQ(p.CheckProject(dir + "/garbage.zek", fault), EM_BAD_FORMAT);
  EXPECT_EQ(fault.kind, tagOpenFault::FAULT_NOT_CONTAINER);
  EXPECT_EQ(fault.path, dir + "/garbage.zek");
  EXPECT_EQ(p.CheckProject(dir + "/missing.zek", fault), EM_OPEN_FAILED);
  EXPECT_EQ(fault.kind, tagOpenFault::FAULT_UNREADABLE);
  EXPECT_FALSE(fs::exists(dir + "/missing.zek"));
  // The object that holds the project can check it, while a different object gets FAULT_BUSY for
  // the same path.
  EXPECT_EQ(p.CheckProject(ProjectPath(), fault), EM_SUCCESS);  // the project open here
  EXPECT_EQ(fault.kind, tagOpenFault::FAULT_NONE);
  EXPECT_TRUE(p.IsOpen());
  EXPECT_NE(p.FindConverterFile("A"), nullptr);
  CProjectAllFile other;
  EXPECT_EQ(other.CheckProject(ProjectPath(), fault), EM_OPEN_FAILED);  // held by p
  EXPECT_EQ(fault.kind, tagOpenFault::FAULT_BUSY);
}

TEST_F(ProjectManagerTest, SaveAsReplacesAnEarlierCopyWholeAndRefusesAnyOtherFolder) {
  MakeProject({"A"});
  CProjectAllFile p;
  ASSERT_EQ(p.OpenProject(ProjectPath()), EM_SUCCESS);
  ASSERT_TRUE(p.SaveAs(dir + "/Copy.zek", "Copy"));
  // Neither this file nor the folder Gone exists in the source, so they tell a replaced copy from
  // one merged into the old folder.
  WriteRaw(dir + "/Copy/left.txt", {1});
  fs::create_directory(dir + "/Copy/Gone");
  ASSERT_TRUE(p.SaveAs(dir + "/Copy.zek", "Copy"));
  EXPECT_FALSE(fs::exists(dir + "/Copy/left.txt"));
  EXPECT_FALSE(fs::exists(dir + "/Copy/Gone"));
  EXPECT_TRUE(fs::exists(dir + "/Copy/A/config.db"));
  // Mine holds a file but no project, so a save-as must not replace it. The empty folder further
  // down may be used.
  fs::create_directory(dir + "/Mine");
  WriteRaw(dir + "/Mine/notes.txt", {2});
  EXPECT_FALSE(p.SaveAs(dir + "/Mine.zek", "Mine"));
  EXPECT_EQ(ReadRaw(dir + "/Mine/notes.txt"), std::vector<unsigned char>{2});
  fs::create_directory(dir + "/Empty");
  EXPECT_TRUE(p.SaveAs(dir + "/Empty.zek", "Empty"));
  // Without the extension this path is the test folder itself. Replacing it would destroy the
  // project being copied.
  EXPECT_FALSE(p.SaveAs(dir + ".zek", "tmp"));  // a folder around the open project
  for (const auto& e : fs::directory_iterator(dir))
    EXPECT_NE(e.path().filename().string().substr(0, 4), ".kv-") << e.path();
}

// A save-as killed at any moment leaves either no target or a whole copy: never a project file
// whose drives open empty. What a killed copy left behind is swept by a later one.
TEST_F(ProjectManagerTest, AKilledSaveAsLeavesNoHalfCopy) {
  MakeProject({"A", "B", "C"});
  {
    // Three drives with eight days give 24 state files with a record in them. The project must be
    // closed before the forks, or the children could not open it.
    CProjectAllFile p;
    ASSERT_EQ(p.OpenProject(ProjectPath()), EM_SUCCESS);
    for (int d = 1; d <= 8; ++d) {
      clock.SetWall(At(2026, 3, d));
      for (const char* name : {"A", "B", "C"}) ASSERT_TRUE(p.FindConverterFile(name)->AddState(Rec(d)));
    }
    ASSERT_TRUE(p.CloseProject());
  }
  clock.SetWall(At(2026, 3, 10));
  // The fixed seed repeats the same delays in each run, though where a kill lands in the copy
  // still depends on the machine.
  std::mt19937 rng(46);
  int whole = 0, none = 0;
  for (int round = 0; round < 16; ++round) {
    const std::string target = dir + "/Copy" + std::to_string(round);
    // The pipe carries two bytes from the child: one when its project is open and one with the
    // result of SaveAs.
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    // The child leaves through _exit or by the kill, so it runs no destructors or exit handlers
    // inherited from the test process.
    if (pid == 0) {
      close(fds[0]);
      CProjectAllFile p;
      if (p.OpenProject(ProjectPath()) != EM_SUCCESS) _exit(2);
      const char ready = 1;
      if (write(fds[1], &ready, 1) != 1) _exit(3);
      const char done = p.SaveAs(target + ".zek", "Copy" + std::to_string(round)) ? 1 : 0;
      if (write(fds[1], &done, 1) != 1) _exit(3);
      // Keeps the child alive with its project open until the parent kills it, even when the copy
      // is finished.
      pause();
      _exit(0);
    }
    // With the parent's write end closed, a child that dies early makes read return 0 instead of
    // blocking for good.
    close(fds[1]);
    char ready = 0;
    ASSERT_EQ(read(fds[0], &ready, 1), 1);
    // Most copies die at a random moment; the last ones are let finish, so that whole copies are
    // checked too.
    if (round < 13) {
      // Up to 40 ms, counted from the ready byte, so the delay covers the copy and not the open
      // before it.
      usleep(std::uniform_int_distribution<int>(0, 40000)(rng));
    } else {
      char done = 0;
      ASSERT_EQ(read(fds[0], &done, 1), 1);
      EXPECT_EQ(done, 1);
    }
    close(fds[0]);
    kill(pid, SIGKILL);
    int status = 0;
    // Once the child is reaped, its locks are gone and the next round can open the project.
    waitpid(pid, &status, 0);
    if (!fs::exists(target)) {
      ++none;
      continue;
    }
    ++whole;
    CProjectAllFile copy;
    ASSERT_EQ(copy.OpenProject(target + "/Copy" + std::to_string(round) + ".zek"), EM_SUCCESS) << round;
    for (const char* name : {"A", "B", "C"})
      for (int d = 1; d <= 8; ++d)
        ASSERT_EQ(ReadRaw(target + "/" + name + "/3/state_" + std::to_string(d) + ".db"),
                  ReadRaw(dir + "/P/" + name + "/3/state_" + std::to_string(d) + ".db"))
            << "round " << round << " drive " << name << " day " << d;
    copy.CloseBaseFile();
  }
  // Rounds 13, 14 and 15 wait for the result, so at least three copies are whole however the
  // random kills fall.
  EXPECT_GE(whole, 3);
  EXPECT_EQ(none + whole, 16);
  // The leftovers carry file times from the real system clock, so their age must be measured from
  // it and not from March 2026.
  const auto now = std::chrono::duration_cast<std::chrono::milliseconds>(
                       std::chrono::system_clock::now().time_since_epoch()).count();
  clock.SetWall(now + platform::kStaleTempMs + 5000);
  CProjectAllFile p;
  ASSERT_EQ(p.OpenProject(ProjectPath()), EM_SUCCESS);
  ASSERT_TRUE(p.SaveAs(dir + "/Last.zek", "Last"));
  for (const auto& e : fs::directory_iterator(dir))
    EXPECT_NE(e.path().filename().string().substr(0, 4), ".kv-") << e.path();
}

TEST_F(ProjectManagerTest, TheGlobalManagerStartsEmpty) { EXPECT_EQ(g_pProjectFile, nullptr); }

}  // namespace
