/*
 * Shows two parameter lists side by side and fills the right one on request. exec builds both
 * lists once and fills the left from the drive's present values; the right stays empty until
 * OnCompare runs. OnCompare settles by the connection state whether to ask, read the drive first
 * or go straight on, then hands the model's result to the same FillList that serves the left list.
 * Both lists take their rows as groups with codes beneath them.
 */
#include "app/views/control/DlgCompareCode.h"

#include "app/controls/TreeListCtrl.h"
#include "app/controls/tree_list_hosts.h"
#include "app/controls/translate_dialog.h"
#include "app/model/language_text.h"
#include "app/model/machine.h"
#include "app/model/param_compare.h"
#include "app/shell/shell_question.h"
#include "app/views/control/param_transfer_dlgs.h"
#include "app/views/control/two_list_layout.h"

#include <QPushButton>
#include <QResizeEvent>

namespace {

void AddRow(CTreeListCtrl* list, HTREEITEM parent, const tagParaCodeRow& code, bool withDefault) {
  const HTREEITEM item = list->InsertItem(parent, TVI_LAST, 0);
  if (!item) return;
  list->SetItemText(item, 0, code.cells[kCompareCodeCell]);
  list->SetItemText(item, 1, code.cells[kCompareNameCell]);
  list->SetItemText(item, 2, code.cells[kCompareValueCell]);
  if (withDefault) list->SetItemText(item, 3, code.cells[kCompareDefaultCell]);
}

// Rebuilds the list from nothing, so handles and expansion from an earlier fill are gone
// afterwards. A group whose node cannot be inserted is skipped together with its codes.
void FillList(CTreeListCtrl* list, const std::vector<tagParaGroupRow>& groups, bool withDefault) {
  list->DeleteItem(TVI_ROOT);
  for (const tagParaGroupRow& group : groups) {
    const HTREEITEM node = list->InsertItem(TVI_ROOT, TVI_LAST, 0);
    if (!node) continue;
    list->SetItemText(node, 0, group.heading);
    for (const tagParaCodeRow& code : group.codes) AddRow(list, node, code, withDefault);
  }
}

}  // namespace

CDlgCompareCode::CDlgCompareCode(CMachine* drive, QWidget* parent) : QDialog(parent), m_pMachine(drive) {
  setObjectName("CDlgCompareCode");
  setProperty("dialogId", IDD);
  resize(1000, 600);
  m_pCompare = new QPushButton(this);
  m_pCompare->setProperty("ctrlId", kCompareId);
  m_pClose = new QPushButton(this);
  m_pClose->setProperty("ctrlId", 2);
  connect(m_pCompare, &QPushButton::clicked, this, &CDlgCompareCode::OnCompare);
  connect(m_pClose, &QPushButton::clicked, this, &QDialog::reject);
}

CDlgCompareCode::~CDlgCompareCode() = default;

int CDlgCompareCode::exec() {
  OnInitDialog();
  return QDialog::exec();
}

void CDlgCompareCode::OnInitDialog() {
  // The left list doubles as the mark that the dialog is built, so a call before exec does not
  // create the lists twice.
  if (m_TreeCurrent) return;
  TranslateDialog(this, IDD);
  InitCurrentList();
  InitDifferList();
  Layout();
}

void CDlgCompareCode::InitCurrentList() {
  m_TreeCurrent = CreateHostTreeList(this, TreeListHostRow(TreeListHost::DlgCompareCode), 0);
  for (int c = 0; c < 3; ++c)
    m_TreeCurrent->InsertColumn(c, GetLangText("IDS_CDlgCompareCode_str" + std::to_string(c + 1)), -1, TLCFMT_LEFT);
  FillCurrentList();
}

void CDlgCompareCode::InitDifferList() {
  m_TreeDiffer = CreateHostTreeList(this, TreeListHostRow(TreeListHost::DlgCompareCode), 1);
  for (int c = 0; c < 3; ++c)
    m_TreeDiffer->InsertColumn(c, GetLangText("IDS_CDlgCompareCode_str" + std::to_string(c + 1)), -1, TLCFMT_LEFT);
  // The fourth column exists on the right only; FillList must therefore get withDefault true for
  // this list and false for the left one.
  m_TreeDiffer->InsertColumn(3, GetLangText("IDS_CFormviewModifyPara_str6"), -1, TLCFMT_LEFT);
}

void CDlgCompareCode::FillCurrentList() {
  // Without a drive the list is emptied rather than left with old rows.
  FillList(m_TreeCurrent, m_pMachine ? ParaEditRows(*m_pMachine, g_bHiddenMode.load()) : std::vector<tagParaGroupRow>{},
           false);
}

void CDlgCompareCode::resizeEvent(QResizeEvent* e) {
  QDialog::resizeEvent(e);
  Layout();
}

void CDlgCompareCode::Layout() { PlaceTwoLists(this, m_TreeCurrent, m_TreeDiffer, {m_pCompare, m_pClose}); }

void CDlgCompareCode::OnCompare() {
  if (!m_pMachine || !m_TreeDiffer) return;
  const int state = m_pMachine->m_connState.load();
  // Without a finished connection nothing can be read, so Yes goes on with the values already held
  // and No leaves both lists as they are.
  if (state == kConnOffline || state == kConnConnecting) {
    if (!AskYesNo(this, GetLangText("IDS_CDlgCompareCode_str4"))) return;
  } else if (state == kConnOnline && AskYesNo(this, GetLangText("IDS_CDlgCompareCode_str5"))) {
    if (!DownloadAllWithProgress(this, m_pMachine)) return;
    // The read may have changed the values, so the left list is filled again before the right one
    // is computed from them.
    FillCurrentList();
  }
  FillList(m_TreeDiffer, CompareWithDefaults(*m_pMachine, g_bHiddenMode.load()), true);
}

void RunCompareDefaults(QWidget* parent, CMachine* drive) {
  if (!drive) return;
  // exec blocks until the dialog closes, so the drive must stay alive for that long.
  CDlgCompareCode dlg(drive, parent);
  dlg.exec();
}
