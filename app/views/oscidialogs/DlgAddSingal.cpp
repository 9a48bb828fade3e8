/*
 * Lets the user tick oscilloscope signals in a tree and takes the result into the shared table
 * g_OsciSelect. OnInitDialog turns the drives and the current selection into tree items, and ticks
 * then live in the slots of the option tree. OK checks those slots, copies them to g_OsciSelect,
 * recounts the channels per drive and queues reads for online Ethernet drives. Access to the
 * drives, messages and read tasks goes through virtual methods, so a subclass can replace them.
 */
#include "app/views/oscidialogs/DlgAddSingal.h"

#include <QDialogButtonBox>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/controls/translate_dialog.h"
#include "app/model/language_text.h"
#include "app/views/oscidialogs/osci_dialog_boxes.h"
#include "app/model/machine.h"
#include "app/model/machine_list.h"
#include "app/views/oscidialogs/osci_dialog_images.h"

namespace {

constexpr int kValueReadCount = 10;

}  // namespace

CDlgAddSingal::CDlgAddSingal(QWidget* parent)
    : QDialog(parent), m_treeSignals(new CTreeOptionsCtrl(this, TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT, kTreeId)) {
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  buttons->button(QDialogButtonBox::Ok)->setProperty(kCtrlIdProperty, 1);
  buttons->button(QDialogButtonBox::Cancel)->setProperty(kCtrlIdProperty, 2);
  connect(buttons, &QDialogButtonBox::accepted, this, &CDlgAddSingal::OnBnClickedOk);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(m_treeSignals);
  layout->addWidget(buttons);
  QFont font("Arial");
  font.setPixelSize(15);
  m_treeSignals->setFont(font);
  m_treeSignals->SetImageList(OsciSignalTreeImages());
  resize(360, 480);
}

CDlgAddSingal::~CDlgAddSingal() = default;

bool CDlgAddSingal::Run(QWidget* parent) {
  CDlgAddSingal dialog(parent);
  dialog.OnInitDialog();
  return dialog.exec() == QDialog::Accepted;
}

void CDlgAddSingal::OnInitDialog() {
  TranslateDialog(this, kTemplate);
  const std::vector<tagOsciChoiceDrive> drives = Drives();
  // Works on g_OsciSelect before the tree is built, so BuildSignalChoice sees the table as this
  // step leaves it.
  ReleaseOfflineKeys(drives, g_OsciSelect);
  const std::vector<tagOsciChoiceNode> nodes =
      BuildSignalChoice(drives, g_OsciSelect, OsciSelectSpan(m_treeSignals->GetSlots(), kOsciChannelSlots),
                        GetLangText("IDS_CDlgAddSingal_str1"));
  // Empties the tree, so a second call does not double the items.
  m_treeSignals->DeleteItem(nullptr);
  std::vector<QTreeWidgetItem*> items;
  std::vector<QTreeWidgetItem*> driveItems;
  for (const tagOsciChoiceNode& n : nodes) {
    int image = kImageNode;
    if (n.kind == enChoiceNode::Word) image = kImageWord;
    if (n.kind == enChoiceNode::Signal) image = n.chosen ? CTreeOptionsCtrl::kImageChosen : CTreeOptionsCtrl::kImageClear;
    // n.parent is an index into the nodes, and items grows by one per node, so both share their
    // indexes. A parent must come before its children: a node with parent 1 needs items 0 and 1 to
    // exist. A negative parent makes a top-level item.
    QTreeWidgetItem* parent = n.parent >= 0 ? items[static_cast<std::size_t>(n.parent)] : nullptr;
    QTreeWidgetItem* item = m_treeSignals->InsertItem(QString::fromStdString(n.text), image, image, parent);
    CTreeCtrl::SetItemData(item, static_cast<LPARAM>(n.key));
    items.push_back(item);
    if (n.kind == enChoiceNode::Drive) driveItems.push_back(item);
  }
  if (!items.empty()) items.front()->setExpanded(true);
  // With a single drive its branch is opened at once; with several they stay closed.
  if (driveItems.size() == 1) driveItems.front()->setExpanded(true);
}

// Matches the key only on items that have a grandparent and do not carry the word image. The item
// data of the upper levels and of word nodes is thereby never taken for a signal key.
QTreeWidgetItem* CDlgAddSingal::FindItem(std::uint32_t key) const {
  for (QTreeWidgetItemIterator it(m_treeSignals); *it; ++it)
    if (CTreeCtrl::GetItemImage(*it) != kImageWord && static_cast<std::uint32_t>(CTreeCtrl::GetItemData(*it)) == key &&
        (*it)->parent() && (*it)->parent()->parent())
      return *it;
  return nullptr;
}

void CDlgAddSingal::OnBnClickedOk() {
  const std::vector<tagOsciChoiceDrive> drives = Drives();
  const OsciSelectSpan chosen(m_treeSignals->GetSlots(), kOsciChannelSlots);
  // Tested before anything is written, so a refusal leaves g_OsciSelect and the channel counts
  // untouched and the dialog open.
  if (SignalChoiceRefused(drives, chosen)) {
    ShowMessage(GetLangText("IDS_CFormviewOsciView_str22"));
    return;
  }
  std::copy(chosen.begin(), chosen.end(), std::begin(g_OsciSelect));
  // Counts from g_OsciSelect, so the copy above has to come first.
  const std::vector<int> counts = CountChosenChannels(drives.size(), g_OsciSelect);
  SetChannelCounts(counts);
  for (std::size_t i = 0; i < drives.size(); ++i) {
    // Reads are queued only for a drive that carries a channel, is linked by Ethernet and is
    // online. The index i doubles as the drive's position, so Drives() must keep the order of the
    // drive list.
    if (counts[i] == 0 || drives[i].linkKind != kLinkEthernet || drives[i].connState != kConnOnline) continue;
    for (int reg : OsciValueReadRegisters(drives[i].model)) QueueValueRead(static_cast<int>(i), reg);
  }
  accept();
}

std::vector<tagOsciChoiceDrive> CDlgAddSingal::Drives() const { return ProjectChoiceDrives(); }

void CDlgAddSingal::ShowMessage(const std::string& text) { ShowOsciMessage(this, text); }

void CDlgAddSingal::SetChannelCounts(const std::vector<int>& counts) {
  // Stops at the shorter of the two lists, in case the number of drives and counts differ.
  for (std::size_t i = 0; i < g_DriveList.size() && i < counts.size(); ++i) g_DriveList[i]->m_osciChannelCount = counts[i];
}

void CDlgAddSingal::QueueValueRead(int position, int reg) {
  // A position without a drive is passed over silently.
  if (CMachine* drive = GetMachineAt(position)) drive->AddReadTask(kValueReadCount, reg, 0);
}
