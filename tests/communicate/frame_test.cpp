// Requests as they leave for the wire and replies as they come back, for both protocols, through
// a manager over a fake link: every reply check that drops, fails with 101 or 102, or completes.
#include "tests/communicate/fake_link.h"

#include "communicate/crc16.h"

#include "platform/clock.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using kvtest::FakeLink;
using kvtest::MakeTask;
using kvtest::PutLe;
using kvtest::Recorder;
using kvtest::SteppedManage;
using kvtest::UdpDatagram;
using kvtest::WithCrc;
using Bytes = std::vector<std::uint8_t>;

// The value has the first octet in the highest byte. The same number serves as task device, as
// link target and as the source of replies, and PutLe lays it into the keep-alive payload as 02 00
// 00 7F.
constexpr std::uint32_t kDrive = 0x7F000002;  // 127.0.0.2

// 0x4B37 is the published check value of CRC-16/MODBUS over the digits 1 to 9. The second case
// ties the number to the wire: 0x0A84 leaves low byte first, as the 84 0A that ends the ModbusRead
// frame below. With no bytes the function returns its start value, and the null pointer must not
// be read.
TEST(Crc16, CheckValues) {
  const std::string check = "123456789";
  EXPECT_EQ(kvcomm::Crc16(reinterpret_cast<const std::uint8_t*>(check.data()), check.size()), 0x4B37);
  const Bytes read1{0x01, 0x03, 0x00, 0x00, 0x00, 0x01};
  EXPECT_EQ(kvcomm::Crc16(read1.data(), read1.size()), 0x0A84);
  EXPECT_EQ(kvcomm::Crc16(nullptr, 0), 0xFFFF);
}

// A manager of one kind with one task sent and in flight.
struct InFlight {
  // Declared ahead of mgr because mgr is built with its address; destruction runs the other way,
  // so the manager goes before the link it points to.
  FakeLink link;
  SteppedManage mgr;
  Recorder rec;
  // Brings the link up, queues the task and pumps until it has been sent. A constructor cannot use
  // ASSERT, so a refused add is only recorded here and the test body must check for itself that
  // something is in flight.
  InFlight(enCommuType type, const tagTaskItem& t) : mgr(type, &link) {
    mgr.LinkState(CommuState_Connected);
    // The case tables hold tasks made without a recorder, so a copy gets this object's own. The
    // task then points into this InFlight, which therefore must stay where it was built.
    tagTaskItem task = t;
    task.callback = &Recorder::Callback;
    task.user = &rec;
    EXPECT_TRUE(mgr.UserAddTask(task));
    mgr.Pump();
  }
};

// Fills the values from data[0] upwards and leaves count alone, so the caller must give MakeTask a
// count that matches the list. The list has to fit in the task's data, as nothing here checks it.
tagTaskItem WithData(tagTaskItem t, std::initializer_list<std::uint16_t> data) {
  int i = 0;
  for (std::uint16_t d : data) t.data[i++] = d;
  return t;
}

