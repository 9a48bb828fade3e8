// The software settings dialog: what it shows, the refused save interval (nothing written, the
// dialog open with its entries), what OK writes and pushes, and Cancel.
#include "app/model/drive_link_port.h"
#include "app/model/machine.h"
#include "app/model/machine_list.h"
#include "app/model/settings.h"
#include "app/model/settings_push.h"
#include "osci_fakes.h"
#include "app/shell/DlgSet.h"
#include "dialog_controls.h"
#include "shell_fixture.h"

#include <QCheckBox>
#include <QTest>

#include <memory>
#include <sstream>
#include <tuple>

namespace {

// Opens the settings dialog on given setting lines, works its widgets by control id and compares
// the settings in memory, the content of setting.ini and the pushed task settings. Open loads the
// settings before it builds the dialog, so the widgets show what the lines say. RecordPush
// collects the pushes in g_pushes, and RecordingPort collects what the current drive asks of its
// link. Push lists are compared whole, so their order counts too. TearDown takes the drives, the
// port and the view out of the globals again.
struct tagPush {
  enTaskSettingField field;
  std::uint16_t value;
  // True for the COM values, false for the ETH ones: changing ETH-TIME_OUT to 2000 is recorded as
  // {TimeOut, 2000, false}.
  bool serial;
  bool operator==(const tagPush&) const = default;
};
// At namespace scope because RecordPush is a plain function with no fixture to reach. SetUp and
// Open empty it.
std::vector<tagPush> g_pushes;
void RecordPush(enTaskSettingField field, std::uint16_t value, bool serial) { g_pushes.push_back({field, value, serial}); }

// A link port that only records what the current drive asks of its manager.
class RecordingPort : public DriveLinkPort {
 public:
  // The comma expression counts the task and then reports success. The manager pointer is ignored
  // here as in the other methods, which lets a test pass an address that is no real manager.
  bool AddTask(CCommuManage*, const tagTaskItem&) override { return ++added, true; }
  bool ModifyTask(CCommuManage*, const tagUserAction& action, std::uint16_t) override {
    modified.push_back(action);
    return true;
  }
  enCommuType CommuType(CCommuManage*) override { return CommuType_EthernetUDP; }
  enCommuState CommuState(CCommuManage*) override { return CommuState_Connected; }
  int ReferenceCount(CCommuManage*) override { return 1; }
  bool IsRegistered(const void*) override { return true; }
  CCommuManage* GetSerialManager(const tagSerialInfo&, void*) override { return nullptr; }
  CCommuManage* GetEthernetUDPManager(std::uint16_t, std::uint16_t, void*) override { return nullptr; }
  void RemoveManager(CCommuManage*, void*) override {}
  int IsExistSerial(CCommuManage*, const tagSerialInfo&) override { return 0; }
  int IsExistUdp(CCommuManage*, std::uint16_t, std::uint16_t) override { return 0; }
  int added = 0;
  std::vector<tagUserAction> modified;
};

class DlgSetTest : public ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    g_pushes.clear();
    SetTaskSettingPushForTest(&RecordPush);
  }
  // The dialog goes first, while the drives and the port are still in place. The port and view
  // pointers may refer to locals of the test body, which are gone by now, so they are cleared
  // before the base class cleans up.
  void TearDown() override {
    dlg.reset();
    for (CMachine* d : g_DriveList) delete d;
    g_DriveList.clear();
    g_pCurMachine = nullptr;
    SetDriveLinkPort(nullptr);
    g_pOsciView = nullptr;
    SetTaskSettingPushForTest(nullptr);
    ShellTest::TearDown();
  }
  // Can be called again within a test: the new dialog is built before the old one is destroyed.
  // The pushes are emptied after loading, so what is left in the list comes from the dialog.
  void Open(const std::string& settingLines) {
    UseLanguage(settingLines, KeyTexts({"IDD416_Title", "IDD416_1196", "IDS_CDlgSet_str1", "IDS_CDlgSet_str2"}));
    LoadSettings();
    g_pushes.clear();
    dlg = std::make_unique<CDlgSet>();
    dlg->show();
  }
  std::string Text(int id) { return Ctrl<QComboBox>(dlg.get(), id)->currentText().toStdString(); }
  // An absent text makes findText return -1, which leaves the list with no selection; the text
  // must match an item exactly.
  void Choose(int id, const char* text) {
    QComboBox* list = Ctrl<QComboBox>(dlg.get(), id);
    list->setCurrentIndex(list->findText(text));
  }
  QCheckBox* Check(int id) { return Ctrl<QCheckBox>(dlg.get(), id); }
  QLineEdit* SaveEdit() { return Ctrl<QLineEdit>(dlg.get(), CDlgSet::IDC_SAVE_TIME); }
  // A real mouse click, so a disabled button does not react. Among the ids used here, 1 is OK and
  // 2 is Cancel.
  void Click(int id) { QTest::mouseClick(Ctrl<QAbstractButton>(dlg.get(), id), Qt::LeftButton); }
  // The whole file as one string, so a comparison also notices changed order or added keys. A file
  // that cannot be opened reads as empty.
  std::string SettingFile() {
    std::ifstream in(dir / "setting.ini");
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }

  std::unique_ptr<CDlgSet> dlg;
};

