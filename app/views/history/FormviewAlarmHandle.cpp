/*
 * Lists a drive's alarm-handling records for one day and refreshes the alarm label of the control
 * panel. SetMachine and ShowDay fill the list through ShowSelectedDay, which reads the drive's
 * record store. UpdateToday starts from the control panel's drive instead, which need not be the
 * one bound here, and reloads the rows only when both are the same. The two columns are fixed, so
 * EnsureColumns makes them once and they outlast a change of drive.
 */
#include "app/views/history/FormviewAlarmHandle.h"

#include "app/model/alarm_handle.h"
#include "app/model/day_records.h"
#include "app/model/language_text.h"
#include "app/model/machine.h"
#include "filebase/ConverterFile.h"

namespace {

constexpr int kTimeWidth = 260;
constexpr int kCentred = 2;

}  // namespace

CFormviewAlarmHandle::CFormviewAlarmHandle(QWidget* parent)
    : CFormViewDayHistory(TreeListHost::FormviewAlarmHandle, false, parent) {
  setObjectName("CFormviewAlarmHandle");
  g_pFormviewAlarmHandle = this;
}

CFormviewAlarmHandle::~CFormviewAlarmHandle() {
  if (g_pFormviewAlarmHandle == this) g_pFormviewAlarmHandle = nullptr;
}

void CFormviewAlarmHandle::showEvent(QShowEvent* e) {
  // The columns are in place before the base class handles the showing.
  EnsureColumns();
  CFormViewDayHistory::showEvent(e);
}

void CFormviewAlarmHandle::EnsureColumns() {
  OnInitialUpdate();
  // The column count serves as the "already made" mark, so the method can be called any number of
  // times.
  if (m_TreeList->GetColumnCount() > 0) return;
  m_TreeList->InsertColumn(0, GetLangText("IDS_CFormviewAlarm_str1"), kTimeWidth, kCentred);
  m_TreeList->InsertColumn(1, GetLangText("IDS_CFormviewAlarmHandle_str7"), -1, 0);
}

void CFormviewAlarmHandle::SetMachine(CMachine* drive) {
  if (drive == m_pMachine) return;
  // Makes the list as well, which DeleteItem below needs if the view has never been shown.
  EnsureColumns();
  m_pMachine = drive;
  m_TreeList->DeleteItem(TVI_ROOT);
  // Without a drive the rows are gone but the columns stay.
  if (!drive) return;
  FillSelectorsForToday();
  ShowSelectedDay();
}

bool CFormviewAlarmHandle::ShowDay() {
  if (RefuseSelectedDay(m_pMachine != nullptr)) return false;
  return ShowSelectedDay();
}

bool CFormviewAlarmHandle::ShowSelectedDay() {
  CConverterFile* store = m_pMachine ? m_pMachine->m_pRecordStore.load() : nullptr;
  // The list is tested too, because ShowDay can get here without EnsureColumns having run.
  if (!store || !m_TreeList) return false;
  const std::shared_ptr<const CValueList> records =
      HistoryDayRecords(*store, CConverterFile::DAY_ALARM_HANDLE, m_days.Selected());
  if (!records) return false;
  FillRows(static_cast<int>(records->size()),
           [&](HTREEITEM item, int k) { WriteRow(item, *(*records)[static_cast<std::size_t>(k)]); });
  return true;
}

void CFormviewAlarmHandle::WriteRow(HTREEITEM item, const tagValueInfo& record) {
  const std::vector<std::string> cells = AlarmHandleRowTexts(*m_pMachine, record, m_days.Selected());
  for (std::size_t c = 0; c < cells.size(); ++c) m_TreeList->SetItemText(item, static_cast<int>(c), cells[c]);
}

void CFormviewAlarmHandle::UpdateToday() {
  // The label belongs to the control panel's drive; without one there is no label to keep.
  CMachine* panel = g_pViewControl ? g_pViewControl->GetMachine() : nullptr;
  // Also covers a missing control panel, so g_pViewControl is not null at the end of the method.
  if (!panel) return;
  const tagAlarmLabel label = AlarmHandleLabel(*panel);
  // The rows are reloaded only if the panel's drive is bound here, its label reports an alarm and
  // today is selected. The label below is written in every case, so it also changes when the alarm
  // ends or another drive is bound.
  if (panel == m_pMachine && label.alarm && m_days.IsTodaySelected()) {
    EnsureColumns();
    ShowSelectedDay();
  }
  g_pViewControl->SetAlarmStateText(label.text, label.alarm);
}
