/*
 * Shows one function-code group of a drive as a flat tree-list and keeps its cells, check boxes
 * and information list in step with the model. FillPage rebuilds the rows and files each handle in
 * m_items under its code index; value updates find their cell and notifications find their code
 * through that table. Typed values go from OnEndLabelEdit to the commit service and come back as
 * the text to show, while ticks are passed on to two other views through globals that may be null.
 * Setting the group or the drive only stores it, so FillPage has to follow before the rows match.
 */
#include "app/views/parameters/FormViewMould.h"

#include "app/controls/panel_background.h"
#include "app/controls/translate_dialog.h"
#include "app/controls/treelist/TreeListColor.h"
#include "app/controls/tree_list_hosts.h"
#include "app/model/language_text.h"
#include "app/model/machine.h"
#include "app/model/modify_records.h"
#include "app/model/para_edit_commands.h"
#include "app/model/para_edit_rows.h"
#include "app/model/para_pages.h"
#include "app/model/value_commit.h"
#include "app/views/parameters/para_images.h"
#include "app/views/parameters/value_editor.h"
#include "app/views/parameters/view_help.h"
#include "filebase/ConverterFile.h"
#include "filebase/ValueInfo.h"

#include <QCursor>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QTreeWidget>

namespace {

// An item's state keeps its state-image number in bits 12 to 15, so 0x1000 is image 1 (empty box)
// and 0x2000 is image 2 (ticked box).
constexpr UINT kStateUnchecked = 0x1000;
constexpr UINT kStateChecked = 0x2000;
constexpr int kCheckColumn = 0;
constexpr int kCodeColumn = kParaEditCodeColumn;
constexpr int kValueColumn = kParaEditValueColumn;
// COLORREF has red in the low byte: this is red 0x4B, green 0x7D, blue 0x9F.
constexpr COLORREF kHeadingColor = 0x9F7D4B;

// The width is applied as tenths / 100 of the page width: on a page 800 wide, 10 gives 80 pixels
// and 25 gives 200.
struct tagMouldColumn {
  const char* key;
  int tenths;  // of the page's width when it is first shown
  int format;
};
constexpr tagMouldColumn kColumns[kParaEditColumns] = {
    {"IDS_CDownloadDlg_str1", 10, 0},        {"IDS_CDownloadDlg_str2", 10, 2},
    {"IDS_CDownloadDlg_str3", 25, 0},        {"IDS_CFormViewMould_str1", 25, 0},
    {"IDS_CFormviewModifyPara_str4", 10, 2}, {"IDS_CFormviewModifyPara_str5", 10, 2},
    {"IDS_CFormviewModifyPara_str6", 10, 2}, {"IDS_CFormViewMould_str2", 10, 2},
};

struct tagMenuEntry {
  int command;
  const char* key;
  void (CFormViewMould::*handler)();
};
// ShowContextMenu adds the entries in this order. A new command that cannot always run also needs
// a case in IsCommandEnabled, whose default is enabled.
constexpr tagMenuEntry kMenu[] = {
    {CFormViewMould::kCommandRefreshGroup, "IDS_RBT_MENU_REFRESH_GROUP_Str", &CFormViewMould::OnRefreshGroup},
    {CFormViewMould::kCommandSelectGroup, "IDS_RBT_MENU_SELECT_GROUP_Str", &CFormViewMould::OnSelectGroup},
    {CFormViewMould::kCommandClearGroup, "IDS_RBT_MENU_CLEAR_ALL_Str", &CFormViewMould::OnClearGroup},
    {CFormViewMould::kCommandRadix, "IDS_RBT_MENU_MUL_Str", &CFormViewMould::OnRadixDialog},
    {CFormViewMould::kCommandHelp, "IDS_CHM", &CFormViewMould::OnHelp},
};

std::u16string Utf16(const std::string& text) { return QString::fromStdString(text).toStdU16String(); }
QString Qs(const std::string& text) { return QString::fromStdString(text); }

// Labels take their text colour from WindowText, while item views paint with Base and Text, so all
// of these roles are set to make one helper fit both kinds of widget.
void PaintPanel(QWidget* w, COLORREF background, COLORREF text) {
  SetBackgroundColor(w, background);
  QPalette p = w->palette();
  p.setColor(QPalette::Base, ColorRefToQColor(background));
  p.setColor(QPalette::WindowText, ColorRefToQColor(text));
  p.setColor(QPalette::Text, ColorRefToQColor(text));
  w->setPalette(p);
}

void Place(QWidget* w, const tagPageRect& r) { w->setGeometry(r.x, r.y, std::max(r.w, 0), std::max(r.h, 0)); }

}  // namespace

