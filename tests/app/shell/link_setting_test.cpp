// The link settings dialog: the drives sharing a serial port follow a change of its settings,
// conflicts are refused, the Ethernet path, the oscilloscope questions, and every refusal with
// its key (the dialog open, its entries unchanged, nothing applied).
#include "app/model/machine.h"
#include "app/model/machine_list.h"
#include "osci_fakes.h"
#include "app/scope/osci_store.h"
#include "app/shell/DlgSetCommu.h"
#include "dialog_controls.h"
#include "project_drives.h"
#include "shell_fixture.h"

#include <QGroupBox>
#include <QTest>

#include <memory>

namespace {

// Each drive uses two ports, so all four pairs are compared. Ports 100 and 101 against 101 and 102
// overlap at 101 although the main ports differ.
bool SharesPort(const tagConverterInfo& a, const tagConverterInfo& b) {
  return a.port == b.port || a.port == b.oscPort || a.oscPort == b.port || a.oscPort == b.oscPort;
}
// The station is left out on purpose: drives on one serial port must agree on these four settings
// but differ in station.
bool SameSerialSettings(const tagConverterInfo& a, const tagConverterInfo& b) {
  return a.baud == b.baud && a.dataBits == b.dataBits && a.stopBits == b.stopBits && a.parity == b.parity;
}

// The project's drive list as the dialog asks it: the conflict and sharer rules of the drive
// list over the drives' record stores, and the link change recorded and written to the store.
bool CheckConflict(const tagConverterInfo& c, CMachine* leaveOut) {
  for (CMachine* d : g_DriveList) {
    // The edited drive is still in the list with its old record, and its unchanged name alone
    // would make it conflict with itself.
    if (d == leaveOut) continue;
    const tagConverterInfo r = Record(d);
    // A name has to be unique across both link kinds, so it is compared before the link is looked
    // at.
    if (r.name == c.name) return false;
    if (r.linkKind == 1 && c.linkKind == 1 && r.ip == c.ip && SharesPort(r, c)) return false;
    // Two drives fit on one COM port only with equal settings and different stations. 9600 against
    // 19200 conflicts even for stations 1 and 2.
    if (r.linkKind == 0 && c.linkKind == 0 && r.comPort == c.comPort &&
        (!SameSerialSettings(r, c) || r.station == c.station))
      return false;
  }
  return true;
}

// Sharers are found by the drive's present link, not the new one, and the drive itself is among
// them. An empty result therefore means that the new link collides with a drive outside the group.
std::vector<CMachine*> FindSharers(const tagConverterInfo& n, CMachine* drive) {
  const tagConverterInfo current = Record(drive);
  std::vector<CMachine*> out;
  for (CMachine* d : g_DriveList) {
    const tagConverterInfo r = Record(d);
    // Over Ethernet both the address and the port must match; on a serial link the COM port is
    // enough.
    const bool same = r.linkKind == current.linkKind &&
                      (r.linkKind == 1 ? r.ip == current.ip && r.port == current.port : r.comPort == current.comPort);
    if (same) {
      out.push_back(d);
      continue;
    }
    // A drive outside the group blocks the change if it already uses the target with an
    // overlapping port or with other serial settings. Equal stations are not noticed here.
    if (r.linkKind == 1 && n.linkKind == 1 && r.ip == n.ip && SharesPort(r, n)) return {};
    if (r.linkKind == 0 && n.linkKind == 0 && r.comPort == n.comPort && !SameSerialSettings(r, n)) return {};
  }
  return out;
}

// The fake view, the fake list bar and the link calls all write to this one log, so a test can
// check the order between them.
std::vector<std::string> g_log;  // oscilloscope calls and link changes, in order
// Holds only the records whose change succeeded, while g_log also names the failed attempts.
std::vector<tagConverterInfo> g_modified;

class LinkSettingTest : public ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    // COM2 is mapped to a device of its own, while COM1 keeps its default, so both forms of the
    // port text can be checked. The listed keys serve as their own texts, which lets tests compare
    // messages with keys.
    UseLanguage("[SerialPorts]\nCOM2=/dev/ttyUSB7\n",
                KeyTexts({"IDD431_Title", "IDD431_2003", "IDD431_2004", "IDD431_2005", "IDS_CMachine_str33",
                          "IDS_CMachine_str35", "IDS_CMachine_str37", "IDS_CMachine_str39", "IDS_CMachine_str40",
                          "IDS_CMachine_str41", "IDS_CMachine_str42", "IDS_CDlgSetCommu_str2", "IDS_CDlgSetCommu_str3"}));
    drives = std::make_unique<ProjectDrives>(dir / "proj");
    g_log.clear();
    g_modified.clear();
    CDlgSetCommu::SetDriveListCallsForTest({CheckConflict, FindSharers,
                                            [this](const tagConverterInfo& e, CMachine* d) {
                                              g_log.push_back("modify " + e.name);
                                              // Counts down to the failing call. With 2 the first
                                              // call sees 2 and passes, the second sees 1 and
                                              // fails, and later calls see 0 or less and pass. The
                                              // starting value 0 never reaches 1, so no call
                                              // fails.
                                              if (failModify-- == 1) return false;
                                              g_modified.push_back(e);
                                              // The record store is written as well, because
                                              // Record and the conflict rules above read the
                                              // drives from there.
                                              d->m_pRecordStore.load()->ModifyInfo(&e);
                                              return true;
                                            },
                                            [](CMachine* d, const tagConverterInfo&) {
                                              g_log.push_back("connect " + Record(d).name);
                                            }});
    g_pOsciView = &osciView;
    g_pOsciListBar = &listBar;
  }
  void TearDown() override {
    // The dialog refers to a drive, so it is destroyed before the drives. The global pointers to
    // the fakes are cleared because the fakes are members of this fixture. One test also calls
    // TearDown and SetUp in its loop, so both must work more than once.
    dlg.reset();
    drives.reset();
    CDlgSetCommu::SetDriveListCallsForTest({});
    g_pOsciView = nullptr;
    g_pOsciListBar = nullptr;
    for (int k = 0; k < kOsciChannelSlots; ++k) ResetOsciChannel(g_OsciStore.Channel, k);
    ShellTest::TearDown();
  }
  void Open(CMachine* drive) {
    dlg = std::make_unique<CDlgSetCommu>(drive);
    dlg->show();
  }
  QComboBox* List(int id) { return Ctrl<QComboBox>(dlg.get(), id); }
  QLineEdit* Edit(int id) { return Ctrl<QLineEdit>(dlg.get(), id); }
  // findText gives -1 for a text that is not in the list, and the list would then have no
  // selection; the text must match an entry.
  void Choose(int id, const char* text) { List(id)->setCurrentIndex(List(id)->findText(text)); }
  // The kind is found by the item's data, not by its shown text: the entry shown as "Ethernet" has
  // the data "Enternet".
  void ChooseKind(const char* value) { List(CDlgSetCommu::IDC_LINK_KIND)->setCurrentIndex(List(CDlgSetCommu::IDC_LINK_KIND)->findData(QString(value))); }
  void Click(int id) { QTest::mouseClick(Ctrl<QAbstractButton>(dlg.get(), id), Qt::LeftButton); }
  // Every entry as the user sees it.
  std::vector<std::string> Entries() {
    // Fields hidden for the present link kind are collected too, so a refusal that altered one of
    // them would also be noticed.
    std::vector<std::string> out;
    for (QComboBox* c : dlg->findChildren<QComboBox*>()) out.push_back(c->currentText().toStdString());
    for (QLineEdit* e : dlg->findChildren<QLineEdit*>()) out.push_back(e->text().toStdString());
    return out;
  }
  // OK is refused with the key: the dialog stays open with its entries, nothing is applied.
  void ExpectRefused(const char* key) {
    // The messages are cleared after the entries are taken, so only those of this click count.
    // g_modified is not cleared, so this helper can be used only before the first successful
    // change of a test.
    const auto before = Entries();
    messages.clear();
    Click(1);
    EXPECT_EQ(MessageTexts(), std::vector<std::string>{key});
    EXPECT_TRUE(dlg->isVisible());
    EXPECT_EQ(dlg->result(), 0);
    EXPECT_EQ(Entries(), before);
    EXPECT_TRUE(g_modified.empty());
  }

  std::unique_ptr<ProjectDrives> drives;
  std::unique_ptr<CDlgSetCommu> dlg;
  FakeOsciView osciView{g_log};
  FakeOsciListBar listBar{g_log};
  // When no answer is set, a question counts as answered with No; several tests below use this.
  QuestionLog questions;
  int failModify = 0;  // the n-th link change fails (the project file could not be saved)
};

