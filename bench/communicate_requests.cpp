// 16-register reads through a real link manager against an in-process peer that answers at
// once. Reported per run: requests per second, and the mean and 99th-percentile time per
// request that the library adds on top of the peer's own answer time (queue to callback, minus
// what the peer spent between reading the request and writing its reply).
#include "communicate/commu_manage.h"
#include "communicate/crc16.h"
#include "communicate/wire_bytes.h"

#include "platform/udp.h"

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <numeric>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
using kvcomm::get_u16be;
using kvcomm::get_u32le;
using kvcomm::put_u16le;
using kvcomm::put_u32le;

// Four benchmarks time 16-register reads, with a peer thread of the same process playing the drive
// over loopback UDP or a pseudo-terminal. RunReads gives the link manager one task at a time and
// sleeps in Waiter until the callback reports the result; meanwhile the peer answers and logs its
// own time in PeerTimes. Keeping a single request open is what lets the two lists be matched by
// position afterwards. Two of the UDP benchmarks send the read from a plain socket, past the
// manager, as a yardstick.
double Us(Clock::duration d) { return std::chrono::duration<double, std::micro>(d).count(); }

// What the peer spent on each request, in order.
struct PeerTimes {
  std::mutex m;
  std::vector<double> us;
  void Add(double v) {
    std::lock_guard<std::mutex> g(m);
    us.push_back(v);
  }
};

// One completion at a time.
struct Waiter {
  std::mutex m;
  std::condition_variable cv;
  bool done = false;
  std::uint8_t result = 0;
  static void Callback(void* user, std::uint32_t, std::uint32_t, std::uint8_t, std::uint32_t, std::uint32_t,
                       std::uint16_t*, std::uint32_t, enCommuType, enCommuState, std::uint8_t result) {
    auto* w = static_cast<Waiter*>(user);
    std::lock_guard<std::mutex> g(w->m);
    w->done = true;
    w->result = result;
    w->cv.notify_all();
  }
  bool Wait() {
    std::unique_lock<std::mutex> lk(m);
    // The predicate is tested before sleeping, so a callback that came between UserAddTask and
    // this call is not lost. False means five seconds went by without one.
    const bool ok = cv.wait_for(lk, std::chrono::seconds(5), [&] { return done; });
    done = false;
    return ok && result == 0;
  }
};

// A one-shot read of 16 registers that completes into w.
tagTaskItem ReadTask(std::uint32_t tag, Waiter* w, std::uint32_t device) {
  // Value-initialised, so the fields not set below are zero. The task carries only the address of
  // w, which therefore has to live until the callback has run.
  tagTaskItem t{};
  t.type = TaskType_Once1;
  t.tag = tag;
  t.timeOut = 1000;
  t.attemptsLeft = 1;
  t.callback = &Waiter::Callback;
  t.user = w;
  t.device = device;
  t.function = 3;
  t.reg = 0x100;
  t.count = 16;
  return t;
}

void RunReads(benchmark::State& state, CCommuManage& mgr, std::uint32_t device, PeerTimes& peer) {
  Waiter w;
  std::vector<double> total;
  std::uint32_t tag = 0;
  const auto t0 = Clock::now();
  for (auto _ : state) {
    const auto start = Clock::now();
    if (!mgr.UserAddTask(ReadTask(++tag, &w, device)) || !w.Wait()) {
      state.SkipWithError("a request failed");
      break;
    }
    total.push_back(Us(Clock::now() - start));
  }
  const double seconds = std::chrono::duration<double>(Clock::now() - t0).count();
  std::vector<double> added;
  {
    std::lock_guard<std::mutex> g(peer.m);
    // Request i is paired with the i-th peer time: 120 us in all less 15 us at the peer gives 105
    // us added. The peer logs after sending its reply, so its last time may not be in the list yet
    // when the callback has already run; 0 is then subtracted.
    for (std::size_t i = 0; i < total.size(); ++i) added.push_back(total[i] - (i < peer.us.size() ? peer.us[i] : 0.0));
  }
  if (added.empty()) return;
  std::sort(added.begin(), added.end());
  state.counters["requests_per_s"] = static_cast<double>(added.size()) / seconds;
  state.counters["added_mean_us"] = std::accumulate(added.begin(), added.end(), 0.0) / static_cast<double>(added.size());
  state.counters["added_p50_us"] = added[added.size() / 2];
  // With 200 samples the index is 198, with one sample 0. This relies on the sort above and on the
  // early return for an empty list, where size() - 1 would wrap round.
  state.counters["added_p99_us"] = added[std::min(added.size() - 1, added.size() * 99 / 100)];
}

