#pragma once
// Modbus RTU as the drive sees it: requests from the master are decoded from a byte stream
// that may hold noise, partial frames and other stations' traffic; replies are built whole.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "tools/drivesim/wire.h"

namespace drivesim {

struct RtuRequest {
  std::uint8_t station = 0;
  std::uint8_t function = 0;
  std::uint16_t reg = 0;
  std::uint16_t count = 0;             // function 3 and 16; 1 for function 6
  std::vector<std::uint16_t> values;   // function 6 (one) and 16
  bool malformed = false;              // CRC good, but counts inconsistent: exception 3
};

enum class RtuDecodeStatus { NeedMore, DropByte, Frame };

struct RtuDecodeResult {
  RtuDecodeStatus status = RtuDecodeStatus::NeedMore;
  std::size_t length = 0;  // bytes of the frame, for Frame
};

// Looks at the start of `data`. Functions 3, 6 and 16 have a known length; any other function is
// taken as a frame when some prefix of what arrived carries a matching CRC (a real slave then
// answers exception 1). `atGap` says the line has gone quiet: a frame that still needs bytes
// will not be completed, so its first byte is dropped and decoding resynchronises.
RtuDecodeResult DecodeRtuRequest(const std::uint8_t* data, std::size_t n, bool atGap, RtuRequest* out);

Bytes BuildRtuReadReply(std::uint8_t station, const std::vector<std::uint16_t>& values);
Bytes BuildRtuWriteSingleReply(std::uint8_t station, std::uint16_t reg, std::uint16_t value);
Bytes BuildRtuWriteMultiReply(std::uint8_t station, std::uint16_t reg, std::uint16_t count);
Bytes BuildRtuException(std::uint8_t station, std::uint8_t function, std::uint8_t code);
// Appends the CRC of everything before it, low byte first.
void AppendCrc(Bytes& frame);

// Longest Modbus RTU frame.
constexpr std::size_t kRtuMaxFrame = 256;

}  // namespace drivesim
