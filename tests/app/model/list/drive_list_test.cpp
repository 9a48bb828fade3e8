// The project's drive list with the model of the drive tests and its fake link manager (no link
// opens): projects, drives added, changed and deleted in step with the project text, the record
// folders and the views; link conflicts and sharers.
#include "tests/app/model/drive/drive_fixture.h"

#include "app/model/drive_list.h"
#include "app/model/machine_list.h"
#include "filebase/ProjectAllFile.h"

namespace {

// The views the list functions tell, recording what they were told.
struct FakeViews : IFormviewStatus, IViewControl, IProjectTreeNodes {
  std::vector<std::string> calls;
  // Position of a drive in g_DriveList when RemoveMachineNode was called.
  int removedAt = -1;

  void SetMachineList(const std::vector<CMachine*>* drives) override {
    calls.push_back("status list " + std::to_string(drives ? drives->size() : 0));
  }
  void AddMachine(CMachine*) override { calls.push_back("status add"); }
  void UpdateLinkState(CMachine*, int) override {}
  void UpdateRunState(CMachine*) override {}
  void UpdateFaults(CMachine*) override {}
  CMachine* GetMachine() override { return nullptr; }
  bool HasOpenProgressDialog() override { return false; }
  void AdvanceProgress(LPARAM) override {}
  void SetRunStateText(const std::string&) override {}
  void SetControlChannelIndex(int) override {}
  void SetMachine(CMachine*) override {}
  void RebuildMachineTree() override { calls.push_back("control rebuild"); }
  void UpdateCabinetList() override {}
  void AddMachineNode(CMachine*) override { calls.push_back("tree add"); }
  void RemoveMachineNode(CMachine* drive) override {
    calls.push_back("tree remove");
    for (std::size_t i = 0; i < g_DriveList.size(); ++i)
      if (g_DriveList[i] == drive) removedAt = static_cast<int>(i);
  }
};

tagConverterInfo Serial(const std::string& name, int com, int station, int baud = 9600,
                        const std::string& model = kTestModel) {
  tagConverterInfo e;
  e.model = model;
  e.name = name;
  e.linkKind = kLinkSerial;
  e.comPort = com;
  e.station = station;
  e.baud = baud;
  e.dataBits = 8;
  e.parity = 'e';
  e.stopBits = 1;
  return e;
}

tagConverterInfo Ethernet(const std::string& name, std::uint32_t ip, int port, int oscPort) {
  tagConverterInfo e;
  e.model = kTestModel;
  e.name = name;
  e.linkKind = kLinkEthernet;
  e.ip = static_cast<std::int32_t>(ip);
  e.port = port;
  e.oscPort = oscPort;
  return e;
}

constexpr std::uint32_t kIp10 = 0xC0A8010A;  // 192.168.1.10 (never reached: the fake opens nothing)

class DriveListTest : public DriveTest {
 protected:
  void SetUp() override {
    DriveTest::SetUp();
    g_pProjectFile = new CProjectAllFile();
    g_pFormviewStatus = &views;
    g_pViewControl = &views;
    g_pProjectTreeNodes = &views;
  }
  void TearDown() override {
    CloseProjectFile();
    delete g_pProjectFile;
    g_pProjectFile = nullptr;
    g_pFormviewStatus = nullptr;
    g_pViewControl = nullptr;
    g_pProjectTreeNodes = nullptr;
    g_strProjectPath.clear();
    DriveTest::TearDown();
  }

  std::string ProjectPath() const { return (dir / "P" / "P.zek").string(); }
  std::vector<std::string> EntryNames() const {
    std::vector<std::string> out;
    const tagProjectSaveInfo& info = g_pProjectFile->GetInfo();
    for (int i = 0; i < info.count; ++i) out.push_back(info.items[static_cast<std::size_t>(i)]->name);
    return out;
  }
  std::vector<std::string> DriveNames() const {
    std::vector<std::string> out;
    for (CMachine* d : g_DriveList) out.push_back(d->m_pRecordStore.load()->GetInfo().name);
    return out;
  }
  // The project with the given drives, the first one making it.
  void MakeProject(const std::vector<tagConverterInfo>& entries) {
    ASSERT_FALSE(entries.empty());
    ASSERT_TRUE(CreateNewProject(dir.string(), "P", &entries[0]));
    for (std::size_t i = 1; i < entries.size(); ++i) ASSERT_TRUE(AddMachine(&entries[i])) << entries[i].name;
  }