// A drive on 127.0.0.2 answering function-3 requests with the system's UDP header.
void UdpPeer(platform::UdpSocket* sock, std::atomic<bool>* stop, PeerTimes* times) {
  std::uint8_t in[1024], out[256];
  while (!stop->load()) {
    platform::UdpEndpoint from;
    const int n = sock->Receive(in, sizeof in, 100, &from);
    // Covers a receive that ended with nothing as well as a datagram too short to hold the
    // register count at bytes 20 to 23. Either way the loop goes back to look at stop.
    if (n < 24) continue;
    const auto t0 = Clock::now();
    const std::uint32_t count = get_u32le(in + 20);
    // The length counts from byte 16: 8 bytes before the values, then 2 per register. For 16
    // registers it is 40, and the datagram is 56 bytes.
    const std::uint32_t payload = 8 + 2 * count;
    std::fill(out, out + 16 + payload, 0);
    out[2] = 3;
    out[3] = 1;
    put_u32le(out + 4, get_u32le(in + 4));
    put_u32le(out + 12, payload);
    put_u32le(out + 20, count);
    for (std::uint32_t i = 0; i < count; ++i) put_u16le(out + 24 + 2 * i, static_cast<std::uint16_t>(i));
    // Has to come last, since the checksum covers everything from byte 2 to the end: 54 bytes for
    // 16 registers.
    put_u16le(out, kvcomm::Crc16(out + 2, 14 + payload));
    sock->SendTo(out, 16 + payload, from);
    times->Add(Us(Clock::now() - t0));
  }
}

// A UDP link manager on 127.0.0.1 and the peer above on 127.0.0.2 with the same ports.
struct UdpBench {
  platform::UdpSocket peerSock;
  std::uint16_t port = 0;
  std::unique_ptr<CCommuManage> mgr;
  PeerTimes times;
  std::atomic<bool> stop{false};
  std::thread peer;
  std::string error;

  bool Start() {
    platform::UdpSocket probe;
    std::uint16_t osc = 0;
    // Port 0 makes the system pick a free port. The probe is closed again so that the manager can
    // bind the number itself; the peer can take the same number because it sits on another
    // loopback address.
    if (probe.Bind("127.0.0.1", 0)) port = probe.LocalPort();
    probe.Close();
    if (probe.Bind("127.0.0.1", 0)) osc = probe.LocalPort();
    probe.Close();
    if (!port || !osc || !peerSock.Bind("127.0.0.2", port)) {
      error = "no loopback ports";
      return false;
    }
    mgr = std::make_unique<CCommuManage>(port, osc);
    mgr->UserSetBindAddress("127.0.0.1");
    if (!mgr->UserConnect()) {
      error = mgr->UserGetLastError();
      return false;
    }
    peer = std::thread(UdpPeer, &peerSock, &stop, &times);
    return true;
  }
  // stop is set before Unblock, so a peer woken from its receive sees it and leaves the loop. The
  // join comes before the members go, as the thread uses them; joinable is false when Start
  // failed.
  ~UdpBench() {
    stop = true;
    peerSock.Unblock();
    if (peer.joinable()) peer.join();
  }
};

