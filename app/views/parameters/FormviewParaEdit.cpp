/*
 * Shows a drive's parameters as a tree of groups and codes in which values can be edited and codes
 * marked. FillParamTree builds the rows and two lookups that must agree: m_items leads from group
 * and index to a row handle, m_codes from a handle back to the code. Clicks record the target row
 * that the menu commands and F5 use later, while edits go through the commit service and only its
 * outcome is written to the cell. Rebuilding the rows ends the life of all handles, so both
 * lookups and the click target are reset with them.
 */
#include "app/views/parameters/FormviewParaEdit.h"

#include "app/controls/translate_dialog.h"
#include "app/controls/tree_list_hosts.h"
#include "app/model/drive_messages.h"
#include "app/model/language_text.h"
#include "app/model/machine.h"
#include "app/model/modify_records.h"
#include "app/model/para_edit_commands.h"
#include "app/model/para_edit_rows.h"
#include "app/model/para_search.h"
#include "app/model/value_commit.h"
#include "app/views/parameters/para_images.h"
#include "app/views/parameters/value_editor.h"
#include "app/views/parameters/view_help.h"
#include "app/views/parameters/view_size.h"
#include "filebase/ConverterFile.h"
#include "filebase/ValueInfo.h"

#include <QCursor>
#include <QKeyEvent>
#include <QMenu>

namespace {

struct tagEditColumn {
  const char* key;
  int percent;  // of the view's width when it is first shown
  int format;  // 0 left, 2 centred
};
// The order of the entries is the column order: entry c becomes column c, so it has to agree with
// the kParaEdit column constants used for the cells.
constexpr tagEditColumn kEditColumns[kParaEditColumns] = {
    {"IDS_CDownloadDlg_str1", 25, 0},       {"IDS_CDownloadDlg_str2", 10, 2},
    {"IDS_CDownloadDlg_str3", 25, 0},       {"IDS_CFormViewMould_str1", 25, 0},
    {"IDS_CFormviewModifyPara_str4", 10, 2}, {"IDS_CFormviewModifyPara_str5", 10, 2},
    {"IDS_CFormviewModifyPara_str6", 10, 2}, {"IDS_CFormViewMould_str2", 10, 2},
};

struct tagMenuEntry {
  int command;
  const char* key;
};
// The menu shows its entries in this order. An entry needs a matching line in the handler table of
// ShowContextMenu; without one it appears but has nothing to run.
constexpr tagMenuEntry kMenu[] = {
    {CFormviewParaEdit::kCommandRefreshGroup, "IDS_RBT_MENU_REFRESH_GROUP_Str"},
    {CFormviewParaEdit::kCommandReadAll, "IDS_RBT_MENU_REFRESH_ALL_Str"},
    {CFormviewParaEdit::kCommandSelectGroup, "IDS_RBT_MENU_SELECT_GROUP_Str"},
    {CFormviewParaEdit::kCommandClearSelection, "IDS_RBT_MENU_CLEAR_ALL_Str"},
    {CFormviewParaEdit::kCommandCollapseAll, "IDS_RBT_MENU_CLOSE_Str"},
    {CFormviewParaEdit::kCommandExpandAll, "IDS_RBT_MENU_OPEN_Str"},
    {CFormviewParaEdit::kCommandRadix, "IDS_RBT_MENU_MUL_Str"},
    {CFormviewParaEdit::kCommandHelp, "IDS_CHM"},
};

// Converts to the control's own encoding, so that a new text can be compared with the shown one
// without converting the cell back.
std::u16string Utf16(const std::string& text) { return QString::fromStdString(text).toStdU16String(); }

}  // namespace

CFormviewParaEdit::CFormviewParaEdit(QWidget* parent) : WinMessageHost<QWidget>(parent) {
  setObjectName("CFormviewParaEdit");
  g_pFormviewParaEdit = this;
  OnNotify(kListId, NM_CLICK, [this](NMHDR* h) { return OnClickTree(h); });
  OnNotify(kListId, TVN_SELCHANGEDW, [this](NMHDR* h) { return OnSelChanged(h); });
  OnNotify(kListId, NM_DBLCLK, [this](NMHDR* h) { return OnDblClickTree(h); });
  OnNotify(kListId, TVN_ENDLABELEDITW, [this](NMHDR* h) { return OnEndLabelEdit(h); });
  OnNotify(kListId, NM_RCLICK, [this](NMHDR* h) { return OnRClickTree(h); });
  OnNotify(kListId, TVN_ITEMEXPANDEDW, [this](NMHDR* h) { return OnItemExpanded(h); });
}

