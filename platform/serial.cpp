#include "platform/serial.h"

#include <fcntl.h>
#include <grp.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/profile.h"
#include "platform/wake_wait.h"

namespace platform {
namespace {

using detail::ErrnoText;
using detail::WaitResult;

speed_t SpeedOf(int baud) {
  switch (baud) {
    case 1200: return B1200;
    case 1800: return B1800;
    case 2400: return B2400;
    case 4800: return B4800;
    case 9600: return B9600;
    case 19200: return B19200;
    case 38400: return B38400;
    case 57600: return B57600;
    case 115200: return B115200;
    default: return B0;
  }
}

std::string GroupOf(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return {};
  char buf[4096];
  group gr{};
  group* found = nullptr;
  if (::getgrgid_r(st.st_gid, &gr, buf, sizeof buf, &found) == 0 && found) return found->gr_name;
  return std::to_string(st.st_gid);
}

std::string OpenFailure(const std::string& path, int err) {
  switch (err) {
    case ENOENT:
    case ENODEV:
    case ENXIO:
      return "serial port " + path + " does not exist";
    case EACCES:
    case EPERM: {
      std::string group = GroupOf(path);
      if (group.empty()) return "no permission to open serial port " + path;
      return "no permission to open serial port " + path + ": the user must be a member of group '" +
             group + "', which owns the device (sudo usermod -aG " + group +
             " $USER, then log in again)";
    }
    case EBUSY:
    case EWOULDBLOCK:
      return "serial port " + path + " is busy (in use by another program)";
    case ENOTTY:
      return path + " is not a serial port";
    default:
      return "cannot open serial port " + path + ": " + ErrnoText(err);
  }
}

bool IsPseudoTerminal(int fd) {
  struct stat st {};
  if (::fstat(fd, &st) != 0) return false;
  unsigned m = major(st.st_rdev);
  return m >= 136 && m <= 143;  // the Unix98 pseudo-terminal slave majors
}

}  // namespace

SerialPort::SerialPort() = default;
SerialPort::~SerialPort() { Close(); }

bool SerialPort::Open(const std::string& devicePath, const SerialSettings& settings) {
  Close();
  speed_t speed = SpeedOf(settings.baud);
  if (speed == B0) {
    m_error = "unsupported baud rate " + std::to_string(settings.baud);
    return false;
  }
  if (settings.dataBits != 7 && settings.dataBits != 8) {
    m_error = "unsupported data bits " + std::to_string(settings.dataBits);
    return false;
  }
  if (settings.stopBits != 1 && settings.stopBits != 2) {
    m_error = "unsupported stop bits " + std::to_string(settings.stopBits);
    return false;
  }

  int fd = ::open(devicePath.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    m_error = OpenFailure(devicePath, errno);
    return false;
  }
  if (!::isatty(fd)) {
    ::close(fd);
    m_error = OpenFailure(devicePath, ENOTTY);
    return false;
  }
  // A port belongs to one program at a time, as on the system this stands in for.
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    int err = errno;
    ::close(fd);
    m_error = OpenFailure(devicePath, err == EWOULDBLOCK ? EBUSY : err);
    return false;
  }
  ::ioctl(fd, TIOCEXCL);

  termios tio{};
  if (::tcgetattr(fd, &tio) != 0) {
    int err = errno;
    ::close(fd);
    m_error = OpenFailure(devicePath, err);
    return false;
  }
  ::cfmakeraw(&tio);
  tio.c_iflag &= ~static_cast<tcflag_t>(IXON | IXOFF | IXANY | INPCK | ISTRIP);
  tio.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB | PARODD | CSTOPB | CRTSCTS);
  // A pseudo-terminal has no framing: the kernel keeps it at 8 bits without parity, and the C
  // library reports a request for parity there as a failure, so only a real line gets it.
  const bool pty = IsPseudoTerminal(fd);
  tio.c_cflag |= CLOCAL | CREAD | (settings.dataBits == 7 && !pty ? CS7 : CS8);
  if (settings.parity != Parity::None && !pty) tio.c_cflag |= PARENB;
  if (settings.parity == Parity::Odd && !pty) tio.c_cflag |= PARODD;
  if (settings.stopBits == 2) tio.c_cflag |= CSTOPB;
  tio.c_cc[VMIN] = 0;
  tio.c_cc[VTIME] = 0;
  ::cfsetispeed(&tio, speed);
  ::cfsetospeed(&tio, speed);
  termios check{};
  if (::tcsetattr(fd, TCSANOW, &tio) != 0 || ::tcgetattr(fd, &check) != 0) {
    int err = errno;
    ::close(fd);
    m_error = "cannot set line settings of " + devicePath + ": " + ErrnoText(err);
    return false;
  }
  // tcsetattr succeeds when any part of the request took; a device that cannot run the rate
  // or framing is refused here rather than talking garbage; on a pseudo-terminal only the rate.
  const tcflag_t framing = CSIZE | PARENB | PARODD | CSTOPB;
  if (::cfgetospeed(&check) != speed ||
      (!pty && (check.c_cflag & framing) != (tio.c_cflag & framing))) {
    ::close(fd);
    m_error = devicePath + " does not support " + std::to_string(settings.baud) + " baud, " +
              std::to_string(settings.dataBits) + " data bits, " +
              std::to_string(settings.stopBits) + " stop bits with this parity";
    return false;
  }
  if (!detail::OpenWakePipe(m_wake, &m_error)) {
    ::close(fd);
    return false;
  }
  ::tcflush(fd, TCIOFLUSH);
  m_fd = fd;
  m_baud = settings.baud;
  m_error.clear();
  return true;
}

