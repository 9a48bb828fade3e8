#pragma once
// The UDP request protocol with its 16-byte little-endian header, as the drive sees it, and
// the oscilloscope datagrams the drive sends unasked.
//
//   0 CRC-16 over bytes 2..end   2 function   3 kind (0 request, 1 reply, 2 oscilloscope)
//   4 tag (echoed)   8 reserved   12 payload length   16 payload
#include <cstddef>
#include <cstdint>
#include <vector>

#include "tools/drivesim/wire.h"

namespace drivesim {

constexpr std::size_t kUdpHeader = 16;
constexpr std::uint8_t kUdpRead = 3;
constexpr std::uint8_t kUdpWriteOne = 6;
constexpr std::uint8_t kUdpWriteMany = 7;
constexpr std::uint8_t kUdpKeepAlive = 8;
constexpr std::uint8_t kUdpOscillo = 10;
constexpr std::uint32_t kUdpMaxCount = 100;  // registers per read or block write

struct UdpRequest {
  std::uint8_t function = 0;
  std::uint32_t tag = 0;
  std::uint32_t reg = 0;
  std::uint32_t count = 0;
  std::vector<std::uint16_t> values;  // function 6: one; function 7: count
  std::uint32_t address = 0;          // function 8: the address the master believes we have
};

enum class UdpParseStatus {
  Ok,
  Ignored,     // too short, not a request, or a length that does not fit: a drive stays quiet
  BadCrc,      // quiet as well, counted for the log
  BadPayload,  // header sound, payload does not fit its function: status 3
  UnknownFunction,  // status 1
};

UdpParseStatus ParseUdpRequest(const std::uint8_t* data, std::size_t n, UdpRequest* out);

// A reply frame: header with kind 1 and the echoed tag, then the payload. Function 3 carries
// status, three zero bytes, the count and the values; 6 and 7 carry status, three zero bytes,
// the register and the value or count; 8 echoes the address.
Bytes BuildUdpReadReply(std::uint32_t tag, std::uint8_t status, std::uint32_t count,
                        const std::vector<std::uint16_t>& values);
Bytes BuildUdpWriteReply(std::uint8_t function, std::uint32_t tag, std::uint8_t status,
                         std::uint32_t reg, std::uint32_t valueOrCount);
Bytes BuildUdpKeepAliveReply(std::uint32_t tag, std::uint32_t address);
// Any header and payload; fills the payload length and the CRC.
Bytes BuildUdpFrame(std::uint8_t function, std::uint8_t kind, std::uint32_t tag, const Bytes& payload);
// Recomputes the CRC of a finished frame (after a deliberate change to it).
void SealUdpFrame(Bytes& frame);

// One unit of the oscilloscope stream: channel counted from 1, the signal's register, 64
// samples.
struct OscilloBody {
  std::uint16_t channel = 0;
  std::uint16_t signal = 0;
  std::uint16_t samples[64] = {};
};
constexpr std::size_t kOscilloBodyBytes = 132;

// Function 10, kind 2; offset 4 the sequence number, 16 the body count, 18 `word`, then the
// bodies; payload length 4 + 132 x bodies.
Bytes BuildOscilloDatagram(std::uint32_t sequence, std::uint16_t word, const std::vector<OscilloBody>& bodies);

}  // namespace drivesim
