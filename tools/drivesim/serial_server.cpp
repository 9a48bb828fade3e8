#include "tools/drivesim/serial_server.h"

#include <algorithm>
#include <chrono>
#include <cmath>

#include "platform/clock.h"

namespace drivesim {
namespace {

// Without wire timing a frame still ends where the bytes stop; this long a pause counts.
constexpr int kUntimedGapMs = 5;
constexpr int kIdlePollMs = 10;

}  // namespace

SerialServer::SerialServer(Simulator* sim, std::unique_ptr<ByteLink> link, LineTiming timing)
    : m_sim(sim), m_link(std::move(link)), m_line(sim, timing) {}

SerialServer::~SerialServer() { Stop(); }

void SerialServer::Start() { m_thread = std::thread([this] { Run(); }); }

void SerialServer::Stop() {
  m_stop = true;
  if (m_link) m_link->Unblock();
  if (m_thread.joinable()) m_thread.join();
}

void SerialServer::SendPaced(const Bytes& bytes) {
  const LineTiming& t = m_line.Timing();
  if (!t.enabled) {
    m_link->Write(bytes.data(), bytes.size());
    return;
  }
  // Characters leave one by one at the baud rate; a write of a whole frame would reach the
  // master at once, which no real line does.
  const auto start = std::chrono::steady_clock::now();
  for (std::size_t i = 0; i < bytes.size() && !m_stop; ++i) {
    std::this_thread::sleep_until(start + std::chrono::microseconds(static_cast<long>(i * t.CharMs() * 1000)));
    m_link->Write(&bytes[i], 1);
  }
}

void SerialServer::Run() {
  const LineTiming& t = m_line.Timing();
  const int gapMs = t.enabled ? std::max(1, static_cast<int>(std::ceil(t.SilenceMs()))) : kUntimedGapMs;
  std::uint8_t buf[512];
  while (!m_stop) {
    std::int64_t now = platform::MonotonicMs();
    int wait = m_line.Pending() ? gapMs : kIdlePollMs;
    if (!m_pending.empty()) wait = static_cast<int>(std::clamp<std::int64_t>(m_pending.front().dueMs - now, 0, wait));
    const int got = m_link->Read(buf, sizeof buf, wait);
    if (got == -3) break;
    now = platform::MonotonicMs();
    std::vector<TimedReply> replies;
    if (got > 0) {
      replies = m_line.Feed(buf, static_cast<std::size_t>(got), now);
    } else if (got == 0 && m_line.Pending()) {
      replies = m_line.Gap(now);
    } else if (got < 0) {
      std::this_thread::sleep_for(std::chrono::milliseconds(kIdlePollMs));  // a device that went away
    }
    for (TimedReply& r : replies) m_pending.push_back(std::move(r));
    std::stable_sort(m_pending.begin(), m_pending.end(),
                     [](const TimedReply& a, const TimedReply& b) { return a.dueMs < b.dueMs; });
    while (!m_pending.empty() && m_pending.front().dueMs <= platform::MonotonicMs()) {
      SendPaced(m_pending.front().bytes);
      m_pending.pop_front();
    }
    std::lock_guard<std::mutex> hold(m_sim->Lock());
    for (auto& d : m_sim->Drives()) {
      if (d->link == LinkKind::Serial) d->drive->Advance(platform::MonotonicMs());
    }
  }
}

}  // namespace drivesim
