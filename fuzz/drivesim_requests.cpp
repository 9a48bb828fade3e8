// The first byte chooses what the rest is: bytes on an RTU line (cut into chunks, with gaps),
// one UDP datagram, or control lines.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "tools/drivesim/control_channel.h"
#include "tools/drivesim/crc16.h"
#include "tools/drivesim/responder.h"
#include "tools/drivesim/rtu_line.h"

using namespace drivesim;

namespace {

Simulator& Sim() {
  static Simulator* sim = [] {
    auto* s = new Simulator;
    std::lock_guard<std::mutex> hold(s->Lock());
    s->Add(LinkKind::Serial, 1, BuiltinModel(), 0);
    s->Add(LinkKind::Serial, 2, BuiltinModel(), 0);
    s->Add(LinkKind::Udp, 0x7F000002, BuiltinModel(), 0);
    return s;
  }();
  return *sim;
}

void CheckRtuReply(const Bytes& r) {
  // Every reply the line sends is a whole frame with a good CRC (no fault is injected here).
  if (r.size() < 5 || Crc16(r.data(), r.size() - 2) != (r[r.size() - 2] | r.back() << 8)) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  Simulator& sim = Sim();
  const std::uint8_t mode = data[0] % 3;
  ++data;
  --size;
  std::int64_t now = 1000;
  if (mode == 0) {
    RtuLine line(&sim, LineTiming{false, 19200});
    std::size_t pos = 0;
    while (pos < size) {
      const std::size_t chunk = 1 + data[pos] % 16;  // the chunk length comes from the input too
      const std::size_t n = std::min(chunk, size - pos);
      for (const TimedReply& r : line.Feed(data + pos, n, now)) CheckRtuReply(r.bytes);
      pos += n;
      if (n % 3 == 0) {
        for (const TimedReply& r : line.Gap(++now)) CheckRtuReply(r.bytes);
      }
    }
    for (const TimedReply& r : line.Gap(++now)) CheckRtuReply(r.bytes);
    if (line.Pending()) std::abort();  // a gap leaves nothing behind
  } else if (mode == 1) {
    UdpRequest req;
    const UdpParseStatus status = ParseUdpRequest(data, size, &req);
    std::lock_guard<std::mutex> hold(sim.Lock());
    std::optional<Reply> r = AnswerUdp(*sim.Drives()[2], status, req, now);
    if (r && (r->bytes.size() < kUdpHeader || get_u32le(r->bytes.data() + 12) != r->bytes.size() - kUdpHeader)) {
      std::abort();
    }
  } else {
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::size_t start = 0;
    while (start <= text.size()) {
      const std::size_t nl = text.find('\n', start);
      const std::string line = text.substr(start, nl == std::string::npos ? std::string::npos : nl - start);
      const std::string answer = ExecuteControl(sim, line, now);
      if (answer.rfind("ok", 0) != 0 && answer.rfind("error: ", 0) != 0) std::abort();
      if (nl == std::string::npos) break;
      start = nl + 1;
    }
    ExecuteControl(sim, "all clear", now);  // the next input starts without injected faults
  }
  return 0;
}
