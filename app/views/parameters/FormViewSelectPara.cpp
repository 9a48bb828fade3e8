/*
 * Lists the codes picked from the groups of one drive and lets their values be edited in place.
 * m_RowList pairs each row's handle with its mark, a number that names group and index together,
 * and lookups by handle or by code go through it. SetMachine loads the stored marks; later changes
 * go through AddSelectedParam, RemoveSelectedParam or RemoveRowCode, which keep the mark store and
 * the drive's watches in step with the rows. Only a removal started in this list has to be told to
 * the group page and the editing view, since other callers handle their own ticks. RefreshRows
 * compares wanted and shown marks and rebuilds only when they differ.
 */
#include "app/views/parameters/FormViewSelectPara.h"

#include "app/controls/translate_dialog.h"
#include "app/controls/tree_list_hosts.h"
#include "app/model/language_text.h"
#include "app/model/machine.h"
#include "app/model/modify_records.h"
#include "app/model/para_edit_commands.h"
#include "app/model/para_edit_rows.h"
#include "app/model/select_para_rows.h"
#include "app/model/value_commit.h"
#include "app/model/view_services.h"
#include "app/views/parameters/para_images.h"
#include "app/views/parameters/view_help.h"
#include "app/views/parameters/view_size.h"
#include "filebase/ConverterFile.h"

#include <QKeyEvent>
#include <QLineEdit>

#include <algorithm>

namespace {

// mark.db did not take a change: what the list shows now is not what the project opens with.
void TellMarkNotWritten(const CConverterFile& store, bool adding) {
  PostMessageBoxText(FormatLangText(adding ? "IDS_CFormViewSelectPara_str1" : "IDS_CFormViewSelectPara_str2",
                                    store.GetFolder() + "/mark.db"));
}

// Deletes a stored mark; false when it was not stored or mark.db refused (the user is told).
bool ForgetMark(CConverterFile& store, int mark) {
  // A mark that is not stored gives false without a message; only a refused delete is reported.
  if (FindMarkRecord(store, mark) < 0) return false;
  if (DeleteMark(store, mark)) return true;
  TellMarkNotWritten(store, false);
  return false;
}

struct tagSelectColumn {
  const char* key;
  int pixels;   // a fixed width, or 0: the view's width divided by divisor
  int divisor;
  int format;   // 0 left, 2 centred
};
constexpr tagSelectColumn kSelectColumns[kSelectParaColumns] = {
    {"IDS_CDownloadDlg_str1", 80, 0, 0},         {"IDS_CDownloadDlg_str2", 0, 10, 2},
    {"IDS_CDownloadDlg_str3", 0, 6, 0},          {"IDS_CFormViewMould_str1", 0, 6, 0},
    {"IDS_CFormviewModifyPara_str4", 0, 10, 2}, {"IDS_CFormviewModifyPara_str5", 0, 10, 2},
    {"IDS_CFormviewModifyPara_str6", 0, 10, 2}, {"IDS_CFormViewMould_str2", 0, 10, 2},
};

std::u16string Utf16(const std::string& text) { return QString::fromStdString(text).toStdU16String(); }

// The virtual-key code of a key pressed in the editor; -1 for keys the filter never lets by
// (the numeric keypad's among them).
int VirtualKeyOf(const QKeyEvent& k) {
  if (k.modifiers() & Qt::KeypadModifier) return -1;
  const int key = k.key();
  // Qt's digit keys are consecutive, so Key_7 gives '0' + 7, the character '7', which is also that
  // key's virtual-key code.
  if (key >= Qt::Key_0 && key <= Qt::Key_9) return '0' + (key - Qt::Key_0);
  switch (key) {
    case Qt::Key_Delete: return kVkDelete;
    case Qt::Key_Backspace: return kVkBack;
    case Qt::Key_Minus: return kVkMinus;
    case Qt::Key_Period: return kVkPeriod;
    default: return -1;
  }
}

// Null while there is no tab pane, so callers test the result before use.
IFormViewMould* GroupPage(int group) { return g_pAllParaTabPane ? g_pAllParaTabPane->GetGroupPage(group) : nullptr; }

}  // namespace