void SerialPort::Close() {
  // Exclusive mode belongs to the device, not to this descriptor: it would outlive the close
  // while another end (a pseudo-terminal's peer) keeps the device open.
  if (m_fd >= 0) ::ioctl(m_fd, TIOCNXCL);
  detail::CloseAll(m_fd, m_wake);
}

bool SerialPort::IsOpen() const { return m_fd >= 0; }

int SerialPort::Read(std::uint8_t* buf, std::size_t n, int timeoutMs) {
  if (m_fd < 0) {
    m_error = "serial port is not open";
    return kError;
  }
  if (n == 0) return kTimeout;
  std::int64_t deadline = detail::DeadlineAfter(timeoutMs);
  for (;;) {
    switch (detail::WaitFor(m_fd, POLLIN, m_wake[0], deadline)) {
      case WaitResult::kWoken: return kUnblocked;
      case WaitResult::kTimeout: return kTimeout;
      case WaitResult::kHangUp: m_error = "serial port disconnected"; return kError;
      case WaitResult::kError: m_error = "poll on serial port failed: " + ErrnoText(errno); return kError;
      case WaitResult::kReady: break;
    }
    ssize_t got = ::read(m_fd, buf, n);
    if (got > 0) return static_cast<int>(got);
    if (got < 0 && (errno == EAGAIN || errno == EINTR)) continue;
    m_error = got < 0 ? "read from serial port failed: " + ErrnoText(errno) : "serial port closed";
    return kError;
  }
}

int SerialPort::Write(const std::uint8_t* buf, std::size_t n) {
  if (m_fd < 0) {
    m_error = "serial port is not open";
    return kError;
  }
  // A write makes progress unless the device stalls; give up after the time the driver needs to
  // drain its wake-up margin (256 characters of 11 bits) plus a second, so that a stuck port
  // never freezes its caller.
  const int stallMs = 256 * 11 * 1000 / std::max(m_baud, 1) + 1000;
  std::size_t done = 0;
  while (done < n) {
    ssize_t put = ::write(m_fd, buf + done, n - done);
    if (put > 0) {
      done += static_cast<std::size_t>(put);
      continue;
    }
    if (put < 0 && errno == EINTR) continue;
    if (put < 0 && errno != EAGAIN) {
      m_error = "write to serial port failed: " + ErrnoText(errno);
      return kError;
    }
    switch (detail::WaitFor(m_fd, POLLOUT, m_wake[0], detail::DeadlineAfter(stallMs))) {
      case WaitResult::kReady: break;
      case WaitResult::kTimeout: m_error = "serial port does not accept output"; return kError;
      case WaitResult::kWoken: m_error = "write interrupted by shut-down"; return kError;
      case WaitResult::kHangUp: m_error = "serial port disconnected"; return kError;
      case WaitResult::kError: m_error = "poll on serial port failed: " + ErrnoText(errno); return kError;
    }
  }
  return static_cast<int>(n);
}

bool SerialPort::Purge() {
  if (m_fd < 0) return false;
  return ::tcflush(m_fd, TCIOFLUSH) == 0;
}

void SerialPort::Unblock() { detail::Wake(m_wake[1]); }

std::string ComPortDevice(int comNumber, const std::string& settingIniPath) {
  std::string device = GetProfileString(settingIniPath, "SerialPorts",
                                        "COM" + std::to_string(comNumber), "");
  if (!device.empty()) return device;
  if (comNumber < 1) return {};
  return "/dev/ttyS" + std::to_string(comNumber - 1);
}

}  // namespace platform
