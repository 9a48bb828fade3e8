// The delete-drives dialog: its rows, the refusal to delete every drive, the confirmation, the
// oscilloscope questions, the results the main frame reads, tick all, untick all and Cancel.
#include "app/controls/TreeListCtrl.h"
#include "osci_fakes.h"
#include "app/scope/osci_store.h"
#include "app/shell/SelectDelDlg.h"
#include "dialog_controls.h"
#include "project_drives.h"
#include "shell_fixture.h"

#include <QTest>

#include <algorithm>
#include <memory>

namespace {

// Call log shared with the fake view below, which is built on it. It lives at file scope and
// outlasts each test, so SetUp empties it before anything is compared.
std::vector<std::string> g_osciCalls;

class SelectDelTest : public ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    // Each text equals its key, so the cell, question and message checks below compare against key
    // names and do not depend on a shipped translation.
    UseLanguage("", KeyTexts({"IDD423_Title", "IDS_CDownloadDlg_str2", "IDS_CFindMachineDlg_str4",
                              "IDS_CFindMachineDlg_str5", "IDS_CMachine_str47", "IDS_CSelectDelDlg_str2",
                              "IDS_CFormviewAlarm_str6", "IDS_CFormviewStatus_str2", "IDS_CSelectDelDlg_str3",
                              "IDS_CSelectDelDlg_str4", "IDS_CFormviewOsciView_str18",
                              "IDS_CFormviewOsciView_str19"}));
    drives = std::make_unique<ProjectDrives>(dir / "proj");
    g_osciCalls.clear();
    // 7 is neither of the values an accepted OK writes (0 or 1), so a mark still at 7 proves that
    // the dialog did not touch the array.
    std::fill(std::begin(g_DeleteMarks), std::end(g_DeleteMarks), 7);
    g_pOsciView = &osciView;
  }
  void TearDown() override {
    // The dialog goes first because it refers to drives that the next line destroys.
    dlg.reset();
    drives.reset();
    g_pOsciView = nullptr;
    // The store is global and outlasts the test. A count left at 2 would make a later test ask the
    // oscilloscope questions it expects not to see.
    g_OsciStore.nChannels = 0;
    ShellTest::TearDown();
  }
  void ThreeDrives() {
    d[0] = drives->Add(EthernetEntry("E1", 0x0A000005), kConnOnline);
    d[1] = drives->Add(SerialEntry("S1", 3, 5), kConnConnecting);
    tagConverterInfo none = SerialEntry("N1", 1, 1);
    none.linkKind = 3;
    d[2] = drives->Add(none, kConnOffline);
    Open();
  }
  void Open() {
    dlg = std::make_unique<CSelectDelDlg>();
    dlg->show();
  }
  // Reads one cell through the tree's own message. With TLIF_COLUMN set, cChildren carries the
  // column number, and with TLIF_TEXTPTR the text comes back as a pointer, so no buffer is
  // supplied. Item handles count from 1, so row 0 is handle 1. A failed read gives "?", which
  // shows up as a mismatch instead of a crash on a null pointer.
  std::string Cell(int row, int column) {
    TVITEMW it{};
    it.mask = TLIF_COLUMN | TVIF_TEXT | TLIF_TEXTPTR;
    it.hItem = static_cast<HTREEITEM>(row + 1);
    it.cChildren = column;
    if (!dlg->List()->SendMessage(TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&it)) || !it.pszText) return "?";
    return QString::fromStdU16String(std::u16string(it.pszText)).toStdString();
  }
  // The tick box is the state image index in bits 12 to 15: 0x2000 is image 2, ticked, and 0x1000
  // is image 1, unticked. The state mask keeps the item's other state bits unchanged.
  void Tick(int row, bool on = true) {
    TVITEMW it{};
    it.mask = TVIF_STATE | TVIF_HANDLE;
    it.hItem = static_cast<HTREEITEM>(row + 1);
    it.state = on ? 0x2000 : 0x1000;
    it.stateMask = TVIS_STATEIMAGEMASK;
    dlg->List()->SendMessage(TVM_SETITEMW, 0, reinterpret_cast<LPARAM>(&it));
  }
  // Reads the ticks back from the list itself, one per entry of g_DriveList, so it relies on the
  // dialog showing one row per drive in that order.
  std::vector<bool> Ticks() {
    std::vector<bool> out;
    for (int row = 0; row < static_cast<int>(g_DriveList.size()); ++row) {
      TVITEMW it{};
      it.mask = TVIF_STATE | TVIF_HANDLE;
      it.hItem = static_cast<HTREEITEM>(row + 1);
      it.stateMask = TVIS_STATEIMAGEMASK;
      dlg->List()->SendMessage(TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&it));
      out.push_back((it.state & TVIS_STATEIMAGEMASK) == 0x2000);
    }
    return out;
  }
  // The id is the control id: 1 presses OK and 2 presses Cancel.
  void Click(int id) { QTest::mouseClick(Ctrl<QAbstractButton>(dlg.get(), id), Qt::LeftButton); }
  // A result of 0 also stands for Rejected, so the visibility check is what tells an open dialog
  // from a cancelled one.
  void ExpectStaysOpen() {
    EXPECT_TRUE(dlg->isVisible());
    EXPECT_EQ(dlg->result(), 0);
    EXPECT_TRUE(dlg->GetDelList().empty());
    EXPECT_EQ(g_DeleteMarks[0], 7);  // the marks are only set by an accepted OK
  }

  std::unique_ptr<ProjectDrives> drives;
  std::unique_ptr<CSelectDelDlg> dlg;
  CMachine* d[3] = {};
  FakeOsciView osciView{g_osciCalls};
  QuestionLog questions;
};