void BM_UdpRead16(benchmark::State& state) {
  UdpBench b;
  if (!b.Start()) {
    state.SkipWithError(b.error.c_str());
    return;
  }
  // Over UDP the device number is the IPv4 address: 0x7F000002 is 127.0.0.2.
  RunReads(state, *b.mgr, 0x7F000002, b.times);
}
BENCHMARK(BM_UdpRead16)->UseRealTime()->Unit(benchmark::kMicrosecond);

// Sorts its own copy, so the caller's samples keep their order. v must not be empty. For 200
// samples, p = 50 takes index 100 and p = 99 index 198.
double Percentile(std::vector<double> v, int p) {
  std::sort(v.begin(), v.end());
  return v[std::min(v.size() - 1, v.size() * static_cast<std::size_t>(p) / 100)];
}

// The library's request and a plain socket's round trip to the same peer, taken in turns so
// that both see the same load: what the library adds over the plain round trip, at the median
// and the 99th percentile.
void BM_UdpAddedOverPlainRoundTrip(benchmark::State& state) {
  UdpBench b;
  platform::UdpSocket caller;
  if (!b.Start() || !caller.Bind("127.0.0.1", 0)) {
    state.SkipWithError(b.error.empty() ? "no loopback port" : b.error.c_str());
    return;
  }
  Waiter w;
  // The 24-byte read request UdpPeer expects: 8 bytes after the 16-byte header, 16 registers. The
  // checksum in bytes 0 and 1 stays zero because UdpPeer does not check it.
  std::uint8_t req[24] = {}, in[1024];
  req[2] = 3;
  put_u32le(req + 12, 8);
  put_u32le(req + 20, 16);
  std::vector<double> library, plain;
  std::uint32_t tag = 0;
  for (auto _ : state) {
    auto start = Clock::now();
    if (!b.mgr->UserAddTask(ReadTask(++tag, &w, 0x7F000002)) || !w.Wait()) {
      state.SkipWithError("a request failed");
      break;
    }
    library.push_back(Us(Clock::now() - start));
    start = Clock::now();
    caller.SendTo(req, sizeof req, platform::UdpEndpoint{0x7F000002, b.port});
    platform::UdpEndpoint from;
    if (caller.Receive(in, sizeof in, 1000, &from) <= 0) {
      state.SkipWithError("no answer");
      break;
    }
    plain.push_back(Us(Clock::now() - start));
  }
  if (library.empty() || plain.empty()) return;
  state.counters["library_p50_us"] = Percentile(library, 50);
  state.counters["plain_p50_us"] = Percentile(plain, 50);
  // The difference of two percentiles, not the percentile of paired differences: medians of 130
  // and 90 us give 40. The peer's own time is in both and largely cancels out.
  state.counters["added_p50_us"] = Percentile(library, 50) - Percentile(plain, 50);
  state.counters["added_p99_us"] = Percentile(library, 99) - Percentile(plain, 99);
}
BENCHMARK(BM_UdpAddedOverPlainRoundTrip)->UseRealTime()->Unit(benchmark::kMicrosecond);

