/*
 * Recognises a request at the start of a byte buffer and builds complete replies. DecodeRtuRequest
 * derives the frame length from the function code; DecodeKnown then waits for that many bytes,
 * checks the CRC and only afterwards fills in the request. The result tells the caller to wait, to
 * skip one byte or to consume a frame, and is meant to be asked for again from the new position.
 * The builders finish with AppendCrc, since the CRC covers everything before it.
 */
#include "tools/drivesim/rtu_frame.h"

#include "tools/drivesim/crc16.h"

namespace drivesim {
namespace {

bool CrcMatches(const std::uint8_t* data, std::size_t length) {
  // Station, function and two CRC bytes are the least a frame can have; this also keeps length - 2
  // from wrapping.
  if (length < 4) return false;
  const std::uint16_t crc = Crc16(data, length - 2);
  return data[length - 2] == static_cast<std::uint8_t>(crc) && data[length - 1] == static_cast<std::uint8_t>(crc >> 8);
}

RtuDecodeResult Need(bool atGap) {
  return {atGap ? RtuDecodeStatus::DropByte : RtuDecodeStatus::NeedMore, 0};
}

RtuDecodeResult DecodeKnown(const std::uint8_t* data, std::size_t n, std::size_t length, bool atGap, RtuRequest* out) {
  if (n < length) return Need(atGap);
  // Only one byte is given up, not the whole length: a real frame may begin anywhere inside these
  // bytes.
  if (!CrcMatches(data, length)) return {RtuDecodeStatus::DropByte, 0};
  out->station = data[0];
  out->function = data[1];
  out->reg = get_u16be(data + 2);
  out->values.clear();
  out->malformed = false;
  // Function 6 has its value where the others have their count.
  if (data[1] == 6) {
    out->count = 1;
    out->values.push_back(get_u16be(data + 4));
  } else {
    out->count = get_u16be(data + 4);
  }
  if (data[1] == 16) {
    const std::size_t byteCount = data[6];
    // Two registers need a byte count of 4. A mismatch still counts as a frame, so it is consumed
    // whole and can be answered; when the counts agree, the loop below stays inside the checked
    // length.
    if (byteCount != 2u * out->count || out->count == 0) {
      out->malformed = true;
    } else {
      for (std::size_t i = 0; i < out->count; ++i) out->values.push_back(get_u16be(data + 7 + 2 * i));
    }
  }
  return {RtuDecodeStatus::Frame, length};
}

}  // namespace

RtuDecodeResult DecodeRtuRequest(const std::uint8_t* data, std::size_t n, bool atGap, RtuRequest* out) {
  if (n < 2) return Need(atGap);
  switch (data[1]) {
    case 3:
    case 6:
      return DecodeKnown(data, n, 8, atGap, out);
    case 16:
      // The byte count sits at index 6 and decides the length: two registers give 9 + 4 = 13
      // bytes, CRC included.
      if (n < 7) return Need(atGap);
      return DecodeKnown(data, n, 9 + static_cast<std::size_t>(data[6]), atGap, out);
    default: {
      // Unknown function: its length is unknown, so the shortest prefix with a good CRC wins,
      // and only once the line is quiet (a longer frame could still be arriving).
      if (!atGap) return {RtuDecodeStatus::NeedMore, 0};
      const std::size_t limit = n < kRtuMaxFrame ? n : kRtuMaxFrame;
      for (std::size_t length = 4; length <= limit; ++length) {
        if (CrcMatches(data, length)) {
          *out = RtuRequest{};
          out->station = data[0];
          out->function = data[1];
          return {RtuDecodeStatus::Frame, length};
        }
      }
      return {RtuDecodeStatus::DropByte, 0};
    }
  }
}

void AppendCrc(Bytes& frame) {
  const std::uint16_t crc = Crc16(frame.data(), frame.size());
  put_u16le(frame, crc);
}

Bytes BuildRtuReadReply(std::uint8_t station, const std::vector<std::uint16_t>& values) {
  // The count is a single byte, so the caller must pass no more than 127 values.
  Bytes f{station, 3, static_cast<std::uint8_t>(2 * values.size())};
  for (std::uint16_t v : values) put_u16be(f, v);
  AppendCrc(f);
  return f;
}

Bytes BuildRtuWriteSingleReply(std::uint8_t station, std::uint16_t reg, std::uint16_t value) {
  Bytes f{station, 6};
  put_u16be(f, reg);
  put_u16be(f, value);
  AppendCrc(f);
  return f;
}

Bytes BuildRtuWriteMultiReply(std::uint8_t station, std::uint16_t reg, std::uint16_t count) {
  Bytes f{station, 16};
  put_u16be(f, reg);
  put_u16be(f, count);
  AppendCrc(f);
  return f;
}

Bytes BuildRtuException(std::uint8_t station, std::uint8_t function, std::uint8_t code) {
  // The high bit marks an exception: function 3 is answered as 0x83.
  Bytes f{station, static_cast<std::uint8_t>(function | 0x80), code};
  AppendCrc(f);
  return f;
}

}  // namespace drivesim