TEST_F(LinkSettingTest, DrivesSharingASerialPortFollowItsNewSettings) {
  CMachine* s1 = drives->Add(SerialEntry("S1", 2, 1));
  CMachine* s2 = drives->Add(SerialEntry("S2", 2, 2));
  CMachine* s3 = drives->Add(SerialEntry("S3", 2, 3));
  Open(s2);
  EXPECT_EQ(List(CDlgSetCommu::IDC_LINK_KIND)->currentText().toStdString(), "COM");
  EXPECT_EQ(Edit(CDlgSetCommu::IDC_STATION)->text().toStdString(), "2");
  EXPECT_EQ(List(CDlgSetCommu::IDC_COM_PORT)->currentText().toStdString(), "COM2 (/dev/ttyUSB7)");
  EXPECT_EQ(List(CDlgSetCommu::IDC_COM_PORT)->itemText(0).toStdString(), "COM1 (/dev/ttyS0)");
  EXPECT_EQ(List(CDlgSetCommu::IDC_BAUD)->currentText().toStdString(), "19200");
  EXPECT_EQ(List(CDlgSetCommu::IDC_PARITY)->currentIndex(), 1);
  Choose(CDlgSetCommu::IDC_BAUD, "9600");

  // After No all three drives must still be online: the disconnecting may begin only once the user
  // has agreed.
  questions.answers = {false};
  Click(1);
  EXPECT_EQ(questions.asked, std::vector<std::string>{"IDS_CDlgSetCommu_str2"});
  EXPECT_TRUE(g_modified.empty());
  EXPECT_EQ(dlg->result(), 0);
  for (CMachine* d : {s1, s2, s3}) EXPECT_EQ(d->m_connState, kConnOnline);

  questions.answers = {true};
  Click(1);
  EXPECT_EQ(dlg->result(), QDialog::Accepted);
  // All three drives are changed, in the order of the list, although the dialog was opened on the
  // second.
  ASSERT_EQ(g_modified.size(), 3u);
  // From here on this array hides the fixture's member of the same name.
  const CMachine* drives[] = {s1, s2, s3};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(g_modified[i].name, Record(drives[i]).name);
    EXPECT_EQ(Record(drives[i]).baud, 9600);
    EXPECT_EQ(Record(drives[i]).station, i + 1);
    EXPECT_EQ(Record(drives[i]).comPort, 2);
    EXPECT_EQ(drives[i]->m_connState, kConnOffline);  // disconnected before the change
  }
}

