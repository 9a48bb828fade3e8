/*
 * Drives a non-blocking TCP socket from a thread that waits in poll and turns readiness into calls
 * on the link. Open creates the socket, the wake pipe and the thread; Run first waits for the
 * connect to finish, then for input. Close sets the stop flag, wakes the poll and joins the thread
 * unless it is running on it. m_mutex guards the descriptor and is free during notifications,
 * because the link calls back into methods that take it.
 */
#include "communicate/tcp_socket.h"

#include "communicate/tcp_link.h"

#include "platform/udp.h"
#include "platform/wake_wait.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

CTCPSlaveSocket::~CTCPSlaveSocket() { Close(); }

bool CTCPSlaveSocket::Open(std::uint32_t ip, std::uint16_t port, std::string* error) {
  // Joins the thread of an earlier connection as well as closing its socket: assigning to a
  // std::thread that is still joinable ends the program.
  Close();
  std::lock_guard<std::mutex> g(m_mutex);
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (fd < 0) {
    *error = "cannot create a TCP socket: " + platform::detail::ErrnoText(errno);
    return false;
  }
  if (!platform::detail::OpenWakePipe(m_wake, error)) {
    ::close(fd);
    return false;
  }
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(port);
  addr.sin_addr.s_addr = htonl(ip);
  // EINPROGRESS is the usual answer for a non-blocking socket; Run learns the outcome later.
  if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 && errno != EINPROGRESS) {
    *error = "cannot connect to TCP " + platform::FormatIPv4(ip) + ":" + std::to_string(port) + ": " +
             platform::detail::ErrnoText(errno);
    ::close(fd);
    platform::detail::CloseFd(m_wake[0]);
    platform::detail::CloseFd(m_wake[1]);
    return false;
  }
  m_fd = fd;
  m_bStop.store(false);
  // Run begins by taking m_mutex, still held here, so it cannot read the descriptors before Open
  // is done.
  m_thread = std::thread([this] { Run(); });
  return true;
}

void CTCPSlaveSocket::JoinUnlessSelf() {
  // A thread that joined itself would wait for its own end.
  if (m_thread.joinable() && m_thread.get_id() != std::this_thread::get_id()) m_thread.join();
}

void CTCPSlaveSocket::Close() {
  m_bStop.store(true);
  {
    // The lock is released before the join: a notification in progress may need it in Receive or
    // LocalName, and holding it would deadlock.
    std::lock_guard<std::mutex> g(m_mutex);
    platform::detail::Wake(m_wake[1]);
  }
  // Closed from one of its own notifications, the thread ends when that returns and is joined
  // by the next Open or Close from another thread.
  JoinUnlessSelf();
  std::lock_guard<std::mutex> g(m_mutex);
  platform::detail::CloseFd(m_fd);
  // On the notification thread the pipe is kept; the later Close that joins the thread releases
  // it.
  if (!m_thread.joinable() || m_thread.get_id() != std::this_thread::get_id()) {
    platform::detail::CloseFd(m_wake[0]);
    platform::detail::CloseFd(m_wake[1]);
  }
}

bool CTCPSlaveSocket::IsOpen() const {
  std::lock_guard<std::mutex> g(m_mutex);
  return m_fd >= 0;
}

int CTCPSlaveSocket::Handle() const {
  std::lock_guard<std::mutex> g(m_mutex);
  return m_fd;
}

bool CTCPSlaveSocket::LocalName(std::uint32_t* ip, std::uint16_t* port) const {
  std::lock_guard<std::mutex> g(m_mutex);
  sockaddr_in addr{};
  socklen_t len = sizeof addr;
  if (m_fd < 0 || ::getsockname(m_fd, reinterpret_cast<sockaddr*>(&addr), &len) != 0) return false;
  *ip = ntohl(addr.sin_addr.s_addr);
  *port = ntohs(addr.sin_port);
  return true;
}

int CTCPSlaveSocket::Receive(std::uint8_t* buf, std::size_t n) {
  std::lock_guard<std::mutex> g(m_mutex);
  if (m_fd < 0) return -1;
  for (;;) {
    const ssize_t got = ::recv(m_fd, buf, n, MSG_DONTWAIT);
    if (got >= 0) return static_cast<int>(got);
    if (errno == EINTR) continue;
    // A reset or any other failure ends the stream like the peer's close.
    return errno == EAGAIN || errno == EWOULDBLOCK ? -1 : 0;
  }
}

// The socket may take only part: if 600 of 1000 bytes go, the next pass sends 400 from offset 600.
// False can therefore follow a partial send. The mutex is held throughout, so the bytes of two
// senders do not mix, and Close waits meanwhile.
bool CTCPSlaveSocket::Send(const std::uint8_t* buf, std::size_t n) {
  std::lock_guard<std::mutex> g(m_mutex);
  std::size_t done = 0;
  while (m_fd >= 0 && done < n) {
    // MSG_NOSIGNAL turns a send on a broken connection into an error return; SIGPIPE would by
    // default end the process.
    const ssize_t put = ::send(m_fd, buf + done, n - done, MSG_NOSIGNAL);
    if (put > 0) {
      done += static_cast<std::size_t>(put);
    } else if (put < 0 && errno == EINTR) {
      continue;
    } else if (put < 0 && errno == EAGAIN) {
      pollfd p{m_fd, POLLOUT, 0};
      // The 1000 ms bound each wait for room, not the whole send.
      if (::poll(&p, 1, 1000) <= 0) return false;  // a peer that stopped reading: give up
    } else {
      return false;
    }
  }
  return done == n;
}

void CTCPSlaveSocket::OnConnect(int error) {
  if (m_pLink) m_pLink->SlaveConnect(error);
}

void CTCPSlaveSocket::OnClose(int /*error*/) {
  if (m_pLink) m_pLink->SlaveClose();
}

void CTCPSlaveSocket::OnReceive(int /*error*/) {
  if (m_pLink) m_pLink->SlaveRecv();
}

void CTCPSlaveSocket::Run() {
  int fd = -1, wake = -1;
  {
    std::lock_guard<std::mutex> g(m_mutex);
    fd = m_fd;
    wake = m_wake[0];
  }
  bool connected = false;
  while (!m_bStop.load()) {
    // A connecting socket turns writable when the attempt ends, well or badly. After that only
    // input is awaited, since a connected socket is nearly always writable and the loop would
    // spin.
    pollfd fds[2] = {{fd, static_cast<short>(connected ? POLLIN : POLLOUT), 0}, {wake, POLLIN, 0}};
    // There is no time-out, so an idle wait ends only through the socket, the wake pipe or a
    // signal.
    const int ready = ::poll(fds, 2, -1);
    if (ready < 0 && errno == EINTR) continue;
    if (ready < 0 || fds[1].revents || m_bStop.load()) break;
    if (!connected) {
      int err = 0;
      socklen_t len = sizeof err;
      // SO_ERROR holds the outcome of the connect: 0 for success, else an errno value such as
      // ECONNREFUSED.
      if (::getsockopt(fd, SOL_SOCKET, SO_ERROR, &err, &len) != 0) err = errno;
      OnConnect(err);
      if (err != 0) break;
      connected = true;
    } else if (fds[0].revents & (POLLIN | POLLHUP | POLLERR)) {
      // Hang-up and error are reported as input too: once pending data is read, Receive returns 0
      // and the link closes on that.
      OnReceive(0);
    }
  }
}