CFormviewParaEdit::~CFormviewParaEdit() {
  if (g_pFormviewParaEdit == this) g_pFormviewParaEdit = nullptr;
}

// ---- Set-up and size ----

void CFormviewParaEdit::OnInitialUpdate() {
  if (m_TreeList) return;
  TranslateDialog(this, IDD);
  m_TreeList = CreateHostTreeList(this, TreeListHostRow(TreeListHost::FormviewParaEdit), 0, CreateParaImageList(),
                                  rect());
  // Key events may arrive at the list or at its viewport, so both are filtered for F5.
  m_TreeList->installEventFilter(this);
  m_TreeList->viewport()->installEventFilter(this);
  FitListToView(this, m_TreeList);
  for (int c = 0; c < kParaEditColumns; ++c) {
    const tagEditColumn& col = kEditColumns[c];
    m_TreeList->InsertColumn(c, GetLangText(col.key), ColumnWidth(c), col.format);
  }
  // Only the value column is given an edit mode here; PrepareValueEdit then decides per code
  // whether and how its cell can be edited.
  m_TreeList->SetColumnEditMode(EditModeWord(kEditValueText, kParaEditValueColumn));
}

int CFormviewParaEdit::ColumnWidth(int column) const {
  // The width is taken as at least 400 pixels, so a view that has no real size yet still gets
  // usable columns. At 300 pixels a 25 percent column is 400 * 25 / 100 = 100 wide; at 1000 pixels
  // it is 250.
  return std::max(width(), 400) * kEditColumns[column].percent / 100;
}

// The widths follow the view's width when it is first shown (rows may come before that).
void CFormviewParaEdit::showEvent(QShowEvent* e) {
  OnInitialUpdate();
  // Done for the first show only, so that later shows don't overwrite widths changed since.
  if (!m_bWidthsSet) {
    m_bWidthsSet = true;
    for (int c = 0; c < kParaEditColumns; ++c) m_TreeList->SendMessage(TLM_SETCOLUMNWIDTH, c, ColumnWidth(c));
  }
  WinMessageHost<QWidget>::showEvent(e);
}

void CFormviewParaEdit::resizeEvent(QResizeEvent* e) {
  WinMessageHost<QWidget>::resizeEvent(e);
  FitListToView(this, m_TreeList);
}

// ---- Rows ----

void CFormviewParaEdit::ClearRows() {
  // Deleting the root removes all rows, and every handle kept by the view dies with them. A
  // leftover m_hItem would let F5 or a menu command act on a row that is gone.
  m_TreeList->DeleteItem(TVI_ROOT);
  m_items.clear();
  m_codes.clear();
  m_hItem = 0;
  m_nColumn = -1;
  m_nGroup = m_nIndex = -1;
}

void CFormviewParaEdit::FillParamTree(CMachine* drive, bool force) {
  OnInitialUpdate();
  // Binding the same drive again keeps the rows with their expansion and colours; force rebuilds
  // them, which is how RefreshAllRows works.
  if (drive == m_pMachine && !force) return;
  m_pMachine = drive;
  ClearRows();
  if (!drive) return;
  // InsertGroup indexes m_items by group number, so all the slots must exist before the first
  // group goes in. A group without a row keeps an empty vector, which the loops over m_items have
  // to allow for.
  m_items.resize(kDriveGroups);
  for (const tagParaGroupRow& row : ParaEditRows(*drive, g_bHiddenMode.load())) InsertGroup(row);
  if (CConverterFile* store = drive->m_pRecordStore.load()) {
    const int marks = store->GetMarkCount();
    for (int k = 0; k < marks; ++k) {
      const auto mark = store->GetMark(k);
      if (!mark || mark->nValues < 1) continue;
      // The first value of a mark packs the code: group in the high 16 bits, index in the low 16.
      // 0x00030005 is group 3, index 5. A mark whose code has no row is passed over. Only the
      // image is set, not SetMark, since the mark is already in the store.
      const int para = mark->values[0];
      if (const HTREEITEM item = CodeItem(para >> 16, para & 0xFFFF)) m_TreeList->SetItemImage(item, 0, kImageMarked);
    }
  }
}

