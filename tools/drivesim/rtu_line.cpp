/*
 * Collects the line's bytes, cuts requests out of them and turns the drives' answers into replies
 * with a due time. Feed and Gap share Decode; only Gap makes it give up an unfinished frame.
 * Undecided bytes stay in the buffer for the next call.
 */
#include "tools/drivesim/rtu_line.h"

namespace drivesim {

std::vector<TimedReply> RtuLine::Feed(const std::uint8_t* data, std::size_t n, std::int64_t nowUs) {
  m_buffer.insert(m_buffer.end(), data, data + n);
  return Decode(false, nowUs);
}

std::vector<TimedReply> RtuLine::Gap(std::int64_t nowUs) { return Decode(true, nowUs); }

std::vector<TimedReply> RtuLine::Decode(bool atGap, std::int64_t nowUs) {
  const std::int64_t nowMs = nowUs / 1000;
  std::vector<TimedReply> out;
  std::size_t pos = 0;
  while (pos < m_buffer.size()) {
    RtuRequest req;
    const RtuDecodeResult res = DecodeRtuRequest(m_buffer.data() + pos, m_buffer.size() - pos, atGap, &req);
    if (res.status == RtuDecodeStatus::NeedMore) break;
    if (res.status == RtuDecodeStatus::DropByte) {
      ++pos;
      ++m_dropped;
      continue;
    }
    pos += res.length;
    ++m_frames;
    std::lock_guard<std::mutex> hold(m_sim->Lock());
    SimDrive* d = m_sim->Find(LinkKind::Serial, req.station);
    // The frame is already counted and passed, so another station's request is skipped whole.
    if (!d) continue;
    std::optional<Reply> reply = AnswerRtu(*d, req, nowMs);
    if (!reply) continue;
    const std::int64_t silenceUs = m_timing.enabled ? m_timing.SilenceUs() : 0;
    // With a 5 ms delay at 19200 baud the reply is due 5000 + 2005 = 7005 us after nowUs.
    out.push_back({std::move(reply->bytes), nowUs + 1000 * static_cast<std::int64_t>(reply->delayMs) + silenceUs});
  }
  m_buffer.erase(m_buffer.begin(), m_buffer.begin() + static_cast<std::ptrdiff_t>(pos));
  return out;
}

}  // namespace drivesim
