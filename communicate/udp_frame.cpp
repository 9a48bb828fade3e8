/*
 * Builds and checks the datagrams of the UDP protocol, keeping no state between calls.
 * BuildUdpRequest frames a task, and CheckUdpReply holds a datagram against that same task and
 * sorts it into dropped, failed or complete. ParseOscilloDatagram checks the sizes of a stream
 * datagram and gives a view into it, from which ReadOscilloBody decodes one body at a time. Length
 * fields are compared with the real datagram length before payload is read.
 */
#include "communicate/udp_frame.h"

#include "communicate/crc16.h"
#include "communicate/wire_bytes.h"

#include <cstring>

namespace kvcomm {

std::size_t BuildUdpRequest(const tagTaskItem& task, std::uint8_t* out, std::size_t cap) {
  std::uint32_t payload = 0;
  switch (task.function) {
    case 3:
    case 6: payload = 8; break;
    case 7:
      // A count of 100 gives a payload of 8 + 200 = 208 and a frame of 224 bytes, which fits the
      // 256 that callers provide.
      if (task.count > 100) return 0;
      payload = 8 + 2 * task.count;
      break;
    case 8: payload = 4; break;
    default: return 0;
  }
  const std::size_t length = kUdpHeaderBytes + payload;
  if (length > cap) return 0;
  // Bytes 8 to 11 are not written below, yet the checksum covers them, so they must have a fixed
  // value.
  std::memset(out, 0, length);
  out[2] = task.function;
  out[3] = kUdpKindRequest;
  put_u32le(out + 4, task.tag);
  put_u32le(out + 12, payload);
  std::uint8_t* p = out + kUdpHeaderBytes;
  switch (task.function) {
    case 3:
      put_u32le(p, task.reg);
      put_u32le(p + 4, task.count);
      break;
    case 6:
      put_u32le(p, task.reg);
      put_u32le(p + 4, task.data[0]);
      break;
    case 7:
      put_u32le(p, task.reg);
      put_u32le(p + 4, task.count);
      for (std::uint32_t i = 0; i < task.count; ++i) put_u16le(p + 8 + 2 * i, task.data[i]);
      break;
    case 8: put_u32le(p, task.device); break;
  }
  // Comes last because it covers everything after its own two bytes: 22 bytes of a 24-byte frame
  // for function 3.
  put_u16le(out, Crc16(out + 2, length - 2));
  return length;
}

// A wrong source, size, function, kind or tag means the datagram answers something else, so it is
// dropped and the request can go on waiting. Only after these match does a bad checksum or payload
// fail the request itself.
ReplyCheck CheckUdpReply(const tagTaskItem& task, const std::uint8_t* d, std::size_t length,
                         std::uint32_t source, std::uint16_t* values) {
  ReplyCheck drop{Verdict::Drop, 0};
  if (source != task.device) return drop;
  if (length < kUdpHeaderBytes || length > kUdpMaxReply) return drop;
  const std::uint8_t function = d[2];
  // Function 7 may be answered as 7 or as 6; the others must come back unchanged.
  if (function != task.function && !(task.function == 7 && function == 6)) return drop;
  if (d[3] != kUdpKindReply) return drop;
  const std::uint32_t payload = get_u32le(d + 12);
  // The match is exact: a payload field of 14 needs a datagram of 30 bytes, neither cut short nor
  // padded.
  if (static_cast<std::uint64_t>(payload) + kUdpHeaderBytes != length) return drop;
  if (get_u32le(d + 4) != task.tag) return drop;
  if (Crc16(d + 2, length - 2) != get_u16le(d)) return {Verdict::Fail, kTaskResultCrc};

  const std::uint8_t* p = d + kUdpHeaderBytes;
  switch (task.function) {
    // The size is worked out in 64 bits because a count of 0x80000000, doubled in 32 bits, would
    // wrap to 0 and pass.
    case 3: {
      // Never read a value the datagram does not hold: status, 3 unused bytes, count, values.
      if (payload < 8 || get_u32le(p + 4) != task.count ||
          payload < 8 + 2 * static_cast<std::uint64_t>(task.count))
        return {Verdict::Fail, kTaskResultLength};
      // A refusal carries no values of the drive's: the task keeps what it had.
      if (p[0] == kTaskResultOk)
        for (std::uint32_t i = 0; i < task.count; ++i) values[i] = get_u16le(p + 8 + 2 * i);
      // A refusal is also Complete: the status byte becomes the result.
      return {Verdict::Complete, p[0]};
    }
    case 6:
    case 7:
      if (payload < 1) return {Verdict::Fail, kTaskResultLength};
      return {Verdict::Complete, p[0]};
    // No status byte is read for the remaining function, 8; a matching reply is itself the
    // success.
    default: return {Verdict::Complete, kTaskResultOk};
  }
}

bool ParseOscilloDatagram(const std::uint8_t* d, std::size_t length, OscilloDatagram* out) {
  // 20 is the header plus the four bytes read at offsets 16 to 19.
  if (length < 20 || length > kOscilloMaxDatagram) return false;
  if (d[2] != kUdpFunctionOscillo || d[3] != kUdpKindOscillo) return false;
  const std::uint32_t payload = get_u32le(d + 12);
  if (static_cast<std::uint64_t>(payload) + kUdpHeaderBytes != length) return false;
  const std::uint16_t bodies = get_u16le(d + 16);
  // Two bodies need a payload of 4 + 2 * 132 = 268, a datagram of 284 bytes.
  if (payload != 4 + kOscilloBodyBytes * bodies) return false;
  out->bodyCount = bodies;
  out->value18 = get_u16le(d + 18);
  out->value4 = get_u32le(d + 4);
  // Points into the caller's buffer, so it holds only until that buffer is reused.
  out->bodies = d + 20;
  return true;
}

}  // namespace kvcomm

// The index is not checked and must be below bodyCount. Body 1 starts at byte 132, with its
// samples at 136 to 263.
tagEthernetOscilloBody ReadOscilloBody(const std::uint8_t* bodies, std::uint16_t index) {
  const std::uint8_t* p = bodies + kOscilloBodyBytes * index;
  tagEthernetOscilloBody b{};
  b.channel = kvcomm::get_u16le(p);
  b.signalIndex = kvcomm::get_u16le(p + 2);
  for (int i = 0; i < 64; ++i) b.samples[i] = kvcomm::get_u16le(p + 4 + 2 * i);
  return b;
}
