/*
 * Lists one bound drive's recorded value changes as flat rows in a tree list, the newest on top.
 * SetMachine refills the list from the model, and AddRecordRow then keeps it current by dropping
 * rows at the bottom and adding one at the top, so both depend on the same row order. The list is
 * built late: SetMachine and AddRecordRow run OnInitialUpdate before they touch it, because a
 * drive may be bound before the first show.
 */
#include "app/views/parameters/FormviewModifyPara.h"

#include "app/controls/translate_dialog.h"
#include "app/controls/tree_list_hosts.h"
#include "app/model/language_text.h"
#include "app/model/machine.h"
#include "app/model/modify_records.h"
#include "app/views/parameters/para_images.h"
#include "app/views/parameters/view_help.h"
#include "app/views/parameters/view_size.h"

#include <QCursor>
#include <QMenu>

namespace {

constexpr int kColumns = 9;
constexpr int kNewValueColumn = 3;

struct tagModifyColumn {
  const char* key;
  int width;  // pixels, or -1: one share of the free width
  int format;  // 0 left, 2 centred
};
constexpr tagModifyColumn kModifyColumns[kColumns] = {
    {"IDS_CDownloadDlg_str1", 60, 0},
    {"IDS_CDownloadDlg_str2", 60, 2},
    {"IDS_CDownloadDlg_str3", -1, 0},
    {"IDS_CFormviewModifyPara_str1", -1, 0},
    {"IDS_CFormviewModifyPara_str2", -1, 0},
    {"IDS_CFormviewModifyPara_str3", -1, 0},
    {"IDS_CFormviewModifyPara_str4", 80, 2},
    {"IDS_CFormviewModifyPara_str5", 80, 2},
    {"IDS_CFormviewModifyPara_str6", 80, 2},
};

}  // namespace

CFormviewModifyPara::CFormviewModifyPara(QWidget* parent) : WinMessageHost<QWidget>(parent) {
  setObjectName("CFormviewModifyPara");
  g_pFormviewModifyPara = this;
  // The header of the notification is not used: the menu has a single command that works on the
  // bound drive, not on the clicked row.
  OnNotify(kListId, NM_RCLICK, [this](NMHDR*) {
    ShowContextMenu();
    return LRESULT{0};
  });
}

CFormviewModifyPara::~CFormviewModifyPara() {
  // The global is cleared only while it still points here, so a view that has registered itself
  // since then stays registered.
  if (g_pFormviewModifyPara == this) g_pFormviewModifyPara = nullptr;
}

void CFormviewModifyPara::OnInitialUpdate() {
  if (m_TreeList) return;
  TranslateDialog(this, IDD);
  m_TreeList = CreateHostTreeList(this, TreeListHostRow(TreeListHost::FormviewModifyPara), 0, CreateParaImageList(),
                                  rect());
  for (int c = 0; c < kColumns; ++c) {
    const tagModifyColumn& col = kModifyColumns[c];
    m_TreeList->InsertColumn(c, GetLangText(col.key), col.width, col.format);
  }
  FitListToView(this, m_TreeList);
}

void CFormviewModifyPara::showEvent(QShowEvent* e) {
  OnInitialUpdate();
  WinMessageHost<QWidget>::showEvent(e);
}

void CFormviewModifyPara::resizeEvent(QResizeEvent* e) {
  WinMessageHost<QWidget>::resizeEvent(e);
  FitListToView(this, m_TreeList);
}

void CFormviewModifyPara::SetMachine(CMachine* drive) {
  if (drive == m_pMachine) return;
  OnInitialUpdate();
  m_pMachine = drive;
  m_TreeList->DeleteItem(TVI_ROOT);
  if (!drive) return;
  // The rows come newest first; each goes to the top, so the oldest is inserted first.
  const std::vector<tagModifyRow> rows = ModifyRowsOf(*drive);
  for (auto it = rows.rbegin(); it != rows.rend(); ++it) InsertRow(*it);
}

void CFormviewModifyPara::AddRecordRow(CMachine* drive, const tagModifyTexts& texts, int droppedOldest) {
  if (!drive || drive != m_pMachine) return;
  OnInitialUpdate();
  // Old rows go first, while the bottom of the list still holds only earlier records; the new row
  // then goes on top.
  DeleteOldestRows(droppedOldest);
  InsertRow(MakeModifyRow(*drive, texts));
}

void CFormviewModifyPara::DeleteOldestRows(int count) {
  for (int k = 0; k < count; ++k) {
    // The bottom row is looked up again on each pass because every delete shortens the list. With
    // 2 rows and a count of 3, the third pass finds no item and ends the loop.
    const HTREEITEM last = m_TreeList->GetItemOfRow(m_TreeList->GetRowCount() - 1);
    if (!last) return;
    m_TreeList->DeleteItem(last);
  }
}

void CFormviewModifyPara::InsertRow(const tagModifyRow& row) {
  const HTREEITEM item = m_TreeList->InsertItem(TVI_ROOT, TVI_FIRST, row.image);
  if (!item) return;
  const std::string* cells[] = {&row.code,    &row.name,    &row.newText,    &row.oldText,
                                &row.time,    &row.minText, &row.maxText,    &row.defaultText};
  // Column 0 carries only the row image, so texts start at column 1 and cell c - 1 belongs to
  // column c. Column 3 gets cells[2], the new value, which is the cell coloured below.
  for (int c = 1; c < kColumns; ++c) m_TreeList->SetItemText(item, c, *cells[c - 1]);
  m_TreeList->SetCellBkColor(item, kNewValueColumn, kCellYellow);
  m_TreeList->FocusItem(item);
}

int CFormviewModifyPara::HelpContext() {
  if (!m_TreeList) return HelpContextOfCode({});
  const HTREEITEM focus = m_TreeList->GetFocusItem();
  // Column 1 holds the code text from which the help context is derived; without a focused row an
  // empty code is passed.
  const LPCWSTR text = focus ? m_TreeList->GetItemText(focus, 1) : nullptr;
  return HelpContextOfCode(text ? QString::fromUtf16(text).toStdString() : std::string());
}

void CFormviewModifyPara::OnHelp() {
  if (m_pMachine) OpenDriveHelp(m_pMachine);
}

void CFormviewModifyPara::ShowContextMenu() {
  auto* menu = new QMenu(this);
  // popup() returns at once, so the menu can't be a local object; it deletes itself when it
  // closes.
  menu->setAttribute(Qt::WA_DeleteOnClose);
  QAction* help = menu->addAction(QString::fromStdString(GetLangText("IDS_CHM")));
  help->setData(kCommandHelp);
  connect(help, &QAction::triggered, this, [this] { OnHelp(); });
  menu->popup(QCursor::pos());
}