CFormViewSelectPara::CFormViewSelectPara(QWidget* parent) : WinMessageHost<QWidget>(parent) {
  setObjectName("CFormViewSelectPara");
  g_pFormViewSelectPara = this;
  OnNotify(kListId, NM_CLICK, [this](NMHDR* h) { return OnNMClickTree(h); });
  OnNotify(kListId, NM_DBLCLK, [this](NMHDR* h) { return OnNMDblclkTree(h); });
  OnNotify(kListId, TVN_SELCHANGEDW, [this](NMHDR* h) { return OnTvnSelchangedTree(h); });
  OnNotify(kListId, TVN_ENDLABELEDITW, [this](NMHDR* h) { return OnTvnEndlabeleditTree(h); });
  OnNotify(kListId, NM_RCLICK, [this](NMHDR* h) { return OnNMRClickTree(h); });
}

CFormViewSelectPara::~CFormViewSelectPara() {
  // Cleared only if it still points here, so a view created later keeps its registration.
  if (g_pFormViewSelectPara == this) g_pFormViewSelectPara = nullptr;
}

// ---- Set-up and size ----

void CFormViewSelectPara::OnInitialUpdate() {
  // Rows can be added before the view is first shown, so SetMachine and AddSelectedParam call this
  // too; after the first call it does nothing.
  if (m_TreeList) return;
  TranslateDialog(this, IDD);
  m_TreeList = CreateHostTreeList(this, TreeListHostRow(TreeListHost::FormViewSelectPara), 0, CreateParaImageList(),
                                  rect());
  FitListToView(this, m_TreeList);
  for (int c = 0; c < kSelectParaColumns; ++c)
    m_TreeList->InsertColumn(c, GetLangText(kSelectColumns[c].key), ColumnWidth(c), kSelectColumns[c].format);
}

int CFormViewSelectPara::ColumnWidth(int column) const {
  const tagSelectColumn& col = kSelectColumns[column];
  // In a view 900 wide a divisor of 10 gives 90 pixels and 6 gives 150, while the first column
  // stays at 80. Widths under 400 count as 400.
  return col.pixels > 0 ? col.pixels : std::max(width(), 400) / col.divisor;
}

// The widths follow the view's width when it is first shown (rows may come before that).
void CFormViewSelectPara::showEvent(QShowEvent* e) {
  OnInitialUpdate();
  if (!m_bWidthsSet) {
    m_bWidthsSet = true;
    for (int c = 0; c < kSelectParaColumns; ++c) m_TreeList->SendMessage(TLM_SETCOLUMNWIDTH, c, ColumnWidth(c));
  }
  WinMessageHost<QWidget>::showEvent(e);
}

void CFormViewSelectPara::resizeEvent(QResizeEvent* e) {
  WinMessageHost<QWidget>::resizeEvent(e);
  FitListToView(this, m_TreeList);
}

// ---- Rows ----

std::vector<int> CFormViewSelectPara::RowMarks() const {
  std::vector<int> marks;
  for (const tagRowEntry& e : m_RowList) marks.push_back(e.mark);
  return marks;
}

HTREEITEM CFormViewSelectPara::RowItem(int group, int index) const {
  const int k = RowOfMark(MarkOfCode(group, index));
  return k < 0 ? 0 : m_RowList[static_cast<std::size_t>(k)].item;
}

int CFormViewSelectPara::RowOf(HTREEITEM item) const {
  // A null handle is never looked up and gives -1, the same answer as for a row that has gone.
  for (std::size_t k = 0; item && k < m_RowList.size(); ++k)
    if (m_RowList[k].item == item) return static_cast<int>(k);
  return -1;
}

int CFormViewSelectPara::RowOfMark(int mark) const {
  for (std::size_t k = 0; k < m_RowList.size(); ++k)
    if (m_RowList[k].mark == mark) return static_cast<int>(k);
  return -1;
}