void CFormviewParaEdit::InsertGroup(const tagParaGroupRow& row) {
  const HTREEITEM group = m_TreeList->InsertItem(TVI_ROOT, TVI_LAST, kImageGroupClosed);
  if (!group) return;
  m_TreeList->SetItemText(group, 0, row.heading);
  for (int c = 0; c < kParaEditColumns; ++c) m_TreeList->SetCellBkColor(group, c, row.background);
  std::vector<HTREEITEM>& rowItems = m_items[static_cast<std::size_t>(row.group)];
  // Slot 0 holds the group row and slot index + 1 the row of a code, so index 4 is found in slot
  // 5. This needs each code's index to be below the number of codes in the row. Slots start at 0,
  // which stands for no row.
  rowItems.assign(row.codes.size() + 1, 0);
  rowItems[0] = group;
  // Index -1 marks a group row; handlers use it to tell group rows from code rows.
  m_codes[group] = {row.group, -1};
  for (const tagParaCodeRow& code : row.codes) {
    const HTREEITEM item = m_TreeList->InsertItem(group, TVI_LAST, kImageNotMarked);
    // A failed insert leaves 0 in the slot, which is why loops over rowItems test each handle
    // before using it.
    if (!item) continue;
    for (int c = 1; c < kParaEditColumns; ++c) m_TreeList->SetItemText(item, c, code.cells[c - 1]);
    m_TreeList->SetItemImage(item, kParaEditCodeColumn, code.image);
    m_TreeList->SetCellTextColor(item, kParaEditValueColumn, kValueTextColor);
    // Must follow the value colour above, because it recolours the whole row, value cell included.
    if (code.readOnly) {
      for (int c = 0; c < kParaEditColumns; ++c) m_TreeList->SetCellTextColor(item, c, kReadOnlyTextColor);
    }
    rowItems[static_cast<std::size_t>(code.index) + 1] = item;
    m_codes[item] = {code.group, code.index};
  }
}

void CFormviewParaEdit::RefreshAllRows() { FillParamTree(m_pMachine, true); }

// Takes the group, first index and count out of lParam and refreshes just those value cells. A
// start of 10 with a count of 3 covers indexes 10, 11 and 12. Codes without a row or entry, and
// codes of kind 3, are left as they are.
void CFormviewParaEdit::UpdateParamValues(LPARAM lParam) {
  if (!m_pMachine || !m_TreeList) return;
  const int group = DriveParamGroup(lParam);
  const int start = DriveParamIndex(lParam);
  const int count = DriveParamCount(lParam);
  for (int index = start; index < start + count; ++index) {
    const HTREEITEM item = CodeItem(group, index);
    const tagFunCode* code = item ? ParaEntryOf(*m_pMachine, group, index) : nullptr;
    if (!code || code->kind == 3) continue;
    const std::u16string text = Utf16(ParaEditValueText(*m_pMachine, group, index));
    const LPCWSTR shown = m_TreeList->GetItemText(item, kParaEditValueColumn);
    // An unchanged text isn't written again, which spares the control needless updates when values
    // are read repeatedly.
    if (shown && text == shown) continue;
    m_TreeList->SetItemText(item, kParaEditValueColumn, text.c_str());
  }
}

HTREEITEM CFormviewParaEdit::GroupItem(int group) const {
  if (group < 0 || static_cast<std::size_t>(group) >= m_items.size() || m_items[group].empty()) return 0;
  return m_items[static_cast<std::size_t>(group)][0];
}

// Gives 0 for a group or index out of range as well as for a code whose row was not inserted, so
// callers need a single test.
HTREEITEM CFormviewParaEdit::CodeItem(int group, int index) const {
  if (group < 0 || index < 0 || static_cast<std::size_t>(group) >= m_items.size()) return 0;
  const std::vector<HTREEITEM>& rowItems = m_items[static_cast<std::size_t>(group)];
  return static_cast<std::size_t>(index) + 1 < rowItems.size() ? rowItems[static_cast<std::size_t>(index) + 1] : 0;
}

// A handle that is not in the map, such as 0 after a click beside the rows, gives a default
// tagRowCode; callers check for a negative group or index before they use the result.
CFormviewParaEdit::tagRowCode CFormviewParaEdit::CodeOf(HTREEITEM item) const {
  const auto it = m_codes.find(item);
  return it == m_codes.end() ? tagRowCode{} : it->second;
}

