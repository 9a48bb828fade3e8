/*
 * Turns a decoded request into reply bytes along the same path for both protocols: the fault plan
 * may swallow it, impossible counts are refused before the drive is asked, Execute runs the rest,
 * and the reply is built and then bent by the plan. Faults in echo, length or CRC touch only the
 * reply, so by then the drive has already handled the request. The CRC is spoiled last, because a
 * length fault on RTU computes a fresh one.
 */
#include "tools/drivesim/responder.h"

namespace drivesim {
namespace {

// The drive's own answer, before any injected fault: exception code (0 for none) and the
// values of a read.
std::uint8_t Execute(SimDrive& d, std::uint8_t function, std::uint32_t reg, std::uint32_t count,
                     const std::vector<std::uint16_t>& values, std::int64_t nowMs, std::vector<std::uint16_t>* out) {
  // Time is passed on before the plan's exception is looked at, so a drive told to refuse
  // everything still advances; its registers are then neither read nor written.
  d.drive->Advance(nowMs);
  if (d.plan.exception != 0) return d.plan.exception;
  switch (function) {
    case 3:
      return d.drive->Read(reg, count, out);
    case 6:
    case 7:
    case 16:
      return d.drive->Write(reg, values, nowMs);
    default:
      return kIllegalFunction;
  }
}

// Inverts a whole byte, so it differs whatever it held. In an RTU frame the last byte is the high
// half of the CRC.
void CorruptCrc(Bytes& frame, bool udp) {
  if (frame.size() < 2) return;
  if (udp) {
    frame[0] ^= 0xFF;
  } else {
    frame.back() ^= 0xFF;
  }
}

}  // namespace

std::optional<Reply> AnswerRtu(SimDrive& d, const RtuRequest& req, std::int64_t nowMs) {
  if (d.plan.Swallows(nowMs)) return std::nullopt;
  std::vector<std::uint16_t> values;
  std::uint8_t e = 0;
  // 125 registers are 250 data bytes; with three bytes in front and the CRC behind, the reply is
  // 255 long and stays within the longest RTU frame.
  if (req.malformed || (req.function == 3 && (req.count == 0 || req.count > 125))) {
    e = kIllegalValue;
  } else {
    e = Execute(d, req.function, req.reg, req.count, req.values, nowMs, &values);
  }
  const FaultPlan& plan = d.plan;
  // Exception replies carry the substitute station too.
  const std::uint8_t station = plan.otherAddress ? static_cast<std::uint8_t>(plan.otherAddressValue)
                                                 : static_cast<std::uint8_t>(d.address);
  Reply r;
  r.delayMs = plan.delayMs;
  if (e != 0) {
    r.bytes = BuildRtuException(station, req.function, e);
  } else if (req.function == 3) {
    r.bytes = BuildRtuReadReply(station, values);
    if (plan.wrongLength || plan.wrongEcho) {
      // A reads has no echo: both faults give a byte count that does not fit the frame.
      r.bytes[2] = static_cast<std::uint8_t>(r.bytes[2] - 2);
      // These two bytes are the old CRC, not data; the new one has to cover the altered count. For
      // two registers the count now says 2 while four data bytes follow.
      r.bytes.resize(r.bytes.size() - 2);
      AppendCrc(r.bytes);
    }
  } else if (req.function == 6) {
    // 0xFFFF wraps to 0, so the echo is wrong for every written value.
    const std::uint16_t v = plan.wrongEcho ? static_cast<std::uint16_t>(req.values[0] + 1) : req.values[0];
    r.bytes = BuildRtuWriteSingleReply(station, req.reg, v);
  } else {
    const std::uint16_t c = plan.wrongEcho ? static_cast<std::uint16_t>(req.count + 1) : req.count;
    r.bytes = BuildRtuWriteMultiReply(station, req.reg, c);
  }
  if (plan.wrongLength && e == 0 && req.function != 3) {
    // One byte short: the master waits for a frame that never completes.
    r.bytes.resize(r.bytes.size() - 3);
    // The cut took the CRC and the last body byte, and two bytes come back: an 8-byte write reply
    // ends up 7 long with a CRC that fits what is left.
    AppendCrc(r.bytes);
  }
  if (plan.badCrc) CorruptCrc(r.bytes, false);
  return r;
}

std::optional<Reply> AnswerUdp(SimDrive& d, UdpParseStatus status, const UdpRequest& req, std::int64_t nowMs) {
  // Decided before the plan is asked, so frames dropped here never reach Swallows.
  if (status == UdpParseStatus::Ignored || status == UdpParseStatus::BadCrc) return std::nullopt;
  if (d.plan.Swallows(nowMs)) return std::nullopt;
  const FaultPlan& plan = d.plan;
  std::vector<std::uint16_t> values;
  std::uint8_t e = 0;
  if (status == UdpParseStatus::UnknownFunction) {
    e = kIllegalFunction;
  } else if (status == UdpParseStatus::BadPayload ||
             (req.function == kUdpRead && (req.count == 0 || req.count > kUdpMaxCount))) {
    e = kIllegalValue;
  } else if (req.function != kUdpKeepAlive) {
    // A keep-alive does not come this way: it neither advances the drive nor touches a register.
    e = Execute(d, req.function, req.reg, req.count, req.values, nowMs, &values);
  } else if (plan.exception != 0) {
    e = plan.exception;
  }
  const std::uint32_t tag = plan.wrongEcho ? req.tag + 1 : req.tag;
  Reply r;
  r.delayMs = plan.delayMs;
  r.fromOtherAddress = plan.otherAddress;
  r.otherAddress = plan.otherAddressValue;
  // A request that did not parse is switched on 0 instead of its own function, which keeps a bad
  // write away from values[0] below.
  switch (status == UdpParseStatus::Ok ? req.function : 0) {
    case kUdpRead: {
      // An error still carries the requested count of (zero) values: the master checks the
      // count before it looks at the status.
      std::uint32_t count = req.count;
      if (e != 0) values.assign(count, 0);
      // Count and values shrink together, so the frame agrees with itself but not with the
      // request: 10 registers asked for, 9 returned.
      if (plan.wrongLength && count > 0) {
        --count;
        values.resize(count);
      }
      r.bytes = BuildUdpReadReply(tag, e, count, values);
      break;
    }
    case kUdpWriteOne:
    case kUdpWriteMany:
      r.bytes = plan.wrongLength ? BuildUdpFrame(req.function, 1, tag, {})
                                 : BuildUdpWriteReply(req.function, tag, e, req.reg,
                                                      req.function == kUdpWriteOne ? req.values[0] : req.count);
      break;
    case kUdpKeepAlive:
      r.bytes = BuildUdpKeepAliveReply(tag, req.address);
      break;
    // The length fault has no effect on this reply or on the keep-alive's.
    default: {
      Bytes payload{e, 0, 0, 0};
      r.bytes = BuildUdpFrame(req.function, 1, tag, payload);
      break;
    }
  }
  if (plan.badCrc) CorruptCrc(r.bytes, true);
  return r;
}

}  // namespace drivesim
