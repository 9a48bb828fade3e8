/*
 * Shows one drive's fault records for one day in the list that the day-history base class
 * provides. SetMachine rebinds the view, rebuilds the columns from the drive's model and loads
 * today. A day chosen by the user comes in through ShowDay, while UpdateToday reloads the rows as
 * long as today is selected. All three end in ShowSelectedDay, which reads the drive's record
 * store and fills one row per record through WriteRow.
 */
#include "app/views/history/FormViewHistoryAlarm.h"

#include "app/model/day_records.h"
#include "app/model/machine.h"
#include "filebase/ConverterFile.h"

CFormViewHistoryAlarm::CFormViewHistoryAlarm(QWidget* parent)
    : CFormViewDayHistory(TreeListHost::FormViewHistoryAlarm, false, parent) {
  setObjectName("CFormViewHistoryAlarm");
  g_pFormViewHistoryAlarm = this;
}

CFormViewHistoryAlarm::~CFormViewHistoryAlarm() {
  // Cleared only while it still points here, so a view created later keeps its registration.
  if (g_pFormViewHistoryAlarm == this) g_pFormViewHistoryAlarm = nullptr;
}

void CFormViewHistoryAlarm::SetMachine(CMachine* drive) {
  if (drive == m_pMachine) return;
  // The list must exist before the lines below touch it, as they use m_TreeList without a null
  // check.
  OnInitialUpdate();
  m_pMachine = drive;
  m_TreeList->DeleteItem(TVI_ROOT);
  DeleteColumns();
  // Unbinding ends here with an empty list and no columns.
  if (!drive) return;
  MakeColumns();
  FillSelectorsForToday();
  ShowSelectedDay();
}

void CFormViewHistoryAlarm::UpdateToday() {
  // Every fault message counts, not only those of a drive in the fault state: the record of a
  // fault can arrive after the drive has left that state.
  if (!m_pMachine || !m_TreeList || !m_days.IsTodaySelected()) return;
  ShowSelectedDay();
}

bool CFormViewHistoryAlarm::ShowDay() {
  // Only the user's choice of a day goes through this check; SetMachine and UpdateToday call
  // ShowSelectedDay directly.
  if (RefuseSelectedDay(m_pMachine != nullptr)) return false;
  return ShowSelectedDay();
}

bool CFormViewHistoryAlarm::ShowSelectedDay() {
  // The pointer is loaded once and used from the local copy, so the test and the read see the same
  // store.
  CConverterFile* store = m_pMachine ? m_pMachine->m_pRecordStore.load() : nullptr;
  if (!store) return false;
  const std::shared_ptr<const CValueList> records =
      HistoryDayRecords(*store, CConverterFile::DAY_FAULT, m_days.Selected());
  if (!records) return false;
  FillRows(static_cast<int>(records->size()),
           [&](HTREEITEM item, int k) { WriteRow(item, *(*records)[static_cast<std::size_t>(k)]); });
  return true;
}

void CFormViewHistoryAlarm::WriteRow(HTREEITEM item, const tagValueInfo& record) {
  const std::vector<std::string> cells = FaultRowTexts(*m_pMachine, m_columns, record, m_days.Selected());
  for (std::size_t c = 0; c < cells.size(); ++c) m_TreeList->SetItemText(item, static_cast<int>(c), cells[c]);
}

void CFormViewHistoryAlarm::DeleteColumns() {
  m_columns.clear();
  // Counting down keeps the remaining indexes valid: with three columns, 2, 1 and 0 are deleted in
  // turn. A refused delete ends the loop.
  for (int c = m_TreeList->GetColumnCount() - 1; c >= 0; --c) {
    if (!m_TreeList->DeleteColumn(c)) break;
  }
}

void CFormViewHistoryAlarm::MakeColumns() {
  // The same m_columns serves the headers here and the cells in WriteRow, which keeps both in one
  // order.
  m_columns = FaultHistoryColumns(*m_pMachine);
  for (std::size_t c = 0; c < m_columns.size(); ++c) {
    const tagFaultColumn& col = m_columns[c];
    m_TreeList->InsertColumn(static_cast<int>(c), col.header, col.width, col.format);
  }
}
