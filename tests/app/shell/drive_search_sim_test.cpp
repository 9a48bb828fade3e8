// The drive search through the real communication library against drivesim: stations 1 to 3 on
// a pseudo-terminal where only station 2 answers, 127.0.0.2 to 127.0.0.4 where two drives answer
// (the program bound to 127.0.0.1), and a cancelled search on a serial port that a drive of the
// project keeps using; and, with the shipped tables, a ZQ5500 found through the add-drive dialog
// while another model is chosen, added with a version of its own.
#include "app/model/drive_list.h"
#include "app/model/drive_search.h"
#include "app/model/machine.h"
#include "app/model/machine_list.h"
#include "app/shell/FindMachineDlg.h"
#include "app/shell/NewMachineDlg.h"
#include "communicate/commu_action.h"
#include "dialog_controls.h"
#include "filebase/ProjectAllFile.h"
#include "search_fakes.h"
#include "shell_fixture.h"
#include "shipped_tables.h"
#include "tests/tools/drivesim/sim_process.h"

#include <QRadioButton>

#include <chrono>
#include <thread>

namespace {

using search_test::FakeProgress;

constexpr std::uint32_t kIp2 = 0x7F000002;

// One simulator serves all tests of the suite, so the process and its port are static and are set
// up once. The resolver and the bind address live in the global g_CommuAction and have to be reset
// when the suite ends, or later suites would inherit them.
class DriveSearchSimTest : public ShellTest {
 protected:
  static void SetUpTestSuite() {
    // The simulator gets the first port of the pair; the UDP test uses that one as port and the
    // next as oscPort.
    port = drivesim_test::FreeUdpPortPair();
    ASSERT_GT(port, 0);
    sim = new drivesim_test::SimProcess;
    std::string error;
    ASSERT_TRUE(sim->Start({"--rtu", "--station", "2", "--udp", "127.0.0.2-127.0.0.3", "--port", std::to_string(port),
                            "--no-timing"},
                           &error))
        << error;
    std::string path;
    // The first line of output is taken as the terminal path, so it has to be read before
    // WaitReady collects lines.
    ASSERT_TRUE(sim->ReadLine(&path)) << "no pseudo-terminal path";
    std::vector<std::string> lines;
    ASSERT_TRUE(sim->WaitReady(&lines, 20000));
    // Whatever COM number is asked for, the pseudo-terminal is opened. The path is captured by
    // copy because the local string is gone when the tests run.
    g_CommuAction.SetComPortResolver([path](int) { return path; });
    g_CommuAction.SetEthernetBindAddress("127.0.0.1");
  }
  static void TearDownTestSuite() {
    g_CommuAction.SetComPortResolver({});
    g_CommuAction.SetEthernetBindAddress("");
    delete sim;
    sim = nullptr;
  }
  void SetUp() override {
    ShellTest::SetUp();
    UseLanguage("", KeyTexts({"IDS_CMachine_str47", "IDS_CFindMachine_str1", "IDS_CFindMachine_str2"}));
  }
  static tagConverterInfo Serial(int station) {
    tagConverterInfo r;
    r.model = "ZQ150";
    r.version = "V2.00";
    r.linkKind = 0;
    r.comPort = 1;
    r.station = station;
    r.baud = 19200;
    r.dataBits = 8;
    r.parity = 'e';
    r.stopBits = 1;
    return r;
  }