std::string CFormViewSelectPara::CellText(HTREEITEM item, int column) {
  const LPCWSTR text = m_TreeList && item ? m_TreeList->GetItemText(item, column) : nullptr;
  return text ? QString::fromUtf16(text).toStdString() : std::string();
}

void CFormViewSelectPara::SetCellIfChanged(HTREEITEM item, int column, const std::string& text) {
  const std::u16string wide = Utf16(text);
  const LPCWSTR shown = m_TreeList->GetItemText(item, column);
  if (shown && wide == shown) return;
  m_TreeList->SetItemText(item, column, wide.c_str());
}

// Empties the list and forgets each handle and code tied to it. Stored marks are not touched, so
// the codes come back when the drive is bound again.
void CFormViewSelectPara::ClearRows() {
  if (m_TreeList) m_TreeList->DeleteItem(TVI_ROOT);
  m_RowList.clear();
  m_hEditItem = 0;
  m_nEditColumn = -1;
  m_nGroup = m_nIndex = -1;
  m_bEditing = false;
}

// The entry is added only once the control has given a handle, which keeps m_RowList and the
// control's rows one to one. Store, watches and the other views are left to the caller.
void CFormViewSelectPara::AppendRow(const tagSelectParaRow& row) {
  const HTREEITEM item = m_TreeList->InsertItem(TVI_ROOT, TVI_LAST, -1);
  if (!item) return;
  m_RowList.push_back({row.mark, item});
  m_TreeList->SetItemImage(item, kSelectParaCodeColumn, row.image);
  if (row.grey)
    for (int c = 0; c < kSelectParaColumns; ++c) m_TreeList->SetCellTextColor(item, c, kReadOnlyTextColor);
  for (int c = 1; c < kSelectParaColumns; ++c) m_TreeList->SetItemText(item, c, row.cells[c - 1]);
  m_TreeList->SetCellTextColor(item, kSelectParaValueColumn, kValueTextColor);
  // A row stands for a picked code, so its box starts ticked.
  m_TreeList->SetCheck(item, 1);
}

// Columns 1 and 3 to 6; the name and the unit do not change while the tables stay.
void CFormViewSelectPara::WriteRowTexts(HTREEITEM item, const tagSelectParaRow& row) {
  for (const int c : {kSelectParaCodeColumn, kSelectParaValueColumn, 4, 5, 6}) SetCellIfChanged(item, c, row.cells[c - 1]);
}

void CFormViewSelectPara::SetMachine(CMachine* drive) {
  // Binding the same drive again is no reload; the rows, the focus and a running edit stay.
  if (drive == m_pMachine) return;
  OnInitialUpdate();
  ClearRows();
  m_pMachine = drive;
  if (!drive) return;
  for (const int mark : ShownMarks(*drive, g_bHiddenMode.load())) {
    AppendRow(SelectParaRow(*drive, mark));
    drive->AddWatch(mark);
    // The group page and the editing view only tick their boxes on this call; without it they
    // would not show the marks loaded from the store.
    if (IFormViewMould* page = GroupPage(MarkGroup(mark))) page->CheckCode(MarkIndex(mark));
    if (g_pFormviewParaEdit) g_pFormviewParaEdit->MarkCode(MarkGroup(mark), MarkIndex(mark));
  }
  if (!m_RowList.empty()) m_TreeList->FocusItem(m_RowList.front().item);
}

void CFormViewSelectPara::AddSelectedParam(int group, int index) {
  if (!m_pMachine || group < 0) return;
  OnInitialUpdate();
  const int mark = MarkOfCode(group, index);
  // Codes the drive does not have, and codes that already have a row, are turned away here, so a
  // mark never gets two rows.
  if (!ParaEntryOf(*m_pMachine, group, index) || RowOfMark(mark) >= 0) return;
  CConverterFile* store = m_pMachine->m_pRecordStore.load();
  if (store && !StoreMark(*store, mark)) TellMarkNotWritten(*store, true);
  // A mark of the hidden group is kept while hidden mode is off; it only gets no row.
  if (!IsMarkShown(*m_pMachine, mark, g_bHiddenMode.load())) return;
  AppendRow(SelectParaRow(*m_pMachine, mark));
  m_TreeList->FocusItem(m_RowList.front().item);
  if (store) m_pMachine->AddWatch(mark);
  // With a store the order of rows comes from ShownMarks, so an appended row that belongs further
  // up makes this call rebuild the list.
  RefreshRows();
}