// The handlers are bound to the list's id, not to the list, which does not exist until
// OnInitialUpdate builds it.
CFormViewMould::CFormViewMould(QWidget* parent) : WinMessageHost<QWidget>(parent) {
  setObjectName("CFormViewMould");
  OnNotify(kListId, NM_CLICK, [this](NMHDR* h) { return OnClickTree(h); });
  OnNotify(kListId, TVN_SELCHANGEDW, [this](NMHDR* h) { return OnSelChanged(h); });
  OnNotify(kListId, NM_DBLCLK, [this](NMHDR* h) { return OnDblClickTree(h); });
  OnNotify(kListId, TVN_ENDLABELEDITW, [this](NMHDR* h) { return OnEndLabelEdit(h); });
  OnNotify(kListId, NM_RCLICK, [this](NMHDR* h) { return OnRClickTree(h); });
  OnNotify(kListId, TLN_CHECKCHANGED, [this](NMHDR* h) { return OnCheckChanged(h); });
}

// ---- Set-up and layout ----

void CFormViewMould::OnInitialUpdate() {
  // m_TreeList doubles as the "already built" mark: showEvent and FillPage both call this, and
  // whichever comes first builds the page.
  if (m_TreeList) return;
  TranslateDialog(this, IDD);
  PaintPanel(this, kPanelColor, 0);
  m_pHeading = new QLabel(this);
  m_pHeading->setObjectName("heading1112");
  QFont heading("Arial");
  heading.setPixelSize(24);
  m_pHeading->setFont(heading);
  PaintPanel(m_pHeading, kHeadingColor, 0xFFFFFF);
  QFont small("Arial");
  small.setPixelSize(15);
  m_pLegend = new QTreeWidget(this);
  m_pLegend->setObjectName("legend1109");
  m_pLegend->setRootIsDecorated(false);
  m_pLegend->setFont(small);
  m_pLegend->setColumnCount(2);
  m_pLegend->setHeaderLabels({Qs(GetLangText("IDS_CFormViewMould_str4")), Qs(GetLangText("IDS_CFormViewMould_str5"))});
  m_pLegend->setColumnWidth(0, 45);
  m_pLegend->setColumnWidth(1, 320);
  PaintPanel(m_pLegend, kPanelColor, 0);
  // This image list only supplies the legend's icons and is deleted after the loop; the tree-list
  // is given one of its own.
  HIMAGELIST images = CreateParaImageList();
  for (const tagLegendRow& row : MouldLegendRows()) {
    auto* item = new QTreeWidgetItem(m_pLegend);
    if (row.image < static_cast<int>(images->images.size())) item->setIcon(0, QIcon(images->images[row.image]));
    item->setText(1, Qs(row.text));
  }
  delete images;
  m_pInfo = new QListWidget(this);
  m_pInfo->setObjectName("info1113");
  m_pInfo->setFont(small);
  PaintPanel(m_pInfo, kPanelColor, 0);
  m_TreeList = CreateHostTreeList(this, TreeListHostRow(TreeListHost::FormViewMould), 0, CreateParaImageList(), rect());
  // Key events go to whichever of the two widgets has the focus, so F5 is watched for on both.
  m_TreeList->installEventFilter(this);
  m_TreeList->viewport()->installEventFilter(this);
  for (int c = 0; c < kParaEditColumns; ++c) {
    const tagMouldColumn& col = kColumns[c];
    // The page may not have its final size yet, so at least 400 pixels are reckoned with;
    // showEvent sets the widths again.
    m_TreeList->InsertColumn(c, GetLangText(col.key), std::max(width(), 400) * col.tenths / 100, col.format);
  }
  Layout();
}

