/*
 * Turns received datagrams into requests and packs replies and oscilloscope data behind the same
 * header. Parsing runs from header checks through the CRC to a payload check per function, so the
 * status tells how far a datagram got. The builders pack only their payload and leave the header
 * and CRC to BuildUdpFrame. No state is kept between calls.
 */
#include "tools/drivesim/udp_frame.h"

#include "tools/drivesim/crc16.h"

namespace drivesim {

UdpParseStatus ParseUdpRequest(const std::uint8_t* data, std::size_t n, UdpRequest* out) {
  // Must come first: the reads of data[3] and of the length at offset 12 rely on a full header
  // being present.
  if (n < kUdpHeader || n > 1024) return UdpParseStatus::Ignored;
  if (data[3] != 0) return UdpParseStatus::Ignored;
  const std::uint32_t payload = get_u32le(data + 12);
  if (payload != n - kUdpHeader) return UdpParseStatus::Ignored;
  // The sum starts at byte 2 because bytes 0 and 1 hold the CRC itself. Up to here `out` is
  // untouched; past it, function and tag are filled even when the payload is refused.
  const std::uint16_t crc = Crc16(data + 2, n - 2);
  if (get_u16le(data) != crc) return UdpParseStatus::BadCrc;

  *out = UdpRequest{};
  out->function = data[2];
  out->tag = get_u32le(data + 4);
  const std::uint8_t* p = data + kUdpHeader;
  switch (out->function) {
    case kUdpRead:
      if (payload != 8) return UdpParseStatus::BadPayload;
      out->reg = get_u32le(p);
      out->count = get_u32le(p + 4);
      return UdpParseStatus::Ok;
    case kUdpWriteOne:
      if (payload != 8) return UdpParseStatus::BadPayload;
      out->reg = get_u32le(p);
      out->count = 1;
      out->values.push_back(static_cast<std::uint16_t>(get_u32le(p + 4)));
      return UdpParseStatus::Ok;
    case kUdpWriteMany: {
      if (payload < 8) return UdpParseStatus::BadPayload;
      out->reg = get_u32le(p);
      out->count = get_u32le(p + 4);
      // The cap is tested before the product, so 2 * count cannot wrap. Three values need a
      // payload of 8 + 6 = 14 bytes.
      if (out->count == 0 || out->count > kUdpMaxCount || payload != 8 + 2 * out->count) {
        return UdpParseStatus::BadPayload;
      }
      for (std::uint32_t i = 0; i < out->count; ++i) out->values.push_back(get_u16le(p + 8 + 2 * i));
      return UdpParseStatus::Ok;
    }
    case kUdpKeepAlive:
      if (payload != 4) return UdpParseStatus::BadPayload;
      out->address = get_u32le(p);
      return UdpParseStatus::Ok;
    default:
      return UdpParseStatus::UnknownFunction;
  }
}

Bytes BuildUdpFrame(std::uint8_t function, std::uint8_t kind, std::uint32_t tag, const Bytes& payload) {
  Bytes f{0, 0, function, kind};
  put_u32le(f, tag);
  put_u32le(f, 0);
  put_u32le(f, static_cast<std::uint32_t>(payload.size()));
  f.insert(f.end(), payload.begin(), payload.end());
  // Sealing comes last because the CRC covers the length and payload as well.
  SealUdpFrame(f);
  return f;
}

void SealUdpFrame(Bytes& frame) {
  if (frame.size() < 2) return;
  set_u16le(frame, 0, Crc16(frame.data() + 2, frame.size() - 2));
}

Bytes BuildUdpReadReply(std::uint32_t tag, std::uint8_t status, std::uint32_t count,
                        const std::vector<std::uint16_t>& values) {
  // The count is written as given, not taken from `values`, so a reply can name a count and carry
  // no values.
  Bytes payload{status, 0, 0, 0};
  put_u32le(payload, count);
  for (std::uint16_t v : values) put_u16le(payload, v);
  return BuildUdpFrame(kUdpRead, 1, tag, payload);
}

Bytes BuildUdpWriteReply(std::uint8_t function, std::uint32_t tag, std::uint8_t status,
                         std::uint32_t reg, std::uint32_t valueOrCount) {
  Bytes payload{status, 0, 0, 0};
  put_u32le(payload, reg);
  put_u32le(payload, valueOrCount);
  return BuildUdpFrame(function, 1, tag, payload);
}

Bytes BuildUdpKeepAliveReply(std::uint32_t tag, std::uint32_t address) {
  Bytes payload;
  put_u32le(payload, address);
  return BuildUdpFrame(kUdpKeepAlive, 1, tag, payload);
}

Bytes BuildOscilloDatagram(std::uint32_t sequence, std::uint16_t word, const std::vector<OscilloBody>& bodies) {
  Bytes payload;
  put_u16le(payload, static_cast<std::uint16_t>(bodies.size()));
  put_u16le(payload, word);
  for (const OscilloBody& b : bodies) {
    put_u16le(payload, b.channel);
    put_u16le(payload, b.signal);
    // A body takes 2 + 2 + 128 = 132 bytes; two bodies make a payload of 268.
    for (std::uint16_t s : b.samples) put_u16le(payload, s);
  }
  return BuildUdpFrame(kUdpOscillo, 2, sequence, payload);
}

}  // namespace drivesim
