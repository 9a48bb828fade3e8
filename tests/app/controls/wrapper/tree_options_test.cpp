// The option tree: a left press toggles a signal, the two selection limits refuse with their
// language texts, and the slots start from the oscilloscope's selection table.
#include "treelist_fixture.h"

#include "app/controls/TreeOptionsCtrl.h"
#include "app/model/language_text.h"

#include <QApplication>
#include <QMouseEvent>
#include <QTemporaryDir>

#include <cstdlib>
#include <fstream>

namespace {

// Plays mouse presses into a CTreeOptionsCtrl filled with five drives of fifteen signals and
// watches the item images, the slots and the refusal texts. The control copies the global
// g_OsciSelect into its slots when it is built, so a test that needs a starting selection fills
// that table before MakeTree. Press finds an item on screen and sends real mouse events to the
// viewport; Choose repeats this for several signals. The language file name and the selection
// table are globals, which SetUp saves and TearDown puts back.
const char* const kTextAll =
    "At most 20 signals can be chosen. Clear a signal before choosing another.";
const char* const kTextDrive =
    "At most 10 signals of one drive can be chosen. Clear a signal of this drive before choosing another.";

// Collects the refusal texts in order in place of showing them, so a test can count them and is
// not held up by a message.
class RecordingOptionsTree : public CTreeOptionsCtrl {
 public:
  using CTreeOptionsCtrl::CTreeOptionsCtrl;
  std::vector<std::string> messages;

 protected:
  void ShowLimitMessage(const std::string& text) override { messages.push_back(text); }
};

class TreeOptionsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Both globals outlive the test and are shared with others in the process, so they are saved
    // before anything changes them.
    m_savedFile = g_strLanguageFile;
    const char* bin = std::getenv("KV_BIN_DIR");
    // The test environment must set KV_BIN_DIR to the directory that holds Language/English.ini;
    // the expected limit texts are compared with what that file supplies.
    ASSERT_NE(bin, nullptr);
    g_strLanguageFile = std::string(bin) + "/Language/English.ini";
    std::copy(std::begin(g_OsciSelect), std::end(g_OsciSelect), m_savedSelect);
    // Starts from an empty selection, so the first signal chosen lands in slot 0.
    std::fill(std::begin(g_OsciSelect), std::end(g_OsciSelect), tagOsciSelect{});
  }
  void TearDown() override {
    // The tree goes first, while the globals still hold the values it was built with.
    tree.reset();
    std::copy(std::begin(m_savedSelect), std::end(m_savedSelect), g_OsciSelect);
    g_strLanguageFile = m_savedFile;
  }

  // Drives 1 to 5 with 15 signals each; the signal items show image 1 (not chosen).
  void MakeTree() {
    tree = std::make_unique<RecordingOptionsTree>(nullptr, TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT, 1001);
    std::vector<QIcon> images;
    // Three icons cover the indices in use: 0 for the drives and the two that mark a signal as
    // clear or chosen.
    for (int i = 0; i < 3; ++i) {
      QPixmap pm(16, 16);
      pm.fill(QColor::fromHsv(i * 100, 200, 200));
      images.emplace_back(pm);
    }
    tree->SetImageList(images);
    tree->resize(300, 400);
    // Five drives of fifteen allow both limits to be passed: 75 signals in all against 20, and 15
    // in a drive against 10. Drives count from 1, so row 0 of the arrays stays unused.
    for (int drive = 1; drive <= 5; ++drive) {
      QTreeWidgetItem* node = tree->InsertItem(QString("Drive %1").arg(drive), 0, 0);
      for (int k = 0; k < 15; ++k) {
        QTreeWidgetItem* item = tree->InsertItem(QString("Signal %1").arg(k), 1, 1, node);
        // The key stored as item data is what the control writes into a slot; Key builds the same
        // value for the comparisons.
        CTreeCtrl::SetItemData(item, static_cast<LPARAM>(MakeOsciKey(drive, 1, k)));
        items[drive][k] = item;
      }
      drives[drive] = node;
    }
    // Items under a collapsed drive have an empty rectangle, and Press could not aim at them.
    tree->expandAll();
    tree->show();
    QApplication::processEvents();
  }

  // A left (or right) press and release on the item's label, as the window system delivers it.
  void Press(QTreeWidgetItem* item, Qt::MouseButton button = Qt::LeftButton) {
    // Scrolling comes before the rectangle is read: the tree is 400 pixels high and holds 80 rows,
    // and the position changes with the scroll.
    tree->scrollToItem(item);
    QRect r = tree->visualItemRect(item);
    // 16 pixels for the icon, 4 for the gap and 10 into the text put the point 30 pixels right of
    // the item's left edge.
    QPoint p(r.left() + 16 + 4 + 10, r.center().y());
    PressAt(p, button);
  }
  void PressAt(const QPoint& p, Qt::MouseButton button = Qt::LeftButton) {
    // Mouse events of a Qt scroll area arrive at its viewport, so positions are in viewport
    // coordinates too.
    QWidget* vp = tree->viewport();
    QPointF global = vp->mapToGlobal(QPointF(p));
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(p), global, button, button, Qt::NoModifier);
    QApplication::sendEvent(vp, &press);
    // The button is no longer held at release, hence NoButton in the state.
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(p), global, button, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(vp, &release);
  }
  // Chooses signals 0..n-1 of a drive through the tree.
  void Choose(int drive, int n) {
    // A press toggles, so this works only for signals not yet chosen; a second call for the same
    // drive would clear them again.
    for (int k = 0; k < n; ++k) Press(items[drive][k]);
  }
  int Image(int drive, int k) { return CTreeCtrl::GetItemImage(items[drive][k]); }
  int UsedSlots() {
    int n = 0;
    // A key of 0 marks a free slot.
    for (int i = 0; i < CTreeOptionsCtrl::kSlots; ++i) n += tree->GetSlots()[i].nKey != 0 ? 1 : 0;
    return n;
  }
  std::uint32_t Key(int drive, int k) { return MakeOsciKey(drive, 1, k); }

  std::unique_ptr<RecordingOptionsTree> tree;
  // The items belong to the tree, so these pointers are dead once the tree is reset.
  QTreeWidgetItem* items[6][15] = {};
  QTreeWidgetItem* drives[6] = {};

 private:
  std::string m_savedFile;
  tagOsciSelect m_savedSelect[kOsciChannelSlots];
};

