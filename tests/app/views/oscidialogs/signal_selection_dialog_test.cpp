// The signal-selection dialog offscreen: the tree per drive, the limits of 20 signals and 10 of one
// drive while ticking (also for a selection that arrives fuller), and what OK writes and queues.
#include "dialog_fixture.h"
#include "../../modal_driver.h"

#include <QMessageBox>
#include <QTreeWidgetItem>

#include <memory>

#include "app/model/machine.h"
#include "app/model/model_tables.h"
#include "app/views/oscidialogs/DlgAddSingal.h"

namespace {

// The signal-selection dialog is fed a list of drives, and what it would send out is recorded:
// messages, channel counts and value reads. The tree is built from the drives and from
// g_OsciSelect at OnInitDialog, ticks change only the dialog, and OK checks the choice before it
// writes g_OsciSelect and then reports counts and reads. A test therefore fills g_OsciSelect
// before opening. The tick limits act at once through a modal box, while the sampling rule is
// applied at OK.
class ScriptedSignalDialog : public CDlgAddSingal {
 public:
  explicit ScriptedSignalDialog(std::vector<tagOsciChoiceDrive> d) : drives(std::move(d)) {}
  std::vector<tagOsciChoiceDrive> drives;
  std::vector<std::string> messages;
  std::vector<int> counts;
  std::vector<std::pair<int, int>> reads;  // position, register

 protected:
  std::vector<tagOsciChoiceDrive> Drives() const override { return drives; }
  void ShowMessage(const std::string& text) override { messages.push_back(text); }
  void SetChannelCounts(const std::vector<int>& c) override { counts = c; }
  void QueueValueRead(int position, int reg) override { reads.emplace_back(position, reg); }
};

class SignalSelectionDialog : public OsciDialogTest {
 protected:
  // 25 rows leave signals to tick beyond the limit of 10 per drive, and also beyond a selection
  // that arrives with 11.
  void SetUp() override {
    OsciDialogTest::SetUp();
    table.count = 25;
    for (int r = 0; r < table.count; ++r) table.entries[static_cast<std::size_t>(r)].name = "Signal " + std::to_string(r);
  }
  // The drives all point to the fixture's one table, so they offer the same signals and differ
  // only in name, model, link and sampling state.
  tagOsciChoiceDrive Drive(const std::string& name, const std::string& model = "ZQ150", int link = kLinkEthernet) {
    tagOsciChoiceDrive d;
    d.name = name;
    d.model = model;
    d.linkKind = link;
    d.connState = kConnOnline;
    d.table = &table;
    return d;
  }
  std::unique_ptr<ScriptedSignalDialog> Open(std::vector<tagOsciChoiceDrive> drives) {
    auto dialog = std::make_unique<ScriptedSignalDialog>(std::move(drives));
    dialog->OnInitDialog();
    return dialog;
  }
  // Ticks the signal as a click would; false when a limit refused it (its box then answered).
  static bool Tick(ScriptedSignalDialog& d, int driveNo, int row) {
    // Drive numbers in keys count from 1 in the order of the list, whereas the positions in reads
    // count from 0: M1 is drive 1 and position 0.
    QTreeWidgetItem* item = d.FindItem(MakeOsciKey(driveNo, 0, row));
    EXPECT_NE(item, nullptr) << driveNo << "/" << row;
    // The image is checked as well as the result, so a tick counts only when the signal really
    // shows as chosen. The item test is needed because the expectation above does not stop the
    // function.
    return item && d.Tree().ToggleSignal(item) && CTreeCtrl::GetItemImage(item) == CTreeOptionsCtrl::kImageChosen;
  }
  static int Chosen() {
    int n = 0;
    // A key of 0 marks a free slot, and the slots in use need not be adjacent.
    for (const tagOsciSelect& s : g_OsciSelect) n += s.nKey != 0;
    return n;
  }
  // Expects the option tree's limit box and answers it, keeping its text.
  void ExpectLimitBox(ModalDriver& driver) {
    // To be called before the tick that is refused: the box is modal and has to be answered while
    // that tick is still running.
    driver.Expect<QMessageBox>([this](QMessageBox* box) {
      limitTexts.push_back(box->text().toStdString());
      box->accept();
    });
  }