std::string CFormviewParaEdit::CellText(HTREEITEM item, int column) {
  const LPCWSTR text = m_TreeList ? m_TreeList->GetItemText(item, column) : nullptr;
  return text ? QString::fromUtf16(text).toStdString() : std::string();
}

// ---- Marks and the modified colour ----

bool CFormviewParaEdit::IsMarked(HTREEITEM item) { return m_TreeList->GetItemImage(item, 0) == kImageMarked; }

// For marks changed in this view: updates the image and passes the change on through
// SetCodeMarked. MarkCode and UnmarkCode change the image alone.
void CFormviewParaEdit::SetMark(HTREEITEM item, const tagRowCode& code, bool marked) {
  m_TreeList->SetItemImage(item, 0, marked ? kImageMarked : kImageNotMarked);
  SetCodeMarked(code.group, code.index, marked);
}

void CFormviewParaEdit::MarkCode(int group, int index) {
  if (const HTREEITEM item = CodeItem(group, index)) m_TreeList->SetItemImage(item, 0, kImageMarked);
}

void CFormviewParaEdit::UnmarkCode(int group, int index) {
  if (const HTREEITEM item = CodeItem(group, index)) m_TreeList->SetItemImage(item, 0, kImageNotMarked);
}

// The colour stays when UpdateParamValues writes a new text, as that touches only the text; it
// goes when the rows are rebuilt.
void CFormviewParaEdit::MarkValueModified(int group, int index) {
  if (const HTREEITEM item = CodeItem(group, index))
    m_TreeList->SetCellBkColor(item, kParaEditValueColumn, kCellModified);
}

// ---- Notifications ----

LRESULT CFormviewParaEdit::OnClickTree(NMHDR* hdr) {
  const auto* nm = reinterpret_cast<NMTREEVIEWW*>(hdr);
  m_hItem = nm->itemNew.hItem;
  // The control passes the clicked column in cChildren, not a number of child rows.
  m_nColumn = m_hItem ? nm->itemNew.cChildren : -1;
  if (!m_hItem || !m_pMachine) return 0;
  const tagRowCode code = CodeOf(m_hItem);
  if (code.group < 0 || code.index < 0) return 0;  // group rows follow their expansion
  if (m_nColumn == kParaEditMarkColumn) {
    // The new state comes from the image now shown, so the image in column 0 is this view's record
    // of whether a code is marked.
    SetMark(m_hItem, code, ToggledMarkImage(m_TreeList->GetItemImage(m_hItem, 0)) == kImageMarked);
    return 0;
  }
  m_strCodeText = CellText(m_hItem, kParaEditCodeColumn);
  // A row without a code text can't become the edit target, so m_nGroup and m_nIndex keep their
  // earlier values.
  if (m_strCodeText.empty()) return 0;
  m_nGroup = code.group;
  m_nIndex = code.index;
  if (m_nColumn == kParaEditValueColumn) PrepareValueEdit(code);
  return 0;
}

void CFormviewParaEdit::PrepareValueEdit(const tagRowCode& code) {
  // When the editor can't be prepared for this code, the clicked cell is forgotten. F5 and the
  // group commands then have no target until the next click.
  if (m_editor.Prepare(*m_TreeList, ParaEntryOf(*m_pMachine, code.group, code.index), kParaEditValueColumn)) return;
  m_hItem = 0;
  m_nColumn = -1;
}

LRESULT CFormviewParaEdit::OnSelChanged(NMHDR* hdr) {
  // A negative result means that there is no column to take over, so the one from the last click
  // stays.
  const int column = SwitchEditorOff(*m_TreeList, hdr, kParaEditColumns);
  if (column >= 0) m_nColumn = column;
  return 0;
}

LRESULT CFormviewParaEdit::OnItemExpanded(NMHDR* hdr) {
  const auto* nm = reinterpret_cast<NMTREEVIEWW*>(hdr);
  const HTREEITEM item = nm->itemNew.hItem;
  const tagRowCode code = CodeOf(item);
  if (code.group < 0 || code.index >= 0) return 0;
  // The state is read back from the control, which has already changed it when this notification
  // arrives, so the folder image follows both user clicks and ExpandGroups.
  const bool open = m_TreeList->GetItemState(item, TVIS_EXPANDED) != 0;
  m_TreeList->SetItemImage(item, 0, open ? kImageGroupOpen : kImageGroupClosed);
  return 0;
}

