// The simulator's own framing against byte vectors worked out by hand from the wire formats.
#include <gtest/gtest.h>

#include <cstring>

#include "tools/drivesim/crc16.h"
#include "tools/drivesim/rtu_frame.h"
#include "tools/drivesim/udp_frame.h"

namespace drivesim {
namespace {

Bytes B(std::initializer_list<int> v) {
  Bytes b;
  for (int x : v) b.push_back(static_cast<std::uint8_t>(x));
  return b;
}

TEST(Crc16, CheckValueAndStoredOrder) {
  const char* text = "123456789";
  // The usual CRC check string, for which the Modbus variant gives 0x4B37.
  EXPECT_EQ(Crc16(reinterpret_cast<const std::uint8_t*>(text), std::strlen(text)), 0x4B37);
  const Bytes req = B({0x01, 0x03, 0x00, 0x00, 0x00, 0x01});
  // The value 0x0A84 goes on the wire low byte first, which is why the same request in the decoder
  // table below ends in 84 0A.
  EXPECT_EQ(Crc16(req.data(), req.size()), 0x0A84);
  // With no bytes the start value comes back unchanged, and the null pointer must not be read.
  EXPECT_EQ(Crc16(nullptr, 0), 0xFFFF);
}

TEST(RtuFrame, RepliesMatchWorkedVectors) {
  // Registers travel high byte first and the CRC low byte first: 0x1388 becomes 13 88 after the
  // byte count 2.
  EXPECT_EQ(BuildRtuReadReply(1, {0x1388}), B({0x01, 0x03, 0x02, 0x13, 0x88, 0xB5, 0x12}));
  EXPECT_EQ(BuildRtuReadReply(1, {0x0001}), B({0x01, 0x03, 0x02, 0x00, 0x01, 0x79, 0x84}));
  EXPECT_EQ(BuildRtuWriteMultiReply(5, 0x0100, 2), B({0x05, 0x10, 0x01, 0x00, 0x00, 0x02, 0x41, 0xB0}));
  // An exception sets the top bit of the function, 0x03 | 0x80 = 0x83, and carries one code byte
  // as its data.
  EXPECT_EQ(BuildRtuException(1, 3, 2), B({0x01, 0x83, 0x02, 0xC0, 0xF1}));
  const Bytes echo = BuildRtuWriteSingleReply(1, 0x0003, 0x1388);
  ASSERT_EQ(echo.size(), 8u);
  EXPECT_EQ(Crc16(echo.data(), 6), echo[6] | echo[7] << 8);
}

// One decoder call and its expected outcome. atGap tells the decoder that the line has gone quiet,
// so a partial frame will not be completed; length is nonzero only in the Frame rows.
struct DecodeCase {
  const char* what;
  Bytes bytes;
  bool atGap;
  RtuDecodeStatus status;
  std::size_t length;
};

TEST(RtuFrame, DecodesAndResynchronises) {
  // The function decides the length: 8 bytes for a read, 7 + byte count + 2 for a block write,
  // here 7 + 4 + 2 = 13. A block write without its seventh byte therefore has no known length yet.
  // Function 4 has no length rule, so even a complete frame with a good CRC waits for the gap,
  // where the CRC over the buffer decides between Frame and DropByte.
  const DecodeCase cases[] = {
      {"read request", B({0x01, 0x03, 0x00, 0x00, 0x00, 0x01, 0x84, 0x0A}), false, RtuDecodeStatus::Frame, 8},
      {"read request, partial", B({0x01, 0x03, 0x00, 0x00}), false, RtuDecodeStatus::NeedMore, 0},
      {"partial at a gap", B({0x01, 0x03, 0x00, 0x00}), true, RtuDecodeStatus::DropByte, 0},
      {"bad CRC", B({0x01, 0x03, 0x00, 0x00, 0x00, 0x01, 0x84, 0x0B}), false, RtuDecodeStatus::DropByte, 0},
      {"block write", B({0x05, 0x10, 0x01, 0x00, 0x00, 0x02, 0x04, 0x12, 0x34, 0x00, 0x01, 0x6E, 0x79}), false,
       RtuDecodeStatus::Frame, 13},
      {"block write, byte count still missing", B({0x05, 0x10, 0x01, 0x00, 0x00, 0x02}), false,
       RtuDecodeStatus::NeedMore, 0},
      {"unknown function waits for the gap", B({0x01, 0x04, 0x00, 0x00, 0x00, 0x01, 0x31, 0xCA}), false,
       RtuDecodeStatus::NeedMore, 0},
      {"unknown function at the gap", B({0x01, 0x04, 0x00, 0x00, 0x00, 0x01, 0x31, 0xCA}), true,
       RtuDecodeStatus::Frame, 8},
      {"noise at the gap", B({0x01, 0x04, 0x55}), true, RtuDecodeStatus::DropByte, 0},
  };
  for (const DecodeCase& c : cases) {
    RtuRequest req;
    const RtuDecodeResult r = DecodeRtuRequest(c.bytes.data(), c.bytes.size(), c.atGap, &req);
    EXPECT_EQ(r.status, c.status) << c.what;
    EXPECT_EQ(r.length, c.length) << c.what;
  }
}

TEST(RtuFrame, BlockWriteFieldsAndMalformedCount) {
  const Bytes f = B({0x05, 0x10, 0x01, 0x00, 0x00, 0x02, 0x04, 0x12, 0x34, 0x00, 0x01, 0x6E, 0x79});
  RtuRequest req;
  ASSERT_EQ(DecodeRtuRequest(f.data(), f.size(), false, &req).status, RtuDecodeStatus::Frame);
  EXPECT_EQ(req.station, 5);
  EXPECT_EQ(req.reg, 0x0100);
  EXPECT_EQ(req.count, 2);
  EXPECT_EQ(req.values, (std::vector<std::uint16_t>{0x1234, 0x0001}));
  EXPECT_FALSE(req.malformed);

  // A byte count that disagrees with the register count, under a good CRC: exception 3.
  Bytes bad = B({0x05, 0x10, 0x01, 0x00, 0x00, 0x03, 0x04, 0x12, 0x34, 0x00, 0x01});
  // Three registers need 6 data bytes but the frame has 4. Its length still follows the byte
  // count, so the CRC is found and the request is reported as a Frame with malformed set, not
  // dropped as noise.
  AppendCrc(bad);
  ASSERT_EQ(DecodeRtuRequest(bad.data(), bad.size(), false, &req).status, RtuDecodeStatus::Frame);
  EXPECT_TRUE(req.malformed);
}

TEST(UdpFrame, ReadRequestAndReplyMatchWorkedVectors) {
  // The header is 16 bytes: CRC, function, direction, a 4-byte tag, 4 zero bytes and a 4-byte
  // payload length. Numbers are low byte first, so 03 00 01 01 is tag 0x01010003. The 8 payload
  // bytes are register 3 and count 1.
  const Bytes request = B({0xCC, 0x77, 0x03, 0x00, 0x03, 0x00, 0x01, 0x01, 0x00, 0x00, 0x00, 0x00,
                           0x08, 0x00, 0x00, 0x00, 0x03, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00});
  UdpRequest req;
  ASSERT_EQ(ParseUdpRequest(request.data(), request.size(), &req), UdpParseStatus::Ok);
  EXPECT_EQ(req.function, 3);
  EXPECT_EQ(req.tag, 0x01010003u);
  EXPECT_EQ(req.reg, 3u);
  EXPECT_EQ(req.count, 1u);

  EXPECT_EQ(BuildUdpReadReply(0x01010003, 0, 1, {5000}),
            B({0x0C, 0xBA, 0x03, 0x01, 0x03, 0x00, 0x01, 0x01, 0x00, 0x00, 0x00, 0x00, 0x0A, 0x00,
               0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x88, 0x13}));
}

TEST(UdpFrame, RequestsThatDoNotFit) {
  const Bytes good = BuildUdpFrame(3, 0, 7, B({3, 0, 0, 0, 1, 0, 0, 0}));
  UdpRequest req;
  Bytes crc = good;
  crc[0] ^= 1;
  EXPECT_EQ(ParseUdpRequest(crc.data(), crc.size(), &req), UdpParseStatus::BadCrc);
  // CRC and length are right, but the direction byte is 1, as in a reply, so the datagram is
  // ignored.
  Bytes reply = BuildUdpFrame(3, 1, 7, B({3, 0, 0, 0, 1, 0, 0, 0}));
  EXPECT_EQ(ParseUdpRequest(reply.data(), reply.size(), &req), UdpParseStatus::Ignored);
  Bytes longer = good;
  longer.push_back(0);  // payload length no longer fits the datagram
  EXPECT_EQ(ParseUdpRequest(longer.data(), longer.size(), &req), UdpParseStatus::Ignored);
  EXPECT_EQ(ParseUdpRequest(good.data(), 15, &req), UdpParseStatus::Ignored);
  const Bytes unknown = BuildUdpFrame(9, 0, 7, {});
  EXPECT_EQ(ParseUdpRequest(unknown.data(), unknown.size(), &req), UdpParseStatus::UnknownFunction);
  // The payload holds a register but no count, so it fails after the CRC, length and function have
  // passed.
  const Bytes shortRead = BuildUdpFrame(3, 0, 7, B({3, 0, 0, 0}));
  EXPECT_EQ(ParseUdpRequest(shortRead.data(), shortRead.size(), &req), UdpParseStatus::BadPayload);
  const Bytes block = BuildUdpFrame(7, 0, 7, B({0x20, 0x32, 0, 0, 2, 0, 0, 0, 1, 0, 2, 0}));
  ASSERT_EQ(ParseUdpRequest(block.data(), block.size(), &req), UdpParseStatus::Ok);
  EXPECT_EQ(req.values, (std::vector<std::uint16_t>{1, 2}));
}

TEST(UdpFrame, OscilloscopeDatagramLayout) {
  std::vector<OscilloBody> bodies(3);
  for (std::size_t i = 0; i < bodies.size(); ++i) {
    bodies[i].channel = static_cast<std::uint16_t>(i + 1);
    bodies[i].signal = 0x3001;
    bodies[i].samples[63] = 0xBEEF;
  }
  const Bytes d = BuildOscilloDatagram(42, 0, bodies);
  // Each body takes 2 + 2 + 64 * 2 = 132 bytes. Three bodies and 4 leading bytes make the payload
  // of 400, and the 16-byte header brings the datagram to 416.
  ASSERT_EQ(d.size(), 416u);
  EXPECT_EQ(d[2], 10);
  EXPECT_EQ(d[3], 2);
  EXPECT_EQ(get_u32le(d.data() + 4), 42u);
  EXPECT_EQ(get_u32le(d.data() + 12), 400u);
  EXPECT_EQ(get_u16le(d.data() + 16), 3);
  EXPECT_EQ(get_u16le(d.data() + 20), 1);                  // first body's channel
  EXPECT_EQ(get_u16le(d.data() + 20 + 132 + 2), 0x3001);   // second body's signal
  // Sample 63, the last of the second body, starts 63 * 2 = 126 bytes into its samples.
  EXPECT_EQ(get_u16le(d.data() + 20 + 132 + 4 + 126), 0xBEEF);
}

}  // namespace
}  // namespace drivesim