// Does not tell the group page or the editing view; the caller that switched a box there has to
// update the other views itself.
void CFormViewSelectPara::RemoveSelectedParam(int group, int index) {
  if (!m_pMachine) return;
  const int mark = MarkOfCode(group, index);
  const int k = RowOfMark(mark);
  if (k >= 0) {
    DeleteRow(k, true);
    return;
  }
  // A mark that has no row (its group is hidden) goes from the store all the same.
  CConverterFile* store = m_pMachine->m_pRecordStore.load();
  // The watch goes only if the mark was really deleted; a mark that mark.db kept stays watched.
  if (store && ForgetMark(*store, mark)) m_pMachine->RemoveWatch(mark);
}

void CFormViewSelectPara::DeleteRow(int k, bool forget) {
  // Copied, not referenced: after the erase, position k belongs to the next row or to none.
  const tagRowEntry entry = m_RowList[static_cast<std::size_t>(k)];
  m_RowList.erase(m_RowList.begin() + k);
  // The remembered handle is dropped before the control deletes the row, so it cannot outlive it.
  if (m_hEditItem == entry.item) {
    m_hEditItem = 0;
    m_nEditColumn = -1;
  }
  m_TreeList->DeleteItem(entry.item);
  if (!forget) return;
  CConverterFile* store = m_pMachine->m_pRecordStore.load();
  if (!store) return;
  ForgetMark(*store, entry.mark);
  m_pMachine->RemoveWatch(entry.mark);
}

// For removals that start in this list: besides deleting the row, it unticks the code in the other
// two views. The mark is read first because k names another row after DeleteRow.
void CFormViewSelectPara::RemoveRowCode(int k) {
  const int mark = m_RowList[static_cast<std::size_t>(k)].mark;
  DeleteRow(k, true);
  if (g_pFormviewParaEdit) g_pFormviewParaEdit->UnmarkCode(MarkGroup(mark), MarkIndex(mark));
  if (IFormViewMould* page = GroupPage(MarkGroup(mark))) page->UncheckCode(MarkIndex(mark));
}

// The rows follow the shown marks (hidden mode switched: marks of the hidden group come or go,
// their records stay); every row's texts are written again where they changed.
void CFormViewSelectPara::RefreshRows() {
  if (!m_pMachine || !m_TreeList) return;
  const bool hiddenMode = g_bHiddenMode.load();
  std::vector<int> wanted;
  // With a store the wanted marks come from there, so rows can come and go. Without one the rows
  // are their own record and can only become fewer.
  if (m_pMachine->m_pRecordStore.load()) {
    wanted = ShownMarks(*m_pMachine, hiddenMode);
  } else {
    for (const tagRowEntry& e : m_RowList)
      if (IsMarkShown(*m_pMachine, e.mark, hiddenMode)) wanted.push_back(e.mark);
  }
  const std::vector<int> shown = RowMarks();
  // The order counts as well. When both lists are equal the handles stay valid, so the focus and a
  // running edit are kept.
  if (wanted == shown) {
    for (const tagRowEntry& e : m_RowList) WriteRowTexts(e.item, SelectParaRow(*m_pMachine, e.mark));
    return;
  }
  const bool watched = m_pMachine->m_pRecordStore.load() != nullptr;
  m_TreeList->DeleteItem(TVI_ROOT);
  m_RowList.clear();
  // The rebuild replaces all handles, so an edit in progress cannot be carried over.
  m_hEditItem = 0;
  m_nEditColumn = -1;
  m_bEditing = false;
  // Shown marks A, B and wanted B, C: A loses its watch here, B below only gets a new row, and C
  // gets a row, a watch and its ticks.
  for (const int mark : shown)
    if (watched && std::find(wanted.begin(), wanted.end(), mark) == wanted.end()) m_pMachine->RemoveWatch(mark);
  for (const int mark : wanted) {
    AppendRow(SelectParaRow(*m_pMachine, mark));
    if (std::find(shown.begin(), shown.end(), mark) != shown.end()) continue;
    if (watched) m_pMachine->AddWatch(mark);
    if (IFormViewMould* page = GroupPage(MarkGroup(mark))) page->CheckCode(MarkIndex(mark));
    if (g_pFormviewParaEdit) g_pFormviewParaEdit->MarkCode(MarkGroup(mark), MarkIndex(mark));
  }
  if (!m_RowList.empty()) m_TreeList->FocusItem(m_RowList.front().item);
}