// For comparison: the same request and reply bytes between two plain sockets, the caller
// blocking on its own receive (no queue, no link threads), against the same peer.
void BM_UdpRawRoundTrip(benchmark::State& state) {
  platform::UdpSocket caller, peerSock;
  if (!caller.Bind("127.0.0.1", 0) || !peerSock.Bind("127.0.0.2", caller.LocalPort())) {
    state.SkipWithError("no loopback ports");
    return;
  }
  PeerTimes times;
  std::atomic<bool> stop{false};
  std::thread peer(UdpPeer, &peerSock, &stop, &times);
  std::uint8_t req[24] = {}, in[1024];
  req[2] = 3;
  put_u32le(req + 12, 8);
  put_u32le(req + 20, 16);
  std::vector<double> total;
  const auto t0 = Clock::now();
  for (auto _ : state) {
    const auto start = Clock::now();
    caller.SendTo(req, sizeof req, platform::UdpEndpoint{0x7F000002, caller.LocalPort()});
    platform::UdpEndpoint from;
    if (caller.Receive(in, sizeof in, 1000, &from) <= 0) {
      state.SkipWithError("no answer");
      break;
    }
    total.push_back(Us(Clock::now() - start));
  }
  const double seconds = std::chrono::duration<double>(Clock::now() - t0).count();
  // A failed receive leaves the loop by break so that it also gets here: a std::thread destroyed
  // while still joinable ends the program, and the peer uses locals of this function.
  stop = true;
  peerSock.Unblock();
  peer.join();
  if (total.empty()) return;
  std::sort(total.begin(), total.end());
  state.counters["requests_per_s"] = static_cast<double>(total.size()) / seconds;
  state.counters["round_trip_mean_us"] = std::accumulate(total.begin(), total.end(), 0.0) / static_cast<double>(total.size());
  state.counters["round_trip_p50_us"] = total[total.size() / 2];
  state.counters["round_trip_p99_us"] = total[std::min(total.size() - 1, total.size() * 99 / 100)];
}
BENCHMARK(BM_UdpRawRoundTrip)->UseRealTime()->Unit(benchmark::kMicrosecond);

// A Modbus slave at station 1 on the master side of a pseudo-terminal.
void PtyPeer(int fd, std::atomic<bool>* stop, PeerTimes* times) {
  std::vector<std::uint8_t> req;
  std::uint8_t buf[256], out[64];
  while (!stop->load()) {
    pollfd p{fd, POLLIN, 0};
    if (::poll(&p, 1, 100) <= 0) continue;
    const ssize_t n = ::read(fd, buf, sizeof buf);
    if (n <= 0) continue;
    req.insert(req.end(), buf, buf + n);
    // A request may arrive in pieces; they are gathered until the 8 bytes of a Modbus RTU read
    // request are there: station, function, register, count, CRC.
    if (req.size() < 8) continue;
    const auto t0 = Clock::now();
    const std::uint16_t count = get_u16be(req.data() + 4);
    out[0] = req[0];
    out[1] = 3;
    out[2] = static_cast<std::uint8_t>(2 * count);
    for (int i = 0; i < count; ++i) {
      out[3 + 2 * i] = 0;
      out[4 + 2 * i] = static_cast<std::uint8_t>(i);
    }
    // For 16 registers len is 35, and 37 bytes go out with the CRC.
    const std::size_t len = 3 + 2 * static_cast<std::size_t>(count);
    put_u16le(out + len, kvcomm::Crc16(out, len));
    req.clear();
    if (::write(fd, out, len + 2) < 0) continue;
    times->Add(Us(Clock::now() - t0));
  }
}

void BM_SerialPtyRead16(benchmark::State& state) {
  const int fd = ::posix_openpt(O_RDWR | O_NOCTTY);
  if (fd < 0 || ::grantpt(fd) != 0 || ::unlockpt(fd) != 0) {
    state.SkipWithError("no pseudo-terminal");
    return;
  }
  {
    // The inner block ends the manager, and with it its use of the terminal, before fd is closed.
    // A failed connect falls through to that same close.
    CCommuManage mgr(tagSerialInfo{1, 115200, 8, 1, 'n'});
    mgr.UserSetDevicePath(::ptsname(fd));
    if (!mgr.UserConnect()) {
      state.SkipWithError(mgr.UserGetLastError().c_str());
    } else {
      PeerTimes times;
      std::atomic<bool> stop{false};
      std::thread peer(PtyPeer, fd, &stop, &times);
      RunReads(state, mgr, 1, times);
      stop = true;
      peer.join();
    }
  }
  ::close(fd);
}
BENCHMARK(BM_SerialPtyRead16)->UseRealTime()->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