void CFormViewMould::Layout() {
  // A resize can arrive before the children exist. The tree-list is created last of the four, so
  // testing it covers the others.
  if (!m_TreeList) return;
  const tagMouldLayout l = MouldPageLayout(width(), height());
  Place(m_pHeading, l.heading);
  Place(m_TreeList, l.list);
  Place(m_pLegend, l.legend);
  Place(m_pInfo, l.info);
}

void CFormViewMould::showEvent(QShowEvent* e) {
  OnInitialUpdate();
  // Only the first show sets the widths; a column width changed afterwards survives hiding and
  // showing the page.
  if (!m_bWidthsSet) {
    m_bWidthsSet = true;
    for (int c = 0; c < kParaEditColumns; ++c)
      m_TreeList->SendMessage(TLM_SETCOLUMNWIDTH, c, std::max(width(), 400) * kColumns[c].tenths / 100);
  }
  WinMessageHost<QWidget>::showEvent(e);
}

void CFormViewMould::resizeEvent(QResizeEvent* e) {
  WinMessageHost<QWidget>::resizeEvent(e);
  Layout();
}

// ---- Rows ----

void CFormViewMould::FillPage() {
  OnInitialUpdate();
  if (m_nGroup < 0) return;
  // Deleting the rows makes the stored handles stale, so the table, the clicked cell and the shown
  // index are reset with them. Without a drive the page then stays empty.
  m_TreeList->DeleteItem(TVI_ROOT);
  m_items.fill(0);
  m_nRows = 0;
  m_hItem = 0;
  m_nColumn = -1;
  m_nShownIndex = -1;
  m_pInfo->clear();
  m_pHeading->clear();
  if (!m_pMachine) return;
  m_pHeading->setText(Qs(MouldHeading(*m_pMachine, m_nGroup)));
  for (const tagParaCodeRow& row : MouldPageRows(*m_pMachine, m_nGroup)) {
    const HTREEITEM item = m_TreeList->InsertItem(TVI_ROOT, TVI_LAST, -1);
    if (!item) continue;
    SetChecked(item, false);
    // Column 0 holds the check box and has no text, so cells[0] belongs to column 1.
    for (int c = 1; c < kParaEditColumns; ++c) m_TreeList->SetItemText(item, c, row.cells[c - 1]);
    m_TreeList->SetItemImage(item, kCodeColumn, row.image);
    m_TreeList->SetCellTextColor(item, kValueColumn, kValueTextColor);
    // This must come after the value colour above, or a read-only row would keep the editable
    // colour in its value column.
    if (row.readOnly)
      for (int c = 0; c < kParaEditColumns; ++c) m_TreeList->SetCellTextColor(item, c, kReadOnlyTextColor);
    // Rows are filed by code index, not by position, and the index must lie in 0 to 255. Codes 0,
    // 1 and 5 give m_nRows = 6 with slots 2 to 4 empty, so loops up to m_nRows have to expect null
    // handles.
    m_items[static_cast<std::size_t>(row.index)] = item;
    m_nRows = std::max(m_nRows, row.index + 1);
  }
  if (CConverterFile* store = m_pMachine->m_pRecordStore.load()) {
    const int marks = store->GetMarkCount();
    for (int k = 0; k < marks; ++k) {
      const auto mark = store->GetMark(k);
      // A mark holds the group in its upper 16 bits and the index in its lower 16: 0x00030007 is
      // group 3, index 7.
      if (!mark || mark->nValues < 1 || (mark->values[0] >> 16) != m_nGroup) continue;
      if (const HTREEITEM item = CodeItem(mark->values[0] & 0xFFFF)) SetChecked(item, true);
    }
  }
}

// Rewrites the texts of rows that exist, without adding or deleting any; ticks, images and colours
// are not touched. The last column also stays as FillPage wrote it.
void CFormViewMould::RefreshAllRows() {
  if (!m_pMachine || !m_TreeList) return;
  for (const tagParaCodeRow& row : MouldPageRows(*m_pMachine, m_nGroup)) {
    const HTREEITEM item = CodeItem(row.index);
    if (!item) continue;
    for (int c = 1; c < kParaEditColumns - 1; ++c) m_TreeList->SetItemText(item, c, row.cells[c - 1]);
  }
  m_pHeading->setText(Qs(MouldHeading(*m_pMachine, m_nGroup)));
}

