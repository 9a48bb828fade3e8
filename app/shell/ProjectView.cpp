/*
 * Builds the project tree and keeps it in step with the shown drive list. ShowProject creates the
 * root and calls AddMachineNode for the drives, which files the created items in a record by slot
 * and appends that record to m_nodes. Record i belongs to drive i of m_pDriveList, so the caption
 * and removal methods turn a drive into a position with PositionOf and use it as the index into
 * m_nodes. A double-click runs the other way: OpenSelectedNode finds the selected item in the
 * records and hands its slot and position to the handler.
 */
#include "app/shell/ProjectView.h"

#include "app/controls/ViewTree.h"
#include "app/controls/panel_background.h"
#include "app/model/language_text.h"
#include "app/model/machine.h"
#include "app/model/model_tables.h"
#include "app/shell/dock_pane.h"
#include "filebase/ConverterFile.h"

#include <QFocusEvent>
#include <QHeaderView>
#include <QIcon>
#include <QPixmap>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

#include <cstdio>

CProjectView* g_pProjectView = nullptr;

namespace {

constexpr int kImageCount = 15;
constexpr int kImageWidth = 16;
constexpr UINT kTreeId = 1029;
constexpr UINT kTreeStyle = TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT | TVS_SHOWSELALWAYS;

// A node created from a table: its place in the drive's record, the language key of its caption
// and its image in the strip.
struct tagFixedNode {
  int slot;
  const char* key;
  int image;
};
// Under the drive node, in insertion order; slots 2 and 3 go under slot 1.
constexpr tagFixedNode kParamsNode = {1, "IDS_CMainFrame_str10", 1};
constexpr tagFixedNode kParamsChildren[] = {{2, "IDS_CProjectView_str1", 2}, {3, "IDS_CProjectView_str2", 14}};
constexpr tagFixedNode kSelectNode = {4, "IDS_CMainFrame_str3", 4};
constexpr tagFixedNode kLaterNodes[] = {
    {5, "IDS_CMainFrame_str8", 7},  {6, "IDS_CProjectView_str3", 8}, {7, "IDS_CMainFrame_str2", 9},
    {8, "IDS_CMainFrame_str4", 10}, {9, "IDS_CMainFrame_str5", 11},  {10, "IDS_CMainFrame_str11", 13},
};
constexpr tagFixedNode kAlarmHandleNode = {11, "IDS_CMainFrame_str6", 9};
constexpr tagFixedNode kUnitNode = {12, "IDS_CMainFrame_str7", 6};

// Pads the group number to at least two digits: group 3 named Motor becomes "P03 Motor".
std::string GroupCaption(int group, const std::string& name) {
  char head[8];
  std::snprintf(head, sizeof head, "P%.2d ", group);
  return head + name;
}

}  // namespace

CProjectView::CProjectView(const QString& caption, QWidget* parent) : QDockWidget(caption, parent) {
  g_pProjectView = this;
  g_pProjectTreeNodes = this;
  SetupDockPane(this, "ProjectPane");
  m_pTree = new CViewTree(this, kTreeStyle, kTreeId);
  m_pTree->setObjectName(QString("ProjectTree%1").arg(kTreeId));
  // Long captions scroll sideways instead of being cut.
  m_pTree->header()->setStretchLastSection(false);
  m_pTree->header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
  m_pTree->setExpandsOnDoubleClick(false);
  QFont font("Arial");
  font.setStyleHint(QFont::SansSerif);
  font.setPixelSize(15);
  m_pTree->setFont(font);
  m_pTree->SetBkColor(kPanelColor);
  m_pTree->setContentsMargins(1, 1, 1, 1);
  setWidget(m_pTree);

  QPixmap strip(":/shell/project_tree.png");
  std::vector<QIcon> images;
  // A missing strip still yields 15 empty icons, so the image indexes 0 to 14 stay in range.
  for (int i = 0; i < kImageCount; ++i)
    images.emplace_back(strip.isNull() ? QPixmap() : strip.copy(i * kImageWidth, 0, kImageWidth, strip.height()));
  m_pTree->SetImageList(std::move(images));

  connect(m_pTree, &QTreeWidget::itemDoubleClicked, this, [this] { OpenSelectedNode(); });
}

