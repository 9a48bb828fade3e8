// Connecting drives: the exchanges the simulator answers, the connection states and the
// messages posted; the model-identity check.
#include "tests/app/model/links/links_fixture.h"

#include "app/model/model_tables.h"

#include <algorithm>
#include <fstream>
#include <tuple>

namespace links_test {
namespace {

struct Expected {
  int function, reg, count;
};

struct ConnectCase {
  const char* name;
  const char* model;
  int link;
  bool oneStatusBlock;  // every STATUS row in one read block, longer than a serial read allows
  std::vector<Expected> frames;
  std::vector<LPARAM> states;  // WM_DRIVE_LINK_STATE in order
};

void PrintTo(const ConnectCase& c, std::ostream* os) { *os << c.name; }

std::vector<Expected> Zq5500Units(int limit) {
  std::vector<Expected> f;
  for (int reg = 4105; reg < 4307; reg += limit) f.push_back({3, reg, std::min(limit, 4307 - reg)});
  for (const Expected& e : std::vector<Expected>{{3, 4328, 4}, {3, 1, 1}, {3, 710, 1}, {3, 4332, 2}}) f.push_back(e);
  return f;
}

std::vector<Expected> Join(std::vector<Expected> a, const std::vector<Expected>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

const std::vector<ConnectCase>& ConnectCases() {
  static const std::vector<ConnectCase> cases{
      // A serial drive record takes the units digit of the planning numbers: two runs.
      {"Zq150Serial", "ZQ150", kLinkSerial, false, {{3, 0x7000, 12}, {3, 0x700C, 12}}, {2, 0}},
      // An Ethernet one the tens digit: one run, which never says "connecting".
      {"Zq150Udp", "ZQ150", kLinkEthernet, false, {{3, 0x7000, 24}, {6, 0x3200, 1}}, {0}},
      {"Zq5500Udp", "ZQ5500", kLinkEthernet, false, Join({{3, 0x7000, 64}, {6, 0x3202, 1}}, Zq5500Units(100)), {0}},
      {"Zq5500Serial", "ZQ5500", kLinkSerial, false,
       Join({{3, 0x7000, 16}, {3, 0x7010, 16}, {3, 0x7020, 16}, {3, 0x7030, 16}}, Zq5500Units(16)), {2, 0}},
      // One run of 24 rows on serial: split into reads the link allows.
      {"Zq150SerialOneLongRun", "ZQ150", kLinkSerial, true, {{3, 0x7000, 16}, {3, 0x7010, 8}}, {0}},
  };
  return cases;
}

// How the program's threads are timed against the connect.
enum class Timing {
  kFree,      // as they come
  kLockstep,  // every reply before the connect queues its next task
  kProbing,   // the same, and a probe pass before each task is queued or changed
};

void PrintTo(Timing t, std::ostream* os) {
  static const char* const kNames[] = {"free", "lockstep", "probing"};
  *os << kNames[static_cast<int>(t)];
}

class ConnectTest : public LinkTest, public ::testing::WithParamInterface<std::tuple<ConnectCase, Timing>> {
 protected:
  void TearDown() override {
    recorder->SetBeforeCall(nullptr);
    recorder->SetLockstep(false);
    for (auto& [row, value] : savedPlan) FindModelTables(Case().model, "")->status->rows[row].planValue = value;
    LinkTest::TearDown();
  }
  const ConnectCase& Case() const { return std::get<0>(GetParam()); }
  Timing TimingOf() const { return std::get<1>(GetParam()); }
  std::vector<std::pair<int, std::uint16_t>> savedPlan;
};

bool Has(const std::vector<Frame>& frames, std::uint32_t device, int function, int reg, int count) {
  return std::any_of(frames.begin(), frames.end(), [&](const Frame& f) {
    return f.device == device && f.function == function && f.reg == reg && f.count == count && f.result == 0;
  });
}

int IndexOf(const std::vector<Frame>& frames, int function, int reg) {
  for (std::size_t i = 0; i < frames.size(); ++i)
    if (frames[i].function == function && frames[i].reg == reg) return static_cast<int>(i);
  return -1;
}

TEST_P(ConnectTest, QueuesStatusLinkCheckAndIdentityAndGoesOnline) {
  const ConnectCase& c = Case();
  if (c.oneStatusBlock) {
    tagStatusTable* status = FindModelTables(c.model, "")->status;
    for (int r = 0; r < status->count; ++r) {
      savedPlan.emplace_back(r, status->rows[r].planValue);
      status->rows[r].planValue = 11;
    }
  }
  ASSERT_NO_FATAL_FAILURE(StartSim(c.model));
  const std::uint32_t device = c.link == kLinkSerial ? 1 : kIp2;
  CMachine* drive = AddDrive(c.model, c.link, device);
  if (TimingOf() != Timing::kFree) recorder->SetLockstep(true);
  if (TimingOf() == Timing::kProbing) recorder->SetBeforeCall([drive] { drive->ProbePass(); });
  ASSERT_TRUE(Connect(*drive, c.link));
  recorder->SetBeforeCall(nullptr);
  recorder->SetLockstep(false);
  EXPECT_EQ(recorder->Stalls(), 0);

  const int idRegister = drive->GetModelIdAddress();
  const int faultRegister = drive->GetFaultCodeAddress();
  const int faultWords = std::string(c.model) == "ZQ5500" ? 4 : 1;
  auto all = [&](const std::vector<Frame>& frames) {
    for (const Expected& e : c.frames)
      if (!Has(frames, device, e.function, e.reg, e.count)) return false;
    return Has(frames, device, 3, idRegister, 1) && Has(frames, device, 3, faultRegister, faultWords);
  };
  ASSERT_TRUE(recorder->WaitFrames(all, 8000)) << Describe(recorder->Frames());
  const std::vector<Frame> frames = recorder->Frames();
  for (const Frame& f : frames) EXPECT_EQ(f.result, 0) << "register " << f.reg;
  // The link check is queued before the identity read (which a probe's reply queues too).
  const std::vector<Frame> queued = recorder->Queued();
  if (TimingOf() == Timing::kProbing) {
    EXPECT_TRUE(Has(frames, device, 6, kProbeRegister, 1));
  } else if (c.link == kLinkEthernet) {
    const int check = IndexOf(queued, 6, std::string(c.model) == "ZQ5500" ? 0x3202 : 0x3200);
    ASSERT_GE(check, 0);
    EXPECT_LT(check, IndexOf(queued, 3, idRegister));
  } else {
    EXPECT_LT(IndexOf(queued, 6, 0x3200), 0);
  }

  ASSERT_TRUE(WaitPosted(drive, WM_DRIVE_STATUS, DriveStatusLParam(c.frames[0].count, c.frames[0].reg)));
  EXPECT_EQ(PostedOf(drive, WM_DRIVE_LINK_STATE), c.states);
  EXPECT_EQ(drive->m_connState, kConnOnline);
  EXPECT_EQ(CountPosted(drive, WM_DRIVE_MESSAGE, static_cast<LPARAM>(kDriveMsgOnline)), 1);
  EXPECT_EQ(PostedOf(drive, WM_DRIVE_MESSAGE).size(), 1u);  // nothing failed
  EXPECT_EQ(drive->m_modelIdState, 2);
  EXPECT_EQ(drive->m_statusValue[0], SimValue(c.link == kLinkSerial ? "1" : "127.0.0.2", 0x7000));
  EXPECT_EQ(drive->m_statusValue[0], 3);  // stopped
}

std::string ConnectName(const ::testing::TestParamInfo<std::tuple<ConnectCase, Timing>>& info) {
  static const char* const kTimings[] = {"", "Lockstep", "Probing"};
  return std::string(std::get<0>(info.param).name) + kTimings[static_cast<int>(std::get<1>(info.param))];
}

INSTANTIATE_TEST_SUITE_P(Links, ConnectTest,
                         ::testing::Combine(::testing::ValuesIn(ConnectCases()),
                                            ::testing::Values(Timing::kFree, Timing::kLockstep, Timing::kProbing)),
                         ConnectName);

// ---- Settings no task could use ----

// A time-out of 0 and a missing retry count in setting.ini: the link managers would refuse
// every task with them, so they are taken as the smallest the settings dialog offers and both
// kinds of drive come online.
TEST_F(LinkTest, ZeroOrMissingTimeOutsAndRetriesStillConnect) {
  ASSERT_NO_FATAL_FAILURE(StartSim("ZQ150"));
  const std::string savedSettingFile = g_strSettingFile;
  g_strSettingFile = (dir / "setting.ini").string();
  {
    std::ofstream out(g_strSettingFile);
    out << "[Setting]\nETH-BIND=127.0.0.1\nCOM-TIME_OUT=0\nETH-TIME_OUT=0\nCOM-RETRY=0\n"
        << "[SerialPorts]\nCOM1=" << ptyPath << "\n";
  }
  LoadSettings();
  g_strSettingFile = savedSettingFile;
  EXPECT_EQ(std::make_tuple(g_nComTimeOut.load(), g_nEthTimeOut.load(), g_nComRetry.load(), g_nEthRetry.load()),
            std::make_tuple(1000, 1000, 3, 3));
  CMachine* serial = AddDrive("ZQ150", kLinkSerial, 1);
  CMachine* udp = AddDrive("ZQ150", kLinkEthernet, kIp2);
  ASSERT_TRUE(Connect(*serial, kLinkSerial));
  ASSERT_TRUE(Connect(*udp, kLinkEthernet));
  EXPECT_TRUE(WaitPosted(serial, WM_DRIVE_MESSAGE, static_cast<LPARAM>(kDriveMsgOnline), 8000));
  EXPECT_TRUE(WaitPosted(udp, WM_DRIVE_MESSAGE, static_cast<LPARAM>(kDriveMsgOnline), 8000));
  EXPECT_EQ(serial->m_connState, kConnOnline);
  EXPECT_EQ(udp->m_connState, kConnOnline);
}

// ---- Model identity ----

struct IdentityCase {
  const char* name;
  int link;
  int identity;  // what the simulator reports; -1 its own
  bool mismatch;
};

class Identity : public LinkTest, public ::testing::WithParamInterface<IdentityCase> {};

TEST_P(Identity, AMismatchIsReportedOnceWhileUndecided) {
  const IdentityCase& c = GetParam();
  ASSERT_NO_FATAL_FAILURE(StartSim("ZQ150"));
  const std::string target = c.link == kLinkSerial ? "1" : "127.0.0.2";
  const std::uint32_t device = c.link == kLinkSerial ? 1 : kIp2;
  CMachine* drive = AddDrive("ZQ150", c.link, device);
  const int idRegister = FindMachineListItem("ZQ150")->ethModelIdRegister;
  if (c.identity >= 0) {
    ASSERT_EQ(sim.Control(target + " set " + std::to_string(idRegister) + " " + std::to_string(c.identity)), "ok");
  }
  const int reported = c.identity >= 0 ? c.identity : SimValue(target, idRegister);
  ASSERT_TRUE(Connect(*drive, c.link));
  auto identityReads = [&](std::size_t n) {
    return [&, n](const std::vector<Frame>& frames) {
      return static_cast<std::size_t>(std::count_if(frames.begin(), frames.end(), [&](const Frame& f) {
               return f.function == 3 && f.reg == idRegister && f.count == 1;
             })) >= n;
    };
  };
  ASSERT_TRUE(recorder->WaitFrames(identityReads(1), 5000));
  ASSERT_TRUE(WaitPosted(drive, WM_DRIVE_MESSAGE, static_cast<LPARAM>(kDriveMsgOnline)));
  EXPECT_EQ(CountPosted(drive, WM_DRIVE_MESSAGE, ModelMismatchLParam(reported)), c.mismatch ? 1 : 0);
  EXPECT_EQ(drive->m_modelId, reported);
  EXPECT_EQ(drive->m_modelIdState, c.mismatch ? 0 : 2);

  // The main frame has told the user; the next identity reply settles the check silently.
  if (c.mismatch) drive->m_modelIdState = 1;
  ASSERT_TRUE(drive->AddReadTask(1, idRegister, 0));
  ASSERT_TRUE(recorder->WaitFrames(identityReads(2), 5000));
  ASSERT_TRUE(WaitMessages([&](const auto&) { return drive->m_modelIdState == 2; }, 2000));
  EXPECT_EQ(CountPosted(drive, WM_DRIVE_MESSAGE, ModelMismatchLParam(reported)), c.mismatch ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(Links, Identity,
                         ::testing::Values(IdentityCase{"SerialFits", kLinkSerial, -1, false},
                                           IdentityCase{"SerialOtherModel", kLinkSerial, 999, true},
                                           IdentityCase{"UdpFits", kLinkEthernet, -1, false},
                                           IdentityCase{"UdpOtherModel", kLinkEthernet, 0x4514, true}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace links_test