// Here the group sits above the low byte, unlike in a mark: 0x0305 with count 4 means group 3,
// indexes 5 to 8. Indexes from 100 up are cut off.
void CFormViewMould::UpdateValues(int groupIndex, int count) {
  const int group = groupIndex >> 8;
  const int start = groupIndex & 0xFF;
  if (!m_pMachine || !m_TreeList || group != m_nGroup || group < 0 || group >= 50 || start >= 100) return;
  for (int index = start; index < start + count && index < 100; ++index) {
    const tagFunCode* code = CodeItem(index) ? ParaEntryOf(*m_pMachine, group, index) : nullptr;
    if (!code || code->kind < 0 || code->kind > 2) continue;
    SetValueCell(index, ParaEditValueText(*m_pMachine, group, index));
  }
}

void CFormViewMould::SetValueCell(int index, const std::string& text) {
  const HTREEITEM item = CodeItem(index);
  if (!item) return;
  const std::u16string wide = Utf16(text);
  const LPCWSTR shown = m_TreeList->GetItemText(item, kValueColumn);
  // A read that brings the same value again leaves the cell alone.
  if (shown && wide == shown) return;
  m_TreeList->SetItemText(item, kValueColumn, wide.c_str());
}

// Gives 0 both for an index outside the table and for a slot without a row, so callers need to
// test only the handle.
HTREEITEM CFormViewMould::CodeItem(int index) const {
  return index >= 0 && index < static_cast<int>(m_items.size()) ? m_items[static_cast<std::size_t>(index)] : 0;
}

int CFormViewMould::IndexOf(HTREEITEM item) const {
  // The test of item matters: a null handle would otherwise match the first empty slot and pass
  // for a real code.
  for (int k = 0; item && k < m_nRows; ++k)
    if (m_items[static_cast<std::size_t>(k)] == item) return k;
  return -1;
}

std::string CFormViewMould::CellText(HTREEITEM item, int column) {
  const LPCWSTR text = m_TreeList ? m_TreeList->GetItemText(item, column) : nullptr;
  return text ? QString::fromUtf16(text).toStdString() : std::string();
}

// ---- Check boxes and the modified colour ----

bool CFormViewMould::IsChecked(int index) {
  const HTREEITEM item = CodeItem(index);
  return item && m_TreeList->GetItemState(item, TVIS_STATEIMAGEMASK) == kStateChecked;
}

void CFormViewMould::SetChecked(HTREEITEM item, bool checked) {
  TVITEMW it{};
  it.mask = TVIF_STATE | TVIF_HANDLE;
  it.hItem = item;
  it.state = checked ? kStateChecked : kStateUnchecked;
  // The mask limits the change to the state-image bits, so selection and focus are left as they
  // are.
  it.stateMask = TVIS_STATEIMAGEMASK;
  m_TreeList->SendMessage(TVM_SETITEMW, 0, reinterpret_cast<LPARAM>(&it));
}

// Ticks the box without calling MarkCodeSelected, so a view that reports its own change here does
// not get it sent back.
void CFormViewMould::CheckCode(int index) {
  if (const HTREEITEM item = CodeItem(index)) SetChecked(item, true);
}

void CFormViewMould::UncheckCode(int index) {
  if (const HTREEITEM item = CodeItem(index)) SetChecked(item, false);
}

void CFormViewMould::MarkCodeSelected(int index, bool selected) {
  if (selected) {
    // A code that already has a row there is ignored, so telling the view twice does no harm.
    if (g_pFormViewSelectPara) g_pFormViewSelectPara->AddSelectedParam(m_nGroup, index);
    if (g_pFormviewParaEdit) g_pFormviewParaEdit->MarkCode(m_nGroup, index);
  } else {
    if (g_pFormViewSelectPara) g_pFormViewSelectPara->RemoveSelectedParam(m_nGroup, index);
    if (g_pFormviewParaEdit) g_pFormviewParaEdit->UnmarkCode(m_nGroup, index);
  }
}

