#pragma once
// Modbus RTU requests and replies for functions 3, 6 and 16 (register fields high byte first,
// CRC low byte first); the station is the low 8 bits of the task's device.
#include "communicate/commu_types.h"
#include "communicate/reply_check.h"

#include <cstddef>
#include <cstdint>

namespace kvcomm {

constexpr std::size_t kModbusExceptionBytes = 5;

// One character on the line in whole microseconds, rounded up: 11 bits (start, 8 data, parity
// or a second stop bit, stop), the longest framing a drive uses.
constexpr std::int64_t SerialCharUs(std::int32_t baud) { return (11'000'000 + baud - 1) / baud; }

// Frames the request of `task` into out; the frame length, or 0 for a function or count the
// protocol cannot carry or a frame longer than cap.
std::size_t BuildModbusRequest(const tagTaskItem& task, std::uint8_t* out, std::size_t cap);

// The length of a normal reply to `task`.
std::size_t ModbusReplyLength(const tagTaskItem& task);

// Examines the candidate reply buf[0..length) gathered since the request was sent, and never
// looks past the reply length the request implies. NeedMore, DropByte (byte 0 is not the
// station, or byte 1 is neither the function nor its exception form), Fail (CRC 101,
// inconsistent content 102) or Complete (0, or the drive's exception code). On Complete of a
// read the values are written to values[0..task.count).
ReplyCheck CheckModbusReply(const tagTaskItem& task, const std::uint8_t* buf, std::size_t length,
                            std::uint16_t* values);

}  // namespace kvcomm