  FakeViews views;
};

TEST_F(DriveListTest, ProjectsAndDrivesStayInStep) {
  const tagConverterInfo first = Serial("A", 2, 1);
  ASSERT_TRUE(CreateNewProject(dir.string(), "P", &first));
  EXPECT_EQ(g_strProjectPath, ProjectPath());
  ASSERT_EQ(g_DriveList.size(), 1u);
  EXPECT_EQ(views.calls, (std::vector<std::string>{"status add", "tree add", "control rebuild"}));
  CConverterFile* storeA = g_DriveList[0]->m_pRecordStore.load();
  ASSERT_NE(storeA, nullptr);
  EXPECT_EQ(storeA->GetRuntimeCount(), 4);  // one run value per status row
  EXPECT_EQ(storeA->GetConfigType(), "ZQ150_");

  const tagConverterInfo b = Ethernet("B", kIp10, 5000, 5001);
  const tagConverterInfo c = Serial("C", 2, 2);
  ASSERT_TRUE(AddMachine(&b));
  ASSERT_TRUE(AddMachine(&c));
  EXPECT_EQ(g_DriveList[1]->m_deviceAddress, static_cast<int>(kIp10));
  EXPECT_EQ(g_DriveList[2]->m_deviceAddress, 2);
  // A model without tables, or a name already used, adds nothing: list and entries keep one
  // order.
  tagConverterInfo unknown = Serial("D", 3, 1, 9600, "NOPE");
  EXPECT_FALSE(AddMachine(&unknown));
  tagConverterInfo twice = Serial("B", 3, 1);
  EXPECT_FALSE(AddMachine(&twice));
  EXPECT_FALSE(AddMachine(nullptr));
  EXPECT_EQ(EntryNames(), (std::vector<std::string>{"A", "B", "C"}));
  EXPECT_EQ(DriveNames(), EntryNames());
  EXPECT_FALSE(std::filesystem::exists(dir / "P" / "D"));

  // A changed link reaches the entry, the record store and the drive; the name stays.
  tagConverterInfo moved = Serial("renamed", 5, 9, 19200);
  CMachine* driveC = g_DriveList[2];
  ASSERT_TRUE(ModifyMachine(&moved, driveC));
  const tagConverterInfo stored = driveC->m_pRecordStore.load()->GetInfo();
  EXPECT_EQ(stored.name, "C");
  EXPECT_EQ(stored.comPort, 5);
  EXPECT_EQ(stored.baud, 19200);
  EXPECT_EQ(g_pProjectFile->GetInfo().items[2]->station, 9);
  EXPECT_EQ(driveC->m_deviceAddress, 9);

  // Deleting: the tree is told while the drive still stands at its place, the drive goes
  // before its record folder.
  CMachine* driveB = g_DriveList[1];
  g_pCurMachine = driveB;
  views.calls.clear();
  DeleteMachine(driveB);
  EXPECT_EQ(views.removedAt, 1);
  EXPECT_EQ(views.calls, (std::vector<std::string>{"tree remove", "status list 2", "control rebuild"}));
  EXPECT_FALSE(IsMachineInList(driveB));
  EXPECT_EQ(g_pCurMachine, nullptr);
  EXPECT_EQ(EntryNames(), (std::vector<std::string>{"A", "C"}));
  EXPECT_EQ(DriveNames(), EntryNames());
  EXPECT_FALSE(std::filesystem::exists(dir / "P" / "B"));
  EXPECT_TRUE(std::filesystem::exists(dir / "P" / "C"));
  DeleteMachine(driveB);  // no longer in the list: nothing
  EXPECT_EQ(g_DriveList.size(), 2u);

  // Closed and opened again: the same drives in the same order, with their changed link.
  CloseProjectFile();
  EXPECT_TRUE(g_DriveList.empty());
  EXPECT_TRUE(g_strProjectPath.empty());
  ASSERT_TRUE(OpenProjectFile(ProjectPath()));
  EXPECT_EQ(g_strProjectPath, ProjectPath());
  EXPECT_EQ(DriveNames(), (std::vector<std::string>{"A", "C"}));
  EXPECT_EQ(g_DriveList[1]->m_deviceAddress, 9);
  EXPECT_TRUE(IsMachineInList(g_DriveList[1]));
  EXPECT_FALSE(IsMachineInList(nullptr));
}

TEST_F(DriveListTest, OpeningStopsAtAModelWithoutTables) {
  const tagConverterInfo a = Serial("A", 2, 1);
  const tagConverterInfo b = Serial("B", 2, 2, 9600, "ZQ5500");
  const tagConverterInfo c = Serial("C", 2, 3);
  MakeProject({a, b, c});
  CloseProjectFile();
  GetModelTables("ZQ5500", "")->loaded = 0;
  EXPECT_FALSE(OpenProjectFile(ProjectPath()));
  EXPECT_EQ(g_DriveList.size(), 1u);
  EXPECT_EQ(g_pProjectFile->GetInfo().count, 3);  // the project stays open for the caller
  EXPECT_TRUE(g_strProjectPath.empty());
  CloseProjectFile();
  EXPECT_TRUE(g_DriveList.empty());

  // A new project whose first drive cannot be made is closed again.
  EXPECT_FALSE(CreateNewProject(dir.string(), "Q", &b));
  EXPECT_TRUE(g_DriveList.empty());
  EXPECT_TRUE(g_strProjectPath.empty());
  EXPECT_FALSE(OpenProjectFile((dir / "missing.zek").string()));
}

TEST_F(DriveListTest, ConflictsWithTheProjectsDrives) {
  MakeProject({Serial("S1", 2, 1), Ethernet("E1", kIp10, 5000, 5001), Ethernet("E2", kIp10, 6000, 6001),
               Serial("S2", 7, 1, 19200)});
  struct Case {
    const char* what;
    tagConverterInfo candidate;
    bool ok;
  } cases[] = {
      {"same name, other link", Ethernet("S1", 0x0A000001, 1, 2), false},
      {"same address, a port in common", Ethernet("N", kIp10, 5001, 7000), false},
      {"same address, the later drive's port", Ethernet("N", kIp10, 7000, 6000), false},
      {"same address, other ports", Ethernet("N", kIp10, 7000, 7001), true},
      {"other address, same ports", Ethernet("N", kIp10 + 1, 5000, 5001), true},
      {"same serial port and settings, other station", Serial("N", 2, 2), true},
      {"same serial port, same station", Serial("N", 2, 1), false},
      {"same serial port, other baud rate", Serial("N", 2, 2, 19200), false},
      {"other serial port", Serial("N", 3, 1, 19200), true},
      {"a serial drive beside Ethernet ones", Serial("N", 5000, 1), true},
  };
  for (const Case& c : cases) EXPECT_EQ(CheckMachineConflict(&c.candidate, nullptr), c.ok) << c.what;
  EXPECT_FALSE(CheckMachineConflict(nullptr, nullptr));
  // A drive's own unchanged entry does not conflict with itself.
  const tagConverterInfo own = g_DriveList[0]->m_pRecordStore.load()->GetInfo();
  EXPECT_TRUE(CheckMachineConflict(&own, g_DriveList[0]));
  EXPECT_FALSE(CheckMachineConflict(&own, g_DriveList[1]));
}

TEST_F(DriveListTest, LinkSharersAndCollisions) {
  MakeProject({Serial("S1", 3, 1, 19200), Serial("S2", 3, 2, 19200), Ethernet("E1", kIp10, 5000, 5001),
               Serial("S3", 3, 3, 19200), Serial("X", 4, 1, 9600)});
  CMachine* s1 = g_DriveList[0];
  const std::vector<CMachine*> onCom3{g_DriveList[0], g_DriveList[1], g_DriveList[3]};
  tagConverterInfo same = Serial("S1", 3, 1, 19200);
  EXPECT_EQ(FindLinkSharers(&same, s1), onCom3);
  tagConverterInfo toCom4Fast = Serial("S1", 4, 1, 19200);
  EXPECT_TRUE(FindLinkSharers(&toCom4Fast, s1).empty());  // COM 4 runs 9600 baud
  tagConverterInfo toCom4 = Serial("S1", 4, 5, 9600);
  EXPECT_EQ(FindLinkSharers(&toCom4, s1), onCom3);
  // An Ethernet drive shares its address and port; a new port pair used there collides.
  const tagConverterInfo e2 = Ethernet("E2", kIp10, 6000, 6001);
  ASSERT_TRUE(AddMachine(&e2));
  tagConverterInfo clash = Ethernet("E2", kIp10, 6001, 5000);
  EXPECT_TRUE(FindLinkSharers(&clash, g_DriveList[5]).empty());
  EXPECT_EQ(FindLinkSharers(&e2, g_DriveList[5]), (std::vector<CMachine*>{g_DriveList[5]}));
  EXPECT_TRUE(FindLinkSharers(nullptr, s1).empty());
}

TEST(HexText, DigitsAfterThePrefix) {
  struct Case {
    const char* text;
    int value;
  } cases[] = {{"0x1A2b", 6699}, {"0x", 0}, {"", 0}, {"0xG", 16}, {"0x00FF", 255}, {"##10", 16}, {"0xffffffff", -1}};
  for (const Case& c : cases) EXPECT_EQ(HexTextToInt(c.text), c.value) << c.text;
}

}  // namespace
