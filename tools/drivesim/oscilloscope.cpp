#include "tools/drivesim/oscilloscope.h"

#include <algorithm>

namespace drivesim {

void OscilloStream::OnStart() { m_started = true; }

void OscilloStream::OnRun(std::int64_t nowMs) {
  if (!m_armed) {
    m_armed = true;
    m_sequence = 1;  // a new recording starts counting again
    m_nextLiveMs = nowMs;
  }
}

void OscilloStream::OnHalt() {
  m_armed = false;
  m_started = false;
}

void OscilloStream::OnSelect(std::size_t offset, const std::vector<std::uint16_t>& words, std::int64_t nowMs) {
  const std::size_t size = static_cast<std::size_t>(std::max(m_profile->osc.selectCount, 0));
  if (m_block.size() != size) m_block.assign(size, 0);
  for (std::size_t i = 0; i < words.size() && offset + i < m_block.size(); ++i) m_block[offset + i] = words[i];
  // Word j of the block names the channel (from 1) that shows the signal whose selection slot
  // is first + j; channels come out in channel order.
  m_selection.clear();
  for (std::size_t j = 0; j < m_block.size(); ++j) {
    if (m_block[j] == 0) continue;
    const int slot = m_profile->osc.selectFirst + static_cast<int>(j);
    for (const SignalSpec& s : m_profile->signals) {
      if (s.selectSlot == slot) {
        m_selection.push_back({m_block[j], s.reg});
        break;
      }
    }
  }
  std::sort(m_selection.begin(), m_selection.end(),
            [](const Channel& a, const Channel& b) { return a.channel < b.channel; });
  if (m_armed) m_nextLiveMs = std::max(m_nextLiveMs, nowMs);
}

void OscilloStream::OnFaultUpload(std::int64_t nowMs) {
  m_uploadChannels = m_selection;
  if (m_uploadChannels.empty()) {
    // Nothing selected: the drive records its first word signals.
    std::uint16_t channel = 1;
    for (const SignalSpec& s : m_profile->signals) {
      if (s.kind == 1 || s.kind == 2) continue;
      m_uploadChannels.push_back({channel, s.reg});
      if (++channel > 4) break;
    }
  }
  if (m_uploadChannels.empty()) return;
  m_uploadLeft = kUploadPackets;
  m_uploadSequence = 0;
  m_nextUploadMs = nowMs;
  m_faultTimeMs = nowMs - kUploadPackets * kPacketMs;
}

std::vector<OscilloBody> OscilloStream::Bodies(const std::vector<Channel>& channels, double t0,
                                               const Sampler& sample) const {
  std::vector<OscilloBody> bodies;
  for (const Channel& c : channels) {
    OscilloBody b;
    b.channel = c.channel;
    b.signal = c.signal;
    for (int i = 0; i < 64; ++i) b.samples[i] = sample(c.signal, t0 + i * (kPacketMs / 64.0));
    bodies.push_back(b);
  }
  return bodies;
}

std::vector<Bytes> OscilloStream::Due(std::int64_t nowMs, const Sampler& sample) {
  std::vector<Bytes> out;
  // A stalled caller does not get a burst of stale packets: at most one second is caught up.
  if (Streaming()) {
    if (nowMs - m_nextLiveMs > 1000) m_nextLiveMs = nowMs - 1000;
    while (m_nextLiveMs + kPacketMs <= nowMs) {
      out.push_back(BuildOscilloDatagram(m_sequence++, 0, Bodies(m_selection, static_cast<double>(m_nextLiveMs), sample)));
      m_nextLiveMs += kPacketMs;
    }
  }
  while (m_uploadLeft > 0 && m_nextUploadMs <= nowMs) {
    const double t0 = static_cast<double>(m_faultTimeMs + static_cast<std::int64_t>(m_uploadSequence) * kPacketMs);
    out.push_back(BuildOscilloDatagram(m_uploadSequence++, 0, Bodies(m_uploadChannels, t0, sample)));
    --m_uploadLeft;
    m_nextUploadMs += kPacketMs;
  }
  return out;
}

}  // namespace drivesim
