#pragma once
// Turns one request addressed to a simulated drive into its reply, with the drive's fault plan
// applied: the part of both protocols that is the same whatever carries the bytes.
#include <cstdint>
#include <optional>

#include "tools/drivesim/rtu_frame.h"
#include "tools/drivesim/simulator.h"
#include "tools/drivesim/udp_frame.h"

namespace drivesim {

struct Reply {
  Bytes bytes;
  int delayMs = 0;
  bool fromOtherAddress = false;  // UDP: send from this other IPv4 address
  std::uint32_t otherAddress = 0;
};

// The caller holds the simulator's lock. Empty when the drive stays quiet.
std::optional<Reply> AnswerRtu(SimDrive& d, const RtuRequest& req, std::int64_t nowMs);
std::optional<Reply> AnswerUdp(SimDrive& d, UdpParseStatus status, const UdpRequest& req, std::int64_t nowMs);

}  // namespace drivesim