TEST_F(DlgSetTest, OpensWithTheCurrentSettingsAndItsTexts) {
  struct Case {
    const char* lines;
    const char* comTimeOut;
    const char* ethRetry;
    const char* retryTime;
    bool retryConnect;
    const char* refresh;
    // The sign of FUNCODE-TIME carries this flag and its magnitude the seconds: -30 shows 30s with
    // the box cleared, 10 shows 10s with it checked. 0 counts as on and shows 15s.
    bool refreshOn;
  };
  // RETRY-TIME is in milliseconds and shown in the largest unit that divides it: 600000 is 10min,
  // 90000 is 90s because it is no whole number of minutes, and 1234 stays 1234ms. A missing key
  // gives 5min, but a stored 0 gives 1min.
  const Case cases[] = {
      // No keys: the smallest time-out and attempt count offered, refresh 5 s on.
      {"", "1000ms", "3", "5min", true, "5s", true},
      {"COM-TIME_OUT=2000\nETH-RETRY=7\nRETRY-TIME=600000\nRETRY-CONNECT=FALSE\nFUNCODE-TIME=0\n", "2000ms", "7",
       "10min", false, "15s", true},
      // Values no item holds are shown as one more item; 0 as the smallest offered.
      {"COM-TIME_OUT=750\nETH-RETRY=0\nRETRY-TIME=2000\nFUNCODE-TIME=-30\n", "750ms", "3", "2s", true, "30s", false},
      {"COM-TIME_OUT=0\nETH-RETRY=1\nRETRY-TIME=90000\nFUNCODE-TIME=10\n", "1000ms", "1", "90s", true, "10s", true},
      {"RETRY-TIME=120000\nFUNCODE-TIME=-45\n", "1000ms", "3", "2min", true, "45s", false},
      {"RETRY-TIME=1234\n", "1000ms", "3", "1234ms", true, "5s", true},
      // A reconnect interval of 0 has no item of its own: the first.
      {"RETRY-TIME=0\n", "1000ms", "3", "1min", true, "5s", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lines);
    Open(std::string("SAVE-TIME=45\n") + c.lines);
    EXPECT_EQ(Text(CDlgSet::IDC_COM_TIMEOUT), c.comTimeOut);
    EXPECT_EQ(Text(CDlgSet::IDC_ETH_RETRY), c.ethRetry);
    EXPECT_EQ(Text(CDlgSet::IDC_RETRY_TIME), c.retryTime);
    EXPECT_EQ(Check(CDlgSet::IDC_RETRY_CONNECT)->isChecked(), c.retryConnect);
    // The interval can only be chosen while reconnecting is switched on.
    EXPECT_EQ(Ctrl<QComboBox>(dlg.get(), CDlgSet::IDC_RETRY_TIME)->isEnabled(), c.retryConnect);
    EXPECT_EQ(Text(CDlgSet::IDC_REFRESH_PERIOD), c.refresh);
    EXPECT_EQ(Check(CDlgSet::IDC_REFRESH)->isChecked(), c.refreshOn);
    EXPECT_EQ(SaveEdit()->text().toStdString(), "45");
    EXPECT_EQ(dlg->windowTitle().toStdString(), "IDD416_Title");
    // Label 1197 takes its text from the key numbered 1196, not from one with its own id.
    EXPECT_EQ(Ctrl<QLabel>(dlg.get(), 1197)->text().toStdString(), "IDD416_1196");
    EXPECT_EQ(Ctrl<QGroupBox>(dlg.get(), 1236)->title().toStdString(), "IDS_CDlgSet_str2");
  }
}

