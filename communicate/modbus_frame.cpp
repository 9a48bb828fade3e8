/*
 * Turns a task into request bytes and judges reply bytes against that same task, keeping no state
 * between calls. The serial receive handler calls CheckModbusReply again as bytes arrive, so each
 * field is read only once enough bytes are there. Length and CRC are settled before the content,
 * so values is written only by a read that passed its checks.
 */
#include "communicate/modbus_frame.h"

#include "communicate/crc16.h"
#include "communicate/wire_bytes.h"

namespace kvcomm {
namespace {

// Needs length of at least 2, since length - 2 would wrap; callers pass 5 or more.
bool CrcMatches(const std::uint8_t* frame, std::size_t length) {
  return Crc16(frame, length - 2) == get_u16le(frame + length - 2);
}

}  // namespace

std::size_t BuildModbusRequest(const tagTaskItem& task, std::uint8_t* out, std::size_t cap) {
  std::size_t n = 0;
  switch (task.function) {
    case 3:
    case 6: n = 8; break;
    case 16:
      if (task.count > 16) return 0;
      // Nine fixed bytes: station, function, register (2), count (2), byte count, CRC (2). Two
      // registers make 13.
      n = 9 + 2 * task.count;
      break;
    default: return 0;
  }
  if (n > cap) return 0;
  out[0] = static_cast<std::uint8_t>(task.device);
  out[1] = task.function;
  put_u16be(out + 2, static_cast<std::uint16_t>(task.reg));
  if (task.function == 6) {
    put_u16be(out + 4, task.data[0]);
  } else {
    put_u16be(out + 4, static_cast<std::uint16_t>(task.count));
  }
  if (task.function == 16) {
    out[6] = static_cast<std::uint8_t>(2 * task.count);
    for (std::uint32_t i = 0; i < task.count; ++i) put_u16be(out + 7 + 2 * i, task.data[i]);
  }
  put_u16le(out + n - 2, Crc16(out, n - 2));
  return n;
}

std::size_t ModbusReplyLength(const tagTaskItem& task) {
  // A read of 2 registers is answered by 9 bytes; either write by 8.
  return task.function == 3 ? 5 + 2 * static_cast<std::size_t>(task.count) : 8;
}

ReplyCheck CheckModbusReply(const tagTaskItem& task, const std::uint8_t* buf, std::size_t length,
                            std::uint16_t* values) {
  if (length == 0) return {Verdict::NeedMore, 0};
  if (buf[0] != static_cast<std::uint8_t>(task.device)) return {Verdict::DropByte, 0};
  if (length < 2) return {Verdict::NeedMore, 0};

  // Function 3 is refused as 0x83. This is tested before the normal length because a 5-byte
  // exception would otherwise wait for bytes that never come.
  if (buf[1] == static_cast<std::uint8_t>(task.function + 0x80)) {
    if (length < kModbusExceptionBytes) return {Verdict::NeedMore, 0};
    if (!CrcMatches(buf, kModbusExceptionBytes)) return {Verdict::Fail, kTaskResultCrc};
    // Code 0 would read as success: an exception reply that carries it is inconsistent.
    if (buf[2] == 0) return {Verdict::Fail, kTaskResultLength};
    return {Verdict::Complete, buf[2]};
  }
  if (buf[1] != task.function) return {Verdict::DropByte, 0};

  const std::size_t expected = ModbusReplyLength(task);
  if (length < expected) return {Verdict::NeedMore, 0};
  if (!CrcMatches(buf, expected)) return {Verdict::Fail, kTaskResultCrc};
  switch (task.function) {
    case 3:
      // The reply's byte count must fit the request: for 2 registers, 4 + 5 equals the expected 9.
      if (static_cast<std::size_t>(buf[2]) + 5 != expected) return {Verdict::Fail, kTaskResultLength};
      for (std::uint32_t i = 0; i < task.count; ++i) values[i] = get_u16be(buf + 3 + 2 * i);
      return {Verdict::Complete, kTaskResultOk};
    case 6:
      // A write-single reply is the echo of the request: the register as well as the value.
      if (get_u16be(buf + 2) != static_cast<std::uint16_t>(task.reg) || get_u16be(buf + 4) != task.data[0])
        return {Verdict::Fail, kTaskResultLength};
      return {Verdict::Complete, kTaskResultOk};
    default:  // 16
      if (get_u16be(buf + 2) != static_cast<std::uint16_t>(task.reg) ||
          get_u16be(buf + 4) != static_cast<std::uint16_t>(task.count))
        return {Verdict::Fail, kTaskResultLength};
      return {Verdict::Complete, kTaskResultOk};
  }
}

}  // namespace kvcomm