  tagSignalTable table;
  std::vector<std::string> limitTexts;
};

TEST_F(SignalSelectionDialog, TheTreeHasANodePerDriveAndOnlyOneDriveOpens) {
  g_OsciSelect[0] = {MakeOsciKey(1, 0, 3), 0};
  auto one = Open({Drive("M1")});
  QTreeWidgetItem* root = one->Tree().topLevelItem(0);
  ASSERT_NE(root, nullptr);
  EXPECT_EQ(root->text(0).toStdString(), GetLangText("IDS_CDlgAddSingal_str1"));
  EXPECT_TRUE(root->isExpanded());
  ASSERT_EQ(root->childCount(), 1);
  EXPECT_EQ(root->child(0)->text(0), "M1");
  EXPECT_TRUE(root->child(0)->isExpanded());
  EXPECT_EQ(root->child(0)->childCount(), 24);  // row 3 is selected already
  EXPECT_EQ(one->FindItem(MakeOsciKey(1, 0, 3)), nullptr);
  EXPECT_EQ(one->windowTitle().toStdString(), GetDialogTitleText(CDlgAddSingal::kTemplate));

  // Ticking nothing leaves the selection as the tree copied it.
  g_OsciSelect[5] = {MakeOsciKey(1, 0, 7), 1};
  auto untouched = Open({Drive("M1")});
  untouched->OnBnClickedOk();
  EXPECT_EQ(untouched->result(), QDialog::Accepted);
  EXPECT_EQ(g_OsciSelect[0].nKey, MakeOsciKey(1, 0, 3));
  EXPECT_EQ(g_OsciSelect[5].nKey, MakeOsciKey(1, 0, 7));
  EXPECT_EQ(g_OsciSelect[5].bNew, 1u);
  // One drive with two signals, from slots 0 and 5; the gap between them is neither counted nor
  // closed.
  EXPECT_EQ(untouched->counts, std::vector<int>{2});

  // With a second drive the drive nodes start collapsed; a single drive is opened at once.
  auto two = Open({Drive("M1"), Drive("M2")});
  root = two->Tree().topLevelItem(0);
  ASSERT_EQ(root->childCount(), 2);
  EXPECT_TRUE(root->isExpanded());
  EXPECT_FALSE(root->child(0)->isExpanded());
  EXPECT_FALSE(root->child(1)->isExpanded());
}

TEST_F(SignalSelectionDialog, TenSignalsOfOneDriveAndTwentyInAll) {
  ModalDriver driver;
  auto d = Open({Drive("M1"), Drive("M2"), Drive("M3")});
  for (int r = 0; r < 10; ++r) EXPECT_TRUE(Tick(*d, 1, r)) << r;
  ExpectLimitBox(driver);
  EXPECT_FALSE(Tick(*d, 1, 10));
  for (int r = 0; r < 10; ++r) EXPECT_TRUE(Tick(*d, 2, r)) << r;
  // 10 + 10 signals are ticked by now. M3 has none of its own, so only the limit of 20 in all can
  // refuse it.
  ExpectLimitBox(driver);
  EXPECT_FALSE(Tick(*d, 3, 0));
  // The texts come in the order of the refusals: first the limit per drive, then the limit in all.
  EXPECT_EQ(limitTexts, (std::vector<std::string>{GetLangText("IDS_CTreeOptionsCtrl_str2"),
                                                  GetLangText("IDS_CTreeOptionsCtrl_str1")}));
  // Unticking frees a slot.
  QTreeWidgetItem* item = d->FindItem(MakeOsciKey(2, 0, 9));
  // This leaves 19 signals, so the one of M3 refused before now fits.
  ASSERT_TRUE(d->Tree().ToggleSignal(item));
  EXPECT_TRUE(Tick(*d, 3, 0));

  d->OnBnClickedOk();
  EXPECT_EQ(d->result(), QDialog::Accepted);
  EXPECT_EQ(Chosen(), 20);
  EXPECT_EQ(g_OsciSelect[0].bNew, 1u);
  // 10 + 9 + 1 = 20: M2 lost its row 9 to M3.
  EXPECT_EQ(d->counts, (std::vector<int>{10, 9, 1}));
  // Value reads of the Ethernet drives that carry channels, registers 0 and 200 each.
  EXPECT_EQ(d->reads, (std::vector<std::pair<int, int>>{{0, 0}, {0, 200}, {1, 0}, {1, 200}, {2, 0}, {2, 200}}));
}

TEST_F(SignalSelectionDialog, ASelectionArrivingWithElevenSignalsOfOneDriveTakesNoMoreOfIt) {
  // Written straight into the selection, because ticking could not get past ten.
  for (int r = 0; r < 11; ++r) g_OsciSelect[r] = {MakeOsciKey(1, 0, r), 0};
  ModalDriver driver;
  auto d = Open({Drive("M1"), Drive("M2", "ZQ5500"), Drive("M3", "ZQ150", kLinkSerial)});
  ExpectLimitBox(driver);
  EXPECT_FALSE(Tick(*d, 1, 11));
  EXPECT_TRUE(Tick(*d, 2, 0));
  EXPECT_TRUE(Tick(*d, 3, 0));
  d->OnBnClickedOk();
  EXPECT_EQ(d->result(), QDialog::Accepted);
  // 11 + 1 + 1: the surplus signal of M1 is kept, not trimmed, and the other drives still accept
  // ticks.
  EXPECT_EQ(Chosen(), 13);
  EXPECT_EQ(d->counts, (std::vector<int>{11, 1, 1}));
  // The ZQ5500 is read at 2900; the serial drive is not read.
  EXPECT_EQ(d->reads, (std::vector<std::pair<int, int>>{{0, 0}, {0, 200}, {1, 2900}}));
}

TEST_F(SignalSelectionDialog, WhileSamplingAFurtherDriveIsRefused) {
  std::vector<tagOsciChoiceDrive> drives = {Drive("M1"), Drive("M2")};
  // M1 is sampling the one channel that is already selected, so the drive count and the selection
  // agree.
  drives[0].sampling = true;
  drives[0].channelCount = 1;
  g_OsciSelect[0] = {MakeOsciKey(1, 0, 0), 0};
  auto d = Open(drives);
  // The tick itself is accepted; the further drive is refused only at OK.
  EXPECT_TRUE(Tick(*d, 2, 0));
  d->OnBnClickedOk();
  EXPECT_NE(d->result(), QDialog::Accepted);
  EXPECT_EQ(d->messages, std::vector<std::string>{GetLangText("IDS_CFormviewOsciView_str22")});
  EXPECT_EQ(Chosen(), 1);  // nothing written
  // The refusal comes before anything is reported, so no counts were sent.
  EXPECT_TRUE(d->counts.empty());

  // A further signal of the sampling drive may be added.
  ASSERT_TRUE(d->Tree().ToggleSignal(d->FindItem(MakeOsciKey(2, 0, 0))));
  EXPECT_TRUE(Tick(*d, 1, 1));
  d->OnBnClickedOk();
  EXPECT_EQ(d->result(), QDialog::Accepted);
  // The signal selected at the start and the new one, both of M1. The same dialog could be
  // corrected and confirmed after its refusal.
  EXPECT_EQ(Chosen(), 2);
}

TEST_F(SignalSelectionDialog, DrivesBeyondTheKeysDriveNumbersAreNotOffered) {
  // Of 127 drives the last has its own name. The final node still reads "X" and drive 126 can be
  // found, so exactly the 127th was left out.
  std::vector<tagOsciChoiceDrive> drives(127, Drive("X"));
  drives[126].name = "far";
  auto d = Open(drives);
  QTreeWidgetItem* root = d->Tree().topLevelItem(0);
  ASSERT_EQ(root->childCount(), kOsciMaxDriveNo);
  EXPECT_EQ(root->child(kOsciMaxDriveNo - 1)->text(0), "X");
  EXPECT_NE(d->FindItem(MakeOsciKey(126, 0, 0)), nullptr);
}

}  // namespace
