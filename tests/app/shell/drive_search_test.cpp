// The drive search against a fake link manager: the tasks it queues, the identity table, the
// progress steps, the addresses it probes, a link that cannot be had, and cancelling at random
// moments on a manager that other drives share.
#include "search_fakes.h"
#include "shell_fixture.h"

#include <random>

namespace {

using search_test::FakeProgress;
using search_test::FakeSearchPort;
using search_test::SentTask;
using Answer = FakeSearchPort::Answer;

// The name and version are recognisable values, so a test can tell whether the search keeps what
// it does not identify.
tagConverterInfo SerialTemplate(int station) {
  tagConverterInfo r;
  r.model = "ZQ150";
  r.version = "V2.00";
  r.name = "typed";
  r.linkKind = 0;
  r.comPort = 2;
  r.station = station;
  r.baud = 19200;
  r.dataBits = 8;
  r.parity = 'e';
  r.stopBits = 1;
  return r;
}

// The address is stored signed; the cast keeps the bits, so 0xC0A80001 becomes a negative number
// and casting back restores it.
tagConverterInfo EthernetTemplate(std::uint32_t ip) {
  tagConverterInfo r;
  r.model = "ZQ150";
  r.version = "V2.00";
  r.linkKind = 1;
  r.ip = static_cast<std::int32_t>(ip);
  r.port = 100;
  r.oscPort = 101;
  return r;
}

constexpr std::uint32_t kNet = 0xC0A80000;  // 192.168.0.0

class DriveSearchTest : public ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    // KeyTexts makes these keys show as their own names, which is why tests compare with the key.
    // The progress text is given apart because it needs a format: 100 becomes "Searching 100 %".
    UseLanguage("", KeyTexts({"IDS_CMachine_str47", "IDS_CFindMachine_str1"}) +
                        "IDS_CFindMachine_str2=Searching %.0f %%\n");
    SetDriveLinkPort(&port);
  }
  void TearDown() override {
    SetDriveLinkPort(nullptr);
    ShellTest::TearDown();
  }
  FakeSearchPort port;
  FakeProgress progress;
};

// The expected tasks for one address: a write of 1 to 0x3200, and below it a one-word read. The
// tag has 0x0A in its top byte and the register in its low 16 bits, so reading 0x2103 gives
// 0x0A012103.
SentTask Probe(std::uint32_t device) { return {device, 0, 6, 0x3200, 1, 1, 0x0A013200, 500, 2}; }
SentTask Read(std::uint32_t device, std::uint32_t reg) { return {device, 1, 3, reg, 1, 0, 0x0A010000 | reg, 500, 2}; }

// All probes are queued before any identity read, and only the station that answered is read. The
// total is still 3 x 4 = 12, so the silent stations make the steps of their reads without sending
// them.
TEST_F(DriveSearchTest, StationsOneToThreeWhereOnlyTheSecondAnswers) {
  port.answers[2] = Answer::Reply;
  port.words[{2, 0x2103}] = 267;
  CFindMachine finder;
  ASSERT_EQ(finder.Search(SerialTemplate(1), 3, progress), 1);

  EXPECT_EQ(port.Sent(), (std::vector<SentTask>{Probe(1), Probe(2), Probe(3), Read(2, 0x2103), Read(2, 0x3016),
                                                Read(2, 0x1006)}));
  EXPECT_EQ(port.serial.comPort, 2);
  EXPECT_EQ(port.serial.parity, 'e');
  const tagConverterInfo& found = finder.Found(0);
  EXPECT_EQ(found.station, 2);
  EXPECT_EQ(found.model, "ZQ150");
  EXPECT_EQ(found.version, "V2.00");  // the chosen version and the rest of the template stay
  EXPECT_EQ(found.name, "typed");
  EXPECT_EQ(found.comPort, 2);
  EXPECT_EQ(progress.total, 12);
  EXPECT_EQ(progress.steps, 12);
  EXPECT_EQ(finder.ProgressCount(), 12);
  EXPECT_EQ(progress.caption, "IDS_CFindMachine_str1");
  ASSERT_FALSE(progress.captions.empty());
  EXPECT_EQ(progress.captions.back(), "Searching 100 %");
  EXPECT_TRUE(port.registered.empty());
  // The manager is released exactly once.
  EXPECT_EQ(port.removeCalls, (std::vector<CCommuManage*>{FakeSearchPort::kManager}));
}

// What the three identity reads of one drive make of its model; the last listed word decides.
struct IdentityCase {
  const char* name;
  enCommuType type;
  Answer answer;
  // The words at 0x2103, then at 0x3016 on serial or 0x1002 on Ethernet, then at 0x1006.
  std::uint16_t first, second, third;
  const char* model;
};
// GoogleTest finds this overload by argument lookup and prints the case name instead of the raw
// bytes of the struct.
void PrintTo(const IdentityCase& c, std::ostream* os) { *os << c.name; }

class DriveSearchIdentityTest : public DriveSearchTest, public ::testing::WithParamInterface<IdentityCase> {};