struct RequestCase {
  const char* name;
  enCommuType type;
  tagTaskItem task;
  // The whole frame, CRC included, compared byte for byte.
  Bytes expected;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of the
// type. Without it a failing case would be printed as raw bytes.
void PrintTo(const RequestCase& c, std::ostream* os) { *os << c.name; }

class Requests : public ::testing::TestWithParam<RequestCase> {};

TEST_P(Requests, FrameOnTheWire) {
  const RequestCase& c = GetParam();
  InFlight f(c.type, c.task);
  // InFlight has already run 64 passes without a reply, so one frame also means that the waiting
  // request was not sent again.
  ASSERT_EQ(f.link.sent.size(), 1u);
  EXPECT_EQ(f.link.sent[0], c.expected);
  EXPECT_EQ(f.mgr.Slot().frameLength, c.expected.size());
  // On UDP the device is the address to send to, and FakeLink notes the target at the moment of
  // sending, so this fails if the address is set after the data goes out. On the serial line the
  // device is the station byte inside the frame, which the comparison above covers.
  if (c.type == CommuType_EthernetUDP) {
    EXPECT_EQ(f.link.sentTo[0], c.task.device);
  }
}

// Each pair is a value and its width in bytes, written low byte first: {{5, 4}, {16, 4}} becomes
// 05 00 00 00 10 00 00 00.
Bytes UdpPayload(std::initializer_list<std::pair<std::uint32_t, int>> fields) {
  Bytes b;
  for (auto [v, n] : fields) PutLe(b, v, n);
  return b;
}

// Modbus carries registers and values high byte first, UDP low byte first: 0x1234 goes out as 12
// 34 on the serial line, 0xABCD as CD AB in a datagram. A block write is function 16 on Modbus,
// with a byte count (2 registers, 4 bytes), and function 7 on UDP, with 2 bytes a value; a single
// UDP write widens its value to 4 bytes. Expected CRCs come from the bitwise reference or are
// spelt out, so the library's table is not checked against itself. Case names may hold only
// letters, digits and underscores and must be unique within the suite.
INSTANTIATE_TEST_SUITE_P(
    Framing, Requests,
    ::testing::Values(
        RequestCase{"ModbusRead", CommuType_Serial, MakeTask(TaskType_Once1, 3, 0, 1, 1, 7, nullptr),
                    Bytes{0x01, 0x03, 0x00, 0x00, 0x00, 0x01, 0x84, 0x0A}},
        RequestCase{"ModbusWriteOne", CommuType_Serial,
                    WithData(MakeTask(TaskType_Once0, 6, 0x3200, 1, 1, 7, nullptr), {1}),
                    WithCrc({0x01, 0x06, 0x32, 0x00, 0x00, 0x01})},
        RequestCase{"ModbusWriteSeveral", CommuType_Serial,
                    WithData(MakeTask(TaskType_Once0, 16, 0x0100, 2, 5, 7, nullptr), {0x1234, 0x0001}),
                    WithCrc({0x05, 0x10, 0x01, 0x00, 0x00, 0x02, 0x04, 0x12, 0x34, 0x00, 0x01})},
        RequestCase{"UdpRead", CommuType_EthernetUDP, MakeTask(TaskType_Once1, 3, 5, 16, kDrive, 0x01100005, nullptr),
                    UdpDatagram(3, 0, 0x01100005, UdpPayload({{5, 4}, {16, 4}}))},
        RequestCase{"UdpWriteOne", CommuType_EthernetUDP,
                    WithData(MakeTask(TaskType_Once0, 6, 0x3200, 1, kDrive, 0x00013200, nullptr), {0xBEEF}),
                    UdpDatagram(6, 0, 0x00013200, UdpPayload({{0x3200, 4}, {0xBEEF, 4}}))},
        RequestCase{"UdpWriteSeveral", CommuType_EthernetUDP,
                    WithData(MakeTask(TaskType_Once0, 7, 0x10, 2, kDrive, 9, nullptr), {0xABCD, 0x0102}),
                    UdpDatagram(7, 0, 9, UdpPayload({{0x10, 4}, {2, 4}, {0xABCD, 2}, {0x0102, 2}}))},
        // A keep-alive carries tag 0 and the drive's own address, whatever the caller gave.
        RequestCase{"UdpKeepAlive", CommuType_EthernetUDP, MakeTask(TaskType_Cycle0, 8, 77, 0, kDrive, 99, nullptr, 1000, 1, 500),
                    UdpDatagram(8, 0, 0, UdpPayload({{kDrive, 4}}))}),
    [](const auto& info) { return std::string(info.param.name); });

// Complete means the drive answered in proper form, even if it refused: an exception or a non-zero
// status is still Complete, with that code as the result. Fail is an answer to our request that
// does not pass the checks. Dropped leaves the request in flight as if nothing had come.
enum class Outcome { Complete, Fail, Dropped };

struct ReplyCase {
  const char* name;
  enCommuType type;
  tagTaskItem task;
  std::vector<Bytes> chunks;  // delivered one after another
  std::uint32_t source;
  Outcome outcome;
  // For Complete this is the drive's own code, 0 for success; for Fail it is 101 for a bad CRC or
  // 102 for contents that do not fit the request. A Dropped case returns before it is looked at.
  std::uint8_t result;
  std::vector<std::uint16_t> values;  // checked on a completed read
};

void PrintTo(const ReplyCase& c, std::ostream* os) { *os << c.name; }

class Replies : public ::testing::TestWithParam<ReplyCase> {};

// Feeds the chunks, looks at the task and the slot before the manager takes another step, then
// pumps and checks what the callback was given.
TEST_P(Replies, CheckedAgainstTheRequestInFlight) {
  const ReplyCase& c = GetParam();
  InFlight f(c.type, c.task);
  // Without a request in flight every reply would be ignored, and the Dropped cases would pass for
  // the wrong reason.
  ASSERT_EQ(f.mgr.Slot().state, TaskState_Sent);
  // There is no Pump between chunks, so a reply split over several calls has to be put together by
  // the receiving side alone.
  for (const Bytes& chunk : c.chunks) f.mgr.Receive(chunk, c.source);
  // This points into the manager's own list, so it is read before the Pump below, which may take
  // the task out.
  const tagTaskItem* front = f.mgr.Front(c.task.type);
  // A serial reply that completes its request is followed on the receiving thread by the steps
  // up to the next send: the one-shot task has completed and left its list before Receive
  // returns.
  const bool continued = c.type == CommuType_Serial && c.outcome == Outcome::Complete;
  if (continued) {
    EXPECT_EQ(front, nullptr);
  } else {
    ASSERT_NE(front, nullptr);
    switch (c.outcome) {
      // Both the queued task and the slot must still say Sent, and there is no completion to
      // check, hence the return.
      case Outcome::Dropped:
        EXPECT_EQ(front->state, TaskState_Sent);
        EXPECT_EQ(f.mgr.Slot().state, TaskState_Sent);
        EXPECT_TRUE(f.rec.done.empty());
        return;
      case Outcome::Fail: EXPECT_EQ(front->state, TaskState_Failed); break;
      case Outcome::Complete: EXPECT_EQ(front->state, TaskState_Done); break;
    }
    EXPECT_EQ(f.mgr.Slot().state, TaskState_Done);  // slot idle again
    // Only now may the callback run: up to here the outcome was just noted on the task.
    f.mgr.Pump();
  }
  // Exactly one completion: neither a missing nor a repeated callback passes.
  ASSERT_EQ(f.rec.done.size(), 1u);
  EXPECT_EQ(f.rec.done[0].result, c.result);
  // The recorder copies count words whatever the function or outcome, so writes and failed reads
  // also record data, while their cases list no values.
  if (c.outcome == Outcome::Complete && c.task.function == 3) {
    EXPECT_EQ(f.rec.done[0].data, c.values);
  }
  // A failed Modbus check purges the line so the rest of a broken reply is not taken for a new one.
  if (c.type == CommuType_Serial) {
    // The count runs from the start of the test, so connecting, sending and a good reply must not
    // purge either.
    EXPECT_EQ(f.link.purges, c.outcome == Outcome::Fail ? 1 : 0);
  }
}

const tagTaskItem kModbusRead = MakeTask(TaskType_Once1, 3, 0x10, 2, 1, 0x01020010, nullptr);
const tagTaskItem kModbusWrite6 = WithData(MakeTask(TaskType_Once0, 6, 0x3200, 1, 1, 0x13200, nullptr), {1});
const tagTaskItem kModbusWrite16 = WithData(MakeTask(TaskType_Once0, 16, 0x100, 2, 5, 0xF0000100, nullptr), {7, 8});
// Nine bytes: station, function, byte count 4, the values 0x000A and 0x0102 high byte first, then
// the CRC at indices 7 and 8, which the byte-by-byte case sends one at a time.
const Bytes kGoodRead = WithCrc({0x01, 0x03, 0x04, 0x00, 0x0A, 0x01, 0x02});

// Flips the last byte, the high half of the CRC. Length and contents stay right, so only the
// checksum can fail. The frame must not be empty.
Bytes BadCrc(Bytes b) {
  b.back() ^= 0xFF;
  return b;
}

const tagTaskItem kUdpRead = MakeTask(TaskType_Once1, 3, 0x10, 2, kDrive, 0x01020010, nullptr);
const tagTaskItem kUdpWrite7 = WithData(MakeTask(TaskType_Once0, 7, 0x10, 2, kDrive, 0x02020010, nullptr), {1, 2});
// Tag 0 matches what goes out, since a keep-alive is sent with tag 0, and the reply in the table
// answers with 0 too.
const tagTaskItem kUdpKeepAlive = MakeTask(TaskType_Cycle0, 8, 0, 0, kDrive, 0, nullptr, 1000, 1, 500);

// One status byte, three zero bytes, a 4-byte count, then 2 bytes a value. The count is given
// apart from the values so that a case can make them disagree: ReadPayload(0, 2, {1}) announces
// two values and carries one.
Bytes ReadPayload(std::uint8_t status, std::uint32_t count, std::vector<std::uint16_t> values) {
  Bytes p{status, 0, 0, 0};
  PutLe(p, count, 4);
  for (std::uint16_t v : values) PutLe(p, v, 2);
  return p;
}

// Used on a finished datagram, so its header still states the old length: 12 payload bytes
// announced, 13 present. The case expects a silent drop, not 101 or 102.
Bytes WithExtraByte(Bytes b) {
  b.push_back(0);
  return b;
}

// A reply to this read is 9 bytes: 3 + 2 * 2 + 2. ReadByteCountWrong keeps that length and a good
// CRC but says 3 bytes, so it fails with 102 and not 101. An exception sets the high bit of the
// function, 0x83 for 3, and its code becomes the result; code 0 would look like success, so it
// fails with 102. Frames from another station are skipped without a purge. PartialReplyWaits holds
// back the ninth byte, and the request stays in flight.
INSTANTIATE_TEST_SUITE_P(
    Modbus, Replies,
    ::testing::Values(
        ReplyCase{"ReadGood", CommuType_Serial, kModbusRead, {kGoodRead}, kSerialSource, Outcome::Complete, 0, {0x000A, 0x0102}},
        ReplyCase{"ReadByteByByte", CommuType_Serial, kModbusRead,
                  {{0x01}, {0x03}, {0x04}, {0x00}, {0x0A}, {0x01}, {0x02}, {kGoodRead[7]}, {kGoodRead[8]}},
                  kSerialSource, Outcome::Complete, 0, {0x000A, 0x0102}},
        ReplyCase{"ReadBadCrc", CommuType_Serial, kModbusRead, {BadCrc(kGoodRead)}, kSerialSource, Outcome::Fail, 101, {}},
        ReplyCase{"ReadByteCountWrong", CommuType_Serial, kModbusRead, {WithCrc({0x01, 0x03, 0x03, 0x00, 0x0A, 0x01, 0x02})},
                  kSerialSource, Outcome::Fail, 102, {}},
        ReplyCase{"Exception", CommuType_Serial, kModbusRead, {WithCrc({0x01, 0x83, 0x02})}, kSerialSource, Outcome::Complete, 2, {0, 0}},
        ReplyCase{"ExceptionBadCrc", CommuType_Serial, kModbusRead, {BadCrc(WithCrc({0x01, 0x83, 0x02}))}, kSerialSource,
                  Outcome::Fail, 101, {}},
        ReplyCase{"ExceptionCodeZero", CommuType_Serial, kModbusRead, {WithCrc({0x01, 0x83, 0x00})}, kSerialSource,
                  Outcome::Fail, 102, {}},
        ReplyCase{"OtherStationThenOurs", CommuType_Serial, kModbusRead,
                  {WithCrc({0x07, 0x03, 0x04, 0x00, 0x0A, 0x01, 0x02}), kGoodRead}, kSerialSource, Outcome::Complete, 0,
                  {0x000A, 0x0102}},
        // Our station byte followed by a foreign function: resynchronise on the next byte.
        ReplyCase{"NoiseThenOurs", CommuType_Serial, kModbusRead, {{0x01, 0x01, 0x05}, kGoodRead}, kSerialSource,
                  Outcome::Complete, 0, {0x000A, 0x0102}},
        ReplyCase{"PartialReplyWaits", CommuType_Serial, kModbusRead, {Bytes(kGoodRead.begin(), kGoodRead.end() - 1)},
                  kSerialSource, Outcome::Dropped, 0, {}},
        ReplyCase{"WriteOneEcho", CommuType_Serial, kModbusWrite6, {WithCrc({0x01, 0x06, 0x32, 0x00, 0x00, 0x01})},
                  kSerialSource, Outcome::Complete, 0, {}},
        ReplyCase{"WriteOneWrongValue", CommuType_Serial, kModbusWrite6, {WithCrc({0x01, 0x06, 0x32, 0x00, 0x00, 0x02})},
                  kSerialSource, Outcome::Fail, 102, {}},
        // 01 06 02 00 00 05 answered by 01 06 02 01 00 05 19 B1: the value, but another register.
        ReplyCase{"WriteOneOtherRegister", CommuType_Serial,
                  WithData(MakeTask(TaskType_Once0, 6, 0x0200, 1, 1, 0x10200, nullptr), {5}),
                  {{0x01, 0x06, 0x02, 0x01, 0x00, 0x05, 0x19, 0xB1}}, kSerialSource, Outcome::Fail, 102, {}},
        ReplyCase{"WriteSeveralEcho", CommuType_Serial, kModbusWrite16, {WithCrc({0x05, 0x10, 0x01, 0x00, 0x00, 0x02})},
                  kSerialSource, Outcome::Complete, 0, {}},
        ReplyCase{"WriteSeveralWrongCount", CommuType_Serial, kModbusWrite16, {WithCrc({0x05, 0x10, 0x01, 0x00, 0x00, 0x03})},
                  kSerialSource, Outcome::Fail, 102, {}},
        ReplyCase{"WriteSeveralWrongRegister", CommuType_Serial, kModbusWrite16,
                  {WithCrc({0x05, 0x10, 0x01, 0x01, 0x00, 0x02})}, kSerialSource, Outcome::Fail, 102, {}}),
    [](const auto& info) { return std::string(info.param.name); });

// What does not belong to the request is dropped: another address, kind 0 instead of 1, another
// tag, a write answering a read, a length that disagrees with the header, or fewer than the 16
// header bytes. What does belong but is damaged fails, with 101 for the CRC and 102 for the
// contents. A block write sent as function 7 may be answered as 6 or 7, but needs a status byte; a
// keep-alive reply needs no payload at all.
INSTANTIATE_TEST_SUITE_P(
    Udp, Replies,
    ::testing::Values(
        ReplyCase{"ReadGood", CommuType_EthernetUDP, kUdpRead, {UdpDatagram(3, 1, 0x01020010, ReadPayload(0, 2, {0x1234, 0xFFFF}))},
                  kDrive, Outcome::Complete, 0, {0x1234, 0xFFFF}},
        ReplyCase{"ReadStatus", CommuType_EthernetUDP, kUdpRead, {UdpDatagram(3, 1, 0x01020010, ReadPayload(5, 2, {0, 0}))},
                  kDrive, Outcome::Complete, 5, {0, 0}},
        // A refused read leaves the task's values as they were.
        ReplyCase{"ReadStatusLeavesTheValues", CommuType_EthernetUDP, WithData(kUdpRead, {0x1111, 0x2222}),
                  {UdpDatagram(3, 1, 0x01020010, ReadPayload(4, 2, {0x0BAD, 0x0BAD}))}, kDrive, Outcome::Complete, 4,
                  {0x1111, 0x2222}},
        ReplyCase{"ReadCountDiffers", CommuType_EthernetUDP, kUdpRead,
                  {UdpDatagram(3, 1, 0x01020010, ReadPayload(0, 3, {1, 2, 3}))}, kDrive, Outcome::Fail, 102, {}},
        ReplyCase{"ReadValuesMissing", CommuType_EthernetUDP, kUdpRead, {UdpDatagram(3, 1, 0x01020010, ReadPayload(0, 2, {1}))},
                  kDrive, Outcome::Fail, 102, {}},
        ReplyCase{"ReadStatusOnly", CommuType_EthernetUDP, kUdpRead, {UdpDatagram(3, 1, 0x01020010, Bytes{0})}, kDrive,
                  Outcome::Fail, 102, {}},
        ReplyCase{"ReadBadCrc", CommuType_EthernetUDP, kUdpRead,
                  {UdpDatagram(3, 1, 0x01020010, ReadPayload(0, 2, {1, 2}), false)}, kDrive, Outcome::Fail, 101, {}},
        ReplyCase{"ReadFromOtherAddress", CommuType_EthernetUDP, kUdpRead,
                  {UdpDatagram(3, 1, 0x01020010, ReadPayload(0, 2, {1, 2}))}, 0x7F000003, Outcome::Dropped, 0, {}},
        ReplyCase{"ReadKindRequest", CommuType_EthernetUDP, kUdpRead, {UdpDatagram(3, 0, 0x01020010, ReadPayload(0, 2, {1, 2}))},
                  kDrive, Outcome::Dropped, 0, {}},
        ReplyCase{"ReadOtherTag", CommuType_EthernetUDP, kUdpRead, {UdpDatagram(3, 1, 0x01020011, ReadPayload(0, 2, {1, 2}))},
                  kDrive, Outcome::Dropped, 0, {}},
        ReplyCase{"ReadLengthInconsistent", CommuType_EthernetUDP, kUdpRead,
                  {WithExtraByte(UdpDatagram(3, 1, 0x01020010, ReadPayload(0, 2, {1, 2})))}, kDrive, Outcome::Dropped, 0, {}},
        ReplyCase{"ReadAnsweredAsWrite", CommuType_EthernetUDP, kUdpRead, {UdpDatagram(6, 1, 0x01020010, Bytes{0})}, kDrive,
                  Outcome::Dropped, 0, {}},
        ReplyCase{"TooShort", CommuType_EthernetUDP, kUdpRead, {Bytes{0, 0, 3, 1, 0x10, 0, 2, 1}}, kDrive, Outcome::Dropped, 0, {}},
        ReplyCase{"BlockWriteAnsweredAsWriteOne", CommuType_EthernetUDP, kUdpWrite7, {UdpDatagram(6, 1, 0x02020010, Bytes{0})},
                  kDrive, Outcome::Complete, 0, {}},
        ReplyCase{"BlockWriteStatus", CommuType_EthernetUDP, kUdpWrite7, {UdpDatagram(7, 1, 0x02020010, Bytes{3, 0, 0, 0})},
                  kDrive, Outcome::Complete, 3, {}},
        ReplyCase{"BlockWriteWithoutStatus", CommuType_EthernetUDP, kUdpWrite7, {UdpDatagram(7, 1, 0x02020010, Bytes{})},
                  kDrive, Outcome::Fail, 102, {}},
        ReplyCase{"KeepAlive", CommuType_EthernetUDP, kUdpKeepAlive, {UdpDatagram(8, 1, 0, Bytes{})}, kDrive,
                  Outcome::Complete, 0, {}}),
    [](const auto& info) { return std::string(info.param.name); });

// The length comes from the request: 3 leading bytes, 16 * 2 of data and 2 of CRC make 37.
TEST(SerialReply, SixteenRegisterReadIsExaminedAtItsThirtySeventhByte) {
  InFlight f(CommuType_Serial, MakeTask(TaskType_Once1, 3, 0, 16, 3, 1, nullptr));
  Bytes reply{0x03, 0x03, 32};
  for (int i = 0; i < 16; ++i) {
    // High byte first, so register i reads back as the value i.
    reply.push_back(0);
    reply.push_back(static_cast<std::uint8_t>(i));
  }
  reply = WithCrc(reply);
  ASSERT_EQ(reply.size(), 37u);
  // Holds back the last byte, so the checks below see the reply one byte short.
  for (std::size_t i = 0; i + 1 < reply.size(); ++i) f.mgr.Receive({reply[i]});
  EXPECT_EQ(f.mgr.Slot().state, TaskState_Sent);
  // All 36 bytes are kept and none examined yet; judging the frame early would have failed it on
  // its CRC.
  EXPECT_EQ(f.mgr.Accumulated(), 36u);
  f.mgr.Receive({reply.back()});
  f.mgr.Pump();
  ASSERT_EQ(f.rec.done.size(), 1u);
  EXPECT_EQ(f.rec.done[0].result, 0);
  // The last register, from bytes 33 and 34, shows that the whole reply was decoded.
  EXPECT_EQ(f.rec.done[0].data[15], 15);
}

// The two bytes are a fitting start of a reply from station 1, so they can be refused only because
// no request waits. Kept, they would stand in front of the next real reply.
TEST(SerialReply, BytesWhileNothingIsInFlightAreDropped) {
  FakeLink link;
  SteppedManage mgr(CommuType_Serial, &link);
  mgr.LinkState(CommuState_Connected);
  mgr.Receive({0x01, 0x03});
  EXPECT_EQ(mgr.Accumulated(), 0u);
}

// A reply that comes after its request was given up, while the manager is about to complete
// it, neither completes it nor turns its time-out into success.
TEST(UdpReply, ReplyAfterTheLastTimeOutLeavesTheResult) {
  // Set up before InFlight, so that the sending and the time-out are measured on the same clock.
  platform::ManualClock clock;
  InFlight f(CommuType_EthernetUDP, kUdpRead);
  // Exactly the 1000 that MakeTask gives as time-out, so a request expires when the time is
  // reached, not only once it is exceeded.
  clock.Advance(1000);
  f.mgr.Pump(2);  // timed out, ready to be completed with no attempt left
  // This datagram would complete the request if it came in time. A full Pump before it would
  // already have run the callback, and the moment under test would be missed.
  f.mgr.Receive(UdpDatagram(3, 1, 0x01020010, ReadPayload(0, 2, {1, 2})), kDrive);
  f.mgr.Pump();
  ASSERT_EQ(f.rec.done.size(), 1u);
  // 100 is the time-out result. The zeros below show that the late values 1 and 2 were not copied
  // into the task either.
  EXPECT_EQ(f.rec.done[0].result, 100);
  EXPECT_EQ(f.rec.done[0].data, (std::vector<std::uint16_t>{0, 0}));
}

// A reply that was dropped leaves the request to its time-out.
TEST(UdpReply, DroppedReplyEndsInTimeOut) {
  platform::ManualClock clock;
  InFlight f(CommuType_EthernetUDP, kUdpRead);
  // Well formed and with the right tag; only the source address differs from kDrive.
  f.mgr.Receive(UdpDatagram(3, 1, 0x01020010, ReadPayload(0, 2, {1, 2})), 0x7F000009);
  clock.Advance(1000);
  f.mgr.Pump();
  ASSERT_EQ(f.rec.done.size(), 1u);
  EXPECT_EQ(f.rec.done[0].result, 100);
}

// Stands behind the user pointer of the stream callback. Bodies are decoded during the call and
// kept as values, so nothing refers to the datagram's bytes afterwards.
struct OscilloSeen {
  int calls = 0;
  std::uint32_t src = 0;
  // value18 is the 16-bit field at byte 18 of the datagram, right after the body count at byte 16.
  std::uint16_t bodies = 0, value18 = 0;
  // The 32-bit field at byte 4, where other datagrams carry their tag.
  std::uint32_t value4 = 0;
  std::vector<tagEthernetOscilloBody> decoded;
  static void Callback(void* user, std::uint32_t src, std::uint16_t bodyCount, std::uint16_t value18,
                       std::uint32_t value4, const std::uint8_t* bodies) {
    auto* s = static_cast<OscilloSeen*>(user);
    ++s->calls;
    s->src = src;
    s->bodies = bodyCount;
    s->value18 = value18;
    s->value4 = value4;
    for (std::uint16_t i = 0; i < bodyCount; ++i) s->decoded.push_back(ReadOscilloBody(bodies, i));
  }
};

// Builds a stream datagram whose bodies all differ: body b has channel b + 1, signal index 40 + b
// and samples b * 1000 + s, so a wrong offset or body size shows up in the values. payloadDelta
// changes only the length stated in the header, never the bytes that follow.
Bytes OscilloDatagram(std::uint16_t bodies, std::int32_t payloadDelta = 0, std::uint8_t function = 10,
                      std::uint8_t kind = 2) {
  Bytes p;
  PutLe(p, bodies, 2);
  PutLe(p, 0x0BCD, 2);
  for (std::uint16_t b = 0; b < bodies; ++b) {
    PutLe(p, b + 1u, 2);
    PutLe(p, 40u + b, 2);
    for (int s = 0; s < 64; ++s) PutLe(p, static_cast<std::uint32_t>(b * 1000 + s), 2);
  }
  Bytes d = UdpDatagram(function, kind, 0x11223344, p, false);  // the stream's CRC is not checked
  if (payloadDelta != 0) {
    // Worked out in signed 64 bits so that a negative delta subtracts: three bodies make 400
    // payload bytes, and -1 states 399, written as 8F 01 00 00.
    const std::uint32_t n = static_cast<std::uint32_t>(static_cast<std::int64_t>(p.size()) + payloadDelta);
    for (int i = 0; i < 4; ++i) d[12 + i] = static_cast<std::uint8_t>(n >> (8 * i));
  }
  return d;
}

struct OscilloCase {
  const char* name;
  Bytes datagram;
  std::uint32_t source;
  bool delivered;
};

void PrintTo(const OscilloCase& c, std::ostream* os) { *os << c.name; }

class Oscillo : public ::testing::TestWithParam<OscilloCase> {};

TEST_P(Oscillo, DeliveredOnlyWhenWellFormedAndFromOurDrive) {
  const OscilloCase& c = GetParam();
  FakeLink link;
  SteppedManage mgr(CommuType_EthernetUDP, &link);
  mgr.LinkState(CommuState_Connected);
  // The drive at kDrive holds this manager: it has a poll queued on it.
  ASSERT_TRUE(mgr.UserAddTask(MakeTask(TaskType_Cycle1, 3, 0, 4, kDrive, 1100, nullptr, 1000, 1, 200)));
  OscilloSeen seen;
  // No Pump follows: the stream bypasses the task queue, and the callback has to run inside
  // ReceiveOscillo itself.
  mgr.UserSetOscilloCallBack(&OscilloSeen::Callback, &seen);
  mgr.ReceiveOscillo(c.datagram, c.source);
  EXPECT_EQ(seen.calls, c.delivered ? 1 : 0);
  if (!c.delivered) return;
  EXPECT_EQ(seen.src, kDrive);
  EXPECT_EQ(seen.bodies, 3);
  EXPECT_EQ(seen.value18, 0x0BCD);
  EXPECT_EQ(seen.value4, 0x11223344u);
  // Stops here if bodies are missing, since the lines below index the third one.
  ASSERT_EQ(seen.decoded.size(), 3u);
  EXPECT_EQ(seen.decoded[2].channel, 3);
  EXPECT_EQ(seen.decoded[2].signalIndex, 42);
  // Body 2, sample 63: 2 * 1000 + 63, the very last value in the datagram.
  EXPECT_EQ(seen.decoded[2].samples[63], 2063);
}

// Each refused case but Truncated departs from the good one in a single point. Truncated is 19
// bytes, one short of the 16-byte header plus the two 16-bit fields; its round brackets matter, as
// braces would make a vector of two bytes. The stranger's address has no task queued on it, which
// is what makes a drive ours.
INSTANTIATE_TEST_SUITE_P(
    Stream, Oscillo,
    ::testing::Values(OscilloCase{"ThreeBodies", OscilloDatagram(3), kDrive, true},
                      OscilloCase{"PayloadOneLonger", OscilloDatagram(3, +1), kDrive, false},
                      OscilloCase{"PayloadOneShorter", OscilloDatagram(3, -1), kDrive, false},
                      OscilloCase{"OtherFunction", OscilloDatagram(3, 0, 9), kDrive, false},
                      OscilloCase{"OtherKind", OscilloDatagram(3, 0, 10, 1), kDrive, false},
                      OscilloCase{"Truncated", Bytes(19, 0), kDrive, false},
                      OscilloCase{"FromAStranger", OscilloDatagram(3), 0x0A000001, false}),
    [](const auto& info) { return std::string(info.param.name); });

// A 16-byte header, 4 bytes of fields and three bodies of 2 + 2 + 64 * 2 = 132 bytes: 16 + 4 + 396
// = 416.
TEST(Oscillo, ThreeBodiesMake416Bytes) { EXPECT_EQ(OscilloDatagram(3).size(), 416u); }

}  // namespace