// The parameter describes a finished read; only rows that it covers have their value cell compared
// and, if different, rewritten.
void CFormViewSelectPara::UpdateValues(LPARAM lParam) {
  if (!m_pMachine || !m_TreeList) return;
  for (const tagRowEntry& e : m_RowList)
    if (ReadCoversMark(*m_pMachine, lParam, e.mark))
      SetCellIfChanged(e.item, kSelectParaValueColumn, SelectParaValueText(*m_pMachine, e.mark));
}

void CFormViewSelectPara::MarkValueModified(int group, int index) {
  // A code without a row gives a null handle and is ignored.
  if (const HTREEITEM item = RowItem(group, index))
    m_TreeList->SetCellBkColor(item, kSelectParaValueColumn, kCellModified);
}

// ---- Notifications ----

bool CFormViewSelectPara::OnCheckBox(const NMHDR* hdr) const {
  TVHITTESTINFO hit{};
  // The notification carries the click's position in ptDrag. The box is the item's state image, so
  // a hit on the state icon is a hit on the box.
  hit.pt = reinterpret_cast<const NMTREEVIEWW*>(hdr)->ptDrag;
  m_TreeList->SendMessage(TVM_HITTEST, 0, reinterpret_cast<LPARAM>(&hit));
  return (hit.flags & TVHT_ONITEMSTATEICON) != 0;
}

LRESULT CFormViewSelectPara::OnNMClickTree(NMHDR* hdr) {
  // Reset on each click, so that a double click learns only about the click just before it.
  m_bClickRemoved = false;
  if (!m_pMachine) return 0;
  const auto* nm = reinterpret_cast<NMTREEVIEWW*>(hdr);
  const HTREEITEM item = nm->itemNew.hItem;
  const int k = RowOf(item);
  if (k < 0) {
    m_hEditItem = 0;
    m_nEditColumn = -1;
    return 0;
  }
  const int mark = m_RowList[static_cast<std::size_t>(k)].mark;
  m_nGroup = MarkGroup(mark);
  m_nIndex = MarkIndex(mark);
  m_hEditItem = item;
  // The control passes the clicked column in cChildren.
  m_nEditColumn = nm->itemNew.cChildren;
  m_strCodeText = CellText(item, kSelectParaCodeColumn);
  if (m_nEditColumn == kSelectParaValueColumn) {
    m_strOldText = CellText(item, kSelectParaValueColumn);
    // The password code is given through its dialog only, never typed into the cell.
    const bool password = ValueDialogOfCode(*m_pMachine, m_nGroup, m_nIndex) == enValueDialog::Password;
    const tagFunCode* code = password ? nullptr : ParaEntryOf(*m_pMachine, m_nGroup, m_nIndex);
    if (!m_editor.Prepare(*m_TreeList, code, kSelectParaValueColumn)) {
      m_hEditItem = 0;
      m_nEditColumn = -1;
    }
  }
  // The box's state does not matter: a click on it always takes the code out.
  if (OnCheckBox(hdr)) {
    // Comes last because afterwards k and item no longer name this row.
    RemoveRowCode(k);
    m_bClickRemoved = true;
  }
  return 0;
}

