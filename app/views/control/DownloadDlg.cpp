/*
 * Mirrors one selection model in two tree lists, candidates on the left and chosen codes on the
 * right. A click or menu command changes m_choice first; the rows are then brought in line by
 * asking the model what is chosen now. Each list has a pair of maps that translate between tree
 * handles and (group, index) keys, and the ordered map also yields the place where a new
 * right-hand row belongs. The caller sets the drive and the value list before exec, and the
 * selection reaches the value list only through OnOK.
 */
#include "app/views/control/DownloadDlg.h"
#include "app/views/control/two_list_layout.h"

#include "app/controls/TreeListCtrl.h"
#include "app/controls/tree_list_hosts.h"
#include "app/controls/translate_dialog.h"
#include "app/model/language_text.h"
#include "app/model/machine.h"
#include "app/views/parameters/para_images.h"
#include "app/views/parameters/value_editor.h"

#include <QLabel>
#include <QPushButton>
#include <QResizeEvent>

namespace {

constexpr const char* kColumns[] = {"IDS_CDownloadDlg_str1", "IDS_CDownloadDlg_str2", "IDS_CDownloadDlg_str3",
                                    "IDS_CDownloadDlg_str4"};
// Runs parallel to kColumns: entry c of both arrays describes column c, so they must keep the same
// length and order.
constexpr int kColumnFormats[] = {TLCFMT_LEFT, TLCFMT_CENTER, TLCFMT_LEFT, TLCFMT_CENTER};

}  // namespace

CDownloadDlg::CDownloadDlg(QWidget* parent) : WinMessageHost<QDialog>(parent) {
  setObjectName("CDownloadDlg");
  setProperty("dialogId", IDD);
  resize(900, 560);
  m_pNote = new QLabel(this);
  m_pNote->setProperty("ctrlId", kNoteId);
  m_pOk = new QPushButton(this);
  m_pOk->setProperty("ctrlId", 1);
  m_pOk->setDefault(true);
  m_pCancel = new QPushButton(this);
  m_pCancel->setProperty("ctrlId", 2);
  connect(m_pOk, &QPushButton::clicked, this, &CDownloadDlg::OnOK);
  connect(m_pCancel, &QPushButton::clicked, this, &QDialog::reject);
  // Both lists share their handlers; the flag says which list, and so which pair of maps, the
  // notification belongs to.
  OnNotify(kCandidatesId, NM_CLICK, [this](NMHDR* h) { return OnClick(h, true); });
  OnNotify(kChosenId, NM_CLICK, [this](NMHDR* h) { return OnClick(h, false); });
  OnNotify(kCandidatesId, TVN_ITEMEXPANDEDW, [this](NMHDR* h) { return OnItemExpanded(h, true); });
  OnNotify(kChosenId, TVN_ITEMEXPANDEDW, [this](NMHDR* h) { return OnItemExpanded(h, false); });
  OnNotify(kCandidatesId, NM_RCLICK, [this](NMHDR* h) { return OnRClick(h, true); });
  OnNotify(kChosenId, NM_RCLICK, [this](NMHDR* h) { return OnRClick(h, false); });
}

CDownloadDlg::~CDownloadDlg() = default;

int CDownloadDlg::exec() {
  OnInitDialog();
  return QDialog::exec();
}

void CDownloadDlg::OnInitDialog() {
  // Makes a second call harmless, so the dialog can be built ahead of exec without losing a
  // selection made in between.
  if (m_TreeCandidates) return;
  TranslateDialog(this, IDD);
  const tagTreeListHost& host = TreeListHostRow(TreeListHost::DownloadDlg);
  m_TreeCandidates = CreateHostTreeList(this, host, 0, CreateParaImageList());
  m_TreeChosen = CreateHostTreeList(this, host, 1, CreateParaImageList());
  for (CTreeListCtrl* list : {m_TreeCandidates, m_TreeChosen}) {
    for (int c = 0; c < 4; ++c) list->InsertColumn(c, GetLangText(kColumns[c]), -1, kColumnFormats[c]);
  }
  Layout();
  FillLists();
}