TEST_F(DlgSetTest, RefusedSaveIntervalWritesNothingAndKeepsTheEntries) {
  // Covers a number too small, one too large, a negative one, no number, no entry, and digits
  // followed by a letter, which must not be read as 12.
  for (const char* bad : {"0", "70000", "-5", "abc", "", "12x"}) {
    SCOPED_TRACE(bad);
    Open("COM-TIME_OUT=1000\nFUNCODE-TIME=5\n");
    const std::string before = SettingFile();
    // Two valid changes are made beside the bad entry, so anything stored before the interval is
    // checked would show up below.
    Choose(CDlgSet::IDC_COM_TIMEOUT, "5000ms");
    Choose(CDlgSet::IDC_REFRESH_PERIOD, "60s");
    SaveEdit()->setText(bad);
    messages.clear();
    Click(1);
    EXPECT_EQ(MessageTexts(), std::vector<std::string>{"IDS_CDlgSet_str1"});
    // result() is 0 before any answer and also after Cancel, so only the visibility proves that
    // the dialog stayed open.
    EXPECT_TRUE(dlg->isVisible());
    EXPECT_EQ(dlg->result(), 0);
    EXPECT_EQ(Text(CDlgSet::IDC_COM_TIMEOUT), "5000ms");
    EXPECT_EQ(Text(CDlgSet::IDC_REFRESH_PERIOD), "60s");
    EXPECT_EQ(SaveEdit()->text().toStdString(), bad);
    EXPECT_EQ(g_nComTimeOut, 1000);
    EXPECT_EQ(g_nFunCodeTime, 5);
    EXPECT_EQ(SettingFile(), before);
    EXPECT_TRUE(g_pushes.empty());
    EXPECT_FALSE(dlg->RefreshChanged());
  }
}

TEST_F(DlgSetTest, OkWritesAndPushesChangedValuesOnly) {
  Open("COM-TIME_OUT=1000\nETH-TIME_OUT=1000\nCOM-RETRY=3\nETH-RETRY=3\nRETRY-TIME=60000\nSAVE-TIME=30\nFUNCODE-TIME=5\n");
  // The list owns these drives; TearDown deletes them.
  g_DriveList = {new CMachine("NO-SUCH-MODEL", "", false), new CMachine("NO-SUCH-MODEL", "", false)};
  std::vector<std::string> osciCalls;
  FakeOsciView osci(osciCalls);
  g_pOsciView = &osci;
  Choose(CDlgSet::IDC_ETH_TIMEOUT, "2000ms");
  Choose(CDlgSet::IDC_COM_RETRY, "9");
  Choose(CDlgSet::IDC_RETRY_TIME, "30min");
  // RETRY-CONNECT is not in the lines and so starts checked; the click clears it. The 30min chosen
  // before is still stored, although its list is now disabled.
  Check(CDlgSet::IDC_RETRY_CONNECT)->click();
  // Switching the refresh off keeps the period and flips its sign, so 5 becomes -5.
  Check(CDlgSet::IDC_REFRESH)->click();
  // Blanks around the number are accepted, unlike the trailing letter in the refused entries.
  SaveEdit()->setText(" 120 ");
  Click(1);
  EXPECT_TRUE(messages.empty());
  EXPECT_EQ(dlg->result(), QDialog::Accepted);
  // Only time-outs and attempt counts are pushed; the reconnect, save and refresh changes made
  // above add no entry.
  EXPECT_EQ(g_pushes, (std::vector<tagPush>{{enTaskSettingField::TimeOut, 2000, false},
                                            {enTaskSettingField::Attempts, 9, true}}));
  EXPECT_EQ(g_nEthTimeOut, 2000);
  EXPECT_EQ(g_nComRetry, 9);
  EXPECT_FALSE(g_bRetryConnect);
  EXPECT_EQ(g_nRetryTime, 1800000);
  EXPECT_EQ(g_nFunCodeTime, -5);
  EXPECT_TRUE(dlg->RefreshChanged());
  EXPECT_EQ(g_nSaveTime, 120);
  // The save interval is entered in seconds, while each drive keeps it in milliseconds: 120
  // becomes 120000.
  for (CMachine* d : g_DriveList) EXPECT_EQ(d->m_recordPeriod, 120000);
  // The view receives the Ethernet pair: the new time-out of 2000 and the unchanged retry count of
  // 3, not the serial count of 9.
  EXPECT_EQ(osci.saved, std::make_pair(2000, 3));
  // What the next start reads.
  LoadSettings();
  EXPECT_EQ(std::make_tuple(g_nEthTimeOut.load(), g_nComRetry.load(), g_bRetryConnect.load(), g_nRetryTime.load(),
                            g_nFunCodeTime.load(), g_nSaveTime.load()),
            std::make_tuple(2000, 9, false, 1800000, -5, 120));
}