TEST_F(SelectDelTest, ListsEveryDriveWithItsLinkAndState) {
  ThreeDrives();
  EXPECT_EQ(dlg->windowTitle().toStdString(), "IDD423_Title");
  EXPECT_EQ(dlg->List()->GetDlgCtrlID(), static_cast<UINT>(CSelectDelDlg::IDC_TREELIST));
  // The mask limits the check to bits 16 to 19, all of which must be set; other style bits may
  // differ.
  EXPECT_EQ(dlg->List()->SendMessage(TVM_GETEXTENDEDSTYLE, 0, 0) & 0xF0000, 0xF0000);
  const std::vector<std::vector<std::string>> rows = {
      {"1", "E1", "M1", "IDS_CFindMachineDlg_str4", "10.0.0.5", "IDS_CSelectDelDlg_str2"},
      {"2", "S1", "M1", "IDS_CFindMachineDlg_str5", "COM3--5", "IDS_CFormviewAlarm_str6"},
      {"3", "N1", "M1", "IDS_CMachine_str47", "IDS_CMachine_str47", "IDS_CFormviewStatus_str2"},
  };
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 6; ++c) EXPECT_EQ(Cell(r, c), rows[r][c]) << r << "," << c;
  EXPECT_EQ(Ticks(), (std::vector<bool>{false, false, false}));
}

TEST_F(SelectDelTest, TickedDrivesGoAfterYesAndTheLastUntickedStays) {
  ThreeDrives();
  Tick(0);
  Tick(2);
  // The user says no: one question is asked, and the ticks must survive so that the second OK can
  // work on the same choice.
  questions.answers = {false};
  Click(1);
  EXPECT_EQ(questions.asked, std::vector<std::string>{"IDS_CSelectDelDlg_str4"});
  ExpectStaysOpen();
  EXPECT_EQ(Ticks(), (std::vector<bool>{true, false, true}));

  questions.answers = {true};
  Click(1);
  EXPECT_EQ(dlg->result(), QDialog::Accepted);
  EXPECT_EQ(dlg->GetDelList(), (std::vector<CMachine*>{d[0], d[2]}));
  EXPECT_EQ(dlg->GetKeepMachine(), d[1]);
  // Marks are indexed by row: rows 0 and 2 get 1, row 1 gets 0, and the entry past the last drive
  // changes from 7 to 0 as well.
  EXPECT_EQ(std::vector<int>(g_DeleteMarks, g_DeleteMarks + 4), (std::vector<int>{1, 0, 1, 0}));
  // Counting over the whole array shows that no mark is set beyond the listed drives.
  EXPECT_EQ(std::count(std::begin(g_DeleteMarks), std::end(g_DeleteMarks), 1), 2);
}