void CDownloadDlg::resizeEvent(QResizeEvent* e) {
  WinMessageHost<QDialog>::resizeEvent(e);
  Layout();
}

void CDownloadDlg::Layout() {
  PlaceTwoLists(this, m_TreeCandidates, m_TreeChosen, {m_pOk, m_pCancel});
  // The note gives up 240 pixels of the width: 660 remain at 900, and a window narrower than 240
  // gets 0 instead of a negative width.
  m_pNote->setGeometry(10, height() - kTwoListButtonStrip + 10, std::max(0, width() - 240), 30);
}

// ---- Rows ----

HTREEITEM CDownloadDlg::AppendGroup(CTreeListCtrl* list, Rows& rows, const tagDownloadGroup& group, HTREEITEM after) {
  const HTREEITEM item = list->InsertItem(TVI_ROOT, after, kDownloadGroupClosed);
  if (!item) return 0;
  list->SetItemText(item, 0, group.heading);
  // Both maps must change together, here and on removal. Index -1 sorts the group node ahead of
  // its codes, which start at 0, and ShowChosen relies on that order.
  rows.items[{group.group, -1}] = item;
  rows.keys[item] = {group.group, -1};
  return item;
}

HTREEITEM CDownloadDlg::InsertCodeRow(CTreeListCtrl* list, Rows& rows, HTREEITEM parent, HTREEITEM after,
                                      const tagDownloadCode& code, int image) {
  const HTREEITEM item = list->InsertItem(parent, after, image);
  if (!item) return 0;
  // The three cells fill columns 1 to 3; column 0 carries just the check image given to
  // InsertItem.
  for (int c = 0; c < 3; ++c) list->SetItemText(item, c + 1, code.cells[c]);
  list->SetItemImage(item, 1, code.attributeImage);
  rows.items[{code.group, code.index}] = item;
  rows.keys[item] = {code.group, code.index};
  return item;
}

void CDownloadDlg::FillLists() {
  m_TreeCandidates->DeleteItem(TVI_ROOT);
  m_TreeChosen->DeleteItem(TVI_ROOT);
  // The handles died with the rows, so the maps are emptied with them.
  m_candidates = {};
  m_chosen = {};
  // Without a drive or a value list m_choice stays null, which is why the handlers below test it
  // before use.
  if (!m_pMachine || !m_pValueList) return;
  m_choice = std::make_unique<CDownloadChoice>(*m_pMachine, *m_pValueList, g_bHiddenMode.load());
  for (const tagDownloadGroup& group : m_choice->Candidates()) {
    const HTREEITEM node = AppendGroup(m_TreeCandidates, m_candidates, group, TVI_LAST);
    for (const tagDownloadCode& code : group.codes)
      InsertCodeRow(m_TreeCandidates, m_candidates, node, TVI_LAST, code, m_choice->CandidateImage(code.group, code.index));
  }
  // Codes that are chosen from the outset get their right-hand rows here, through the same path as
  // a later click.
  for (const auto& [group, index] : m_choice->Chosen()) ShowChosen(group, index);
}

HTREEITEM CDownloadDlg::CandidateItem(int group, int index) const {
  auto it = m_candidates.items.find({group, index});
  return it == m_candidates.items.end() ? 0 : it->second;
}

HTREEITEM CDownloadDlg::ChosenItem(int group, int index) const {
  auto it = m_chosen.items.find({group, index});
  return it == m_chosen.items.end() ? 0 : it->second;
}

