// Serial sampling: polled values become 32 ms packets counted from the first poll, stepping from
// the last value to the new one; midnight, signed signals and the block's bounds.
#include "tests/app/scope/sampling/sampling_fixture.h"

namespace sampling_test {
namespace {

// Checks how polled drive values turn into sampling packets, with the time of each poll passed in
// as an argument. A test sets the status values, calls Poll with a time in milliseconds and
// compares the packets collected for channel 1 with values worked out separately, often by Ramp.
// The step count and the last value carry over from one poll to the next, so the expected packets
// depend on the order of the calls.
struct Packet {
  int channel;
  std::uint32_t seq;
  int value;  // the first sample, as a 16-bit value
  bool operator==(const Packet&) const = default;
};
// GoogleTest prints packets through this when a comparison of two lists fails.
std::ostream& operator<<(std::ostream& os, const Packet& p) {
  return os << "{" << p.channel << ", " << p.seq << ", " << p.value << "}";
}

class SerialTest : public SamplingTest {
 protected:
  void SetUp() override {
    SamplingTest::SetUp();
    drive = AddDrive(kTestModel, kLinkSerial, 1, "Belt");
    BindOsciSignalTable(*drive);
    // Block position p is fed by status value p + 1, so position 98 reads value 99.
    block.words[0] = 1;   // status value 1 feeds channel 1
    block.words[98] = 2;  // the last position the 100 status values reach
    block.words[99] = 3;  // beyond them: never sampled
    serial.Start(*drive, 0, block);
  }
  void Set(int value, int last = 0) {
    drive->m_statusValue[1] = static_cast<std::uint16_t>(value);
    drive->m_statusValue[99] = static_cast<std::uint16_t>(last);
  }
  std::vector<Packet> Poll(std::int64_t nowMs, bool running = true) {
    std::vector<Packet> out;
    // The step count held for position 0 is handed back in, so each poll continues where the one
    // before ended.
    serial.AddSerialSample(*drive, 1, 0, serial.Steps(0), 2, nowMs, running,
                           [&](tagEthernetOscilloBody& b, std::uint32_t seq) {
                             if (b.channel == 1) out.push_back({b.channel, seq, b.samples[0]});
                             ++bodies[b.channel];
                             // A packet is flat: its first and last sample agree, and the slope
                             // shows only from packet to packet.
                             EXPECT_EQ(b.samples[0], b.samples[63]);
                           });
    return out;
  }
  // Both ends are included and the division truncates: steps 0 to 10 from 100 to 200 make 11
  // packets, the first 100 + 100 * 1 / 11 = 109, the last exactly 200.
  static std::vector<Packet> Ramp(std::uint32_t from, std::uint32_t to, int last, int next) {
    std::vector<Packet> out;
    const int n = static_cast<int>(to - from) + 1;
    for (std::uint32_t s = from; s <= to; ++s) out.push_back({1, s, last + (next - last) * static_cast<int>(s - from + 1) / n});
    return out;
  }