LRESULT CFormviewParaEdit::OnDblClickTree(NMHDR* hdr) {
  const auto* nm = reinterpret_cast<NMTREEVIEWW*>(hdr);
  const HTREEITEM item = nm->itemNew.hItem;
  if (!item || !m_pMachine) return 0;
  const tagRowCode code = CodeOf(item);
  if (code.group < 0 || code.index < 0) return 0;
  const int column = nm->itemNew.cChildren;
  if (column == kParaEditMarkColumn) {
    // Each press toggles the mark: a double click gives it back.
    SetMark(item, code, !IsMarked(item));
    return 0;
  }
  // The dialogs depend on the column of the caret, not on the column reported with the click.
  const LRESULT caretColumn = m_TreeList->SendMessage(TVM_GETNEXTITEM, TLGN_CARETCOLUMN, 0);
  if (caretColumn != kParaEditValueColumn) return 0;
  // The drive and code decide which dialog opens. The password dialog takes just the drive; the
  // radix dialog also needs the row, since it writes the result into the cell.
  switch (ValueDialogOfCode(*m_pMachine, code.group, code.index)) {
    case enValueDialog::Radix:
      OpenRadixDialog(code, item);
      break;
    case enValueDialog::Password:
      if (g_pParaValueDialogs) g_pParaValueDialogs->RunPasswordDialog(*m_pMachine);
      break;
    case enValueDialog::None:
      break;
  }
  return 0;
}

// The cell is written here and the control told so (non-zero): it would store the typed text.
LRESULT CFormviewParaEdit::OnEndLabelEdit(NMHDR* hdr) {
  const std::optional<std::string> typed = EditedText(hdr, kParaEditValueColumn);
  if (!typed || !m_pMachine) return 0;
  const HTREEITEM item = reinterpret_cast<NMTVDISPINFOW*>(hdr)->item.hItem;
  const tagRowCode code = CodeOf(item);
  if (code.group < 0 || code.index < 0) return 0;
  // The cell still shows the value the edit replaces (a read may have refreshed it meanwhile).
  const std::string previous = CellText(item, kParaEditValueColumn);
  const tagCommitOutcome out = CommitValueText({m_pMachine, code.group, code.index, *typed, previous});
  switch (out.result) {
    case enCommitResult::ByReference:
      // Returning 0 lets the control store the typed text itself.
      return 0;  // the typed text stays until the drive object decides
    case enCommitResult::Committed:
    case enCommitResult::Unchanged:
      // The row is looked up again after the commit and written only if it still belongs to this
      // code. The text comes from the commit outcome, as it may differ from what was typed.
      if (CodeItem(code.group, code.index) == item) m_TreeList->SetItemText(item, kParaEditValueColumn, out.shownText);
      return 1;
    case enCommitResult::Invalid:
    case enCommitResult::Refused:
      // Nothing is written and the control is told not to store the typed text, so the previous
      // value stays in the cell.
      return 1;
  }
  return 1;
}

LRESULT CFormviewParaEdit::OnRClickTree(NMHDR* hdr) {
  const auto* nm = reinterpret_cast<NMTREEVIEWW*>(hdr);
  // Set before the menu opens, because the refresh and select group commands find their group
  // through m_hItem. A click beside the rows leaves them without a target.
  m_hItem = nm->itemNew.hItem;
  ShowContextMenu();
  return 0;
}

bool CFormviewParaEdit::eventFilter(QObject* watched, QEvent* e) {
  // F5 is swallowed only if a read was requested; otherwise it goes on to the normal handling.
  if (e->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(e)->key() == Qt::Key_F5 && OnRefreshKey()) return true;
  return WinMessageHost<QWidget>::eventFilter(watched, e);
}

bool CFormviewParaEdit::OnRefreshKey() {
  if (!m_pMachine || !m_hItem) return false;
  const tagRowCode code = CodeOf(m_hItem);
  // A group row is enough here: both group and code rows carry the group number, and the whole
  // group is read.
  if (code.group < 0) return false;
  ReadParameters(m_pMachine, code.group);
  return true;
}

// ---- Commands ----

