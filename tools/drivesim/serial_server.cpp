#include "tools/drivesim/serial_server.h"

#include <sys/prctl.h>

#include <algorithm>
#include <chrono>

#include "platform/clock.h"

namespace drivesim {
namespace {

// Without wire timing a frame still ends where the bytes stop; this long a pause counts.
constexpr int kUntimedGapMs = 5;
constexpr int kIdlePollMs = 10;
// A reply due this soon is waited for by a precise sleep rather than a read that may wake late.
constexpr std::int64_t kPreciseWaitUs = 2000;

using SteadyClock = std::chrono::steady_clock;

std::int64_t NowUs() {
  return std::chrono::duration_cast<std::chrono::microseconds>(SteadyClock::now().time_since_epoch()).count();
}

void SleepUntilUs(std::int64_t us) {
  std::this_thread::sleep_until(SteadyClock::time_point(std::chrono::microseconds(us)));
}

// The silence before a reply and the character that ends it keep their time even on a loaded
// machine: the last stretch before each is waited for busily, since a sleep here wakes about
// 100 us late (a late start would lengthen the silence by as much).
constexpr std::int64_t kFinalSpinUs = 250;

void WaitPreciselyUntilUs(std::int64_t us) {
  SleepUntilUs(us - kFinalSpinUs);
  while (NowUs() < us) {
  }
}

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
  // Characters leave one by one at the baud rate, each when its stop bit has ended; a write of
  // a whole frame would reach the master at once, which no real line does.
  const std::int64_t start = NowUs();
  for (std::size_t i = 0; i < bytes.size() && !m_stop; ++i) {
    const std::int64_t due = start + static_cast<std::int64_t>(static_cast<double>(i + 1) * t.CharUs() + 0.5);
    if (i + 1 == bytes.size())
      WaitPreciselyUntilUs(due);
    else
      SleepUntilUs(due);
    m_link->Write(&bytes[i], 1);
  }
}

void SerialServer::SendDue() {
  while (!m_pending.empty() && m_pending.front().dueUs <= NowUs()) {
    SendPaced(m_pending.front().bytes);
    m_pending.pop_front();
  }
}

void SerialServer::Run() {
  // The wire's timing lives in fractions of a millisecond: no slack on this thread's sleeps.
  ::prctl(PR_SET_TIMERSLACK, 1UL, 0UL, 0UL, 0UL);
  const LineTiming& t = m_line.Timing();
  // A frame that stops short is given up after a silence, counted in whole milliseconds of the
  // read's wait; only broken frames depend on it.
  const int gapMs = t.enabled ? static_cast<int>((t.SilenceUs() + 999) / 1000) : kUntimedGapMs;
  std::uint8_t buf[512];
  while (!m_stop) {
    std::int64_t now = NowUs();
    if (!m_pending.empty() && m_pending.front().dueUs - now <= kPreciseWaitUs) {
      WaitPreciselyUntilUs(m_pending.front().dueUs);
      SendDue();
      continue;
    }
    int wait = m_line.Pending() ? gapMs : kIdlePollMs;
    if (!m_pending.empty())
      wait = static_cast<int>(std::clamp<std::int64_t>((m_pending.front().dueUs - now - kPreciseWaitUs) / 1000, 0, wait));
    const int got = m_link->Read(buf, sizeof buf, wait);
    if (got == -3) break;
    now = NowUs();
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
                     [](const TimedReply& a, const TimedReply& b) { return a.dueUs < b.dueUs; });
    SendDue();
    std::lock_guard<std::mutex> hold(m_sim->Lock());
    for (auto& d : m_sim->Drives()) {
      if (d->link == LinkKind::Serial) d->drive->Advance(platform::MonotonicMs());
    }
  }
}

}  // namespace drivesim
