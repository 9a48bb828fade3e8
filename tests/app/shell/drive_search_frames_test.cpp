// The frames of a search on a serial line, byte for byte: the search's tasks go through a real
// link manager over a recording link, stepped by hand, and station 2 answers every request.
#include "app/model/drive_link_port.h"
#include "app/model/drive_search.h"
#include "shell_fixture.h"
#include "tests/communicate/fake_link.h"

#include <set>

namespace {

// The search's registry: the one stepped manager, and the set of registered users.
class SteppedPort final : public DriveLinkPort {
 public:
  explicit SteppedPort(CCommuManage* m) : m_manager(m) {}
  bool AddTask(CCommuManage* m, const tagTaskItem& t) override { return m->UserAddTask(t); }
  bool ModifyTask(CCommuManage* m, const tagUserAction& a, std::uint16_t v) override { return m->UserModifyTask(a, v); }
  enCommuType CommuType(CCommuManage* m) override { return m->UserGetCommuType(); }
  enCommuState CommuState(CCommuManage* m) override { return m->UserGetCommuState(); }
  int ReferenceCount(CCommuManage*) override { return 1; }
  bool IsRegistered(const void* d) override { return registered.count(d) != 0; }
  // Registers the user whatever serial settings are asked for and hands out the one stepped
  // manager. The entry stays until RemoveManager gets the same pointer, which is how the test can
  // see a registration left over.
  CCommuManage* GetSerialManager(const tagSerialInfo&, void* d) override {
    registered.insert(d);
    return m_manager;
  }
  CCommuManage* GetEthernetUDPManager(std::uint16_t, std::uint16_t, void* d) override {
    registered.insert(d);
    return nullptr;
  }
  void RemoveManager(CCommuManage*, void* d) override { registered.erase(d); }
  int IsExistSerial(CCommuManage*, const tagSerialInfo&) override { return 1; }
  int IsExistUdp(CCommuManage*, std::uint16_t, std::uint16_t) override { return 0; }

  std::set<const void*> registered;

 private:
  CCommuManage* m_manager;
};

// Appends the CRC low byte first, as Modbus RTU sends it. The CRC is taken before the first
// push_back, so it covers the payload alone; a CRC of 0x1234 would add 0x34, then 0x12.
std::vector<std::uint8_t> WithCrc(std::vector<std::uint8_t> b) {
  const std::uint16_t crc = kvtest::ReferenceCrc(b, b.size());
  b.push_back(static_cast<std::uint8_t>(crc & 0xFF));
  b.push_back(static_cast<std::uint8_t>(crc >> 8));
  return b;
}

// Answers each frame as the drive at station 2 would, until the steps reach the total.
class SteppedProgress final : public IFindProgress {
 public:
  SteppedProgress(kvtest::SteppedManage& m, kvtest::FakeLink& l) : manage(m), link(l) {}
  void Begin(int t, const std::string&) override { total = t; }
  // Steps the manager from inside the search's wait. Each round pumps, answers what was sent and
  // pumps again after each answer, until AddProgress has brought the steps to the total. The limit
  // of 100 rounds lets a stalled search fail the test instead of hanging it.
  void Wait() override {
    for (int round = 0; round < 100 && steps < total; ++round) {
      manage.Pump();
      // The index outlives the call, so a frame is answered once even across several waits. The
      // size is read anew each time because a pump can add frames.
      while (answered < link.sent.size()) {
        const std::vector<std::uint8_t>& f = link.sent[answered++];
        if (f.size() < 6) continue;
        if (f[1] == 6) {
          manage.Receive(f);  // a write is answered by its echo
        } else {
          const std::uint16_t reg = static_cast<std::uint16_t>(f[2] << 8 | f[3]);
          // Only 0x2103 holds an identity word: 267 is 0x010B and goes back as data bytes 0x01,
          // 0x0B. The other registers read 0.
          const std::uint16_t value = reg == 0x2103 ? 267 : 0;
          manage.Receive(WithCrc({f[0], 3, 2, static_cast<std::uint8_t>(value >> 8), static_cast<std::uint8_t>(value)}));
        }
        manage.Pump();
      }
    }
  }
  void AddProgress(int n) override { steps += n; }
  void SetCaption(const std::string&) override {}

  kvtest::SteppedManage& manage;
  kvtest::FakeLink& link;
  std::size_t answered = 0;
  int total = 0;
  int steps = 0;
};

// The members are declared in the order they need each other: the manager takes the link's
// address, the port the manager's. TearDown withdraws the port before any of them is destroyed.
class DriveSearchFramesTest : public ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    UseLanguage("", KeyTexts({"IDS_CMachine_str47"}));
    manage.LinkState(CommuState_Connected);
    SetDriveLinkPort(&port);
  }
  void TearDown() override {
    SetDriveLinkPort(nullptr);
    ShellTest::TearDown();
  }
  kvtest::FakeLink link;
  kvtest::SteppedManage manage{CommuType_Serial, &link};
  SteppedPort port{&manage};
};

TEST_F(DriveSearchFramesTest, ProbeAndIdentityReadsOnTheWire) {
  SteppedProgress progress(manage, link);
  tagConverterInfo r;
  r.model = "ZQ150";
  r.version = "V2.00";
  r.linkKind = 0;
  r.comPort = 1;
  r.station = 2;
  r.baud = 19200;
  r.dataBits = 8;
  r.parity = 'e';
  r.stopBits = 1;
  CFindMachine finder;
  ASSERT_EQ(finder.Search(r, 1, progress), 1);
  EXPECT_EQ(finder.Found(0).model, "ZQ150");
  EXPECT_EQ(progress.steps, 4);
  const std::vector<std::vector<std::uint8_t>> expected{
      WithCrc({0x02, 0x06, 0x32, 0x00, 0x00, 0x01}),
      WithCrc({0x02, 0x03, 0x21, 0x03, 0x00, 0x01}),
      WithCrc({0x02, 0x03, 0x30, 0x16, 0x00, 0x01}),
      WithCrc({0x02, 0x03, 0x10, 0x06, 0x00, 0x01}),
  };
  // Comparing the whole list fixes the order and the number of frames too: a write of 1 to 0x3200,
  // then three one-word reads, with no repeats.
  EXPECT_EQ(link.sent, expected);
  EXPECT_TRUE(port.registered.empty());
}

}  // namespace
