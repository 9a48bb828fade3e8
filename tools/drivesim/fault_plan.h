#pragma once
// What a drive does wrong on purpose, set by command-line flags and the control channel.
#include <cstdint>
#include <limits>

namespace drivesim {

struct FaultPlan {
  bool silent = false;          // no reply at all
  int delayMs = 0;              // reply this much later
  bool badCrc = false;          // reply with a corrupted CRC
  bool wrongLength = false;     // reply whose length or count does not fit the request
  bool wrongEcho = false;       // reply that echoes another value, register, count or tag
  std::uint8_t exception = 0;   // answer every request with this exception code
  int dropEvery = 0;            // stay quiet on every k-th request
  bool otherAddress = false;    // reply from another station or IPv4 address
  std::uint32_t otherAddressValue = 0;
  std::int64_t offlineUntilMs = 0;  // quiet until then; kForever until "online"

  static constexpr std::int64_t kForever = std::numeric_limits<std::int64_t>::max();
  std::uint64_t requests = 0;   // requests seen, for dropEvery

  bool Offline(std::int64_t nowMs) const { return offlineUntilMs != 0 && nowMs < offlineUntilMs; }
  // Counts the request; true when it gets no reply (offline, silent or dropped).
  bool Swallows(std::int64_t nowMs) {
    ++requests;
    if (Offline(nowMs) || silent) return true;
    return dropEvery > 0 && requests % static_cast<std::uint64_t>(dropEvery) == 0;
  }
};

}  // namespace drivesim
