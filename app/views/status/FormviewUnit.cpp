/*
 * Mirrors CUnitRows-style row data into a list whose columns can change as well as its rows. Sync
 * compares the model's column and row versions with those last shown and picks the cheapest step:
 * rebuild the columns, rebuild the rows, or rewrite single cells. m_hRows and m_shown describe the
 * list's present content by row index and are replaced together with the rows.
 */
#include "app/views/status/FormviewUnit.h"

#include "app/model/language_text.h"
#include "app/views/parameters/view_size.h"
#include "app/views/status/view_columns.h"

CFormviewUnit::CFormviewUnit(QWidget* parent) : WinMessageHost<QWidget>(parent) {
  setObjectName("CFormviewUnit");
  g_pFormviewUnit = this;
}

CFormviewUnit::~CFormviewUnit() {
  if (g_pFormviewUnit == this) g_pFormviewUnit = nullptr;
}

void CFormviewUnit::OnInitialUpdate() {
  if (m_TreeList) return;
  // The list starts without columns, as they depend on the model's layout; RebuildColumns adds
  // them.
  m_TreeList = CreateViewList(this, TreeListHost::FormviewUnit, nullptr, 0);
}

void CFormviewUnit::showEvent(QShowEvent* e) {
  OnInitialUpdate();
  // The list may have just been created empty, so it is filled before it is shown.
  Sync();
  WinMessageHost<QWidget>::showEvent(e);
}

void CFormviewUnit::resizeEvent(QResizeEvent* e) {
  WinMessageHost<QWidget>::resizeEvent(e);
  FitListToView(this, m_TreeList);
}

void CFormviewUnit::SetMachine(CMachine* drive) {
  // The model reports whether the change calls for an update of the list.
  if (m_rows.SetMachine(drive)) Sync();
}

void CFormviewUnit::UpdateValues() {
  m_rows.UpdateValues();
  Sync();
}

// Touches only the model; the list follows at the next Sync.
void CFormviewUnit::ResetShownState() { m_rows.ResetShownState(); }

void CFormviewUnit::DeleteAllRows() {
  m_rows.DeleteAllRows();
  Sync();
}

// Columns come first, because rebuilding them removes the rows and forces the row rebuild that
// follows. A row rebuild writes every cell, so the comparison below is needed only when both
// versions match.
void CFormviewUnit::Sync() {
  OnInitialUpdate();
  if (m_rows.ColumnsVersion() != m_shownColumns) RebuildColumns();
  if (m_rows.RowsVersion() != m_shownRows) {
    RebuildRows();
    return;
  }
  const std::vector<tagUnitRow>& rows = m_rows.Rows();
  for (std::size_t r = 0; r < rows.size() && r < m_hRows.size(); ++r) {
    for (std::size_t c = 0; c < rows[r].size() && c < m_shown[r].size(); ++c) {
      if (rows[r][c] == m_shown[r][c]) continue;
      m_TreeList->SetItemText(m_hRows[r], static_cast<int>(c), rows[r][c]);
      m_shown[r][c] = rows[r][c];
    }
  }
}

void CFormviewUnit::RebuildColumns() {
  m_TreeList->DeleteItem(TVI_ROOT);
  m_hRows.clear();
  m_shown.clear();
  // The rows are gone, so the row version is set to -1 to make Sync build them again even if the
  // model's rows did not change.
  m_shownRows = -1;
  // Deleting from the last column down keeps the remaining indexes valid: with three columns it
  // removes 2, 1, 0.
  for (int c = m_TreeList->GetColumnCount() - 1; c >= 0; --c) m_TreeList->DeleteColumn(c);
  const std::vector<tagUnitColumn> columns = UnitColumns(m_rows.Layout(), m_rows.IsRectifier());
  for (std::size_t c = 0; c < columns.size(); ++c)
    m_TreeList->InsertColumn(static_cast<int>(c), GetLangText(columns[c].key), -1, columns[c].format);
  m_shownColumns = m_rows.ColumnsVersion();
}

void CFormviewUnit::RebuildRows() {
  m_TreeList->DeleteItem(TVI_ROOT);
  m_hRows.clear();
  // The copy is both the source for the new cells and the baseline for later comparisons in Sync.
  m_shown = m_rows.Rows();
  for (const tagUnitRow& row : m_shown) {
    const HTREEITEM item = m_TreeList->InsertItem(TVI_ROOT, TVI_LAST, -1);
    // A null handle is stored too, so that list and model keep the same row index.
    m_hRows.push_back(item);
    if (!item) continue;
    for (std::size_t c = 0; c < row.size(); ++c) m_TreeList->SetItemText(item, static_cast<int>(c), row[c]);
  }
  m_shownRows = m_rows.RowsVersion();
}
