// Input: byte 0 picks the request (function 3, 6 or 16, its count and station), byte 1 the
// chunk size, the rest arrives on the serial line. A completed read must be backed by a whole
// well-formed reply somewhere in the input, and the accumulator never holds more than one reply.
#include "tests/communicate/fake_link.h"

#include "communicate/crc16.h"
#include "communicate/modbus_frame.h"

#include "platform/clock.h"

#include <algorithm>
#include <cstdlib>

namespace {

// A well-formed read reply to `t` carrying `values`, as the drive would send it.
std::vector<std::uint8_t> ReadReply(const tagTaskItem& t, const std::vector<std::uint16_t>& values) {
  std::vector<std::uint8_t> r{static_cast<std::uint8_t>(t.device), 3, static_cast<std::uint8_t>(2 * t.count)};
  for (std::uint16_t v : values) {
    r.push_back(static_cast<std::uint8_t>(v >> 8));
    r.push_back(static_cast<std::uint8_t>(v));
  }
  const std::uint16_t c = kvcomm::Crc16(r.data(), r.size());
  r.push_back(static_cast<std::uint8_t>(c));
  r.push_back(static_cast<std::uint8_t>(c >> 8));
  return r;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static platform::ManualClock clock;
  if (size < 2) return 0;
  static const std::uint8_t kFunctions[] = {3, 6, 16};
  const std::uint8_t function = kFunctions[(data[0] >> 6) % 3];
  const std::uint32_t count = function == 6 ? 1 : 1 + (data[0] & 0x0F);
  const std::uint32_t station = 1 + ((data[0] >> 4) & 0x03);
  const std::size_t chunk = 1 + data[1] % 40;

  kvtest::FakeLink link;
  kvtest::SteppedManage mgr(CommuType_Serial, &link);
  kvtest::Recorder rec;
  mgr.LinkState(CommuState_Connected);
  tagTaskItem t = kvtest::MakeTask(TaskType_Once1, function, 0x1234, count, station, 7, &rec, 1000, 1);
  for (std::uint32_t i = 0; i < count; ++i) t.data[i] = static_cast<std::uint16_t>(0x0101 * i);
  if (!mgr.UserAddTask(t)) std::abort();
  mgr.Pump(8);
  if (link.sent.size() != 1) std::abort();

  const std::size_t limit = std::max<std::size_t>(kvcomm::ModbusReplyLength(t), kvcomm::kModbusExceptionBytes);
  const std::vector<std::uint8_t> wire(data + 2, data + size);
  for (std::size_t at = 0; at < wire.size(); at += chunk) {
    const std::size_t n = std::min(chunk, wire.size() - at);
    mgr.Receive(std::vector<std::uint8_t>(wire.begin() + at, wire.begin() + at + n));
    if (mgr.Accumulated() > limit) std::abort();
  }
  mgr.Pump(8);
  if (rec.done.size() > 1) std::abort();
  if (!rec.done.empty() && rec.done[0].result == 0 && function == 3) {
    const std::vector<std::uint8_t> expect = ReadReply(t, rec.done[0].data);
    if (std::search(wire.begin(), wire.end(), expect.begin(), expect.end()) == wire.end()) std::abort();
  }
  return 0;
}