CProjectView::~CProjectView() {
  // Only a pointer to this pane is reset, so that a pane created later stays registered.
  if (g_pProjectView == this) g_pProjectView = nullptr;
  if (g_pProjectTreeNodes == this) g_pProjectTreeNodes = nullptr;
}

std::string CProjectView::MachineName(const CMachine* drive) {
  CConverterFile* store = drive ? drive->m_pRecordStore.load() : nullptr;
  return store ? store->GetInfo().name : std::string();
}

void CProjectView::focusInEvent(QFocusEvent* e) {
  QDockWidget::focusInEvent(e);
  m_pTree->setFocus();
}

QTreeWidgetItem* CProjectView::Insert(QTreeWidgetItem* parent, const std::string& caption, int image) {
  return m_pTree->InsertItem(QString::fromStdString(caption), image, image, parent);
}

// Forgetting the list matters too: ShowProject compares addresses and would otherwise ignore the
// same list when it is shown again.
void CProjectView::ClearTree() {
  m_nodes.clear();
  m_pTree->clear();
  m_pRoot = nullptr;
  m_pDriveList = nullptr;
}

void CProjectView::ShowProject(const std::vector<CMachine*>* drives, const std::string& projectName) {
  if (drives == m_pDriveList) return;
  m_pDriveList = drives;
  m_pTree->clear();
  m_pRoot = nullptr;
  if (!drives) return;
  m_pRoot = m_pTree->InsertItem(QString::fromStdString(projectName), 0, 0);
  CTreeCtrl::SetItemBold(m_pRoot, true);
  for (CMachine* drive : *drives) AddMachineNode(drive);
}

// Appends nodes under the slot 1 node for the groups with a non-zero count, except the hidden one.
// Group g goes to slot 13 + g, so group 5 is in slot 18; a skipped group leaves its slot null.
void CProjectView::AddGroupNodes(CMachine* drive, tagMachineTreeitem& record) {
  const tagModelTables* tables = drive->m_pTables;
  if (!tables || !record.item[1]) return;
  const int hidden = drive->GetHiddenGroup();
  for (int g = 0; g < kDriveGroups; ++g) {
    const tagFunGroup& group = tables->groups[static_cast<std::size_t>(g)];
    if (g == hidden || group.count == 0) continue;
    record.item[static_cast<std::size_t>(kTreeFirstGroupSlot + g)] = Insert(record.item[1], GroupCaption(g, group.name), 3);
  }
}

void CProjectView::AddMachineNode(CMachine* drive) {
  if (!m_pRoot || !drive) return;
  tagMachineTreeitem record;
  auto fixed = [this, &record](QTreeWidgetItem* parent, const tagFixedNode& n) {
    record.item[static_cast<std::size_t>(n.slot)] = Insert(parent, GetLangText(n.key), n.image);
  };
  QTreeWidgetItem* node = Insert(m_pRoot, MachineName(drive), 5);
  record.item[0] = node;
  m_pRoot->setExpanded(true);
  fixed(node, kParamsNode);
  fixed(node, kSelectNode);
  // The slot 1 node must exist by now, as these become its children; the group nodes follow them.
  for (const tagFixedNode& n : kParamsChildren) fixed(record.item[1], n);
  AddGroupNodes(drive, record);
  for (const tagFixedNode& n : kLaterNodes) fixed(node, n);
  // The first model gets both slot 11 and slot 12, the next two only slot 12; for other models
  // both stay null.
  const std::string model = drive->GetModelName();
  if (model == "ZQ5500") fixed(node, kAlarmHandleNode);
  if (model == "ZQ5500" || model == "ZQ850" || model == "ZQ850RECTIFIER") fixed(node, kUnitNode);
  node->setExpanded(true);
  m_nodes.push_back(record);
}

int CProjectView::PositionOf(const CMachine* drive) const {
  if (!m_pDriveList || !drive) return -1;
  for (std::size_t i = 0; i < m_pDriveList->size(); ++i)
    if ((*m_pDriveList)[i] == drive) return static_cast<int>(i);
  return -1;
}