// A port's drives keep one set of settings even when the project file refuses a change.
TEST_F(LinkSettingTest, AFailedChangePutsThePortsDrivesBack) {
  CMachine* s1 = drives->Add(SerialEntry("S1", 2, 1));
  drives->Add(SerialEntry("S2", 2, 2));
  drives->Add(SerialEntry("S3", 2, 3));
  Open(s1);
  Choose(CDlgSetCommu::IDC_BAUD, "9600");
  questions.answers = {true};
  // S1 is changed, S2 fails, and S1 is then written a second time with its old settings. S3 was
  // not changed yet, so it only needs connecting again. All three end at 19200.
  failModify = 2;
  Click(1);
  EXPECT_EQ(g_log, (std::vector<std::string>{"modify S1", "modify S2", "modify S1", "connect S3"}));
  EXPECT_EQ(MessageTexts(), std::vector<std::string>{"IDS_CDlgSetCommu_str3"});
  EXPECT_EQ(dlg->result(), 0);
  for (CMachine* d : g_DriveList) EXPECT_EQ(Record(d).baud, 19200) << Record(d).name;
}

TEST_F(LinkSettingTest, AFailedEthernetChangeKeepsTheDialogOpen) {
  CMachine* e = drives->Add(EthernetEntry("E1", 0x0A000005));
  Open(e);
  Edit(CDlgSetCommu::IDC_IP)->setText("10.0.0.6");
  failModify = 1;
  Click(1);
  EXPECT_EQ(MessageTexts(), std::vector<std::string>{"IDS_CDlgSetCommu_str3"});
  EXPECT_EQ(dlg->result(), 0);
  EXPECT_EQ(Record(e).ip, 0x0A000005);
}

