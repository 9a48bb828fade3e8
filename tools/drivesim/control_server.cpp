/*
 * Feeds command lines from standard input and from socket clients to ExecuteControl and writes
 * each answer back. Each source has its own thread, and both gather bytes in a buffer until
 * TakeLines finds a complete line. The threads share the stop flag and one wake pipe. Stop sets
 * the flag, writes to the pipe, joins the threads and only then closes the descriptors they use.
 */
#include "tools/drivesim/control_server.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <map>

#include "platform/clock.h"
#include "tools/drivesim/control_channel.h"

namespace drivesim {
namespace {

// Upper limit on one wait, after which the loops look at the stop flag again even without a
// wake-up.
constexpr int kPollMs = 200;

// A write may take only part of the text or be interrupted, so it repeats until nothing is left.
bool WriteAll(int fd, const std::string& text) {
  const char* p = text.data();
  std::size_t n = text.size();
  while (n > 0) {
    const ssize_t put = ::write(fd, p, n);
    if (put < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    p += put;
    n -= static_cast<std::size_t>(put);
  }
  return true;
}

// Splits complete lines off `buffer`; a carriage return before the line feed is dropped.
template <typename F>
void TakeLines(std::string& buffer, F&& onLine) {
  std::size_t start = 0;
  // Complete lines are passed on and the unfinished rest stays: \"a\\r\\nb\\nc\" yields \"a\" and
  // \"b\" and keeps \"c\" for the next read.
  for (std::size_t nl; (nl = buffer.find('\n', start)) != std::string::npos; start = nl + 1) {
    std::string line = buffer.substr(start, nl - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    onLine(line);
  }
  buffer.erase(0, start);
}

}  // namespace

ControlServer::~ControlServer() { Stop(); }

std::string ControlServer::Answer(const std::string& line) {
  if (line == "quit") {
    // Runs on the thread that read the line, so the callback must not call Stop, which would make
    // that thread join itself.
    if (m_onQuit) m_onQuit();
    return "ok";
  }
  return ExecuteControl(*m_sim, line, platform::MonotonicMs());
}

void ControlServer::StartStdin() {
  // Whichever source starts first makes the pipe; the other one shares it.
  if (m_wake[0] < 0 && ::pipe(m_wake) != 0) return;
  m_stdin = std::thread([this] { RunStdin(); });
}

void ControlServer::RunStdin() {
  std::string buffer;
  char chunk[512];
  while (!m_stop) {
    pollfd fds[2] = {{0, POLLIN, 0}, {m_wake[0], POLLIN, 0}};
    if (::poll(fds, 2, kPollMs) < 0 && errno != EINTR) return;
    // The wake byte is left in the pipe on purpose: reading it here could keep the socket thread
    // from seeing it.
    if (fds[1].revents) return;
    // A closed pipe may report POLLHUP without POLLIN; the read below then returns 0 and ends the
    // thread.
    if (!(fds[0].revents & (POLLIN | POLLHUP))) continue;
    const ssize_t got = ::read(0, chunk, sizeof chunk);
    if (got <= 0) return;  // standard input ended: the simulator keeps serving
    buffer.append(chunk, static_cast<std::size_t>(got));
    TakeLines(buffer, [this](const std::string& line) {
      if (line.empty()) return;
      std::string answer = Answer(line) + "\n";
      WriteAll(1, answer);
    });
  }
}

bool ControlServer::StartSocket(const std::string& path, std::string* error) {
  sockaddr_un addr{};
  if (path.size() >= sizeof addr.sun_path) {
    *error = "control socket path too long: " + path;
    return false;
  }
  struct stat st{};
  // lstat does not follow links, so a symbolic link counts as \"not a socket\" and is left alone.
  if (::lstat(path.c_str(), &st) == 0) {
    if (!S_ISSOCK(st.st_mode)) {
      *error = path + " exists and is not a socket";
      return false;
    }
    ::unlink(path.c_str());
  }
  m_listen = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  addr.sun_family = AF_UNIX;
  std::memcpy(addr.sun_path, path.c_str(), path.size() + 1);
  // Made with mode 0600 from the start: no moment in which another user could connect.
  const mode_t oldMask = ::umask(0177);
  const bool bound = m_listen >= 0 && ::bind(m_listen, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
  ::umask(oldMask);
  if (!bound || ::listen(m_listen, 4) != 0) {
    *error = "cannot listen on " + path + ": " + std::strerror(errno);
    // The reset to -1 keeps Stop from closing the descriptor again and from removing the path.
    if (m_listen >= 0) ::close(m_listen);
    m_listen = -1;
    return false;
  }
  ::chmod(path.c_str(), 0600);  // commands change what the drives do: only their owner
  m_path = path;
  if (m_wake[0] < 0 && ::pipe(m_wake) != 0) {
    *error = std::string("cannot make a wake-up pipe: ") + std::strerror(errno);
    // The listening socket stays open here and is closed, and its path removed, by Stop.
    return false;
  }
  m_socket = std::thread([this] { RunSocket(); });
  return true;
}

void ControlServer::RunSocket() {
  // Maps each client's descriptor to its unfinished line.
  std::map<int, std::string> clients;
  while (!m_stop) {
    // Rebuilt each round because clients come and go. Slots 0 and 1 are fixed, so clients start at
    // 2.
    std::vector<pollfd> fds{{m_listen, POLLIN, 0}, {m_wake[0], POLLIN, 0}};
    for (auto& [fd, buf] : clients) fds.push_back({fd, POLLIN, 0});
    if (::poll(fds.data(), fds.size(), kPollMs) < 0 && errno != EINTR) break;
    if (fds[1].revents) break;
    if (fds[0].revents & POLLIN) {
      const int c = ::accept4(m_listen, nullptr, nullptr, SOCK_CLOEXEC);
      // Creates the client's empty buffer; it is polled from the next round on.
      if (c >= 0) clients[c];
    }
    for (std::size_t i = 2; i < fds.size(); ++i) {
      if (!fds[i].revents) continue;
      const int fd = fds[i].fd;
      char chunk[512];
      const ssize_t got = ::read(fd, chunk, sizeof chunk);
      // End of stream and read errors both drop the client, along with an unfinished line.
      if (got <= 0) {
        ::close(fd);
        clients.erase(fd);
        continue;
      }
      std::string& buffer = clients[fd];
      buffer.append(chunk, static_cast<std::size_t>(got));
      TakeLines(buffer, [&](const std::string& line) {
        if (!line.empty()) WriteAll(fd, Answer(line) + "\n");
      });
      if (buffer.size() > 4096) {  // no line that long is a command
        WriteAll(fd, "error: line too long\n");
        buffer.clear();
      }
    }
  }
  for (auto& [fd, buf] : clients) ::close(fd);
}

// May be called again, as the destructor does, because what has been joined or closed is skipped.
// The flag stays set, so threads started afterwards would end at once.
void ControlServer::Stop() {
  m_stop = true;
  if (m_wake[1] >= 0) {
    const char one = 1;
    [[maybe_unused]] const ssize_t ignored = ::write(m_wake[1], &one, 1);
  }
  if (m_stdin.joinable()) m_stdin.join();
  if (m_socket.joinable()) m_socket.join();
  if (m_listen >= 0) {
    ::close(m_listen);
    m_listen = -1;
    ::unlink(m_path.c_str());
  }
  for (int& fd : m_wake) {
    if (fd >= 0) ::close(fd);
    fd = -1;
  }
}

}  // namespace drivesim