TEST_P(DriveSearchIdentityTest, TheModelFollowsTheIdentityWords) {
  const IdentityCase& c = GetParam();
  port.type = c.type;
  const bool ethernet = c.type == CommuType_EthernetUDP;
  const std::uint32_t device = ethernet ? kNet | 7 : 7;
  port.answers[device] = c.answer;
  port.words[{device, 0x2103}] = c.first;
  port.words[{device, ethernet ? 0x1002u : 0x3016u}] = c.second;
  port.words[{device, 0x1006}] = c.third;
  CFindMachine finder;
  ASSERT_EQ(finder.Search(ethernet ? EthernetTemplate(device) : SerialTemplate(7), 1, progress), 1);
  EXPECT_EQ(finder.Found(0).model, c.model);
  EXPECT_EQ(ethernet ? static_cast<std::uint32_t>(finder.Found(0).ip) : static_cast<std::uint32_t>(finder.Found(0).station),
            device);
  EXPECT_EQ(progress.steps, 4);
  if (ethernet) {
    EXPECT_EQ(port.ports, (std::pair<int, int>{100, 101}));
  }
}

// In LastListedWordWins, 267 alone would give ZQ150, but the 8 read last replaces it. In
// UnlistedLaterWordKeepsModel, 200 gives ZQ5500, and neither 999 nor 0 changes it. Where no word
// is listed for the link, the model is the text of IDS_CMachine_str47.
INSTANTIATE_TEST_SUITE_P(
    Identities, DriveSearchIdentityTest,
    ::testing::Values(
        IdentityCase{"SerialFirstWord", CommuType_Serial, Answer::Reply, 271, 0, 0, "ZQ850"},
        IdentityCase{"LastListedWordWins", CommuType_Serial, Answer::Reply, 267, 0, 8, "TLK150ARECTIFIER"},
        IdentityCase{"UnlistedLaterWordKeepsModel", CommuType_Serial, Answer::Reply, 200, 999, 0, "ZQ5500"},
        IdentityCase{"EthernetTLK195Word", CommuType_EthernetUDP, Answer::Reply, 0, 0x5613, 0, "TLK195"},
        IdentityCase{"EthernetZQ350Word", CommuType_EthernetUDP, Answer::Reply, 0, 0x4514, 0, "ZQ350"},
        IdentityCase{"SerialIgnoresEthernetWords", CommuType_Serial, Answer::Reply, 0, 0x5613, 0x4514,
                     "IDS_CMachine_str47"},
        IdentityCase{"NothingListed", CommuType_Serial, Answer::Reply, 0, 0, 0, "IDS_CMachine_str47"},
        // A drive that answers every request with an exception is still a drive found.
        IdentityCase{"ExceptionCountsAsAnswer", CommuType_Serial, Answer::Exception, 267, 267, 267,
                     "IDS_CMachine_str47"}),
    [](const auto& info) { return std::string(info.param.name); });

// A refused link returns -1, distinct from 0 for nothing found. The user must be deregistered even
// though it got no manager, and the progress is never begun.
TEST_F(DriveSearchTest, NoLinkManagerGivesMinusOneAndLeavesNoRegistration) {
  port.refuseManager = true;
  CFindMachine finder;
  EXPECT_EQ(finder.Search(SerialTemplate(1), 3, progress), -1);
  EXPECT_TRUE(port.registered.empty());
  EXPECT_EQ(progress.begins, 0);
  EXPECT_TRUE(port.Sent().empty());
}

// An unhandled link kind ends with 0 before a manager is requested, so there is nothing to release
// either.
TEST_F(DriveSearchTest, OtherLinkKindsProbeNothing) {
  tagConverterInfo r = SerialTemplate(1);
  r.linkKind = 3;
  CFindMachine finder;
  EXPECT_EQ(finder.Search(r, 3, progress), 0);
  EXPECT_TRUE(port.registered.empty());
  EXPECT_TRUE(port.removeCalls.empty());
  EXPECT_EQ(progress.begins, 0);
}

// Two stations at four steps each make 8. Without the steps of the refused tasks the progress
// would stop short of its total.
TEST_F(DriveSearchTest, ProbesThatCannotBeQueuedStillMakeTheirSteps) {
  port.refuseTasks = true;
  CFindMachine finder;
  EXPECT_EQ(finder.Search(SerialTemplate(1), 2, progress), 0);
  EXPECT_EQ(progress.steps, 8);
  EXPECT_TRUE(port.registered.empty());
}

// A start address, the number of consecutive addresses asked for, and those expected to remain.
// Addresses that fall out are not replaced by later ones: five stations from 246 leave only 246
// and 247.
struct AddressCase {
  std::int32_t linkKind;
  std::uint32_t first;
  int n;
  std::vector<std::uint32_t> probed;
};

