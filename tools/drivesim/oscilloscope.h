#pragma once
// The drive's side of the oscilloscope: the start/run/select/halt handshake, the selection
// block, the live stream of one datagram per 32 ms and the upload of the waveform recorded at
// the last fault. Time is handed in; nothing here sleeps or sends.
#include <cstdint>
#include <functional>
#include <vector>

#include "tools/drivesim/drive_profile.h"
#include "tools/drivesim/udp_frame.h"

namespace drivesim {

class OscilloStream {
 public:
  static constexpr int kPacketMs = 32;      // 64 samples per body per packet
  static constexpr int kUploadPackets = 32; // about one second of recorded waveform

  explicit OscilloStream(const DriveProfile* profile) : m_profile(profile) {}

  // A handshake register was written (the caller has checked that it is one of ours).
  void OnStart();
  void OnRun(std::int64_t nowMs);
  void OnHalt();
  void OnFaultUpload(std::int64_t nowMs);
  // Words written into the selection block, `offset` words after its first register.
  void OnSelect(std::size_t offset, const std::vector<std::uint16_t>& words, std::int64_t nowMs);

  bool Streaming() const { return m_armed && !m_selection.empty(); }
  bool Uploading() const { return m_uploadLeft > 0; }
  std::uint32_t Sequence() const { return m_sequence; }
  struct Channel {
    std::uint16_t channel;  // from 1
    std::uint16_t signal;
  };
  const std::vector<Channel>& Selection() const { return m_selection; }

  // Datagrams due by `nowMs`: the live stream and the upload. `sample(signal, tMs)` gives a
  // signal's value at a time.
  using Sampler = std::function<std::uint16_t(std::uint16_t signal, double tMs)>;
  std::vector<Bytes> Due(std::int64_t nowMs, const Sampler& sample);

 private:
  std::vector<OscilloBody> Bodies(const std::vector<Channel>& channels, double t0, const Sampler& sample) const;

  const DriveProfile* m_profile;
  bool m_started = false;
  bool m_armed = false;
  std::vector<std::uint16_t> m_block;   // the selection block as written
  std::vector<Channel> m_selection;
  std::uint32_t m_sequence = 0;         // of the next live datagram
  std::int64_t m_nextLiveMs = 0;
  std::vector<Channel> m_uploadChannels;
  int m_uploadLeft = 0;
  std::uint32_t m_uploadSequence = 0;
  std::int64_t m_nextUploadMs = 0;
  std::int64_t m_faultTimeMs = 0;
};

}  // namespace drivesim
