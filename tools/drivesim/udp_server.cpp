/*
 * Runs one drive's UDP traffic on a worker thread: Run receives a request, Handle queues its reply
 * with a due time, SendDue sends what is ripe and SendOscillo adds the stream. Open comes before
 * Start. The reply queue and the host address are used by the worker alone, while the drive is
 * reached under the simulator's lock.
 */
#include "tools/drivesim/udp_server.h"

#include <algorithm>
#include <cstdio>

#include "platform/clock.h"
#include "tools/drivesim/responder.h"

namespace drivesim {
namespace {

constexpr int kIdlePollMs = 8;  // well inside one oscilloscope packet period

}  // namespace

UdpServer::UdpServer(Simulator* sim, SimDrive* drive, std::uint16_t port, std::uint16_t oscPort)
    : m_sim(sim), m_drive(drive), m_ip(FormatIPv4Address(drive->address)), m_port(port), m_oscPort(oscPort) {}

UdpServer::~UdpServer() { Stop(); }

bool UdpServer::Open(std::string* error) {
  if (!m_socket.Bind(m_ip, m_port)) {
    *error = m_ip + ":" + std::to_string(m_port) + ": " + m_socket.LastError();
    return false;
  }
  // The stream leaves from the drive's own address (the program accepts it only from there);
  // any free port will do.
  if (!m_oscSocket.Bind(m_ip, 0)) {
    *error = m_ip + " (oscilloscope): " + m_oscSocket.LastError();
    return false;
  }
  return true;
}

void UdpServer::Start() { m_thread = std::thread([this] { Run(); }); }

// The flag ends a loop that is busy elsewhere, and Unblock ends a waiting Receive. The joinable
// test lets the destructor call this again after an explicit Stop.
void UdpServer::Stop() {
  m_stop = true;
  m_socket.Unblock();
  if (m_thread.joinable()) m_thread.join();
}

platform::UdpSocket* UdpServer::OtherSocket(std::uint32_t ip) {
  auto it = m_others.find(ip);
  if (it != m_others.end()) return it->second.get();
  auto s = std::make_unique<platform::UdpSocket>();
  const std::string text = FormatIPv4Address(ip);
  // The request port is tried first so that only the address differs; a failed bind is not cached
  // and is tried again for the next such reply.
  if (!s->Bind(text, m_port) && !s->Bind(text, 0)) {
    std::fprintf(stderr, "drivesim: cannot reply from %s: %s\n", text.c_str(), s->LastError().c_str());
    return nullptr;
  }
  return m_others.emplace(ip, std::move(s)).first->second.get();
}

void UdpServer::Handle(const std::uint8_t* data, std::size_t n, const platform::UdpEndpoint& from, std::int64_t nowMs) {
  UdpRequest req;
  const UdpParseStatus status = ParseUdpRequest(data, n, &req);
  std::lock_guard<std::mutex> hold(m_sim->Lock());
  // Only frames with a sound CRC move the stream's target; the latest such sender wins.
  if (status == UdpParseStatus::Ok || status == UdpParseStatus::BadPayload || status == UdpParseStatus::UnknownFunction) {
    m_haveHost = true;
    m_hostIp = from.ip;
  }
  std::optional<Reply> reply = AnswerUdp(*m_drive, status, req, nowMs);
  if (!reply) return;
  m_pending.push_back({std::move(reply->bytes), nowMs + reply->delayMs, from, reply->fromOtherAddress, reply->otherAddress});
  // Replies with equal due times keep their arrival order, while a shorter delay may overtake a
  // longer one.
  std::stable_sort(m_pending.begin(), m_pending.end(),
                   [](const Pending& a, const Pending& b) { return a.dueMs < b.dueMs; });
}

void UdpServer::SendDue(std::int64_t nowMs) {
  while (!m_pending.empty() && m_pending.front().dueMs <= nowMs) {
    const Pending& p = m_pending.front();
    platform::UdpSocket* s = p.fromOther ? OtherSocket(p.otherIp) : &m_socket;
    if (s) s->SendTo(p.bytes.data(), p.bytes.size(), p.to);
    // Popped only after sending, since `p` refers to the front entry; a reply without a socket is
    // dropped here too.
    m_pending.pop_front();
  }
}

void UdpServer::SendOscillo(std::int64_t nowMs) {
  std::vector<Bytes> datagrams;
  {
    // The lock covers only the work on the drive; the sends happen after it is released.
    std::lock_guard<std::mutex> hold(m_sim->Lock());
    m_drive->drive->Advance(nowMs);
    datagrams = m_drive->drive->OscilloDue(nowMs);
    if (m_drive->plan.Offline(nowMs) || m_drive->plan.silent) datagrams.clear();
  }
  if (!m_haveHost) return;
  const platform::UdpEndpoint to{m_hostIp, m_oscPort};
  for (const Bytes& d : datagrams) m_oscSocket.SendTo(d.data(), d.size(), to);
}

void UdpServer::Run() {
  std::uint8_t buf[2048];
  while (!m_stop) {
    std::int64_t now = platform::MonotonicMs();
    int wait = kIdlePollMs;
    // A reply due in 3 ms shortens the wait to 3, an overdue one to 0, and one due in 50 leaves it
    // at 8.
    if (!m_pending.empty()) wait = static_cast<int>(std::clamp<std::int64_t>(m_pending.front().dueMs - now, 0, wait));
    platform::UdpEndpoint from;
    const int got = m_socket.Receive(buf, sizeof buf, wait, &from);
    if (got == platform::UdpSocket::kUnblocked) break;
    // Read again because Receive may have waited; reply delays count from this time, so a zero
    // delay goes out in this same pass.
    now = platform::MonotonicMs();
    if (got >= 0) Handle(buf, static_cast<std::size_t>(got), from, now);
    SendDue(now);
    SendOscillo(now);
  }
}

}  // namespace drivesim