bool CFormviewParaEdit::IsCommandEnabled(int command) {
  switch (command) {
    case kCommandRefreshGroup:
    case kCommandReadAll:
      return CanReadParameters(m_pMachine);
    case kCommandRadix: {
      if (!m_pMachine || !m_TreeList) return false;
      // The command works on the caret cell, not on m_hItem. It needs a code row, the caret in the
      // value column and an entry that the radix dialog accepts; on a group row, index -1 leaves
      // entry null.
      const auto caret = static_cast<HTREEITEM>(m_TreeList->SendMessage(TVM_GETNEXTITEM, TVGN_CARET, 0));
      const tagRowCode code = CodeOf(caret);
      const tagFunCode* entry = code.index >= 0 ? ParaEntryOf(*m_pMachine, code.group, code.index) : nullptr;
      return entry && m_TreeList->SendMessage(TVM_GETNEXTITEM, TLGN_CARETCOLUMN, 0) == kParaEditValueColumn &&
             CanOpenRadixDialog(*entry);
    }
    default:
      return true;
  }
}

void CFormviewParaEdit::ShowContextMenu() {
  const std::pair<int, void (CFormviewParaEdit::*)()> handlers[] = {
      {kCommandRefreshGroup, &CFormviewParaEdit::OnRefreshGroup},
      {kCommandReadAll, &CFormviewParaEdit::OnReadAll},
      {kCommandSelectGroup, &CFormviewParaEdit::OnSelectGroup},
      {kCommandClearSelection, &CFormviewParaEdit::OnClearSelection},
      {kCommandCollapseAll, &CFormviewParaEdit::OnCollapseAll},
      {kCommandExpandAll, &CFormviewParaEdit::OnExpandAll},
      {kCommandRadix, &CFormviewParaEdit::OnRadixDialog},
      {kCommandHelp, &CFormviewParaEdit::OnHelp},
  };
  std::vector<tagViewCommand> commands;
  for (const tagMenuEntry& entry : kMenu) {
    // The enabled state is worked out once, when the menu is built.
    tagViewCommand c{entry.command, entry.key, IsCommandEnabled(entry.command), {}};
    for (const auto& [command, handler] : handlers)
      if (command == entry.command) c.run = [this, h = handler] { (this->*h)(); };
    commands.push_back(std::move(c));
  }
  m_pLastMenu = PopupCommandMenu(this, kMenuId, commands);
}

void CFormviewParaEdit::OnRefreshGroup() {
  const tagRowCode code = CodeOf(m_hItem);
  if (m_pMachine && code.group >= 0) ReadParameters(m_pMachine, code.group);
}

void CFormviewParaEdit::OnReadAll() {
  // The group -1 asks for all groups instead of one.
  if (m_pMachine) ReadParameters(m_pMachine, -1);
}

void CFormviewParaEdit::ExpandGroups(UINT code) {
  for (const std::vector<HTREEITEM>& rowItems : m_items)
    if (!rowItems.empty() && rowItems[0]) m_TreeList->Expand(rowItems[0], code);
}

void CFormviewParaEdit::OnCollapseAll() { ExpandGroups(TVE_COLLAPSE); }
void CFormviewParaEdit::OnExpandAll() { ExpandGroups(TVE_EXPAND); }

void CFormviewParaEdit::OnSelectGroup() {
  const tagRowCode clicked = CodeOf(m_hItem);
  if (clicked.group < 0) return;
  const std::vector<HTREEITEM>& rowItems = m_items[static_cast<std::size_t>(clicked.group)];
  // Starts at 1 to skip the group row. Codes already marked are passed over, so SetCodeMarked is
  // called only for real changes.
  for (std::size_t k = 1; k < rowItems.size(); ++k)
    if (rowItems[k] && !IsMarked(rowItems[k])) SetMark(rowItems[k], CodeOf(rowItems[k]), true);
}

void CFormviewParaEdit::OnClearSelection() {
  // Goes through every group whatever row was clicked; only marked codes are reported as changed.
  for (const std::vector<HTREEITEM>& rowItems : m_items)
    for (std::size_t k = 1; k < rowItems.size(); ++k)
      if (rowItems[k] && IsMarked(rowItems[k])) SetMark(rowItems[k], CodeOf(rowItems[k]), false);
}

void CFormviewParaEdit::OnRadixDialog() {
  // Checked again because the caret may have moved since the menu was built.
  if (!IsCommandEnabled(kCommandRadix)) return;
  const auto caret = static_cast<HTREEITEM>(m_TreeList->SendMessage(TVM_GETNEXTITEM, TVGN_CARET, 0));
  OpenRadixDialog(CodeOf(caret), caret);
}

