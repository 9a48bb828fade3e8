/*
 * Delivers one control line over a Unix-domain stream socket and collects the answer. It connects,
 * sends the line, closes its sending side and then reads until the other end closes, all on one
 * connection that serves a single command. Failures return false with a reason.
 */
#include "tools/drivesim/control_client.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/clock.h"

namespace drivesim {
namespace {

// Closes the socket on whichever return path is taken.
struct Fd {
  int fd = -1;
  ~Fd() {
    if (fd >= 0) ::close(fd);
  }
};

bool Refuse(std::string* error, const std::string& why) {
  *error = why;
  return false;
}

}  // namespace

bool SendControlLine(const std::string& path, const std::string& line, std::string* answer, std::string* error,
                     int timeoutMs) {
  sockaddr_un addr{};
  // The path needs room for its terminating zero too, hence >= and the copy of size + 1 bytes.
  if (path.size() >= sizeof addr.sun_path) return Refuse(error, "control socket path too long: " + path);
  addr.sun_family = AF_UNIX;
  std::memcpy(addr.sun_path, path.c_str(), path.size() + 1);
  Fd s{::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0)};
  if (s.fd < 0 || ::connect(s.fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
    return Refuse(error, "cannot connect to " + path + ": " + std::strerror(errno));
  }
  const std::string text = line + "\n";
  for (std::size_t sent = 0; sent < text.size();) {
    // MSG_NOSIGNAL turns a vanished peer into an error return; otherwise SIGPIPE could end the
    // process.
    const ssize_t n = ::send(s.fd, text.data() + sent, text.size() - sent, MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return Refuse(error, "cannot send to " + path + ": " + std::strerror(errno));
    sent += static_cast<std::size_t>(n);
  }
  // The simulator answers the line, then sees the end of our side and closes its own: the
  // answer is everything up to that end, however many lines it has.
  ::shutdown(s.fd, SHUT_WR);
  answer->clear();
  // One deadline covers the whole answer: after 3000 ms of a 5000 ms limit, the next wait lasts at
  // most 2000 ms.
  const std::int64_t deadline = platform::MonotonicMs() + timeoutMs;
  for (;;) {
    const std::int64_t left = deadline - platform::MonotonicMs();
    pollfd p{s.fd, POLLIN, 0};
    // An expired deadline must not reach poll, where a negative time-out means waiting without
    // limit.
    const int ready = left > 0 ? ::poll(&p, 1, static_cast<int>(left)) : 0;
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) return Refuse(error, "no answer from " + path + " within " + std::to_string(timeoutMs) + " ms");
    char chunk[512];
    const ssize_t got = ::read(s.fd, chunk, sizeof chunk);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return Refuse(error, "cannot read from " + path + ": " + std::strerror(errno));
    if (got == 0) break;
    answer->append(chunk, static_cast<std::size_t>(got));
  }
  if (answer->empty()) return Refuse(error, path + " closed without an answer");
  return true;
}

}  // namespace drivesim