void CProjectView::RemoveMachineNode(CMachine* drive) {
  const int pos = PositionOf(drive);
  // A drive can be in the list before it has a node, so the position is also checked against the
  // records.
  if (pos < 0 || pos >= static_cast<int>(m_nodes.size())) return;
  // Deleting the item takes it out of the tree with its children. Its record has to go too, or the
  // records after it would no longer match their drives once the caller shortens the list.
  delete m_nodes[static_cast<std::size_t>(pos)].item[0];
  m_nodes.erase(m_nodes.begin() + pos);
}

void CProjectView::SetMachineLinkState(CMachine* drive, int state) {
  const int pos = PositionOf(drive);
  if (pos < 0 || pos >= static_cast<int>(m_nodes.size())) return;
  const char* key = state == kConnOnline       ? "IDS_CFormviewStatus_str3"
                    : state == kConnConnecting ? "IDS_CFormviewAlarm_str6"
                                               : "IDS_CFormviewStatus_str2";
  const std::string caption = MachineName(drive) + "(" + GetLangText(key) + ")";
  m_nodes[static_cast<std::size_t>(pos)].item[0]->setText(0, QString::fromStdString(caption));
}

void CProjectView::UpdateMachineStateText(CMachine* drive, int firstRegister) {
  const int pos = PositionOf(drive);
  if (pos < 0 || pos >= static_cast<int>(m_nodes.size())) return;
  if (firstRegister != drive->GetStatusAddress(0)) return;
  const QString caption = QString::fromStdString(MachineName(drive) + "(" + drive->GetRunStateText() + ")");
  QTreeWidgetItem* node = m_nodes[static_cast<std::size_t>(pos)].item[0];
  if (node->text(0) != caption) node->setText(0, caption);
}

void CProjectView::RebuildGroupNodes() {
  if (!m_pDriveList) return;
  const std::size_t n = std::min(m_pDriveList->size(), m_nodes.size());
  for (std::size_t i = 0; i < n; ++i) {
    tagMachineTreeitem& record = m_nodes[i];
    for (int s = kTreeFirstGroupSlot; s < kTreeSlotCount; ++s) {
      // Deleting a null slot does nothing. The reset is needed because AddGroupNodes writes only
      // the slots of the groups it shows, so the others would keep a dangling pointer.
      delete record.item[static_cast<std::size_t>(s)];
      record.item[static_cast<std::size_t>(s)] = nullptr;
    }
    AddGroupNodes((*m_pDriveList)[i], record);
  }
}

void CProjectView::SelectParameterListNode() {
  const QString caption = QString::fromStdString(GetLangText("IDS_CProjectView_str1"));
  // Shown items only, in display order, below the top item.
  for (QTreeWidgetItemIterator it(m_pTree, QTreeWidgetItemIterator::NotHidden); *it; ++it) {
    QTreeWidgetItem* item = *it;
    bool shown = true;
    // One collapsed ancestor is enough to rule the item out; if no match is on display, the
    // selection and focus stay as they are.
    for (QTreeWidgetItem* p = item->parent(); p; p = p->parent()) shown = shown && p->isExpanded();
    if (!shown || item == m_pTree->topLevelItem(0)) continue;
    if (item->text(0) == caption) {
      m_pTree->setCurrentItem(item);
      m_pTree->setFocus();
      return;
    }
  }
}

// Looks the current item up by pointer. The root is in no record, so opening it does nothing.
void CProjectView::OpenSelectedNode() {
  QTreeWidgetItem* selected = m_pTree->currentItem();
  if (!selected || !m_openNode) return;
  for (std::size_t r = 0; r < m_nodes.size(); ++r)
    for (int s = 0; s < kTreeSlotCount; ++s)
      if (m_nodes[r].item[static_cast<std::size_t>(s)] == selected) {
        // The slot 4 node under the third drive calls the handler with (4, 2). Returning at once
        // keeps the loops off m_nodes, whatever the handler did to it.
        m_openNode(s, static_cast<int>(r));
        return;
      }
}
