/*
 * Keeps a list of drives in step with CStatusRows. Each update goes to the row model first and
 * then through ShowRows, which matches model rows to list items by row id in m_shown. Handles,
 * texts and the state colour last written are cached there, so an update that changes one cell
 * writes one cell.
 */
#include "app/views/status/FormviewStatus.h"

#include "app/views/parameters/view_size.h"
#include "app/views/status/view_columns.h"

#include <set>

namespace {

constexpr tagViewColumn kStatusColumnsOfView[kStatusColumns] = {
    {"IDS_CDownloadDlg_str3", 140, 2},  {"IDS_CFormviewStatus_str1", 140, 2}, {"IDS_CFormviewAlarm_str2", 200, 2},
    {"IDS_CFormviewAlarm_str3", -1, 0}, {"IDS_CFormviewAlarm_str4", -1, 0},
};
// Counted from zero, this is the second entry of the table above and has to move with it.
constexpr int kStateColumn = 1;

}  // namespace

CFormviewStatus::CFormviewStatus(QWidget* parent) : WinMessageHost<QWidget>(parent) {
  setObjectName("CFormviewStatus");
  g_pFormviewStatus = this;
}

CFormviewStatus::~CFormviewStatus() {
  // Another instance may have registered itself since, and its pointer must survive.
  if (g_pFormviewStatus == this) g_pFormviewStatus = nullptr;
}

void CFormviewStatus::OnInitialUpdate() {
  if (m_TreeList) return;
  m_TreeList = CreateViewList(this, TreeListHost::FormviewStatus, kStatusColumnsOfView, kStatusColumns);
}

void CFormviewStatus::showEvent(QShowEvent* e) {
  OnInitialUpdate();
  WinMessageHost<QWidget>::showEvent(e);
}

void CFormviewStatus::resizeEvent(QResizeEvent* e) {
  WinMessageHost<QWidget>::resizeEvent(e);
  FitListToView(this, m_TreeList);
}

void CFormviewStatus::SetMachineList(const std::vector<CMachine*>* drives) {
  m_rows.SetMachineList(drives);
  ShowRows();
}

void CFormviewStatus::AddMachine(CMachine* drive) {
  m_rows.AddMachine(drive);
  ShowRows();
}

void CFormviewStatus::UpdateLinkState(CMachine* drive, int state) {
  m_rows.UpdateLinkState(drive, state);
  ShowRows();
}

void CFormviewStatus::UpdateRunState(CMachine* drive) {
  m_rows.UpdateRunState(drive);
  ShowRows();
}

void CFormviewStatus::UpdateFaults(CMachine* drive) {
  m_rows.UpdateFaults(drive);
  ShowRows();
}

// Works in two passes. Rows whose id has left the model are deleted first, then the model is
// walked in order and missing rows are inserted. With ids 1 and 3 shown and a model of 1, 2, 3,
// the row for 2 is inserted after the item of 1. Rows already present are not moved.
void CFormviewStatus::ShowRows() {
  OnInitialUpdate();
  const std::vector<tagStatusViewRow>& rows = m_rows.Rows();
  std::set<int> ids;
  for (const tagStatusViewRow& r : rows) ids.insert(r.id);
  for (auto it = m_shown.begin(); it != m_shown.end();) {
    if (ids.count(it->first)) {
      ++it;
      continue;
    }
    m_TreeList->DeleteItem(it->second.item);
    // erase returns the next iterator; advancing the erased one would be invalid.
    it = m_shown.erase(it);
  }
  HTREEITEM previous = TVI_FIRST;
  for (const tagStatusViewRow& r : rows) {
    // An unknown id gets an empty entry here, whose null handle leads to the insert below.
    tagShownRow& shown = m_shown[r.id];
    if (!shown.item) shown.item = m_TreeList->InsertItem(TVI_ROOT, previous, -1);
    if (!shown.item) {
      // Dropping the entry keeps a null handle out of the deletion pass and lets the next call try
      // again. The reference shown is dead from here on.
      m_shown.erase(r.id);
      continue;
    }
    previous = shown.item;
    for (int c = 0; c < kStatusColumns; ++c) {
      if (shown.text[c] == r.text[c]) continue;
      m_TreeList->SetItemText(shown.item, c, r.text[c]);
      shown.text[c] = r.text[c];
    }
    // The cached colour starts as kStatusNoColor, so a new row's first real colour is written, and
    // that marker itself is not sent to the list.
    if (r.stateBk != shown.stateBk && r.stateBk != kStatusNoColor) {
      m_TreeList->SetCellBkColor(shown.item, kStateColumn, r.stateBk);
      shown.stateBk = r.stateBk;
    }
  }
}