TEST(SearchAddresses, OnlyTheNamedHostsAreProbed) {
  const AddressCase cases[] = {
      {0, 1, 3, {1, 2, 3}},
      {0, 246, 5, {246, 247}},  // no station above 247
      {0, 0, 2, {1}},           // nor station 0
      {1, kNet | 1, 3, {kNet | 1, kNet | 2, kNet | 3}},
      {1, kNet | 0, 2, {kNet | 1}},                 // the network address
      {1, kNet | 254, 3, {kNet | 254}},             // the broadcast address, and never the next network
      {1, kNet | 0, 256, {}},                       // filled below: hosts 1 to 254
      {1, 0xE0000001, 3, {}},                       // multicast
      {1, 0xEFFFFF01, 1, {}},
      {1, 0xDFFFFF01, 1, {0xDFFFFF01}},
  };
  // Taken by copy so that the long list can be filled in. Another case also starts at host 0, so
  // the count of 256 is needed to pick the right one; hosts 0 and 255 drop out and 254 remain.
  for (AddressCase c : cases) {
    if (c.first == (kNet | 0) && c.n == 256)
      for (std::uint32_t h = 1; h <= 254; ++h) c.probed.push_back(kNet | h);
    EXPECT_EQ(SearchAddresses(c.linkKind, c.first, c.n), c.probed) << c.linkKind << " " << c.first << " " << c.n;
  }
}

// Of the two addresses asked for, .255 is dropped, so the count is 1 and the total 4 rather than
// 8.
TEST_F(DriveSearchTest, AnIpRangeSkipsNetworkAndBroadcastAddresses) {
  port.type = CommuType_EthernetUDP;
  port.answers[kNet | 254] = Answer::Reply;
  CFindMachine finder;
  EXPECT_EQ(finder.Search(EthernetTemplate(kNet | 254), 2, progress), 1);
  EXPECT_EQ(finder.AddressCount(), 1);
  EXPECT_EQ(progress.total, 4);
  for (const SentTask& t : port.Sent()) EXPECT_EQ(t.device, kNet | 254);
}

// Cancelling at any step: the wait ends, the search's queued tasks go, the tasks of the drive that
// shares the manager stay, nothing of the search is sent afterwards and no late reply is taken.
TEST_F(DriveSearchTest, CancelAtRandomMomentsRemovesTheQueuedProbes) {
  // The fixed seed repeats the same rounds in every run, so a failing round number can be
  // reproduced.
  std::mt19937 random(20261221);
  for (int round = 0; round < 40; ++round) {
    port.answers.clear();
    for (std::uint32_t s = 1; s <= 10; ++s)
      if (random() % 2) port.answers[s] = Answer::Reply;
    FakeProgress cancelled;
    // Ten stations make 40 steps, so a value from 0 to 39 lies before the end of the full search.
    cancelled.cancelAt = static_cast<int>(random() % 40);
    {
      // The port's lists are changed under its lock, here and below, so that its own work on the
      // queue cannot fall between these lines.
      std::lock_guard<std::recursive_mutex> g(port.lock);
      port.sent.clear();
      port.registered.insert(this);  // the drive that shares the port
      tagTaskItem other{};
      other.type = TaskType_Cycle1;
      // The top byte is 0x01, not the search's 0x0A. Device 3 and register 0x2103 are also ones
      // the search may use, so a clean-up that matched tasks by station or register would take
      // this one as well and fail the test.
      other.tag = 0x01012103;
      other.device = 3;
      other.function = 3;
      other.count = 1;
      port.queue.push_back(other);
    }
    CFindMachine finder;
    const int found = finder.Search(SerialTemplate(1), 10, cancelled);
    std::size_t sentAtReturn = 0;
    {
      std::lock_guard<std::recursive_mutex> g(port.lock);
      sentAtReturn = port.sent.size();
      // Tasks of the search may still be in the queue on return, but only marked for removal.
      for (const tagTaskItem& t : port.queue) {
        if ((t.tag >> 24) == 0x0A) {
          EXPECT_EQ(t.state, TaskState_Remove) << "round " << round;
        }
      }
      EXPECT_EQ(port.registered.count(&finder), 0u);
    }
    // Lets the port work off its queue first, so that a late frame would be in the list. Entries
    // from sentAtReturn on were sent after the search ended: with 7 then and 9 now, entries 7 and
    // 8 are checked.
    ASSERT_TRUE(port.WaitIdle());
    const std::vector<SentTask> sent = port.Sent();
    for (std::size_t i = sentAtReturn; i < sent.size(); ++i)
      EXPECT_NE(sent[i].tag >> 24, 0x0Au) << "round " << round << ": frame after the search ended";
    EXPECT_TRUE(std::any_of(sent.begin(), sent.end(), [](const SentTask& t) { return t.tag == 0x01012103; }))
        << "the other drive's task was dropped";
    EXPECT_GE(found, 0);
    // A cancel may cut the result short, but it cannot exceed the stations set to answer, and each
    // one found must be among them.
    EXPECT_LE(found, static_cast<int>(port.answers.size()));
    EXPECT_EQ(finder.FoundCount(), found);
    for (int i = 0; i < found; ++i) EXPECT_EQ(port.answers.count(static_cast<std::uint32_t>(finder.Found(i).station)), 1u);
    // The fixture outlives the round, so its registration is taken back before the next one
    // starts.
    port.registered.erase(this);
  }
}

}  // namespace