  static inline int port = 0;
  static inline drivesim_test::SimProcess* sim = nullptr;
};

// Each station accounts for four steps whether it answers or not, so three stations make 12
// although only station 2 is found.
TEST_F(DriveSearchSimTest, SerialStationsOneToThree) {
  FakeProgress progress;
  CFindMachine finder;
  ASSERT_EQ(finder.Search(Serial(1), 3, progress), 1);
  EXPECT_EQ(finder.Found(0).station, 2);
  EXPECT_EQ(finder.Found(0).model, "ZQ150");
  EXPECT_EQ(finder.Found(0).comPort, 1);
  EXPECT_EQ(progress.total, 12);
  EXPECT_EQ(progress.steps, 12);
  EXPECT_EQ(g_CommuAction.GetMachine(&finder), nullptr);
}

TEST_F(DriveSearchSimTest, UdpAddressesOnLoopback) {
  tagConverterInfo r;
  r.model = "ZQ150";
  r.version = "V2.00";
  r.linkKind = 1;
  r.ip = static_cast<std::int32_t>(kIp2);
  r.port = port;
  r.oscPort = port + 1;
  FakeProgress progress;
  CFindMachine finder;
  ASSERT_EQ(finder.Search(r, 3, progress), 2);
  EXPECT_EQ(static_cast<std::uint32_t>(finder.Found(0).ip), kIp2);
  EXPECT_EQ(static_cast<std::uint32_t>(finder.Found(1).ip), kIp2 + 1);
  EXPECT_EQ(finder.Found(0).model, "ZQ150");
  EXPECT_EQ(finder.Found(1).model, "ZQ150");
  EXPECT_EQ(progress.steps, 12);
  EXPECT_EQ(g_CommuAction.GetMachine(&finder), nullptr);
}

// The project's drive keeps the manager; the search's tasks leave its lists with the cancel.
TEST_F(DriveSearchSimTest, CancelOnASharedSerialPortLeavesNoTaskBehind) {
  // Only the address of this variable matters: it stands for the project's drive as a user of the
  // manager.
  int drive = 0;
  // The same settings as Serial() gives, so the search asks for the very link that the drive
  // already holds.
  const tagSerialInfo info{1, 19200, 8, 1, 'e'};
  CCommuManage* shared = g_CommuAction.GetSerialManager(info, &drive);
  ASSERT_NE(shared, nullptr) << g_CommuAction.GetLastError();
  for (int cancelAt : {0, 1, 5}) {
    FakeProgress progress;
    progress.cancelAt = cancelAt;
    CFindMachine finder;
    // How many drives are found before the cancel depends on timing, so the test only demands that
    // the result is not the -1 of a missing link.
    EXPECT_GE(finder.Search(Serial(1), 3, progress), 0);
    EXPECT_EQ(g_CommuAction.GetMachine(&finder), nullptr);
    ASSERT_NE(g_CommuAction.GetManagerInfo(shared), nullptr) << "the shared manager went with the search";
    // Removed tasks leave at the manager's next visit of their list.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    // Polls for up to five seconds; the check after the loop tells an emptied list from a
    // time-out.
    while (!shared->UserGetTaskIsAllEmpty() && std::chrono::steady_clock::now() < until)
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    EXPECT_TRUE(shared->UserGetTaskIsAllEmpty()) << "cancel at " << cancelAt;
  }
  g_CommuAction.RemoveManager(shared, &drive);
}

// The clean-up sits in TearDown so that it also runs when an ASSERT leaves the test early. The
// project is closed before its file object is deleted, and the resolver is dropped because it
// names the terminal of a simulator local to the test.
class ShippedSearchSimTest : public ShellTest {
 protected:
  void TearDown() override {
    CloseProjectFile();
    delete g_pProjectFile;
    g_pProjectFile = nullptr;
    g_CommuAction.SetComPortResolver({});
    ShellTest::TearDown();
  }
};

TEST_F(ShippedSearchSimTest, AFoundZQ5500IsAddedWithAVersionThatExists) {
  LoadShippedTables(dir, "EN");
  drivesim_test::SimProcess zq5500;
  std::string error;
  ASSERT_TRUE(zq5500.Start({"--model", "ZQ5500", "--database", (BinDir() / "Database").string(), "--rtu", "--station",
                            "3", "--no-timing"},
                           &error))
      << error;
  std::string path;
  ASSERT_TRUE(zq5500.ReadLine(&path)) << "no pseudo-terminal path";
  std::vector<std::string> lines;
  ASSERT_TRUE(zq5500.WaitReady(&lines, 20000));
  g_CommuAction.SetComPortResolver([path](int) { return path; });

  // Stations 3 to 3 on COM1 with the ZQ150 chosen.
  CNewMachineDlg dlg;
  auto* models = Ctrl<QComboBox>(&dlg, 1089);
  models->setCurrentIndex(models->findText("ZQ150"));
  dlg.OnModelChanged();
  Ctrl<QRadioButton>(&dlg, 1161)->setChecked(true);
  dlg.OnAddMultiple();
  Ctrl<QLineEdit>(&dlg, 1162)->setText("3");
  Ctrl<QLineEdit>(&dlg, 1163)->setText("3");
  std::vector<tagConverterInfo> shown;
  // Has to be set before OnBnClickedOk, which runs the search and shows the result dialog before
  // it returns. The record is copied because the dialog does not outlive that call.
  modals.Expect<CFindMachineDlg>([&](CFindMachineDlg* result) {
    shown.push_back(result->Record(0));
    result->accept();
  });
  // A search or result that never ends is left after a time-out, so the test fails instead.
  QTimer::singleShot(30000, &dlg, [] {
    // Rejects whichever modal dialog is open at that moment and does nothing if there is none.
    // With dlg as its context, the timer does not fire once dlg is destroyed.
    if (auto* modal = qobject_cast<QDialog*>(QApplication::activeModalWidget())) modal->reject();
  });
  dlg.OnBnClickedOk();
  ASSERT_EQ(shown.size(), 1u) << "nothing found";
  ASSERT_EQ(dlg.result(), QDialog::Accepted);
  ASSERT_EQ(dlg.GetRecordCount(), 1);
  const tagConverterInfo found = dlg.GetRecords()[0];
  EXPECT_EQ(found.model, "ZQ5500");
  EXPECT_EQ(found.station, 3);
  // The dialog had a ZQ150 version chosen, which need not exist for a ZQ5500. The lookup by the
  // found pair shows that the record carries a version with loaded tables.
  const tagModelTables* tables = FindModelTables(found.model, found.version);
  ASSERT_NE(tables, nullptr) << found.version;
  EXPECT_TRUE(tables->loaded);
  EXPECT_EQ(found.name, "ZQ5500-" + found.version + "-1");

  // TearDown deletes this object, also when one of the checks below fails.
  g_pProjectFile = new CProjectAllFile();
  ASSERT_TRUE(CreateNewProject(dir.string(), "P", &found));
  ASSERT_EQ(g_DriveList.size(), 1u);
  EXPECT_EQ(g_DriveList[0]->GetModelName(), "ZQ5500");
  EXPECT_EQ(g_DriveList[0]->GetVersion(), found.version);
}

}  // namespace