void CFormViewMould::MarkValueModified(int index) {
  if (const HTREEITEM item = CodeItem(index)) m_TreeList->SetCellBkColor(item, kValueColumn, kCellModified);
}

// ---- Information list ----

void CFormViewMould::FillInfo(int index) {
  m_pInfo->clear();
  m_nShownIndex = index;
  const tagFunCode* code = m_pMachine ? ParaEntryOf(*m_pMachine, m_nGroup, index) : nullptr;
  if (!code) return;
  const std::string language = g_pCurLanguage ? g_pCurLanguage->index : std::string();
  for (const std::string& line : MouldInfoLines(*code, m_nGroup, index, language)) m_pInfo->addItem(Qs(line));
}

void CFormViewMould::ShowCodeInfo() {
  if (!m_TreeList || !m_pMachine) return;
  const int index = IndexOf(m_TreeList->GetFocusItem());
  // Refills only when the focus has moved to another code than the one shown.
  if (index >= 0 && index != m_nShownIndex) FillInfo(index);
}

// ---- Notifications ----

LRESULT CFormViewMould::OnClickTree(NMHDR* hdr) {
  const auto* nm = reinterpret_cast<NMTREEVIEWW*>(hdr);
  m_nIndex = 0;
  m_hItem = nm->itemNew.hItem;
  // The control passes the clicked column in cChildren; it is no child count here.
  m_nColumn = m_hItem ? nm->itemNew.cChildren : -1;
  const int index = IndexOf(m_hItem);
  if (index < 0 || !m_pMachine) {
    m_hItem = 0;
    m_nColumn = -1;
    return 0;
  }
  m_nIndex = index;
  FillInfo(index);
  if (m_nColumn == kValueColumn) PrepareValueEdit(index);
  return 0;
}

// Needs a bound drive, which OnClickTree has checked. When the editor refuses the code, the
// clicked cell is forgotten, and with m_nColumn at -1 the radix command is off too.
void CFormViewMould::PrepareValueEdit(int index) {
  if (m_editor.Prepare(*m_TreeList, ParaEntryOf(*m_pMachine, m_nGroup, index), kValueColumn)) return;
  m_hItem = 0;
  m_nColumn = -1;
}

LRESULT CFormViewMould::OnSelChanged(NMHDR* hdr) {
  const int column = SwitchEditorOff(*m_TreeList, hdr, kParaEditColumns);
  if (column >= 0) m_nColumn = column;
  return 0;
}

// The control has switched the box already; the other views follow it.
LRESULT CFormViewMould::OnCheckChanged(NMHDR* hdr) {
  const auto* nm = reinterpret_cast<NMTREEVIEWW*>(hdr);
  const int index = IndexOf(nm->itemNew.hItem);
  if (index < 0 || !m_pMachine) return 0;
  // The new state is taken from the notification itself.
  MarkCodeSelected(index, (nm->itemNew.state & TVIS_STATEIMAGEMASK) == kStateChecked);
  return 0;
}