TEST_F(DlgSetTest, OkWithoutChangesLeavesTheFileAlone) {
  // The refresh starts switched off, so this also shows that 30s with a cleared box is read back
  // as -30 and not taken for a change.
  Open("COM-TIME_OUT=1000\nETH-TIME_OUT=1000\nCOM-RETRY=3\nETH-RETRY=3\nRETRY-TIME=60000\nSAVE-TIME=30\nFUNCODE-TIME=-30\n");
  const std::string before = SettingFile();
  Click(1);
  EXPECT_EQ(dlg->result(), QDialog::Accepted);
  EXPECT_EQ(SettingFile(), before);
  EXPECT_TRUE(g_pushes.empty());
  EXPECT_FALSE(dlg->RefreshChanged());
  EXPECT_EQ(g_nFunCodeTime, -30);
}

// The lists can only show what they hold: a setting no item matches is added to its list in
// value order, so OK without touching it keeps it; picking another item writes that one.
TEST_F(DlgSetTest, UnlistedSettingsSurviveOkAndCanBeReplaced) {
  const std::string lines =
      "COM-TIME_OUT=500\nETH-TIME_OUT=300\nCOM-RETRY=3\nETH-RETRY=3\nRETRY-TIME=2000\nSAVE-TIME=30\nFUNCODE-TIME=5\n";
  Open(lines);
  QComboBox* com = Ctrl<QComboBox>(dlg.get(), CDlgSet::IDC_COM_TIMEOUT);
  std::vector<std::string> items;
  for (int i = 0; i < com->count(); ++i) items.push_back(com->itemText(i).toStdString());
  // 500 sorts before the four offered values, so it becomes the first item and moves the others
  // down by one.
  EXPECT_EQ(items, (std::vector<std::string>{"500ms", "1000ms", "1500ms", "2000ms", "5000ms"}));
  EXPECT_EQ(Text(CDlgSet::IDC_COM_TIMEOUT), "500ms");
  EXPECT_EQ(Text(CDlgSet::IDC_ETH_TIMEOUT), "300ms");
  EXPECT_EQ(Text(CDlgSet::IDC_RETRY_TIME), "2s");
  const std::string before = SettingFile();
  SaveEdit()->setText("45");  // the one change
  Click(1);
  EXPECT_EQ(dlg->result(), QDialog::Accepted);
  EXPECT_TRUE(g_pushes.empty());
  EXPECT_EQ(std::make_tuple(g_nComTimeOut.load(), g_nEthTimeOut.load(), g_nRetryTime.load(), g_nSaveTime.load()),
            std::make_tuple(500, 300, 2000, 45));
  std::string expected = before;
  // The 12 characters of the old entry are swapped for the new one; the rest of the file must stay
  // exactly as it was.
  expected.replace(expected.find("SAVE-TIME=30"), 12, "SAVE-TIME=45");
  EXPECT_EQ(SettingFile(), expected);

  Open(lines);
  Choose(CDlgSet::IDC_ETH_TIMEOUT, "1500ms");
  Choose(CDlgSet::IDC_RETRY_TIME, "10min");
  Click(1);
  // The unlisted serial time-out of 500 stays and causes no push. The new reconnect interval is
  // stored without one.
  EXPECT_EQ(g_pushes, (std::vector<tagPush>{{enTaskSettingField::TimeOut, 1500, false}}));
  EXPECT_EQ(std::make_tuple(g_nComTimeOut.load(), g_nEthTimeOut.load(), g_nRetryTime.load()),
            std::make_tuple(500, 1500, 600000));
  // Restore defaults finds its items by value, whatever was added before them.
  Open(lines);
  Click(CDlgSet::IDC_RESTORE_DEFAULTS);
  EXPECT_EQ(Text(CDlgSet::IDC_COM_TIMEOUT), "1000ms");
  EXPECT_EQ(Text(CDlgSet::IDC_RETRY_TIME), "5min");
}

// A time-out or retry count of 0, or none at all, is taken as the smallest offered: the dialog
// shows it and OK has nothing to write.
TEST_F(DlgSetTest, MissingOrZeroTimeOutsShowTheSmallestOffered) {
  // The serial keys are 0 and the Ethernet keys are absent, so both ways to the smallest value are
  // covered at once.
  Open("COM-TIME_OUT=0\nCOM-RETRY=0\n");
  EXPECT_EQ(Text(CDlgSet::IDC_COM_TIMEOUT), "1000ms");
  EXPECT_EQ(Text(CDlgSet::IDC_ETH_TIMEOUT), "1000ms");
  EXPECT_EQ(Text(CDlgSet::IDC_COM_RETRY), "3");
  EXPECT_EQ(Text(CDlgSet::IDC_ETH_RETRY), "3");
  const std::string before = SettingFile();
  Click(1);
  EXPECT_EQ(dlg->result(), QDialog::Accepted);
  // Memory holds the values shown, while the file keeps its zeros, because OK sees no difference
  // to write.
  EXPECT_EQ(std::make_tuple(g_nComTimeOut.load(), g_nEthTimeOut.load(), g_nComRetry.load(), g_nEthRetry.load()),
            std::make_tuple(1000, 1000, 3, 3));
  EXPECT_TRUE(g_pushes.empty());
  EXPECT_EQ(SettingFile(), before);
}