LRESULT CFormViewSelectPara::OnNMDblclkTree(NMHDR* hdr) {
  if (!m_pMachine) return 0;
  const auto* nm = reinterpret_cast<NMTREEVIEWW*>(hdr);
  const HTREEITEM item = nm->itemNew.hItem;
  const int k = RowOf(item);
  if (k < 0) return 0;
  if (OnCheckBox(hdr)) {
    // The first click of the pair may have taken its row out already, and the row that moved up
    // under the pointer is another code. The flag keeps that one from being removed as well.
    if (!m_bClickRemoved) RemoveRowCode(k);
    m_bClickRemoved = false;
    return 0;
  }
  if (m_TreeList->SendMessage(TVM_GETNEXTITEM, TLGN_CARETCOLUMN, 0) != kSelectParaValueColumn) return 0;
  const int mark = m_RowList[static_cast<std::size_t>(k)].mark;
  switch (ValueDialogOfCode(*m_pMachine, MarkGroup(mark), MarkIndex(mark))) {
    case enValueDialog::Radix:
      OpenRadixDialog(mark, item);
      break;
    case enValueDialog::Password:
      if (g_pParaValueDialogs) g_pParaValueDialogs->RunPasswordDialog(*m_pMachine);
      break;
    case enValueDialog::None:
      // Set nowhere else, so the key filter works only during an edit opened by a double click.
      m_bEditing = true;
      WatchEditor();
      break;
  }
  return 0;
}

// The list has opened its editor by the time the double click is told; the filter sits in
// front of the control's own handling of the editor's keys.
void CFormViewSelectPara::WatchEditor() {
  auto* editor = reinterpret_cast<QWidget*>(m_TreeList->SendMessage(TVM_GETEDITCONTROL, 0, 0));
  // An editor that is already watched does not need the filter installed again.
  if (!editor || editor == m_pWatchedEditor) return;
  editor->installEventFilter(this);
  m_pWatchedEditor = editor;
}

bool CFormViewSelectPara::eventFilter(QObject* watched, QEvent* e) {
  // Key presses are checked only in the watched editor during an edit; all other events go to the
  // base class.
  if (e->type() != QEvent::KeyPress || !m_bEditing || !m_pMachine || watched != m_pWatchedEditor)
    return WinMessageHost<QWidget>::eventFilter(watched, e);
  auto* line = qobject_cast<QLineEdit*>(watched);
  const tagFunCode* code = ParaEntryOf(*m_pMachine, m_nGroup, m_nIndex);
  const auto* k = static_cast<QKeyEvent*>(e);
  // Enter ends the edit, Escape cancels it; neither is the filter's.
  const bool endsEdit = k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter || k->key() == Qt::Key_Escape;
  // Only codes of kind 1 have their keys checked; m_nGroup and m_nIndex still name the code of the
  // last click.
  if (!line || !code || code->kind != 1 || endsEdit) return WinMessageHost<QWidget>::eventFilter(watched, e);
  // A typed character replaces the selection, so it lands at the selection's start. With "2.5"
  // selected in "12.5" the cursor may stand at 4, but the key is judged at position 1.
  const int caret = line->hasSelectedText() ? line->selectionStart() : line->cursorPosition();
  if (SelectParaKeyPasses(VirtualKeyOf(*k), *code, line->text().toStdU16String(), caret))
    return WinMessageHost<QWidget>::eventFilter(watched, e);
  // Returning true swallows the key, so the editor never sees it.
  return true;
}

LRESULT CFormViewSelectPara::OnTvnSelchangedTree(NMHDR* hdr) {
  const int column = SwitchEditorOff(*m_TreeList, hdr, kSelectParaColumns);
  if (column >= 0) m_nEditColumn = column;
  return 0;
}

