/*
 * Starts the simulator as a child with two pipes, talks to it line by line, and finds UDP ports
 * for it. Start must succeed first; a test then usually reads the path line, waits for "ready" and
 * sends control lines. ReadLine is the one place that takes bytes from the child, and WaitReady
 * and Control both go through it, so they share its buffer and get lines in the order they were
 * written. Stop ends the child and closes the pipes, and the destructor calls it.
 */
#include "tests/tools/drivesim/sim_process.h"

#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>

#include "platform/udp.h"

namespace drivesim_test {

SimProcess::~SimProcess() { Stop(); }

// True means that the fork worked, not that drivesim runs. If execv fails, the child exits with
// 127 and the caller notices when ReadLine meets the end of the output.
bool SimProcess::Start(const std::vector<std::string>& args, std::string* error) {
  const char* bin = std::getenv("KV_BIN_DIR");
  if (!bin) {
    *error = "KV_BIN_DIR is not set";
    return false;
  }
  const std::string exe = std::string(bin) + "/drivesim";
  int in[2], out[2];
  if (::pipe(in) != 0 || ::pipe(out) != 0) {
    *error = std::strerror(errno);
    return false;
  }
  m_pid = ::fork();
  if (m_pid < 0) {
    *error = std::strerror(errno);
    return false;
  }
  if (m_pid == 0) {
    // A test that dies leaves no simulator behind (it would hold the test's output open).
    ::prctl(PR_SET_PDEATHSIG, SIGTERM);
    ::dup2(in[0], 0);
    ::dup2(out[1], 1);
    ::close(in[0]);
    ::close(in[1]);
    ::close(out[0]);
    ::close(out[1]);
    // These pointers refer to the strings in exe and args, which must stay unchanged until execv.
    // The casts are there because execv takes pointers to non-const char.
    std::vector<char*> argv{const_cast<char*>(exe.c_str())};
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    ::execv(exe.c_str(), argv.data());
    ::_exit(127);
  }
  ::close(in[0]);
  ::close(out[1]);
  // The child's ends are closed in this process by now. If out[1] stayed open here, ReadLine would
  // not see the end of the output when the child exits.
  m_in = in[1];
  m_out = out[0];
  return true;
}

// Looks in the buffer before waiting, so several lines that came in one read are handed out one
// per call. An unfinished line stays in the buffer for a later call.
bool SimProcess::ReadLine(std::string* line, int timeoutMs) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  for (;;) {
    const std::size_t nl = m_buffer.find('\n');
    if (nl != std::string::npos) {
      *line = m_buffer.substr(0, nl);
      m_buffer.erase(0, nl + 1);
      return true;
    }
    // The wait shrinks with each pass: with 5000 ms allowed and a fragment after 1200 ms, the next
    // poll gets at most 3800 ms.
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
    if (left.count() <= 0) return false;
    pollfd p{m_out, POLLIN, 0};
    if (::poll(&p, 1, static_cast<int>(left.count())) <= 0) continue;
    char chunk[512];
    const ssize_t n = ::read(m_out, chunk, sizeof chunk);
    if (n <= 0) return false;
    m_buffer.append(chunk, static_cast<std::size_t>(n));
  }
}

// The time-out applies to each line, not to the whole wait: two lines before "ready" can stretch
// 5000 ms to nearly 15000 ms.
bool SimProcess::WaitReady(std::vector<std::string>* lines, int timeoutMs) {
  std::string line;
  while (ReadLine(&line, timeoutMs)) {
    if (line == "ready") return true;
    lines->push_back(line);
  }
  return false;
}

// Takes one line of the answer. Further lines would stay queued and be returned by the next call.
std::string SimProcess::Control(const std::string& line) {
  const std::string text = line + "\n";
  if (::write(m_in, text.data(), text.size()) != static_cast<ssize_t>(text.size())) return "write failed";
  std::string answer;
  return ReadLine(&answer) ? answer : "timeout";
}

// Blocks until the child has ended. The fields go back to -1, so a second call, such as the
// destructor's, does nothing.
void SimProcess::Stop() {
  if (m_pid > 0) {
    ::kill(m_pid, SIGTERM);
    int status = 0;
    ::waitpid(m_pid, &status, 0);
    m_pid = -1;
  }
  for (int* fd : {&m_in, &m_out}) {
    if (*fd >= 0) ::close(*fd);
    *fd = -1;
  }
}

int FreeUdpPortPair() {
  for (int attempt = 0; attempt < 20; ++attempt) {
    platform::UdpSocket probe;
    if (!probe.Bind("127.0.0.1", 0)) continue;
    // Binding to port 0 lets the system pick a free port. 65535 is skipped because it has no next
    // port, and the probe is closed so that it does not block the first bind below.
    const int port = probe.LocalPort();
    if (port >= 65535) continue;
    probe.Close();
    platform::UdpSocket a, b, c, d;
    if (a.Bind("127.0.0.1", static_cast<std::uint16_t>(port)) && b.Bind("127.0.0.1", static_cast<std::uint16_t>(port + 1)) &&
        c.Bind("127.0.0.2", static_cast<std::uint16_t>(port)) && d.Bind("127.0.0.2", static_cast<std::uint16_t>(port + 1))) {
      return port;
    }
  }
  return -1;
}

}  // namespace drivesim_test
