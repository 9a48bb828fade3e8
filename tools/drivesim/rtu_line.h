#pragma once
// One Modbus RTU line seen from its slaves: bytes in as they arrive, replies out with the time
// they may leave. Requests for stations that are not simulated here are passed over, as on a
// shared bus. No threads, no descriptors: the serial server feeds it.
#include <cstdint>
#include <vector>

#include "tools/drivesim/responder.h"
#include "tools/drivesim/simulator.h"

namespace drivesim {

struct LineTiming {
  bool enabled = true;
  int baud = 19200;
  // One character on the wire: start, 8 data, parity or second stop, stop.
  double CharUs() const { return 11e6 / baud; }
  // The silence that ends a frame and precedes a reply: 3.5 characters, and a fixed 1.75 ms
  // above 19200 baud, as Modbus asks; kept to the microsecond, never rounded up.
  std::int64_t SilenceUs() const { return baud > 19200 ? 1750 : static_cast<std::int64_t>(3.5 * CharUs() + 0.5); }
};

struct TimedReply {
  Bytes bytes;
  std::int64_t dueUs = 0;  // not before (monotonic microseconds)
};

class RtuLine {
 public:
  RtuLine(Simulator* sim, LineTiming timing) : m_sim(sim), m_timing(timing) {}

  // Bytes that arrived at `nowUs` (monotonic microseconds). Takes the simulator's lock while a
  // drive answers.
  std::vector<TimedReply> Feed(const std::uint8_t* data, std::size_t n, std::int64_t nowUs);
  // The line has been quiet since the last bytes: incomplete frames are given up.
  std::vector<TimedReply> Gap(std::int64_t nowUs);
  bool Pending() const { return !m_buffer.empty(); }
  const LineTiming& Timing() const { return m_timing; }
  std::uint64_t FramesSeen() const { return m_frames; }
  std::uint64_t BytesDropped() const { return m_dropped; }

 private:
  std::vector<TimedReply> Decode(bool atGap, std::int64_t nowUs);

  Simulator* m_sim;
  LineTiming m_timing;
  std::vector<std::uint8_t> m_buffer;
  std::uint64_t m_frames = 0;
  std::uint64_t m_dropped = 0;
};

}  // namespace drivesim