// The cell is written here and the control told so (non-zero): it would store the typed text.
LRESULT CFormViewSelectPara::OnTvnEndlabeleditTree(NMHDR* hdr) {
  // Cleared ahead of the checks below, so the edit counts as over on every way out.
  m_bEditing = false;
  const std::optional<std::string> typed = EditedText(hdr, kSelectParaValueColumn);
  if (!typed || !m_pMachine) return 0;
  const HTREEITEM item = reinterpret_cast<NMTVDISPINFOW*>(hdr)->item.hItem;
  const int k = RowOf(item);
  if (k < 0) return 0;
  const int mark = m_RowList[static_cast<std::size_t>(k)].mark;
  // The cell still shows the value the edit replaces (a periodic read may have refreshed it).
  m_strOldText = CellText(item, kSelectParaValueColumn);
  const tagCommitOutcome out =
      CommitValueText({m_pMachine, MarkGroup(mark), MarkIndex(mark), *typed, m_strOldText});
  switch (out.result) {
    case enCommitResult::ByReference:
      return 0;  // the typed text stays until the drive object decides
    case enCommitResult::Committed:
    case enCommitResult::Unchanged:
      m_strNewText = out.shownText;
      m_TreeList->SetItemText(item, kSelectParaValueColumn, out.shownText);
      return 1;
    // Nothing is written, and returning 1 keeps the control from storing the typed text, so the
    // cell still shows the old value.
    case enCommitResult::Invalid:
    case enCommitResult::Refused:
      return 1;
  }
  return 1;
}

void CFormViewSelectPara::OpenRadixDialog(int mark, HTREEITEM item) {
  CMachine* drive = m_pMachine;
  const std::optional<std::string> text =
      RunRadixCommit(drive, MarkGroup(mark), MarkIndex(mark), [&]() -> std::optional<std::string> {
        // The list may be rebuilt or bound to another drive while the dialog is open; a handle no
        // longer in m_RowList must not be read.
        if (drive != m_pMachine || RowOf(item) < 0) return std::nullopt;
        return CellText(item, kSelectParaValueColumn);
      });
  // No text means there is nothing to show, and the cell is not coloured as modified either.
  if (!text) return;
  m_strNewText = *text;
  m_TreeList->SetItemText(item, kSelectParaValueColumn, *text);
  m_TreeList->SetCellBkColor(item, kSelectParaValueColumn, kCellModified);
}

LRESULT CFormViewSelectPara::OnNMRClickTree(NMHDR* hdr) {
  // May be null for a click beside the rows; the menu opens all the same, as neither command needs
  // a clicked row.
  m_hEditItem = reinterpret_cast<NMTREEVIEWW*>(hdr)->itemNew.hItem;
  ShowContextMenu();
  return 0;
}

// ---- Commands ----

bool CFormViewSelectPara::IsCommandEnabled(int command) const {
  switch (command) {
    case kCommandClearAll:
      return m_pMachine && !m_RowList.empty();
    case kCommandHelp:
      return m_pMachine != nullptr;
    // Unknown commands are off here, while the group page treats them as enabled.
    default:
      return false;
  }
}

void CFormViewSelectPara::ShowContextMenu() {
  m_pLastMenu = PopupCommandMenu(
      this, kMenuId,
      {{kCommandClearAll, "IDS_RBT_MENU_CLEAR_ALL_Str", IsCommandEnabled(kCommandClearAll), [this] { OnClearAll(); }},
       {kCommandHelp, "IDS_CHM", IsCommandEnabled(kCommandHelp), [this] { OnHelp(); }}});
}

void CFormViewSelectPara::OnClearAll() {
  // RemoveRowCode takes entry 0 out of m_RowList before it touches the store, so the loop ends
  // even if mark.db refuses each delete. Marks without a row, such as those of the hidden group,
  // stay stored.
  if (!m_pMachine) return;
  while (!m_RowList.empty()) RemoveRowCode(0);
}

int CFormViewSelectPara::GetHelpContext() {
  const HTREEITEM focus = m_TreeList ? m_TreeList->GetFocusItem() : 0;
  // Without a focused row an empty code text is passed on.
  return HelpContextOfCode(focus ? CellText(focus, kSelectParaCodeColumn) : std::string());
}

void CFormViewSelectPara::OnHelp() {
  if (m_pMachine) OpenDriveHelp(m_pMachine);
}