TEST_F(TreeOptionsTest, TheSlotsStartAsTheOscilloscopesSelection) {
  // Set before MakeTree, since the slots are filled at construction. The two entries differ in
  // bNew, so both values are seen to be carried over.
  g_OsciSelect[0] = {MakeOsciKey(2, 1, 4), 1};
  g_OsciSelect[7] = {MakeOsciKey(3, 0, 9), 0};
  MakeTree();
  for (int i = 0; i < kOsciChannelSlots; ++i) {
    EXPECT_EQ(tree->GetSlots()[i].nKey, g_OsciSelect[i].nKey) << i;
    EXPECT_EQ(tree->GetSlots()[i].bNew, g_OsciSelect[i].bNew) << i;
  }
  // The tree works on its copy: the table itself changes only when the dialog writes it back.
  Press(items[1][0]);
  // Slot 0 came filled from the table, so the new signal takes slot 1, the first free one.
  EXPECT_EQ(tree->GetSlots()[1].nKey, Key(1, 0));
  EXPECT_EQ(g_OsciSelect[1].nKey, 0u);
}

TEST_F(TreeOptionsTest, APressChoosesAndClearsASignalAndSelectsTheItem) {
  MakeTree();
  Press(items[2][3]);
  EXPECT_EQ(Image(2, 3), CTreeOptionsCtrl::kImageChosen);
  // The selected image must change along with the normal one, because the pressed item becomes the
  // current one and would otherwise show the old mark.
  EXPECT_EQ(CTreeCtrl::GetItemSelectedImage(items[2][3]), CTreeOptionsCtrl::kImageChosen);
  EXPECT_EQ(tree->GetSlots()[0].nKey, Key(2, 3));
  EXPECT_EQ(tree->GetSlots()[0].bNew, 1u);
  EXPECT_EQ(tree->currentItem(), items[2][3]);  // the tree's own handling followed

  Press(items[2][3]);
  EXPECT_EQ(Image(2, 3), CTreeOptionsCtrl::kImageClear);
  EXPECT_EQ(CTreeCtrl::GetItemSelectedImage(items[2][3]), CTreeOptionsCtrl::kImageClear);
  EXPECT_EQ(tree->GetSlots()[0].nKey, 0u);
  // Clearing resets the whole slot, the bNew mark as well as the key.
  EXPECT_EQ(tree->GetSlots()[0].bNew, 0u);
  EXPECT_TRUE(tree->messages.empty());
}

TEST_F(TreeOptionsTest, AFreedSlotIsTakenByTheNextChoice) {
  MakeTree();
  // Slots 0, 1 and 2 now hold signals 0, 1 and 2 of drive 1. Freeing slot 1 must not move the
  // third signal down; the next choice fills the gap.
  Choose(1, 3);
  Press(items[1][1]);  // frees slot 1
  Press(items[4][0]);
  EXPECT_EQ(tree->GetSlots()[0].nKey, Key(1, 0));
  EXPECT_EQ(tree->GetSlots()[1].nKey, Key(4, 0));
  EXPECT_EQ(tree->GetSlots()[2].nKey, Key(1, 2));
}

TEST_F(TreeOptionsTest, TwentySignalsRefuseAnotherWithTheFirstText) {
  MakeTree();
  // Five signals from each of four drives make 20 while every drive stays below its own limit of
  // 10, so only the total can refuse.
  for (int drive = 1; drive <= 4; ++drive) Choose(drive, 5);
  ASSERT_EQ(UsedSlots(), 20);
  QTreeWidgetItem* before = tree->currentItem();
  Press(items[5][0]);
  ASSERT_EQ(tree->messages.size(), 1u);
  EXPECT_EQ(tree->messages[0], kTextAll);
  EXPECT_EQ(Image(5, 0), CTreeOptionsCtrl::kImageClear);
  EXPECT_EQ(UsedSlots(), 20);
  EXPECT_EQ(tree->currentItem(), before);  // the refused press does nothing else

  // A chosen signal can still be cleared, and then the other one chosen.
  Press(items[3][2]);
  EXPECT_EQ(Image(3, 2), CTreeOptionsCtrl::kImageClear);
  Press(items[5][0]);
  EXPECT_EQ(Image(5, 0), CTreeOptionsCtrl::kImageChosen);
  // Still the one message from before: neither clearing nor choosing below the limit adds another.
  EXPECT_EQ(tree->messages.size(), 1u);
}

