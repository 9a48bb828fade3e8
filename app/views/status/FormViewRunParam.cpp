/*
 * Shows the rows of CRunParamRows in a three-column list and offers a help menu for some drives.
 * Choosing a drive rebuilds all rows; later reads and link changes go to the row model first,
 * which returns the positions that changed, and only those value cells are rewritten. This works
 * because m_hRows holds one handle for each model row at the same index. The list is created on
 * first need, by a show or by SetMachine, whichever comes first.
 */
#include "app/views/status/FormViewRunParam.h"

#include "app/model/language_text.h"
#include "app/model/machine.h"
#include "app/views/parameters/view_help.h"
#include "app/views/parameters/view_size.h"
#include "app/views/status/view_columns.h"

#include <QCursor>
#include <QMenu>

namespace {

constexpr int kRunColumns = 3;
// Column order matters: SetMachine and WriteValues address name, unit and value by the numbers 0,
// 1 and 2.
constexpr tagViewColumn kRunColumnsOfView[kRunColumns] = {
    {"IDS_CDownloadDlg_str2", 60, 0},
    {"IDS_CDownloadDlg_str3", 120, 0},
    {"IDS_CFormViewMould_str1", 60, 2},
};

}  // namespace

CFormViewRunParam::CFormViewRunParam(QWidget* parent) : WinMessageHost<QWidget>(parent) {
  setObjectName("CFormViewRunParam");
  g_pFormViewRunParam = this;
  OnNotify(kListId, NM_RCLICK, [this](NMHDR*) {
    ShowContextMenu();
    return LRESULT{0};
  });
}

CFormViewRunParam::~CFormViewRunParam() {
  // A view created later may have taken over the global pointer, so it is cleared only while it
  // still points here.
  if (g_pFormViewRunParam == this) g_pFormViewRunParam = nullptr;
}

void CFormViewRunParam::OnInitialUpdate() {
  // Both showEvent and SetMachine come through here, so a second call must not build a second
  // list.
  if (m_TreeList) return;
  m_TreeList = CreateViewList(this, TreeListHost::FormViewRunParam, kRunColumnsOfView, kRunColumns);
}

void CFormViewRunParam::showEvent(QShowEvent* e) {
  OnInitialUpdate();
  WinMessageHost<QWidget>::showEvent(e);
}

void CFormViewRunParam::resizeEvent(QResizeEvent* e) {
  WinMessageHost<QWidget>::resizeEvent(e);
  FitListToView(this, m_TreeList);
}

// Old items are deleted before the model changes, as their handles are of no use afterwards. Each
// new row is inserted after the one before it, which keeps the model's order.
void CFormViewRunParam::SetMachine(CMachine* drive) {
  OnInitialUpdate();
  for (HTREEITEM item : m_hRows)
    if (item) m_TreeList->DeleteItem(item);
  m_hRows.clear();
  m_rows.SetMachine(drive);
  HTREEITEM previous = TVI_FIRST;
  for (const tagRunParamRow& row : m_rows.Rows()) {
    previous = m_TreeList->InsertItem(TVI_ROOT, previous, -1);
    // A failed insert is stored as well; leaving it out would shift the later handles against
    // their model positions.
    m_hRows.push_back(previous);
    if (!previous) continue;
    m_TreeList->SetItemText(previous, 0, row.name);
    m_TreeList->SetItemText(previous, 1, row.unit);
    m_TreeList->SetItemText(previous, 2, row.value);
  }
}

// The parameter packs two 16-bit numbers, low word first: 0x000A0003 reaches the model as 3 and
// 10. Going through an unsigned 32-bit value keeps the high word from being sign-extended.
void CFormViewRunParam::UpdateValues(LPARAM lParam) {
  const auto word = static_cast<std::uint32_t>(lParam);
  WriteValues(m_rows.UpdateValues(static_cast<int>(word & 0xFFFF), static_cast<int>(word >> 16)));
}

void CFormViewRunParam::UpdateLinkState(int state) { WriteValues(m_rows.UpdateLinkState(state)); }

// Before the list exists there is nothing to write; the model keeps the new values. Positions past
// the last handle and rows without an item are skipped.
void CFormViewRunParam::WriteValues(const std::vector<int>& positions) {
  if (!m_TreeList) return;
  for (int k : positions)
    if (k < static_cast<int>(m_hRows.size()) && m_hRows[k])
      m_TreeList->SetItemText(m_hRows[k], 2, m_rows.Rows()[k].value);
}

bool CFormViewRunParam::IsZQ() const {
  const CMachine* drive = m_rows.Machine();
  // Searching backwards from index 0 can match only at the start, so this is a prefix test.
  return drive && drive->GetModelName().rfind("ZQ", 0) == 0;
}

void CFormViewRunParam::OnHelp() {
  if (IsZQ()) OpenDriveHelp(m_rows.Machine());
}

void CFormViewRunParam::ShowContextMenu() {
  if (!IsZQ()) return;
  // popup returns at once, so the menu must outlive this call. It is kept until the next right
  // click and then deleted through the event loop.
  if (m_pMenu) m_pMenu->deleteLater();
  m_pMenu = new QMenu(this);
  QAction* help = m_pMenu->addAction(QString::fromStdString(GetLangText("IDS_CHM")));
  help->setData(kCommandHelp);
  connect(help, &QAction::triggered, this, [this] { OnHelp(); });
  m_pMenu->popup(QCursor::pos());
}
