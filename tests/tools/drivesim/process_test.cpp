// drivesim as a process: its help text, its first output line, refusals on the command line,
// and the control socket.
#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "tests/tools/drivesim/sim_process.h"

namespace drivesim_test {
namespace {

// Runs drivesim through the shell and returns what it printed, with standard error merged in so
// that refusals can be compared as well. Input comes from /dev/null, so the program sees the end
// of its input at once. The status is the raw wait status, to be read with WEXITSTATUS, or -1 when
// popen failed.
std::string RunToEnd(const std::string& args, int* status) {
  const std::string cmd = std::string(std::getenv("KV_BIN_DIR")) + "/drivesim " + args + " 2>&1 </dev/null";
  // The shell splits the command line, which is why a fault text with a space needs its own
  // quotes, as in --fault '1 fly'.
  FILE* p = ::popen(cmd.c_str(), "r");
  std::string out;
  char buf[512];
  while (p && std::fgets(buf, sizeof buf, p)) out += buf;
  *status = p ? ::pclose(p) : -1;
  return out;
}

TEST(Process, HelpListsTheOptionsAndCommands) {
  int status = 0;
  const std::string help = RunToEnd("--help", &status);
  EXPECT_EQ(WEXITSTATUS(status), 0);
  for (const char* word : {"--rtu", "--serial", "--station", "--baud", "--udp", "--port", "--osc-port", "--model",
                           "--no-timing", "--fault", "--control", "silent", "delay", "crc", "length", "echo",
                           "exception", "drop", "address", "offline", "trip"}) {
    EXPECT_NE(help.find(word), std::string::npos) << word;
  }
  EXPECT_EQ(RunToEnd("--udp nowhere", &status), "drivesim: --udp needs IPv4 addresses, e.g. 127.0.0.2 or 127.0.0.2-127.0.0.4\n");
  // Exit status 2 marks an option that does not parse. The fault below has a well-formed option
  // but a command the simulator does not know, and that ends with 1.
  EXPECT_EQ(WEXITSTATUS(status), 2);
  EXPECT_EQ(RunToEnd("--rtu --fault '1 fly'", &status), "drivesim: --fault '1 fly': error: unknown command \"fly\" (try help)\n");
  EXPECT_EQ(WEXITSTATUS(status), 1);
}

// Returns a connected descriptor that the caller must close, or -1 when nobody accepts on the
// path.
int ConnectUnix(const std::string& path) {
  const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  // One byte less than the field is copied, so the last byte, zeroed by the initialiser, still
  // ends the string.
  std::strncpy(addr.sun_path, path.c_str(), sizeof addr.sun_path - 1);
  if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

// Sends one line and returns the first line of the answer without its newline. There is no
// time-out: the call blocks until a newline arrives or the peer closes, and then returns what came
// so far.
std::string Ask(int fd, const std::string& line) {
  const std::string text = line + "\n";
  if (::write(fd, text.data(), text.size()) != static_cast<ssize_t>(text.size())) return "write failed";
  std::string answer;
  // Reading one byte at a time takes nothing beyond the newline, so the next call on this
  // connection starts at its own answer.
  char c = 0;
  while (::read(fd, &c, 1) == 1 && c != '\n') answer += c;
  return answer;
}

TEST(Process, PseudoTerminalPathFirstAndTheControlSocket) {
  // The process id in the name keeps test runs at the same time from sharing a socket path.
  const std::string socketPath = ::testing::TempDir() + "drivesim-control-" + std::to_string(::getpid());
  SimProcess sim;
  std::string err, path;
  ASSERT_TRUE(sim.Start({"--rtu", "--station", "4", "--control", socketPath, "--no-stdin"}, &err)) << err;
  // This must come before WaitReady, which would otherwise take the path as one of the lines
  // before "ready".
  ASSERT_TRUE(sim.ReadLine(&path));
  struct stat st{};
  ASSERT_EQ(::stat(path.c_str(), &st), 0) << path;
  EXPECT_TRUE(S_ISCHR(st.st_mode)) << path;
  std::vector<std::string> lines;
  ASSERT_TRUE(sim.WaitReady(&lines));
  ASSERT_EQ(::stat(socketPath.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);  // only its owner may steer the drives

  const int fd = ConnectUnix(socketPath);
  ASSERT_GE(fd, 0);
  EXPECT_EQ(Ask(fd, "4 get 3"), "ok 5000");
  EXPECT_EQ(Ask(fd, "4 exception 2"), "ok");
  EXPECT_EQ(Ask(fd, "5 exception 2"), "error: no drive \"5\"");
  EXPECT_EQ(Ask(fd, "4 state"), "ok 4 serial ZQ150 state 3 frequency 0 fault 0 scope idle sequence 0");
  EXPECT_EQ(Ask(fd, "quit"), "ok");
  ::close(fd);
  std::string rest;
  // After "quit" the output is read until it ends, or until no full line came for three seconds.
  // This gives the simulator time to leave before its socket file is looked for.
  while (sim.ReadLine(&rest, 3000)) {
  }
  EXPECT_NE(::stat(socketPath.c_str(), &st), 0);  // removed on the way out
}

// The client form against a running simulator: one line sent, its answer printed, the exit
// status telling "ok" from an error, and a clear refusal when nobody listens.
TEST(Process, TheClientFormSteersARunningSimulator) {
  const std::string socketPath = ::testing::TempDir() + "drivesim-client-" + std::to_string(::getpid());
  SimProcess sim;
  std::string err;
  ASSERT_TRUE(sim.Start({"--rtu", "--station", "4", "--control", socketPath, "--no-stdin"}, &err)) << err;
  std::vector<std::string> lines;
  ASSERT_TRUE(sim.WaitReady(&lines));
  const std::string client = "--control " + socketPath + " ";
  // The order of the cases matters, as they all steer the same simulator: "4 state" reports state
  // 4 and fault 5 because the case before it tripped drive 4 with code 5.
  const struct {
    const char* command;
    const char* answer;
    int status;
  } cases[] = {
      {"4 trip 5", "ok\n", 0},
      {"4 state", "ok 4 serial ZQ150 state 4 frequency 0 fault 5 scope idle sequence 0\n", 0},
      {"4 reset", "ok\n", 0},
      {"5 trip 1", "error: no drive \"5\"\n", 1},
      {"4 fly", "error: unknown command \"fly\" (try help)\n", 1},
  };
  for (const auto& c : cases) {
    int status = 0;
    // Each command is a new client process with its own connection, so the drive's state must live
    // in the simulator from one to the next.
    EXPECT_EQ(RunToEnd(client + c.command, &status), c.answer) << c.command;
    EXPECT_EQ(WEXITSTATUS(status), c.status) << c.command;
  }
  int status = 0;
  const std::string help = RunToEnd(client + "help", &status);  // an answer of several lines, whole
  EXPECT_EQ(WEXITSTATUS(status), 0);
  // rfind with position 0 can match at the very start only, so this is a test for the prefix "ok".
  EXPECT_EQ(help.rfind("ok\n", 0), 0u);
  EXPECT_NE(help.find("quit"), std::string::npos);

  EXPECT_EQ(RunToEnd(client + "quit", &status), "ok\n");
  std::string rest;
  // Waits for the simulator's output to end, since a client started too early might still find it
  // listening.
  while (sim.ReadLine(&rest, 3000)) {
  }
  const std::string gone = RunToEnd(client + "drives", &status);
  // The text after the last colon is the system's reason and is left out of the comparison; it is
  // printed if the check fails.
  EXPECT_EQ(gone.rfind("drivesim: cannot connect to " + socketPath + ": ", 0), 0u) << gone;
  EXPECT_EQ(WEXITSTATUS(status), 1);
}

}  // namespace
}  // namespace drivesim_test