TEST_F(TreeOptionsTest, TenSignalsOfOneDriveRefuseAnotherOfThatDriveWithTheSecondText) {
  MakeTree();
  // Ten and two make 12, well below 20, so a refusal here can only come from the drive's limit.
  Choose(3, 10);
  Choose(1, 2);
  ASSERT_EQ(UsedSlots(), 12);
  Press(items[3][10]);
  ASSERT_EQ(tree->messages.size(), 1u);
  EXPECT_EQ(tree->messages[0], kTextDrive);
  EXPECT_EQ(Image(3, 10), CTreeOptionsCtrl::kImageClear);
  EXPECT_EQ(UsedSlots(), 12);
  // Another drive is not limited by drive 3.
  Press(items[4][0]);
  EXPECT_EQ(Image(4, 0), CTreeOptionsCtrl::kImageChosen);
  EXPECT_EQ(tree->messages.size(), 1u);
}

TEST_F(TreeOptionsTest, ATableFullerThanTheLimitsStillRefuses) {
  // A selection restored from elsewhere may already hold more than ten signals of a drive.
  for (int k = 0; k < 11; ++k) g_OsciSelect[k] = {MakeOsciKey(2, 1, k), 0};
  MakeTree();
  // Drive 2 already holds 11 signals, one more than the limit. A check for exactly 10 would let
  // this press through, so the comparison has to cover larger counts as well.
  Press(items[2][12]);
  ASSERT_EQ(tree->messages.size(), 1u);
  EXPECT_EQ(tree->messages[0], kTextDrive);
  EXPECT_EQ(Image(2, 12), CTreeOptionsCtrl::kImageClear);
}

TEST_F(TreeOptionsTest, OnlyALeftPressOnTheRowTogglesNotOneOnTheButtonOrTheRightButton) {
  MakeTree();
  Press(items[1][0], Qt::RightButton);
  EXPECT_EQ(Image(1, 0), CTreeOptionsCtrl::kImageClear);

  // The drive node shows image 1 here too, but a press on its expand button only collapses it.
  CTreeCtrl::SetItemImage(drives[2], 1, 1);
  QRect r = tree->visualItemRect(drives[2]);
  QTreeWidgetItem* hit = nullptr;
  // The expand button lies in the indentation left of the item, half a step from its edge.
  QPoint button(r.left() - tree->indentation() / 2, r.center().y());
  // Makes sure the point really is on the button before the press; otherwise the checks below
  // would prove nothing.
  ASSERT_EQ(tree->HitTest(button, &hit), static_cast<UINT>(TVHT_ONITEMBUTTON));
  ASSERT_EQ(hit, drives[2]);
  PressAt(button);
  EXPECT_EQ(CTreeCtrl::GetItemImage(drives[2]), 1);
  // The collapse shows that the press did reach the tree and was not simply lost.
  EXPECT_FALSE(drives[2]->isExpanded());
  EXPECT_EQ(UsedSlots(), 0);

  // Beside the text still counts as the row.
  QRect s = tree->visualItemRect(items[1][1]);
  // Two pixels in from the row's right edge, beyond the end of the short label.
  QPoint right(s.right() - 2, s.center().y());
  ASSERT_EQ(tree->HitTest(right, &hit), static_cast<UINT>(TVHT_ONITEMRIGHT));
  PressAt(right);
  EXPECT_EQ(Image(1, 1), CTreeOptionsCtrl::kImageChosen);
}

TEST_F(TreeOptionsTest, LimitTextsAreShownAsTheyStandNeverAsFormats) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const std::string file = dir.path().toStdString() + "/texts.ini";
  // The stream is a temporary and closes at the end of this statement, so the file is complete
  // before the control reads it.
  std::ofstream(file) << "[String]\nIDS_CTreeOptionsCtrl_str1=20 of %d %s used (100%)\n"
                         "IDS_CTreeOptionsCtrl_str2=%n%x per drive\n";
  g_strLanguageFile = file;
  MakeTree();
  // Drive 1 reaches its limit first, so its text is the first message. Five more from each of two
  // drives then make 20, and the next press brings the text for the total.
  Choose(1, 10);
  Press(items[1][10]);
  for (int drive = 2; drive <= 3; ++drive) Choose(drive, 5);
  Press(items[4][0]);
  ASSERT_EQ(tree->messages.size(), 2u);
  // Used as a format, %n would write through an argument that does not exist, so the text must
  // come through character for character.
  EXPECT_EQ(tree->messages[0], "%n%x per drive");
  EXPECT_EQ(tree->messages[1], "20 of %d %s used (100%)");
}

}  // namespace