// The current drive's periodic reads are dropped when the period changes (and queued again when
// the refresh stays on); an unchanged period leaves them alone.
TEST_F(DlgSetTest, AChangedRefreshPeriodReachesTheCurrentDrive) {
  // Choosing 5s selects the period already set, so that pass expects no action; 30s expects
  // exactly one.
  for (const char* period : {"5s", "30s"}) {
    SCOPED_TRACE(period);
    RecordingPort port;
    SetDriveLinkPort(&port);
    Open("FUNCODE-TIME=5\n");
    auto* drive = new CMachine("NO-SUCH-MODEL", "", false);
    g_DriveList = {drive};
    g_pCurMachine = drive;
    // Only the address is used, as a manager pointer that is not null. Nothing may dereference it,
    // which holds for RecordingPort.
    static int fakeManager;
    drive->m_pManager = reinterpret_cast<CCommuManage*>(&fakeManager);
    Choose(CDlgSet::IDC_REFRESH_PERIOD, period);
    Click(1);
    const bool changed = std::string(period) != "5s";
    EXPECT_EQ(dlg->RefreshChanged(), changed);
    // An assertion that stops the test, because the lines below index the first element.
    ASSERT_EQ(port.modified.size(), changed ? 1u : 0u);
    if (changed) {
      EXPECT_EQ(port.modified[0].action, UserAction_DeviceTagRange);
      EXPECT_EQ(port.modified[0].from, 3u << 24);  // the periodic parameter reads
    }
    // Taken away before the delete, so the drive is destroyed without the made-up manager.
    drive->m_pManager = nullptr;
    delete drive;
    g_DriveList.clear();
    g_pCurMachine = nullptr;
    // The port is local to this pass of the loop and must be detached before it goes out of scope.
    SetDriveLinkPort(nullptr);
  }
}

TEST_F(DlgSetTest, RestoreDefaultsSetsTheEntriesAndCancelKeepsEverything) {
  // The values given here all differ from the defaults, so each check after the click sees a real
  // change.
  Open("COM-TIME_OUT=5000\nETH-RETRY=9\nRETRY-CONNECT=FALSE\nRETRY-TIME=1800000\nSAVE-TIME=99\nFUNCODE-TIME=-60\n");
  const std::string before = SettingFile();
  Click(CDlgSet::IDC_RESTORE_DEFAULTS);
  EXPECT_EQ(Text(CDlgSet::IDC_COM_TIMEOUT), "1000ms");
  EXPECT_EQ(Text(CDlgSet::IDC_ETH_TIMEOUT), "1000ms");
  // The defaults are not what missing keys give: 5 attempts instead of 3, and further down a
  // refresh of 15s instead of 5s.
  EXPECT_EQ(Text(CDlgSet::IDC_COM_RETRY), "5");
  EXPECT_EQ(Text(CDlgSet::IDC_ETH_RETRY), "5");
  EXPECT_TRUE(Check(CDlgSet::IDC_RETRY_CONNECT)->isChecked());
  EXPECT_TRUE(Ctrl<QComboBox>(dlg.get(), CDlgSet::IDC_RETRY_TIME)->isEnabled());
  EXPECT_EQ(Text(CDlgSet::IDC_RETRY_TIME), "5min");
  EXPECT_EQ(SaveEdit()->text().toStdString(), "30");
  EXPECT_EQ(Text(CDlgSet::IDC_REFRESH_PERIOD), "15s");
  EXPECT_TRUE(Check(CDlgSet::IDC_REFRESH)->isChecked());
  // Restoring changed only the widgets; without OK, the file, the settings in memory and the
  // pushes stay untouched.
  Click(2);
  EXPECT_EQ(dlg->result(), QDialog::Rejected);
  EXPECT_EQ(SettingFile(), before);
  EXPECT_TRUE(g_pushes.empty());
  EXPECT_EQ(g_nComTimeOut, 5000);
  EXPECT_EQ(g_nSaveTime, 99);
}

}  // namespace