  CMachine* drive = nullptr;
  // Hides the fixture's link manager of the same name; AddDrive still attaches the drive to that
  // one.
  CSerialSampling serial;
  tagOsciSelectBlock block;
  std::map<int, int> bodies;  // per channel
};

TEST_F(SerialTest, StepsCountFromTheFirstPollAndEndAtTheNewValue) {
  EXPECT_EQ(drive->m_osciPollList, (std::vector<int>{1, 99}));
  Set(100);
  EXPECT_TRUE(Poll(1'000'000).empty()) << "the first poll only keeps the values";
  EXPECT_EQ(serial.Steps(0), 1);
  Set(200);
  EXPECT_EQ(Poll(1'000'320), Ramp(0, 10, 100, 200));
  EXPECT_EQ(serial.Steps(0), 10);
  Set(300);
  const auto second = Poll(1'001'000);
  // 1000 ms since the first poll hold 31 whole steps of 32 ms. Step 10 is written again as the
  // start of the new ramp, which makes 22 packets.
  EXPECT_EQ(second, Ramp(10, 31, 200, 300));
  EXPECT_EQ(second.back().value, 300);
  EXPECT_EQ(bodies[2], 11 + 22) << "block position 98 is sampled";
  EXPECT_EQ(bodies.count(3), 0u) << "block position 99 lies beyond the status values";
}

TEST_F(SerialTest, AnUnsignedRiseOverFourSteps) {
  Set(100);
  Poll(5'000);
  Set(200);
  // 96 / 32 = 3, so steps 0 to 3 make four packets, each 25 higher.
  const auto packets = Poll(5'096);
  std::vector<int> values;
  for (const Packet& p : packets) values.push_back(p.value);
  EXPECT_EQ(values, (std::vector<int>{125, 150, 175, 200}));
}

TEST_F(SerialTest, SignedSignalsStepBetweenSignedValues) {
  // A negative entry makes the signal signed. -100 is held as 65436, so an unsigned reading would
  // fall from there to 100 instead of rising through 0.
  drive->m_pTables->comSignals->entries[0].sign = static_cast<std::uint16_t>(-10);
  Set(static_cast<std::uint16_t>(-100));
  Poll(5'000);
  Set(100);
  std::vector<int> values;
  for (const Packet& p : Poll(5'096)) values.push_back(static_cast<std::int16_t>(p.value));
  EXPECT_EQ(values, (std::vector<int>{-50, 0, 50, 100}));
}

TEST_F(SerialTest, APollAcrossMidnightCountsTheWholeDay) {
  Set(0);
  Poll(86'399'990);
  Set(110);
  // 10 ms before midnight and 310 ms after it add up to 320 ms, which is 10 steps.
  EXPECT_EQ(Poll(310), Ramp(0, 10, 0, 110));
}

TEST_F(SerialTest, WithoutARunningViewStepsAboveFiveMakeNoPacket) {
  Set(0);
  Poll(0);
  Set(120);
  const auto packets = Poll(320, false);
  ASSERT_EQ(packets.size(), 6u);
  EXPECT_EQ(packets.back().seq, 5u);
  // The next poll still starts from the value polled last.
  Set(120);
  // These are steps 10 to 20, all above five, yet the count still moves on to 20.
  const auto next = Poll(640, false);
  EXPECT_TRUE(next.empty());
  EXPECT_EQ(serial.Steps(0), 20);
}

TEST_F(SerialTest, PollsFasterThanTheStepWaitForTheFirstStep) {
  Set(0);
  Poll(1'000);
  Set(64);
  EXPECT_TRUE(Poll(1'010).empty());
  EXPECT_TRUE(Poll(1'020).empty());
  EXPECT_EQ(serial.Steps(0), 1) << "still started, not started again";
  // The two early polls did not replace the kept value, so the ramp still starts at 0 and gives
  // 32, then 64.
  EXPECT_EQ(Poll(1'032), Ramp(0, 1, 0, 64));
  // A count of 1 reads as right after the first poll again: steps 0 and 1 are rewritten.
  EXPECT_EQ(Poll(1'042), (std::vector<Packet>{{1, 0, 64}, {1, 1, 64}}));
}

TEST_F(SerialTest, AResetDriveOnlyKeepsValuesAgain) {
  Set(1);
  Poll(0);
  serial.ResetSteps(0);
  EXPECT_TRUE(Poll(320).empty());
  EXPECT_EQ(serial.Steps(0), 1);
}

TEST_F(SerialTest, ADeletedDrivesPlaceIsTakenByTheSerialDriveAfterIt) {
  CMachine* pump = AddDrive(kTestModel, kLinkEthernet, 0x7F000002, "Pump");
  CMachine* press = AddDrive(kTestModel, kLinkSerial, 2, "Press");
  tagOsciSelectBlock other;
  other.words[5] = 4;
  serial.Start(*press, 2, other);
  Set(7);
  // Gives Belt a count of its own, so the 0 expected for Press below cannot be mistaken for
  // Belt's.
  Poll(0);
  // The main frame deletes Belt: Pump and Press move up one place.
  g_DriveList.erase(g_DriveList.begin());
  serial.RemoveSlot(0);
  EXPECT_EQ(serial.Block(1).words[5], 4) << "Press's block at its new place";
  EXPECT_EQ(serial.Block(0).words[0], 1) << "an Ethernet drive's place keeps what it had";
  EXPECT_EQ(serial.Steps(1), 0);
  (void)pump;
}

}  // namespace
}  // namespace sampling_test