TEST_F(LinkSettingTest, SerialConflictsAreRefused) {
  struct Case {
    const char* what;
    std::vector<tagConverterInfo> others;
    int com;
    const char* station;
  };
  // The edited drive runs at 19200 on COM2. In the second case COM3 runs at 9600, so the settings
  // clash. In the third the settings agree and only station 1 is taken twice.
  const Case cases[] = {
      {"a station taken on the drive's port", {SerialEntry("S2", 2, 3)}, 2, "3"},
      {"a port whose drives run another baud rate", {SerialEntry("B", 3, 1, 9600), SerialEntry("C", 3, 2, 9600)}, 3, "1"},
      // The sharer test compares port settings only; the station is compared by the dialog.
      {"a port where a drive has the same station", {SerialEntry("B", 3, 1)}, 3, "1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CMachine* edited = drives->Add(SerialEntry("A", 2, 1));
    for (const auto& e : c.others) drives->Add(e);
    Open(edited);
    // The COM ports are listed from COM1, so port 3 is at index 2.
    List(CDlgSetCommu::IDC_COM_PORT)->setCurrentIndex(c.com - 1);
    Edit(CDlgSetCommu::IDC_STATION)->setText(c.station);
    ExpectRefused("IDS_CMachine_str42");
    EXPECT_TRUE(questions.asked.empty());
    // The drives of one case would disturb the next, so each case ends with a fresh project. The
    // question log is a member and is not reset, so the check above covers the earlier cases as
    // well.
    TearDown();
    SetUp();
  }
}

TEST_F(LinkSettingTest, ADriveMovesAloneToAFreeStation) {
  CMachine* a = drives->Add(SerialEntry("A", 1, 1));
  drives->Add(SerialEntry("B", 3, 1));
  Open(a);
  // Index 2 is COM3. A is alone on COM1, so there is no other drive to ask about, and B on COM3
  // has equal settings and another station.
  List(CDlgSetCommu::IDC_COM_PORT)->setCurrentIndex(2);
  Edit(CDlgSetCommu::IDC_STATION)->setText("5");
  Click(1);
  EXPECT_TRUE(questions.asked.empty());
  EXPECT_EQ(dlg->result(), QDialog::Accepted);
  EXPECT_EQ(g_log, std::vector<std::string>{"modify A"});
  EXPECT_EQ(Record(a).comPort, 3);
  EXPECT_EQ(Record(a).station, 5);
}

TEST_F(LinkSettingTest, EntryRefusalsNameTheirKeys) {
  struct Case {
    const char* kind;
    const char* station;
    const char* ip;
    int portIndex;
    const char* key;
  };
  // Station 99999999999 does not fit in 32 bits and must be refused like an empty one. "10.0.0"
  // lacks a part and 300 is too large for one. A port index of -1 leaves no port selected, and the
  // empty kind stands for no selected link kind.
  const Case cases[] = {
      {"COM", "", nullptr, 0, "IDS_CMachine_str39"},
      {"COM", "0", nullptr, 0, "IDS_CMachine_str39"},
      {"COM", "248", nullptr, 0, "IDS_CMachine_str39"},
      {"COM", "99999999999", nullptr, 0, "IDS_CMachine_str39"},
      {"Enternet", nullptr, "", 0, "IDS_CMachine_str40"},
      {"Enternet", nullptr, "0.0.0.0", 0, "IDS_CMachine_str40"},
      {"Enternet", nullptr, "10.0.0", 0, "IDS_CMachine_str40"},
      {"Enternet", nullptr, "300.1.1.1", 0, "IDS_CMachine_str40"},
      {"Enternet", nullptr, "10.0.0.9", -1, "IDS_CMachine_str41"},
      {"", nullptr, nullptr, 0, "IDS_CMachine_str37"},
  };
  // One drive serves all cases, because a refusal applies nothing; each Open replaces the previous
  // dialog.
  CMachine* s = drives->Add(SerialEntry("S1", 2, 1));
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.key) + " " + (c.station ? c.station : "") + (c.ip ? c.ip : ""));
    Open(s);
    if (*c.kind) {
      ChooseKind(c.kind);
    } else {
      List(CDlgSetCommu::IDC_LINK_KIND)->setCurrentIndex(-1);
    }
    if (c.station) Edit(CDlgSetCommu::IDC_STATION)->setText(c.station);
    if (c.ip) Edit(CDlgSetCommu::IDC_IP)->setText(c.ip);
    // Set last, after the kind and the address, so that neither can replace the selection the case
    // asks for.
    List(CDlgSetCommu::IDC_PORT)->setCurrentIndex(c.portIndex);
    ExpectRefused(c.key);
  }
  EXPECT_TRUE(questions.asked.empty());
  EXPECT_EQ(Record(s).station, 1);
}

