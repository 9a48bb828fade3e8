// A child process saves and appends while it is killed at a random moment, many times over;
// afterwards every file must open and everything the child was told had been saved must be there.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <random>
#include <set>
#include <string>

#include "filebase/ProjectAllFile.h"
#include "platform/clock.h"
#include "test_folder.h"

namespace {

// What the child reports after each call returned success.
enum Ack : std::int32_t { ACK_STATE = 1, ACK_COUNTER = 2, ACK_GROUP = 3, ACK_MARKS = 4, ACK_OPEN = 5 };

void WriteAck(int fd, std::int32_t kind, std::int32_t value) {
  const std::int32_t msg[2] = {kind, value};
  if (write(fd, msg, sizeof msg) != static_cast<ssize_t>(sizeof msg)) _exit(3);
}

// The child: appends state records, rewrites the drive counter in the project text, grows and
// rewrites the parameter store and rewrites the mark list, until it is killed.
[[noreturn]] void RunChild(const std::string& project, int round, int ackFd) {
  CProjectAllFile p;
  if (p.OpenProject(project) != EM_SUCCESS) _exit(2);
  CConverterFile* s = p.FindConverterFile("A");
  WriteAck(ackFd, ACK_OPEN, 0);
  for (int i = 0;; ++i) {
    const std::int32_t value = round * 100000 + i;
    tagValueInfo rec;
    rec.nValues = 2;
    rec.values[0] = value;
    rec.values[1] = ~value;
    if (s->AddState(rec)) WriteAck(ackFd, ACK_STATE, value);
    switch (i % 4) {
      case 1:
        if (p.setMaxNum(std::to_string(value))) WriteAck(ackFd, ACK_COUNTER, value);
        break;
      case 2: {
        std::uint16_t group[100];
        for (auto& w : group) w = static_cast<std::uint16_t>(value & 0xFFFF);
        if (s->SaveConfig(group, (i / 4) % 50)) WriteAck(ackFd, ACK_GROUP, value);
        break;
      }
      case 3: {
        tagValueInfo mark;
        mark.nValues = 1;
        mark.values[0] = value;
        if (s->AddMark(mark) && (s->GetMarkCount() < 3 || s->DelMark(0))) WriteAck(ackFd, ACK_MARKS, value);
        break;
      }
      default:
        break;
    }
  }
}

class CrashSafetyTest : public fbtest::TempFolderTest {};

TEST_F(CrashSafetyTest, EverySavedRecordSurvivesAKill) {
  platform::ManualClock clock(platform::FromLocalTime({2026, 6, 15, 12, 0, 0, 0}));
  const std::string project = dir + "/P/P.zek";
  {
    CProjectAllFile p;
    const tagConverterInfo a = [] {
      tagConverterInfo e;
      e.name = "A";
      e.model = "ZQ45";
      return e;
    }();
    ASSERT_EQ(p.CreateProject(dir, "P", &a), EM_SUCCESS);
    ASSERT_EQ(p.AddConverter(&a), EM_SUCCESS);
  }
  std::mt19937 rng(12345);
  std::set<std::int32_t> saved;
  std::int32_t lastCounter = -1, lastGroup = -1, lastMark = -1;
  constexpr int kRounds = 60;
  for (int round = 1; round <= kRounds; ++round) {
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      close(fds[0]);
      RunChild(project, round, fds[1]);
    }
    close(fds[1]);
    // Every third child dies at any moment, opening included; the others once they are working.
    std::int32_t msg[2];
    if (round % 3 != 0) {
      ASSERT_EQ(read(fds[0], msg, sizeof msg), static_cast<ssize_t>(sizeof msg));
    }
    usleep(std::uniform_int_distribution<int>(0, 25000)(rng));
    kill(pid, SIGKILL);
    int status = 0;
    waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status)) << "child ended by itself with " << WEXITSTATUS(status);
    while (read(fds[0], msg, sizeof msg) == static_cast<ssize_t>(sizeof msg)) {
      if (msg[0] == ACK_STATE) saved.insert(msg[1]);
      if (msg[0] == ACK_COUNTER) lastCounter = msg[1];
      if (msg[0] == ACK_GROUP) lastGroup = msg[1];
      if (msg[0] == ACK_MARKS) lastMark = msg[1];
    }
    close(fds[0]);

    CProjectAllFile p;
    ASSERT_EQ(p.OpenProject(project), EM_SUCCESS) << "round " << round;
    CConverterFile* s = p.FindConverterFile("A");
    ASSERT_NE(s, nullptr);
    auto states = s->GetStateByTime(6, 15);
    ASSERT_TRUE(states);
    std::set<std::int32_t> present;
    for (const auto& rec : *states) {
      EXPECT_EQ(rec->values[1], ~rec->values[0]) << "a torn record was read back";
      present.insert(rec->values[0]);
    }
    for (std::int32_t v : saved) ASSERT_TRUE(present.count(v)) << "saved record " << v << " lost in round " << round;
    if (lastCounter >= 0) {
      // The counter in the text is the last one saved, or the one in flight when the kill came.
      const std::int32_t counter = std::stoi(p.GetInfo().maxNum);
      EXPECT_GE(counter, lastCounter) << "round " << round;
    }
    if (lastGroup >= 0) {
      EXPECT_GT(s->GetConfigSize(), 0);
    }
    if (lastMark >= 0) {
      // The list keeps the two newest marks; the last one acknowledged may only have been pushed
      // out by two newer ones whose acknowledgement the kill cut off.
      bool found = false;
      int newer = 0;
      for (int i = 0; i < s->GetMarkCount(); ++i) {
        found = found || s->GetMark(i)->values[0] == lastMark;
        newer += s->GetMark(i)->values[0] > lastMark ? 1 : 0;
      }
      EXPECT_TRUE(found || newer >= 2) << "mark " << lastMark << " lost in round " << round;
    }
    p.CloseBaseFile();  // leave the text as the child left it
  }
  EXPECT_GT(saved.size(), static_cast<std::size_t>(kRounds));
}

}  // namespace
