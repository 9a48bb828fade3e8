// Against drivesim through the real libraries: a project made by the test opens into drives that
// all come online, and a value list is written and read back with one value the drive refuses.
#include "tests/app/model/links/links_fixture.h"

#include "app/model/drive_list.h"
#include "app/model/language_text.h"
#include "app/model/machine_list.h"
#include "app/model/param_values.h"
#include "filebase/ProjectAllFile.h"
#include "filebase/ValueInfo.h"

namespace {

using links_test::LinkTest;

class ListSimTest : public LinkTest {
 protected:
  void SetUp() override {
    LinkTest::SetUp();
    g_pProjectFile = new CProjectAllFile();
  }
  void TearDown() override {
    CloseProjectFile();
    delete g_pProjectFile;
    g_pProjectFile = nullptr;
    g_strProjectPath.clear();
    LinkTest::TearDown();
  }
  // Every drive online and its model identity read and accepted.
  bool AllOnline(int timeoutMs = 10000) {
    return WaitMessages(
        [](const auto&) {
          return std::all_of(g_DriveList.begin(), g_DriveList.end(), [](CMachine* d) {
            return d->m_connState == kConnOnline && d->m_modelIdState == 2;
          });
        },
        timeoutMs);
  }
};

tagConverterInfo SerialEntry(const std::string& name, int station) {
  tagConverterInfo e;
  e.model = "ZQ150";
  e.name = name;
  e.linkKind = kLinkSerial;
  e.comPort = 1;
  e.station = station;
  e.baud = 19200;
  e.dataBits = 8;
  e.parity = 'e';
  e.stopBits = 1;
  return e;
}

TEST_F(ListSimTest, AnOpenedProjectConnectsEveryDrive) {
  ASSERT_NO_FATAL_FAILURE(StartSim("ZQ150", "1,2", "127.0.0.2"));
  const tagConverterInfo s1 = SerialEntry("S1", 1);
  const tagConverterInfo s2 = SerialEntry("S2", 2);
  tagConverterInfo e1;
  e1.model = "ZQ150";
  e1.name = "E1";
  e1.linkKind = kLinkEthernet;
  e1.ip = static_cast<std::int32_t>(links_test::kIp2);
  e1.port = port;
  e1.oscPort = port + 1;
  ASSERT_TRUE(CreateNewProject(dir.string(), "P", &s1));
  ASSERT_TRUE(AddMachine(&s2));
  ASSERT_TRUE(AddMachine(&e1));
  // The same line with other settings, or the same address and ports, is a conflict.
  tagConverterInfo slower = SerialEntry("S3", 3);
  slower.baud = 9600;
  EXPECT_FALSE(CheckMachineConflict(&slower, nullptr));
  tagConverterInfo again = e1;
  again.name = "E2";
  EXPECT_FALSE(CheckMachineConflict(&again, nullptr));
  ASSERT_TRUE(AllOnline());
  CloseProjectFile();

  ASSERT_TRUE(OpenProjectFile((dir / "P" / "P.zek").string()));
  ASSERT_EQ(g_DriveList.size(), 3u);
  EXPECT_TRUE(AllOnline()) << links_test::Describe(recorder->Frames());
  EXPECT_EQ(g_DriveList[1]->m_deviceAddress, 2);
  EXPECT_EQ(g_DriveList[2]->m_deviceAddress, static_cast<int>(links_test::kIp2));
}

// What the main frame's disconnect-all and connect-all commands do: every drive leaves its link,
// then each reconnects by its own entry's link kind and comes back online.
TEST_F(ListSimTest, DisconnectAllThenConnectAllBringsEveryDriveBack) {
  ASSERT_NO_FATAL_FAILURE(StartSim("ZQ150", "1", "127.0.0.2"));
  const tagConverterInfo s1 = SerialEntry("S1", 1);
  tagConverterInfo e1;
  e1.model = "ZQ150";
  e1.name = "E1";
  e1.linkKind = kLinkEthernet;
  e1.ip = static_cast<std::int32_t>(links_test::kIp2);
  e1.port = port;
  e1.oscPort = port + 1;
  ASSERT_TRUE(CreateNewProject(dir.string(), "P", &s1));
  ASSERT_TRUE(AddMachine(&e1));
  ASSERT_TRUE(AllOnline());

  for (CMachine* d : g_DriveList) d->Disconnect();
  for (CMachine* d : g_DriveList) EXPECT_NE(d->m_connState.load(), kConnOnline);
  for (CMachine* d : g_DriveList) ConnectMachine(d, d->m_pRecordStore.load()->GetInfo());
  EXPECT_TRUE(AllOnline()) << links_test::Describe(recorder->Frames());
}

// Writable decimal parameters of the ZQ150 tables: two that follow each other in one group, and
// one in another group whose maximum lies well below 65535 (the value the drive refuses).
struct Picked {
  int group = -1, index = -1;  // the pair
  int refusedGroup = -1, refusedIndex = -1;
};

bool Plain(const tagFunCode& c) {
  return c.attribute == 0 && c.kind == 1 && c.batchMode == 0 && c.scale > 0 && c.maxByRef == 0 && c.minByRef == 0;
}

Picked Pick(const tagModelTables& t, int hidden) {
  Picked p;
  for (int g = 0; g < kDriveGroups && p.group < 0; ++g) {
    if (g == hidden) continue;
    const tagFunGroup& group = t.groups[g];
    for (int i = 0; i + 1 < group.count; ++i) {
      if (Plain(group.entries[i]) && Plain(group.entries[i + 1])) {
        p.group = g;
        p.index = i;
        break;
      }
    }
  }
  for (int g = 0; g < kDriveGroups && p.refusedGroup < 0; ++g) {
    if (g == p.group || g == hidden) continue;
    const tagFunGroup& group = t.groups[g];
    for (int i = 0; i < group.count; ++i) {
      const tagFunCode& c = group.entries[i];
      if (Plain(c) && TextToDouble(c.maxText) * c.scale < 60000) {
        p.refusedGroup = g;
        p.refusedIndex = i;
        break;
      }
    }
  }
  return p;
}

std::shared_ptr<tagValueInfo> Rec(int group, int index, int value) {
  auto v = std::make_shared<tagValueInfo>();
  v->nStrings = 0;
  v->nValues = 2;
  v->values[0] = static_cast<std::int32_t>(static_cast<std::uint32_t>(group) << 24 |
                                           static_cast<std::uint32_t>(index) << 16 | 1u);
  v->values[1] = value;
  return v;
}

class TransferSimTest : public LinkTest, public ::testing::WithParamInterface<int> {};

TEST_P(TransferSimTest, WriteAndReadBackWithOneValueRefused) {
  const int kind = GetParam();
  ASSERT_NO_FATAL_FAILURE(StartSim("ZQ150"));
  CMachine* d = AddDrive("ZQ150", kind, kind == kLinkSerial ? 1 : links_test::kIp2);
  ASSERT_TRUE(Connect(*d, kind));
  ASSERT_TRUE(WaitMessages([&](const auto&) { return d->m_connState == kConnOnline; }, 10000));
  const std::string target = kind == kLinkSerial ? "1" : "127.0.0.2";
  const Picked p = Pick(*d->m_pTables, d->GetHiddenGroup());
  ASSERT_GE(p.group, 0);
  ASSERT_GE(p.refusedGroup, 0);
  const int regA = d->GetParaAddress(p.group, p.index);
  const int regB = d->GetParaAddress(p.group, p.index + 1);
  const int regR = d->GetParaAddress(p.refusedGroup, p.refusedIndex);
  const int valueA = SimValue(target, regA), valueB = SimValue(target, regB), valueR = SimValue(target, regR);
  ASSERT_GE(valueA, 0);

  // The drive's own values are known, so the two accepted ones are written unchanged.
  const std::vector<std::shared_ptr<tagValueInfo>> records{
      Rec(p.group, p.index, valueA), Rec(p.group, p.index + 1, valueB), Rec(p.refusedGroup, p.refusedIndex, 65535)};
  const int queued = d->WriteValueList(records);
  const int tasks = kind == kLinkSerial ? 3 : 2;  // one run on UDP for the pair
  ASSERT_EQ(queued, tasks);
  ASSERT_TRUE(WaitPosted(d, WM_DOWNLOAD_PROGRESS, tasks)) << links_test::Describe(recorder->Frames());
  {
    std::lock_guard lock(d->m_lock);
    ASSERT_EQ(d->m_downResults.size(), static_cast<std::size_t>(tasks));
    for (const tagDownResult& r : d->m_downResults) {
      EXPECT_EQ(r.answered, 1);
      if (r.reg == regR) {
        EXPECT_EQ(r.ok, 0);
        EXPECT_EQ(r.text, FormatLangText("IDS_CMachine_str32", d->GetResultText(3)));  // outside the limits
        EXPECT_NE(d->GetResultText(3), g_strNoValue);
      } else {
        EXPECT_EQ(r.ok, 1) << r.reg;
        EXPECT_EQ(r.text, GetLangText("IDS_CMachine_str30"));
      }
    }
  }
  EXPECT_EQ(SimValue(target, regR), valueR);

  // Read back: every batch outside the hidden group, each one booked as read.
  d->m_paraValue[p.group][p.index] = static_cast<std::uint16_t>(valueA + 1);
  d->m_paraValue[p.refusedGroup][p.refusedIndex] = 0xFFFF;
  const int reads = d->DownloadAll();
  ASSERT_GT(reads, 0);
  ASSERT_TRUE(WaitPosted(d, WM_DOWNLOAD_PROGRESS, reads, 20000));
  EXPECT_EQ(d->CountFlaggedResults(), reads);
  {
    std::lock_guard lock(d->m_lock);
    for (const tagDownResult& r : d->m_downResults) {
      EXPECT_EQ(r.ok, 1) << r.reg;
      EXPECT_EQ(r.text, GetLangText("IDS_CMachine_str29"));
    }
  }
  EXPECT_EQ(d->m_paraValue[p.group][p.index], valueA);
  EXPECT_EQ(d->m_paraValue[p.group][p.index + 1], valueB);
  EXPECT_EQ(d->m_paraValue[p.refusedGroup][p.refusedIndex], valueR);
}

INSTANTIATE_TEST_SUITE_P(Links, TransferSimTest, ::testing::Values(kLinkSerial, kLinkEthernet),
                         [](const auto& info) { return info.param == kLinkSerial ? "Serial" : "Udp"; });

}  // namespace
