#pragma once
// What a reply decoder answers about the bytes it was given for the request in flight.
#include <cstddef>
#include <cstdint>

namespace kvcomm {

enum class Verdict {
  NeedMore,  // a possible reply, not complete yet
  DropByte,  // the first byte cannot start a reply to this request: drop it and try again
  Drop,      // not a reply to this request (whole datagram ignored, no effect)
  Fail,      // a reply to this request that fails its checks: the attempt fails with `result`
  Complete,  // the request is answered with `result` (0, or the drive's own code)
};

struct ReplyCheck {
  Verdict verdict = Verdict::Drop;
  std::uint8_t result = 0;
};

}  // namespace kvcomm