TEST_F(LinkSettingTest, EthernetDriveOpensWithItsAddressAndLayout) {
  CMachine* e = drives->Add(EthernetEntry("E1", 0x0A000005, 6000));
  Open(e);
  EXPECT_EQ(List(CDlgSetCommu::IDC_LINK_KIND)->currentText().toStdString(), "Ethernet");
  EXPECT_EQ(Edit(CDlgSetCommu::IDC_IP)->text().toStdString(), "10.0.0.5");
  EXPECT_EQ(List(CDlgSetCommu::IDC_PORT)->currentText().toStdString(), "6000");
  EXPECT_EQ(List(CDlgSetCommu::IDC_OSC_PORT)->currentText().toStdString(), "6001");
  EXPECT_TRUE(Edit(CDlgSetCommu::IDC_IP)->isVisible());
  EXPECT_FALSE(Edit(CDlgSetCommu::IDC_STATION)->isVisible());
  EXPECT_FALSE(List(CDlgSetCommu::IDC_BAUD)->isVisible());
  EXPECT_EQ(Ctrl<QLabel>(dlg.get(), 1167)->text().toStdString(), "IDS_CMachine_str35");
  EXPECT_EQ(Ctrl<QGroupBox>(dlg.get(), CDlgSetCommu::IDC_BASIC_GROUP)->height(), 60);
  EXPECT_EQ(dlg->height(), 310);
  // The two port lists keep the same position.
  List(CDlgSetCommu::IDC_OSC_PORT)->setCurrentIndex(0);
  // Index 0 holds the pair 100 and 101, index 1 the pair 6000 and 6001. Changing either list must
  // move the other, so a mixed pair cannot be picked.
  EXPECT_EQ(List(CDlgSetCommu::IDC_PORT)->currentText().toStdString(), "100");
  List(CDlgSetCommu::IDC_PORT)->setCurrentIndex(1);
  EXPECT_EQ(List(CDlgSetCommu::IDC_OSC_PORT)->currentText().toStdString(), "6001");

  ChooseKind("COM");
  EXPECT_TRUE(Edit(CDlgSetCommu::IDC_STATION)->isVisible());
  EXPECT_FALSE(Edit(CDlgSetCommu::IDC_IP)->isVisible());
  // The station and the address field occupy the same place and share label 1167. Just one of the
  // two may be visible, and the label's text has to change with them.
  EXPECT_EQ(Edit(CDlgSetCommu::IDC_STATION)->geometry(), Edit(CDlgSetCommu::IDC_IP)->geometry());
  EXPECT_EQ(Ctrl<QLabel>(dlg.get(), 1167)->text().toStdString(), "IDS_CMachine_str33");
  EXPECT_EQ(dlg->height(), 400);
}

