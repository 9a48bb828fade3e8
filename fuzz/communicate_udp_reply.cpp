// Input: byte 0 picks the request (function 3, 6, 7 or 8 and its count) and whether the
// datagram comes from the drive's address; the rest is one datagram, handed to the reply
// handler and to the oscilloscope handler. A completion must come from the drive, carry the
// request's tag and a consistent length; an oscilloscope callback only sees a well-formed
// datagram of a known drive.
#include "tests/communicate/fake_link.h"

#include "communicate/crc16.h"
#include "communicate/wire_bytes.h"

#include "platform/clock.h"

#include <cstdlib>

namespace {

constexpr std::uint32_t kDrive = 0x7F000002;

struct Seen {
  int calls = 0;
  static void Callback(void* user, std::uint32_t src, std::uint16_t bodies, std::uint16_t, std::uint32_t,
                       const std::uint8_t* first) {
    auto* s = static_cast<Seen*>(user);
    ++s->calls;
    if (src != kDrive || (bodies > 0 && first == nullptr)) std::abort();
    // Touch every body so that a length the handler did not check shows up as a bad read.
    for (std::uint16_t i = 0; i < bodies; ++i) (void)ReadOscilloBody(first, i);
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static platform::ManualClock clock;
  if (size < 1) return 0;
  static const std::uint8_t kFunctions[] = {3, 6, 7, 8};
  const std::uint8_t function = kFunctions[data[0] & 0x03];
  const std::uint32_t count = function == 8 ? 0 : function == 6 ? 1 : 1 + ((data[0] >> 2) & 0x0F);
  const std::uint32_t source = (data[0] & 0x80) ? 0x7F000003 : kDrive;
  const std::vector<std::uint8_t> dgram(data + 1, data + size);

  kvtest::FakeLink link;
  kvtest::SteppedManage mgr(CommuType_EthernetUDP, &link);
  kvtest::Recorder rec;
  Seen seen;
  mgr.LinkState(CommuState_Connected);
  mgr.UserSetOscilloCallBack(&Seen::Callback, &seen);
  const std::uint32_t tag = function == 8 ? 0 : 0x01100020;
  enTaskType list = function == 8 ? TaskType_Cycle0 : TaskType_Once1;
  if (!mgr.UserAddTask(kvtest::MakeTask(list, function, 0x20, count, kDrive, tag, &rec, 1000, 1, 500))) std::abort();
  mgr.Pump(8);
  if (link.sent.size() != 1) std::abort();

  mgr.Receive(dgram, source);
  mgr.ReceiveOscillo(dgram, source);
  mgr.Pump(8);

  if (rec.done.size() > 1) std::abort();
  if (!rec.done.empty() && rec.done[0].result < 100) {
    if (source != kDrive || dgram.size() < 16 || kvcomm::get_u32le(dgram.data() + 4) != tag) std::abort();
    if (16 + static_cast<std::uint64_t>(kvcomm::get_u32le(dgram.data() + 12)) != dgram.size()) std::abort();
    if (kvcomm::Crc16(dgram.data() + 2, dgram.size() - 2) != kvcomm::get_u16le(dgram.data())) std::abort();
    if (function == 3 && dgram.size() < 24 + 2 * count) std::abort();
  }
  if (seen.calls > 0) {
    const std::size_t bodies = dgram.size() >= 18 ? kvcomm::get_u16le(dgram.data() + 16) : 0;
    if (source != kDrive || dgram.size() != 20 + 132 * bodies) std::abort();
  }
  return 0;
}
