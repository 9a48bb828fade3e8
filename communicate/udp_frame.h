#pragma once
// The system's own UDP protocol: a 16-byte little-endian header (CRC-16 over bytes 2.., function,
// kind, tag, reserved, payload length) and a payload per function; and the oscilloscope stream.
#include "communicate/commu_types.h"
#include "communicate/reply_check.h"

#include <cstddef>
#include <cstdint>

namespace kvcomm {

constexpr std::size_t kUdpHeaderBytes = 16;
constexpr std::size_t kUdpMaxReply = 1024;
constexpr std::size_t kOscilloMaxDatagram = 32768;
constexpr std::uint8_t kUdpKindRequest = 0;
constexpr std::uint8_t kUdpKindReply = 1;
constexpr std::uint8_t kUdpKindOscillo = 2;
constexpr std::uint8_t kUdpFunctionOscillo = 10;

// Frames the request of `task` into out (cap >= 256); the frame length, or 0 for a function
// or count the protocol cannot carry.
std::size_t BuildUdpRequest(const tagTaskItem& task, std::uint8_t* out, std::size_t cap);

// Checks a datagram from `source` against the request in flight. On Complete of a read with
// status 0 the values are written to values[0..task.count); any other status leaves them.
ReplyCheck CheckUdpReply(const tagTaskItem& task, const std::uint8_t* dgram, std::size_t length,
                         std::uint32_t source, std::uint16_t* values);

struct OscilloDatagram {
  std::uint16_t bodyCount = 0;
  std::uint16_t value18 = 0;
  std::uint32_t value4 = 0;
  const std::uint8_t* bodies = nullptr;  // bodyCount bodies of 132 bytes each
};

// True when the datagram is a well-formed oscilloscope datagram (its CRC is not checked).
bool ParseOscilloDatagram(const std::uint8_t* dgram, std::size_t length, OscilloDatagram* out);

}  // namespace kvcomm