void CFormviewParaEdit::OpenRadixDialog(const tagRowCode& code, HTREEITEM item) {
  CMachine* drive = m_pMachine;
  // The callback supplies the current cell text, and gives nothing if the view has been bound to
  // another drive or the row no longer shows this code. That keeps a rebuilt tree from being read
  // through an old handle.
  const std::optional<std::string> text =
      RunRadixCommit(drive, code.group, code.index, [&]() -> std::optional<std::string> {
        if (drive != m_pMachine || CodeItem(code.group, code.index) != item) return std::nullopt;
        return CellText(item, kParaEditValueColumn);
      });
  // Without a text there was no commit to show, so both the cell and its colour stay unchanged.
  if (!text) return;
  m_TreeList->SetItemText(item, kParaEditValueColumn, *text);
  m_TreeList->SetCellBkColor(item, kParaEditValueColumn, kCellModified);
}

void CFormviewParaEdit::OnHelp() { OpenDriveHelp(m_pMachine); }

// ---- Function-code search ----

int CFormviewParaEdit::FindParamCode(const std::string& keyword, bool up) {
  OnInitialUpdate();
  // The rows in display order: groups by number, each with its code rows.
  std::vector<tagSearchGroupRow> rows;
  // groupItems and codeItems run parallel to rows, so a search position leads back to a handle.
  // Positions are not group numbers: if groups 0 and 2 have rows and group 1 has none, group 2 is
  // at position 1. Rows that are missing inside a group are closed up in the same way.
  std::vector<const std::vector<HTREEITEM>*> groupItems;
  std::vector<std::vector<HTREEITEM>> codeItems;
  tagSearchPos focus;
  const HTREEITEM focused = m_TreeList->GetFocusItem();
  for (const std::vector<HTREEITEM>& rowItems : m_items) {
    if (rowItems.empty() || !rowItems[0]) continue;
    const int position = static_cast<int>(rows.size());
    tagSearchGroupRow& row = rows.emplace_back();
    row.heading = CellText(rowItems[0], 0);
    // Code -1 means that the focus is on the heading itself; if no row matches, focus keeps its
    // default.
    if (focused == rowItems[0]) focus = {position, -1};
    std::vector<HTREEITEM>& items = codeItems.emplace_back();
    for (std::size_t k = 1; k < rowItems.size(); ++k) {
      if (!rowItems[k]) continue;
      if (focused == rowItems[k]) focus = {position, static_cast<int>(items.size())};
      row.codes.push_back({CellText(rowItems[k], kParaEditCodeColumn), CellText(rowItems[k], kParaEditNameColumn)});
      items.push_back(rowItems[k]);
    }
    groupItems.push_back(&rowItems);
  }
  // With no known row focused, the first heading takes the focus in the list, but the search still
  // receives the unset position.
  if (focus.group < 0 && !groupItems.empty()) m_TreeList->FocusItem((*groupItems[0])[0]);
  // The leading :: selects the free function; inside this member the plain name would mean the
  // member itself. m_strSearchKey is kept in the view and handed to every search.
  const tagSearchResult result = ::FindParamCode(rows, focus, keyword, up, m_strSearchKey);
  // A message can come with or without a hit, so it is posted before the result is tested.
  if (result.message) PostMessageBoxText(GetLangText(result.message));
  if (!result.found) return result.result;
  // A negative code means that the hit is a group heading; otherwise the code position selects
  // from the handles of that group.
  const HTREEITEM item = result.row.code < 0
                             ? (*groupItems[static_cast<std::size_t>(result.row.group)])[0]
                             : codeItems[static_cast<std::size_t>(result.row.group)][static_cast<std::size_t>(result.row.code)];
  // A code row of a collapsed group gets its row first.
  m_TreeList->EnsureVisible(item);
  m_TreeList->SendMessage(TLM_SELECTCELL, 0, static_cast<LPARAM>(item));
  // Covers the case where selecting the cell did not move the focus, since the next search starts
  // from the focused row.
  if (m_TreeList->GetFocusItem() != item) m_TreeList->FocusItem(item, 0);
  m_TreeList->setFocus();
  m_TreeList->EnsureVisible(item);
  return result.result;
}
