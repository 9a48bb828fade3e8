#pragma once
// Internal to the serial port and the UDP socket: a descriptor waited on together with a
// self-pipe, so that another thread can wake a blocked wait for shut-down. Once woken, every
// later wait is woken too until the pipe is closed.
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <string>

namespace platform::detail {

inline std::string ErrnoText(int err) { return std::strerror(err); }

inline void CloseFd(int& fd) {
  if (fd >= 0) ::close(fd);
  fd = -1;
}

inline bool OpenWakePipe(int wake[2], std::string* error) {
  if (::pipe2(wake, O_CLOEXEC | O_NONBLOCK) == 0) return true;
  *error = "cannot create the wake-up pipe: " + ErrnoText(errno);
  wake[0] = wake[1] = -1;
  return false;
}

inline void CloseAll(int& fd, int wake[2]) {
  CloseFd(fd);
  CloseFd(wake[0]);
  CloseFd(wake[1]);
}

inline void Wake(int wakeWrite) {
  if (wakeWrite < 0) return;
  const char one = 1;
  // A full pipe already wakes every waiter; nothing to do when the write would block.
  [[maybe_unused]] ssize_t r = ::write(wakeWrite, &one, 1);
}

enum class WaitResult { kReady, kTimeout, kWoken, kHangUp, kError };

inline std::int64_t SteadyMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// Waits for `events` on fd until the steady-clock deadline (deadlineMs < 0: no deadline).
// kHangUp: the device reported an error or hang-up without the awaited event.
inline WaitResult WaitFor(int fd, short events, int wakeRead, std::int64_t deadlineMs) {
  for (;;) {
    pollfd fds[2] = {{fd, events, 0}, {wakeRead, POLLIN, 0}};
    int wait = deadlineMs < 0 ? -1 : static_cast<int>(std::max<std::int64_t>(0, deadlineMs - SteadyMs()));
    int ready = ::poll(fds, 2, wait);
    if (ready < 0 && errno == EINTR) continue;
    if (ready < 0) return WaitResult::kError;
    if (fds[1].revents) return WaitResult::kWoken;
    if (ready == 0) return WaitResult::kTimeout;
    if (fds[0].revents & events) return WaitResult::kReady;
    return WaitResult::kHangUp;
  }
}

// The deadline of a time-out in milliseconds (negative: wait without end).
inline std::int64_t DeadlineAfter(int timeoutMs) {
  return timeoutMs < 0 ? -1 : SteadyMs() + timeoutMs;
}

}  // namespace platform::detail