TEST_F(SelectDelTest, EveryDriveTickedIsRefused) {
  ThreeDrives();
  Click(CSelectDelDlg::IDC_TICK_ALL);
  EXPECT_EQ(Ticks(), (std::vector<bool>{true, true, true}));
  Click(1);
  EXPECT_EQ(MessageTexts(), std::vector<std::string>{"IDS_CSelectDelDlg_str3"});
  // The refusal comes before the confirmation, so no question may have been asked.
  EXPECT_TRUE(questions.asked.empty());
  ExpectStaysOpen();
  EXPECT_EQ(Ticks(), (std::vector<bool>{true, true, true}));
  Click(CSelectDelDlg::IDC_UNTICK_ALL);
  EXPECT_EQ(Ticks(), (std::vector<bool>{false, false, false}));
}

TEST_F(SelectDelTest, NothingTickedClosesWithAnEmptyList) {
  ThreeDrives();
  Click(1);
  EXPECT_TRUE(questions.asked.empty());
  EXPECT_EQ(dlg->result(), QDialog::Accepted);
  EXPECT_TRUE(dlg->GetDelList().empty());
  // Every entry has to be 0, so an accepted OK with nothing ticked still overwrites all the 7s.
  EXPECT_EQ(std::count(std::begin(g_DeleteMarks), std::end(g_DeleteMarks), 0), kDeleteMarkCount);
}

// Three rounds of OK on the same open dialog, each getting one answer further: delete, then stop
// the sampling, then give up the channels. A no at any of them keeps the dialog open and the
// delete list empty.
TEST_F(SelectDelTest, SamplingAndChannelsOfTickedDrivesAreSettledFirst) {
  ThreeDrives();
  g_OsciStore.nChannels = 2;
  d[0]->m_bOsciSampling = 1;
  d[1]->m_bOsciSampling = 1;  // not ticked: keeps sampling
  d[2]->m_bOsciSampling = 1;
  d[2]->m_osciChannelCount = 1;
  Tick(0);
  Tick(2);

  questions.answers = {true, false};
  Click(1);
  EXPECT_EQ(questions.asked, (std::vector<std::string>{"IDS_CSelectDelDlg_str4", "IDS_CFormviewOsciView_str18"}));
  // A no to the sampling question must come before any call to the view, so nothing has been
  // stopped yet.
  EXPECT_TRUE(g_osciCalls.empty());
  ExpectStaysOpen();

  questions.asked.clear();
  questions.answers = {true, true, false};
  Click(1);
  EXPECT_EQ(questions.asked, (std::vector<std::string>{"IDS_CSelectDelDlg_str4", "IDS_CFormviewOsciView_str18",
                                                       "IDS_CFormviewOsciView_str19"}));
  // Only the ticked drives 0 and 2 are queried and stopped, in row order; drive 1 samples too but
  // is absent. The stops happen before the channel question, so the no that follows it does not
  // take them back.
  EXPECT_EQ(g_osciCalls, (std::vector<std::string>{"stopped 0", "stop 0", "stopped 2", "stop 2"}));
  ExpectStaysOpen();

  questions.answers = {true, true, true};
  Click(1);
  EXPECT_EQ(dlg->result(), QDialog::Accepted);
  EXPECT_EQ(dlg->GetDelList(), (std::vector<CMachine*>{d[0], d[2]}));
}

// The store's channel count is 0 here, so the drive's own sampling flag and channel count must not
// lead to a question or a call to the view.
TEST_F(SelectDelTest, NoOscilloscopeQuestionWithoutChannels) {
  ThreeDrives();
  d[0]->m_bOsciSampling = 1;
  d[0]->m_osciChannelCount = 1;
  Tick(0);
  questions.answers = {true};
  Click(1);
  EXPECT_EQ(questions.asked, std::vector<std::string>{"IDS_CSelectDelDlg_str4"});
  EXPECT_TRUE(g_osciCalls.empty());
  EXPECT_EQ(dlg->result(), QDialog::Accepted);
}

TEST_F(SelectDelTest, CancelLeavesTheMarksAlone) {
  ThreeDrives();
  Tick(1);
  Click(2);
  EXPECT_EQ(dlg->result(), QDialog::Rejected);
  EXPECT_TRUE(questions.asked.empty());
  EXPECT_EQ(g_DeleteMarks[1], 7);
}

}  // namespace