LRESULT CFormViewMould::OnDblClickTree(NMHDR* hdr) {
  const auto* nm = reinterpret_cast<NMTREEVIEWW*>(hdr);
  const int index = IndexOf(nm->itemNew.hItem);
  if (index < 0 || !m_pMachine) return 0;
  if (m_TreeList->SendMessage(TVM_GETNEXTITEM, TLGN_CARETCOLUMN, 0) != kValueColumn) return 0;
  switch (ValueDialogOfCode(*m_pMachine, m_nGroup, index)) {
    case enValueDialog::Radix:
      OpenRadixDialog(index);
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
LRESULT CFormViewMould::OnEndLabelEdit(NMHDR* hdr) {
  const std::optional<std::string> typed = EditedText(hdr, kValueColumn);
  const HTREEITEM item = reinterpret_cast<NMTVDISPINFOW*>(hdr)->item.hItem;
  const int index = IndexOf(item);
  if (!typed || !m_pMachine || index < 0) return 0;
  const std::string previous = CellText(item, kValueColumn);
  const tagCommitOutcome out = CommitValueText({m_pMachine, m_nGroup, index, *typed, previous});
  // Returning 0 lets the control store the typed text.
  if (out.result == enCommitResult::ByReference) return 0;
  // Any other result leaves the old text in the cell, because the 1 below keeps the control from
  // storing the typed one.
  if (out.result == enCommitResult::Committed || out.result == enCommitResult::Unchanged)
    SetValueCell(index, out.shownText);
  return 1;
}

void CFormViewMould::ApplyValueText(const tagValueCommit& commit) {
  // A commit for another drive or group than the one shown is dropped, since its index would name
  // a different row here.
  if (!m_pMachine || commit.drive != m_pMachine || commit.group != m_nGroup) return;
  // The leading :: picks the free function; without it the method would call itself.
  const tagCommitOutcome out = ::ApplyValueText(commit);
  if (out.result == enCommitResult::Committed || out.result == enCommitResult::Unchanged)
    SetValueCell(commit.index, out.shownText);
}

LRESULT CFormViewMould::OnRClickTree(NMHDR* hdr) {
  const auto* nm = reinterpret_cast<NMTREEVIEWW*>(hdr);
  // Set before the menu opens because IsCommandEnabled reads it. The column is still that of the
  // last click or selection change.
  m_hItem = nm->itemNew.hItem;
  ShowContextMenu();
  return 0;
}

bool CFormViewMould::eventFilter(QObject* watched, QEvent* e) {
  if (e->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(e)->key() == Qt::Key_F5 && m_pMachine) {
    ReadParameters(m_pMachine, m_nGroup);
    // The key ends here, so the list does not handle F5 as well.
    return true;
  }
  return WinMessageHost<QWidget>::eventFilter(watched, e);
}

// ---- Commands ----

bool CFormViewMould::IsCommandEnabled(int command) {
  switch (command) {
    case kCommandRefreshGroup:
      return CanReadParameters(m_pMachine);
    case kCommandRadix: {
      const int index = IndexOf(m_hItem);
      const tagFunCode* entry = m_pMachine && index >= 0 ? ParaEntryOf(*m_pMachine, m_nGroup, index) : nullptr;
      return entry && m_nColumn == kValueColumn && CanOpenRadixDialog(*entry);
    }
    default:
      return true;
  }
}

void CFormViewMould::ShowContextMenu() {
  std::vector<tagViewCommand> commands;
  for (const tagMenuEntry& entry : kMenu) {
    commands.push_back(
        {entry.command, entry.key, IsCommandEnabled(entry.command), [this, h = entry.handler] { (this->*h)(); }});
  }
  m_pLastMenu = PopupCommandMenu(this, kMenuId, commands);
}

void CFormViewMould::OnRefreshGroup() {
  if (m_pMachine) ReadParameters(m_pMachine, m_nGroup);
}

void CFormViewMould::OnSelectGroup() {
  // Empty slots and codes already ticked are skipped, so the other views hear only of codes that
  // really change.
  for (int k = 0; k < m_nRows; ++k) {
    if (!CodeItem(k) || IsChecked(k)) continue;
    MarkCodeSelected(k, true);
    SetChecked(CodeItem(k), true);
  }
}

void CFormViewMould::OnClearGroup() {
  for (int k = 0; k < m_nRows; ++k) {
    if (!CodeItem(k) || !IsChecked(k)) continue;
    MarkCodeSelected(k, false);
    SetChecked(CodeItem(k), false);
  }
}

void CFormViewMould::OnRadixDialog() {
  if (IsCommandEnabled(kCommandRadix)) OpenRadixDialog(IndexOf(m_hItem));
}

void CFormViewMould::OpenRadixDialog(int index) {
  CMachine* drive = m_pMachine;
  const HTREEITEM item = CodeItem(index);
  const std::optional<std::string> text =
      RunRadixCommit(drive, m_nGroup, index, [&]() -> std::optional<std::string> {
        // The page may be refilled or bound to another drive while the dialog is open. The drive
        // and handle taken at the start are compared so that another row's text is not handed
        // over.
        if (drive != m_pMachine || CodeItem(index) != item || !item) return std::nullopt;
        return CellText(item, kValueColumn);
      });
  if (!text) return;
  SetValueCell(index, *text);
  MarkValueModified(index);
}

void CFormViewMould::OnHelp() {
  if (m_pMachine) OpenDriveHelp(m_pMachine);
}