TEST_F(LinkSettingTest, EthernetConflictsAreRefusedAndAFreeAddressApplied) {
  drives->Add(EthernetEntry("E1", 0x0A000005, 100));
  CMachine* e2 = drives->Add(EthernetEntry("E2", 0x0A000006, 100));
  Open(e2);
  Edit(CDlgSetCommu::IDC_IP)->setText("10.0.0.5");
  // E2 keeps port 100, which E1 already uses at 10.0.0.5. The same address with ports 6000 and
  // 6001 is free, so the second OK passes.
  ExpectRefused("IDS_CMachine_str42");
  List(CDlgSetCommu::IDC_PORT)->setCurrentIndex(1);
  Click(1);
  EXPECT_EQ(dlg->result(), QDialog::Accepted);
  EXPECT_EQ(Record(e2).ip, 0x0A000005);
  EXPECT_EQ(Record(e2).port, 6000);
  EXPECT_EQ(Record(e2).oscPort, 6001);
}

TEST_F(LinkSettingTest, ASerialDriveSwitchedToEthernetKeepsItsSerialFields) {
  CMachine* s = drives->Add(SerialEntry("S1", 2, 7));
  drives->Add(SerialEntry("S2", 2, 8));
  Open(s);
  ChooseKind("Enternet");
  Edit(CDlgSetCommu::IDC_IP)->setText("10.0.0.9");
  List(CDlgSetCommu::IDC_PORT)->setCurrentIndex(1);
  Click(1);
  EXPECT_TRUE(questions.asked.empty());  // the other drive on the port stays as it is
  EXPECT_EQ(g_log, std::vector<std::string>{"modify S1"});
  const tagConverterInfo r = Record(s);
  EXPECT_EQ(r.linkKind, 1);
  EXPECT_EQ(r.ip, 0x0A000009);
  EXPECT_EQ(std::make_pair(r.port, r.oscPort), std::make_pair(6000, 6001));
  // Only the Ethernet fields and the link kind are replaced; the serial ones stay in the record.
  EXPECT_EQ(r.comPort, 2);
  EXPECT_EQ(r.station, 7);
  EXPECT_EQ(r.baud, 19200);
}

TEST_F(LinkSettingTest, ASamplingDriveIsAskedAboutFirst) {
  CMachine* s = drives->Add(SerialEntry("S1", 2, 1));
  CMachine* t = drives->Add(SerialEntry("T", 4, 1));
  t->m_bOsciSampling = 1;
  Open(t);
  Choose(CDlgSetCommu::IDC_BAUD, "9600");
  // No answer is set, so the question about sampling counts as refused, and the drive is neither
  // stopped nor changed.
  Click(1);
  EXPECT_EQ(questions.asked, std::vector<std::string>{"IDD431_2003"});
  EXPECT_TRUE(g_log.empty());
  EXPECT_EQ(dlg->result(), 0);

  questions.answers = {true};
  t->m_bOsciSampling = 1;
  Click(1);
  // The number is the drive's position from 0, so T as the second drive is 1. The sampling has to
  // stop before the link is changed.
  EXPECT_EQ(g_log, (std::vector<std::string>{"stopped 1", "stop 1", "modify T"}));
  EXPECT_EQ(dlg->result(), QDialog::Accepted);
  EXPECT_EQ(Record(s).baud, 19200);
}