// The right list's row of a chosen code, after the nearest row before it in group and index
// order (its rows are keyed in that order, the group node first).
void CDownloadDlg::ShowChosen(int group, int index) {
  const tagDownloadCode* code = m_choice->Candidate(group, index);
  // An unknown code, or one that already has a row, is left alone, so a repeated call adds no
  // duplicate.
  if (!code || ChosenItem(group, index)) return;
  HTREEITEM node = ChosenItem(group, -1);
  if (!node) {
    HTREEITEM after = TVI_FIRST;
    // Walks back over code rows to the nearest earlier group node. With groups 1 and 4 shown and 3
    // to be added, the search starts at {4, -1}, passes the codes of group 1 and stops at {1, -1}.
    // If no earlier group is shown, TVI_FIRST stands.
    for (auto it = m_chosen.items.lower_bound({group, -1}); it != m_chosen.items.begin();) {
      --it;
      if (it->first.second < 0) {
        after = it->second;
        break;
      }
    }
    node = AppendGroup(m_TreeChosen, m_chosen, *m_choice->Group(group), after);
  }
  // Needs the group node in the map, so that there is an entry to step back to. With codes 2 and 9
  // of the group shown, adding 5 finds 9 and steps back to 2, so the row goes after 2. Adding 1
  // steps back to the node itself, whose index is -1, and the row becomes the first child.
  auto before = std::prev(m_chosen.items.lower_bound({group, index}));
  const HTREEITEM after = before->first.second >= 0 ? before->second : TVI_FIRST;
  const HTREEITEM item = InsertCodeRow(m_TreeChosen, m_chosen, node, after, *code, kDownloadChosen);
  if (item) m_TreeChosen->EnsureVisible(item);
}

// Call this after the model has dropped the code, because the test for what is left in the group
// asks m_choice and not the rows.
void CDownloadDlg::HideChosen(int group, int index) {
  const HTREEITEM item = ChosenItem(group, index);
  if (item) {
    m_TreeChosen->DeleteItem(item);
    m_chosen.items.erase({group, index});
    m_chosen.keys.erase(item);
  }
  if (m_choice->HasChosenIn(group)) return;
  if (const HTREEITEM node = ChosenItem(group, -1)) {
    m_TreeChosen->DeleteItem(node);
    m_chosen.items.erase({group, -1});
    m_chosen.keys.erase(node);
  }
}

// The image is read from the model, so the choice must be changed before this is called.
void CDownloadDlg::ShowCandidateImage(int group, int index) {
  if (const HTREEITEM item = CandidateItem(group, index))
    m_TreeCandidates->SetItemImage(item, 0, m_choice->CandidateImage(group, index));
}

void CDownloadDlg::AddCode(int group, int index) {
  // A false result means that the model changed nothing, and the rows then stay as they are.
  if (!m_choice || !m_choice->Add(group, index)) return;
  ShowCandidateImage(group, index);
  ShowChosen(group, index);
}

void CDownloadDlg::RemoveCode(int group, int index) {
  if (!m_choice || !m_choice->Remove(group, index)) return;
  ShowCandidateImage(group, index);
  HideChosen(group, index);
}

// ---- Notifications and commands ----

LRESULT CDownloadDlg::OnClick(NMHDR* hdr, bool candidates) {
  const auto* nm = reinterpret_cast<NMTREEVIEWW*>(hdr);
  const HTREEITEM item = nm->itemNew.hItem;
  if (!item || nm->itemNew.cChildren != 0 || !m_choice) return 0;
  const Rows& rows = candidates ? m_candidates : m_chosen;
  auto it = rows.keys.find(item);
  // Handles without a key and group nodes, whose index is -1, do not take part in clicking.
  if (it == rows.keys.end() || it->second.second < 0) return 0;
  const auto [group, index] = it->second;
  // A row on the right stands for a chosen code, so a click there can only remove it; on the left
  // the click toggles.
  if (!candidates || m_choice->IsChosen(group, index)) {
    RemoveCode(group, index);
  } else {
    AddCode(group, index);
  }
  return 0;
}

