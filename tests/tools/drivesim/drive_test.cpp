// Behaviour of a simulated drive on the built-in model: registers and limits, the motor, faults,
// the oscilloscope handshake, the fault plan on both protocols and the control channel.
#include <gtest/gtest.h>

#include "tools/drivesim/control_channel.h"
#include "tools/drivesim/crc16.h"
#include "tools/drivesim/responder.h"
#include "tools/drivesim/rtu_line.h"
#include "tools/drivesim/simulator.h"

namespace drivesim {
namespace {

// Registers of the built-in model used throughout. Frequencies are held in hundredths of a hertz,
// so 5000 means 50.00 Hz.
constexpr std::uint16_t kState = 0x3000;
constexpr std::uint16_t kFrequency = 0x3001;
constexpr std::uint16_t kCurrent = 0x3003;
constexpr std::uint16_t kCommand = 0x2000;
constexpr std::uint16_t kReference = 0x0003;

// A failed read is recorded and gives 0, so the test carries on. A 0 from here is a real register
// value only if no failure was reported with it.
std::uint16_t ReadOne(Drive& d, std::uint16_t reg) {
  std::vector<std::uint16_t> v;
  EXPECT_EQ(d.Read(reg, 1, &v), 0) << reg;
  return v.empty() ? 0 : v[0];
}

TEST(Drive, ParametersIdentityAndLimits) {
  Drive d(BuiltinModel().profile, BuiltinModel().map, 0);
  EXPECT_EQ(ReadOne(d, kReference), 5000);  // default 50.00 Hz
  EXPECT_EQ(ReadOne(d, 0x2103), 267);       // identity the drive search knows as ZQ150
  EXPECT_EQ(ReadOne(d, 0x1006), 0);         // other search registers name no model
  EXPECT_EQ(ReadOne(d, kState), kStopped);

  struct WriteCase {
    const char* what;
    std::uint16_t reg;
    // Registers are unsigned words, so -500 is passed as 65036. The drive has to turn it back into
    // a signed number before comparing it with the limits, or the allowed value would look far too
    // high.
    std::vector<std::uint16_t> values;
    std::uint8_t result;
  } cases[] = {
      {"within limits", kReference, {2500}, 0},
      {"above a limit that is another parameter", kReference, {5001}, kIllegalValue},
      {"below the minimum", 0x0004, {999}, kIllegalValue},
      {"signed parameter, negative", 0x0105, {static_cast<std::uint16_t>(-500)}, 0},
      {"signed parameter, too low", 0x0105, {static_cast<std::uint16_t>(-1001)}, kIllegalValue},
      {"read-only parameter", 0x0900, {1}, kIllegalAddress},
      {"status value", kFrequency, {1}, kIllegalAddress},
      {"no such register", 0x0777, {1}, kIllegalAddress},
      {"unknown control command", kCommand, {10}, kIllegalValue},
      {"block with one refused word changes nothing", 0x0005, {100, 0}, kIllegalValue},
  };
  // The rows share one drive and run in order. The 2500 of the first row is what the read below
  // finds, since the 5001 after it is refused.
  for (const WriteCase& c : cases) EXPECT_EQ(d.Write(c.reg, c.values, 0), c.result) << c.what;
  EXPECT_EQ(ReadOne(d, kReference), 2500);
  EXPECT_EQ(ReadOne(d, 0x0005), 50);  // the refused block left its first word alone

  std::vector<std::uint16_t> v;
  EXPECT_EQ(d.Read(0x0777, 1, &v), kIllegalAddress);
  EXPECT_EQ(d.Read(kReference, 0, &v), kIllegalValue);
  // A range that starts on a known register may run over gaps, unlike the read of the single
  // unknown register above.
  EXPECT_EQ(d.Read(0x3000, 12, &v), 0);  // past the last status row: holes read as 0
  EXPECT_EQ(v.size(), 12u);
}

TEST(Drive, RampsToReferenceAndStops) {
  Drive d(BuiltinModel().profile, BuiltinModel().map, 0);
  ASSERT_EQ(d.Write(kReference, {3000}, 0), 0);  // 30 Hz, 5 s to 50 Hz: 10 Hz/s
  ASSERT_EQ(d.Write(kCommand, {kCmdForwardRun}, 0), 0);
  // Advance takes a point in time in milliseconds, not a step, and no real time passes. One second
  // at 10 Hz/s gives 10 Hz.
  d.Advance(1000);
  EXPECT_NEAR(d.Frequency(), 10.0, 0.01);
  EXPECT_EQ(ReadOne(d, kState), kRunningForward);
  EXPECT_GT(ReadOne(d, kCurrent), 0);
  EXPECT_EQ(d.Write(0x0004, {4000}, 1000), kDeviceFailure);  // only at rest
  d.Advance(5000);
  EXPECT_NEAR(d.Frequency(), 30.0, 0.01);
  // The register holds a signed value, negative in reverse, hence the cast. The tolerance of 2 is
  // 0.02 Hz.
  EXPECT_NEAR(static_cast<std::int16_t>(ReadOne(d, kFrequency)), 3000, 2);

  ASSERT_EQ(d.Write(kCommand, {kCmdDecelerateStop}, 5000), 0);
  // One second after the stop command the drive has fallen from 30 to 20 Hz. It needs three
  // seconds in all and is at rest by 8000, before the next check at 9000.
  d.Advance(6000);
  EXPECT_NEAR(d.Frequency(), 20.0, 0.01);
  EXPECT_EQ(ReadOne(d, kState), kRunningForward);  // still turning
  d.Advance(9000);
  // Compared exactly, because the ramp must end on zero and not just near it.
  EXPECT_EQ(d.Frequency(), 0.0);
  EXPECT_EQ(ReadOne(d, kState), kStopped);
  EXPECT_EQ(ReadOne(d, kCurrent), 0);

  ASSERT_EQ(d.Write(kCommand, {kCmdReverseJog}, 9000), 0);
  d.Advance(20000);
  EXPECT_NEAR(d.Frequency(), -5.0, 0.01);  // jog frequency
  ASSERT_EQ(d.Write(kCommand, {kCmdJogStop}, 20000), 0);
  d.Advance(30000);
  EXPECT_EQ(ReadOne(d, kState), kStopped);
}

TEST(Drive, TripRecordsTheFaultAndNeedsAReset) {
  Drive d(BuiltinModel().profile, BuiltinModel().map, 0);
  ASSERT_EQ(d.Write(kCommand, {kCmdForwardRun}, 0), 0);
  // The reference is still the default 50 Hz, so after two seconds at 10 Hz/s the drive turns at
  // 20 Hz, the value the fault record must show.
  d.Advance(2000);
  d.Trip(12, 2000);
  EXPECT_EQ(ReadOne(d, kState), kFaulted);
  EXPECT_EQ(ReadOne(d, 0x0900), 12);             // fault code
  // The record keeps the values from just before the trip, although the live frequency drops to
  // zero at once.
  EXPECT_NEAR(ReadOne(d, 0x0901), 2000, 2);      // frequency at fault, 20.00 Hz
  EXPECT_GT(ReadOne(d, 0x0902), 0);              // current at fault
  EXPECT_EQ(d.Frequency(), 0.0);
  EXPECT_EQ(d.Write(kCommand, {kCmdForwardRun}, 2000), kDeviceFailure);
  ASSERT_EQ(d.Write(kCommand, {kCmdFaultReset}, 2000), 0);
  EXPECT_EQ(ReadOne(d, kState), kStopped);
  EXPECT_EQ(ReadOne(d, 0x0900), 0);
}

TEST(Drive, OscilloscopeHandshakeStreamsTheSelection) {
  Drive d(BuiltinModel().profile, BuiltinModel().map, 0);
  const OscilloRegisters& o = d.Profile().osc;
  EXPECT_EQ(o.selectFirst, 0x3220);
  EXPECT_EQ(o.selectCount, 5);
  ASSERT_EQ(d.Write(o.start, {1}, 0), 0);
  // Start by itself sends nothing; datagrams begin to fall due after run is written.
  EXPECT_TRUE(d.OscilloDue(100).empty());
  ASSERT_EQ(d.Write(o.run, {1}, 100), 0);
  // Channel 1 shows the current (second slot), channel 2 the frequency (first slot).
  ASSERT_EQ(d.Write(o.selectFirst, {2, 1, 0, 0, 0}, 100), 0);
  // One datagram falls due every 32 ms after run, so three are due by 196.
  std::vector<Bytes> due = d.OscilloDue(100 + 3 * 32);
  ASSERT_EQ(due.size(), 3u);
  EXPECT_EQ(get_u32le(due[0].data() + 4), 1u);  // sequence numbers advance from 1
  EXPECT_EQ(get_u32le(due[2].data() + 4), 3u);
  // The five selection words stand for signals and hold the channel each is shown on, 0 for none.
  // Two are set, so there are two bodies, in channel order and not in slot order.
  EXPECT_EQ(get_u16le(due[0].data() + 16), 2);   // two bodies
  EXPECT_EQ(get_u16le(due[0].data() + 20), 1);   // channel 1 ...
  EXPECT_EQ(get_u16le(due[0].data() + 22), 0x3003);  // ... carries the current
  // The first body starts at byte 20 and each takes 132 bytes, so the second starts at 152 and its
  // signal number is at 154.
  EXPECT_EQ(get_u16le(due[0].data() + 20 + 132 + 2), 0x3001);
  // The halt at 200 comes before the fourth datagram would fall due at 228, so nothing may be left
  // over.
  ASSERT_EQ(d.Write(o.halt, {1}, 200), 0);
  EXPECT_TRUE(d.OscilloDue(1000).empty());

  ASSERT_EQ(d.Write(o.fault, {1}, 1000), 0);
  due = d.OscilloDue(1000 + 10 * 32);
  ASSERT_FALSE(due.empty());
  EXPECT_EQ(get_u32le(due[0].data() + 4), 0u);  // the upload starts at sequence 0
  // By now the upload has run out: its last datagram bears the highest sequence number, one below
  // the packet count because counting starts at 0.
  due = d.OscilloDue(5000);
  EXPECT_EQ(get_u32le(due.back().data() + 4), static_cast<std::uint32_t>(OscilloStream::kUploadPackets - 1));
}

struct SimFixture : ::testing::Test {
  Simulator sim;
  // This pointer is taken before further drives are added, so Add must leave existing drives where
  // they are.
  SimDrive* serial = nullptr;
  SimDrive* udp = nullptr;
  void SetUp() override {
    std::lock_guard<std::mutex> hold(sim.Lock());
    serial = &sim.Add(LinkKind::Serial, 1, BuiltinModel(), 0);
    sim.Add(LinkKind::Serial, 2, BuiltinModel(), 0);
    udp = &sim.Add(LinkKind::Udp, 0x7F000002, BuiltinModel(), 0);
  }
  // The tests call this with the simulator's lock free and take the lock afterwards, when they
  // touch a drive directly. Commands run at time 0, from which timed faults are counted.
  std::string Do(const std::string& line) { return ExecuteControl(sim, line, 0); }
};

// Builds an eight-byte read request: station, function 3, register and count with the high byte
// first, then the two CRC bytes.
Bytes ReadRequest(std::uint8_t station, std::uint16_t reg, std::uint16_t count) {
  Bytes f{station, 3};
  put_u16be(f, reg);
  put_u16be(f, count);
  AppendCrc(f);
  return f;
}

TEST_F(SimFixture, RtuLineAnswersItsStationsAndSkipsNoise) {
  RtuLine line(&sim, LineTiming{false, 19200});
  Bytes input{0x00, 0x17};  // noise before the request
  const Bytes req = ReadRequest(2, kReference, 1);
  input.insert(input.end(), req.begin(), req.end());
  const Bytes other = ReadRequest(9, kReference, 1);  // nobody here
  input.insert(input.end(), other.begin(), other.end());
  // The request for the absent station may stay undecided until the line falls silent. Joining the
  // replies of Feed and Gap leaves open which of the two calls delivers the answer.
  std::vector<TimedReply> out = line.Feed(input.data(), input.size(), 0);
  const std::vector<TimedReply> atGap = line.Gap(5);
  out.insert(out.end(), atGap.begin(), atGap.end());
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(out[0].bytes, BuildRtuReadReply(2, {5000}));
  EXPECT_FALSE(line.Pending());

  // A request that arrives in two pieces, with no gap between them, is still one request.
  out = line.Feed(req.data(), 3, 10);
  EXPECT_TRUE(out.empty());
  out = line.Feed(req.data() + 3, req.size() - 3, 11);
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(out[0].bytes, BuildRtuReadReply(2, {5000}));
  // A gap inside a request ends it: the pieces are noise.
  EXPECT_TRUE(line.Feed(req.data(), 3, 20).empty());
  // Gap throws away the three bytes collected so far, so the remaining five cannot complete the
  // request when they come.
  EXPECT_TRUE(line.Gap(30).empty());
  EXPECT_TRUE(line.Feed(req.data() + 3, req.size() - 3, 31).empty());
  EXPECT_TRUE(line.Gap(40).empty());
  EXPECT_FALSE(line.Pending());

  LineTiming slow{true, 9600};
  RtuLine timed(&sim, slow);
  out = timed.Feed(req.data(), req.size(), 100000);
  ASSERT_EQ(out.size(), 1u);
  // 38.5 bits at 9600 baud take about 4010 microseconds, counted from the time handed to Feed.
  EXPECT_EQ(out[0].dueUs, 100000 + 4010);  // 3.5 characters of 11 bits at 9600 baud

  // Above 19200 baud the silence is 1.75 ms, not rounded to whole milliseconds.
  RtuLine fast(&sim, LineTiming{true, 115200});
  out = fast.Feed(req.data(), req.size(), 200000);
  ASSERT_EQ(out.size(), 1u);
  // The character rule would give only about 334 microseconds at this speed, so the fixed silence
  // has to replace it.
  EXPECT_EQ(out[0].dueUs, 200000 + 1750);
}

TEST_F(SimFixture, FaultPlanShapesRtuReplies) {
  RtuRequest read{1, 3, kReference, 1, {}, false};
  RtuRequest write{1, 6, kReference, 1, {1234}, false};
  struct Case {
    const char* command;
    RtuRequest* req;
    Bytes expected;  // empty: no reply
  } cases[] = {
      {"1 clear", &read, BuildRtuReadReply(1, {5000})},
      {"1 silent", &read, {}},
      {"1 silent off", &read, BuildRtuReadReply(1, {5000})},
      {"1 exception 4", &read, BuildRtuException(1, 3, 4)},
      {"1 exception 0", &write, BuildRtuWriteSingleReply(1, kReference, 1234)},
      {"1 echo", &write, BuildRtuWriteSingleReply(1, kReference, 1235)},
      {"1 clear", &read, BuildRtuReadReply(1, {1234})},
      {"1 address 7", &read, BuildRtuReadReply(7, {1234})},
      {"1 address off", &read, BuildRtuReadReply(1, {1234})},
      {"1 offline", &read, {}},
      {"1 online", &read, BuildRtuReadReply(1, {1234})},
  };
  // The rows build on each other: a fault lasts until a later command lifts it, and "exception 0"
  // lifts the exception before it. The write stores 1234, which later reads return; under "echo"
  // the reply names 1235, but the stored value stays 1234.
  for (const Case& c : cases) {
    ASSERT_EQ(Do(c.command), "ok") << c.command;
    std::lock_guard<std::mutex> hold(sim.Lock());
    std::optional<Reply> r = AnswerRtu(*serial, *c.req, 0);
    if (c.expected.empty()) {
      EXPECT_FALSE(r.has_value()) << c.command;
    } else {
      ASSERT_TRUE(r.has_value()) << c.command;
      EXPECT_EQ(r->bytes, c.expected) << c.command;
    }
  }

  ASSERT_EQ(Do("1 crc"), "ok");
  {
    std::lock_guard<std::mutex> hold(sim.Lock());
    Bytes r = AnswerRtu(*serial, read, 0)->bytes;
    // The CRC is sent low byte first and covers everything before it.
    EXPECT_NE(Crc16(r.data(), r.size() - 2), r[r.size() - 2] | r.back() << 8);
  }
  ASSERT_EQ(Do("1 clear"), "ok");
  ASSERT_EQ(Do("1 length"), "ok");
  {
    std::lock_guard<std::mutex> hold(sim.Lock());
    Bytes r = AnswerRtu(*serial, read, 0)->bytes;
    ASSERT_EQ(r.size(), 7u);  // the length the master waits for ...
    EXPECT_EQ(r[2], 0);       // ... with a byte count that does not fit it
    // The CRC is right for the altered bytes, so the byte count is the one thing the master can
    // object to.
    EXPECT_EQ(Crc16(r.data(), 5), r[5] | r[6] << 8);
  }
  ASSERT_EQ(Do("1 clear"), "ok");
  ASSERT_EQ(Do("1 drop 3"), "ok");
  int answered = 0;
  for (int i = 0; i < 9; ++i) {
    std::lock_guard<std::mutex> hold(sim.Lock());
    answered += AnswerRtu(*serial, read, 0).has_value();
  }
  // Every third request goes unanswered: 3 of 9 are lost and 6 get through.
  EXPECT_EQ(answered, 6);
  ASSERT_EQ(Do("1 offline 500"), "ok");
  std::lock_guard<std::mutex> hold(sim.Lock());
  // The drop plan is still active and could swallow one of the two requests below, which are meant
  // to test the offline time alone.
  serial->plan.dropEvery = 0;
  EXPECT_FALSE(AnswerRtu(*serial, read, 499).has_value());
  EXPECT_TRUE(AnswerRtu(*serial, read, 500).has_value());  // back by itself
}

TEST_F(SimFixture, FaultPlanShapesUdpReplies) {
  UdpRequest read;
  read.function = kUdpRead;
  read.tag = 0x01010003;
  read.reg = kReference;
  read.count = 2;
  // Takes the lock itself, so it must not be called while the test holds it.
  auto answer = [&] {
    std::lock_guard<std::mutex> hold(sim.Lock());
    return AnswerUdp(*udp, UdpParseStatus::Ok, read, 0);
  };
  std::optional<Reply> r = answer();
  ASSERT_TRUE(r);
  // Two registers are read, the reference and the limit that follows it; both start at 5000.
  EXPECT_EQ(r->bytes, BuildUdpReadReply(read.tag, 0, 2, {5000, 5000}));

  ASSERT_EQ(Do("127.0.0.2 exception 2"), "ok");
  r = answer();
  EXPECT_EQ(r->bytes, BuildUdpReadReply(read.tag, 2, 2, {0, 0}));  // status with the full count
  ASSERT_EQ(Do("127.0.0.2 clear"), "ok");
  ASSERT_EQ(Do("127.0.0.2 length"), "ok");
  // The count field claims one register although two were asked for.
  EXPECT_EQ(get_u32le(answer()->bytes.data() + 20), 1u);
  ASSERT_EQ(Do("127.0.0.2 clear"), "ok");
  ASSERT_EQ(Do("127.0.0.2 echo"), "ok");
  // On UDP the echo fault raises the tag by one, where the serial link alters the written value.
  EXPECT_EQ(get_u32le(answer()->bytes.data() + 4), read.tag + 1);
  ASSERT_EQ(Do("127.0.0.2 clear"), "ok");
  ASSERT_EQ(Do("127.0.0.2 address 127.0.0.9"), "ok");
  r = answer();
  EXPECT_TRUE(r->fromOtherAddress);
  EXPECT_EQ(r->otherAddress, 0x7F000009u);
  ASSERT_EQ(Do("127.0.0.2 clear"), "ok");
  ASSERT_EQ(Do("127.0.0.2 delay 250"), "ok");
  EXPECT_EQ(answer()->delayMs, 250);

  std::lock_guard<std::mutex> hold(sim.Lock());
  EXPECT_FALSE(AnswerUdp(*udp, UdpParseStatus::BadCrc, read, 0).has_value());  // a drive stays quiet
  // A bad CRC gets silence, but an intact request with an unknown function gets a reply carrying
  // an error status at byte 16.
  r = AnswerUdp(*udp, UdpParseStatus::UnknownFunction, UdpRequest{9, 5, 0, 0, {}, 0}, 0);
  ASSERT_TRUE(r);
  EXPECT_EQ(r->bytes[16], kIllegalFunction);
}

TEST_F(SimFixture, ControlChannelAnswersEveryLine) {
  struct Case {
    const char* line;
    const char* answer;
  } cases[] = {
      {"all delay 20", "ok"},
      {"2 get 3", "ok 5000"},
      {"2 get 0x3000 2", "ok 3 0"},
      {"2 set 3 4000", "ok"},
      {"2 get 3", "ok 4000"},
      {"2 trip 17", "ok"},
      {"2 get 0x0900", "ok 17"},
      {"2 reset", "ok"},
      {"all get 3", "ok 1: 5000; 2: 4000; 127.0.0.2: 5000"},
      {"", "error: empty command"},
      {"all", "error: expected a target and a command (try help)"},
      {"9 silent", "error: no drive \"9\""},
      {"1 fly", "error: unknown command \"fly\" (try help)"},
      {"1 delay soon", "error: expected a number from 0 to 600000"},
      {"1 exception 100", "error: expected a number from 0 to 99"},
      {"1 silent maybe", "error: expected nothing or \"off\""},
      {"127.0.0.2 address 300", "error: expected an IPv4 address"},
      {"1 trip 0", "error: expected a number from 1 to 65535"},
      {"1 alarm 1", "error: alarm handling exists on the ZQ5500 only"},
      {"1 get 0x0777", "error: no such register"},
  };
  // The lines run in order on the same drives. Setting register 3 on drive 2 is why "all get 3"
  // later shows 4000 for that drive and 5000 for the others, and the trip supplies the 17 that is
  // read before the reset.
  for (const Case& c : cases) EXPECT_EQ(Do(c.line), c.answer) << c.line;
  std::lock_guard<std::mutex> hold(sim.Lock());
  // The delay from the first line must survive the fault reset and the refused "delay soon", which
  // may not change the plan.
  for (auto& d : sim.Drives()) EXPECT_EQ(d->plan.delayMs, 20) << d->id;
}

}  // namespace
}  // namespace drivesim