TEST_F(LinkSettingTest, ChannelsOfTheOldLinkKindGoOnlyAfterYes) {
  CMachine* s = drives->Add(SerialEntry("S1", 2, 1));
  // The channel belongs to S1 by the name before the backslash, the model, link kind 0 for serial,
  // and the drive number, which counts from 1 here.
  tagOsciChannel& c = g_OsciStore.Channel[3];
  OsciTextSet(c.szName, "S1\\Speed");
  OsciTextSet(c.szModel, "M1");
  OsciTextSet(c.szVersion, "");
  c.nLinkType = 0;
  c.nDriveNo = 1;

  Open(s);
  ChooseKind("Enternet");
  Edit(CDlgSetCommu::IDC_IP)->setText("10.0.0.9");
  Click(1);
  EXPECT_EQ(questions.asked, std::vector<std::string>{"IDD431_2004"});
  EXPECT_TRUE(g_log.empty());

  // Still sampling after its stop was accepted: the channels cannot go.
  s->m_bOsciSampling = 1;
  questions.asked.clear();
  questions.answers = {true, true};
  messages.clear();
  Click(1);
  EXPECT_EQ(questions.asked, (std::vector<std::string>{"IDD431_2003", "IDD431_2004"}));
  EXPECT_EQ(MessageTexts(), std::vector<std::string>{"IDD431_2005"});
  EXPECT_EQ(g_log, (std::vector<std::string>{"stopped 0", "stop 0"}));
  EXPECT_EQ(dlg->result(), 0);

  // With the sampling over only the question about the channels is left, so one answer is enough.
  // The channels are removed before the record is changed.
  s->m_bOsciSampling = 0;
  g_log.clear();
  questions.answers = {true};
  Click(1);
  EXPECT_EQ(g_log, (std::vector<std::string>{"remove channels S1", "modify S1"}));
  EXPECT_EQ(dlg->result(), QDialog::Accepted);
}

// Name, model and link kind match S1, but the channel's drive number is 2 while S1 is number 1.
// All of them have to match before the user is asked.
TEST_F(LinkSettingTest, AChannelOfAnotherDriveAsksNothing) {
  CMachine* s = drives->Add(SerialEntry("S1", 2, 1));
  tagOsciChannel& c = g_OsciStore.Channel[0];
  OsciTextSet(c.szName, "S1\\Speed");
  OsciTextSet(c.szModel, "M1");
  c.nLinkType = 0;
  c.nDriveNo = 2;  // another position
  Open(s);
  ChooseKind("Enternet");
  Edit(CDlgSetCommu::IDC_IP)->setText("10.0.0.9");
  Click(1);
  EXPECT_TRUE(questions.asked.empty());
  EXPECT_EQ(dlg->result(), QDialog::Accepted);
}

TEST_F(LinkSettingTest, CancelAppliesNothing) {
  CMachine* s = drives->Add(SerialEntry("S1", 2, 1));
  Open(s);
  Choose(CDlgSetCommu::IDC_BAUD, "9600");
  // Control 2 is Cancel. The empty log shows that no drive was changed or connected again,
  // although a new baud rate had been chosen.
  Click(2);
  EXPECT_EQ(dlg->result(), QDialog::Rejected);
  EXPECT_TRUE(g_log.empty());
  EXPECT_EQ(Record(s).baud, 19200);
}

}  // namespace