// A group node's image follows its expansion, whether a double click or its button changed it.
LRESULT CDownloadDlg::OnItemExpanded(NMHDR* hdr, bool candidates) {
  const auto* nm = reinterpret_cast<NMTREEVIEWW*>(hdr);
  const HTREEITEM item = nm->itemNew.hItem;
  const Rows& rows = candidates ? m_candidates : m_chosen;
  auto it = rows.keys.find(item);
  // The opposite filter to OnClick: group nodes pass, and code rows keep their check image.
  if (it == rows.keys.end() || it->second.second >= 0) return 0;
  CTreeListCtrl* list = candidates ? m_TreeCandidates : m_TreeChosen;
  // The state is read back from the list, so one handler serves both opening and closing.
  const bool open = list->GetItemState(item, TVIS_EXPANDED) != 0;
  list->SetItemImage(item, 0, open ? kDownloadGroupOpen : kDownloadGroupClosed);
  return 0;
}

LRESULT CDownloadDlg::OnRClick(NMHDR* hdr, bool candidates) {
  const auto* nm = reinterpret_cast<NMTREEVIEWW*>(hdr);
  const Rows& rows = candidates ? m_candidates : m_chosen;
  auto it = nm->itemNew.hItem ? rows.keys.find(nm->itemNew.hItem) : rows.keys.end();
  // Index 5 of group 2 becomes 131072 | 6 = 131078, and the group node itself 131072; OnCommand
  // gets 2 back from either by shifting. Index + 1 has to fit in 16 bits, or it would run into the
  // group number.
  m_nMenuKey = it == rows.keys.end() ? -1 : it->second.first << 16 | (it->second.second + 1);
  // The entry's action carries the command id alone; the group is looked up in m_nMenuKey when the
  // command runs, so the key must be set before the menu opens.
  auto command = [this](int id, const char* key) {
    return tagViewCommand{id, key, true, [this, id] { OnCommand(id); }};
  };
  std::vector<tagViewCommand> commands;
  if (candidates) {
    commands = {command(kChooseGroup, "IDS_RBT_MENU_SELECT_GROUP_Str"), command(kClearGroup, "IDS_RBT_MENU_CLEAR_GROUP_Str"),
                command(kChooseAll, "IDS_RBT_MENU_SELECT_ALL_Str"), command(kClearAll, "IDS_RBT_MENU_CLEAR_ALL_Str")};
  } else {
    commands = {command(kClearChosenGroup, "IDS_RBT_MENU_CLEAR_GROUP_Str"),
                command(kClearAllChosen, "IDS_RBT_MENU_CLEAR_ALL_Str")};
  }
  m_pLastMenu = PopupCommandMenu(this, candidates ? kMenuCandidates : kMenuChosen, commands);
  return 0;
}

void CDownloadDlg::OnCommand(int command) {
  if (!m_choice) return;
  // After a right click off the rows the group commands do nothing, while the commands for
  // everything still work.
  const int group = m_nMenuKey >= 0 ? m_nMenuKey >> 16 : -1;
  // Collects the (group, index) pairs the model reports, so only those rows are touched below.
  std::vector<std::pair<int, int>> changed;
  switch (command) {
    case kChooseGroup:
      if (group >= 0) changed = m_choice->AddGroup(group);
      break;
    case kClearGroup:
    case kClearChosenGroup:
      if (group >= 0) changed = m_choice->RemoveGroup(group);
      break;
    case kChooseAll:
      changed = m_choice->AddAll();
      break;
    case kClearAll:
    case kClearAllChosen:
      changed = m_choice->RemoveAll();
      break;
    default:
      return;
  }
  // The model is already up to date here, so one loop serves adding and removing: IsChosen tells
  // which way a code went.
  for (const auto& [g, i] : changed) {
    ShowCandidateImage(g, i);
    if (m_choice->IsChosen(g, i)) {
      ShowChosen(g, i);
    } else {
      HideChosen(g, i);
    }
  }
}

void CDownloadDlg::OnOK() {
  // The one place where the selection is written to the value list; Cancel goes to reject and
  // leaves the list as it was.
  if (m_choice && m_pValueList) m_choice->ApplyFlags(*m_pValueList);
  // The base version is named explicitly because this class's accept calls OnOK, and an
  // unqualified call would recurse without end.
  QDialog::accept();
}
