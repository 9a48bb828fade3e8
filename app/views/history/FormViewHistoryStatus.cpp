/*
 * Shows a drive's state records for one day, split into pages that a combo box selects. m_days
 * holds the selected day, m_pages the page and its first record, and m_rows the status rows behind
 * the signal columns. ShowDay, OnPageList and UpdateToday each fetch the day's records, let
 * m_pages work out the page, sync the combo box and then write the rows with ShowRows. That order
 * matters, because ShowRows takes its first record and row count from m_pages. BuildColumns must
 * have run for the bound drive before rows are written.
 */
#include "app/views/history/FormViewHistoryStatus.h"

#include "app/model/day_layout.h"
#include "app/model/day_records.h"
#include "app/model/language_text.h"
#include "app/model/machine.h"
#include "filebase/ConverterFile.h"

#include <QComboBox>
#include <QSignalBlocker>

namespace {

constexpr int kCentred = 2;
// The time takes the width the fault history gives it; in an equal share of a row of ten or more
// signals it would be cut to its date.
constexpr int kTimeWidth = 130;

}  // namespace

CFormViewHistoryStatus::CFormViewHistoryStatus(QWidget* parent)
    : CFormViewDayHistory(TreeListHost::FormViewHistoryStatus, true, parent) {
  setObjectName("CFormViewHistoryStatus");
  g_pFormViewHistoryStatus = this;
  connect(PageList(), &QComboBox::activated, this, &CFormViewHistoryStatus::OnPageList);
  // Runs last, once this class's m_pages exists and the base has made the combo box.
  SyncPageList();
}

CFormViewHistoryStatus::~CFormViewHistoryStatus() {
  if (g_pFormViewHistoryStatus == this) g_pFormViewHistoryStatus = nullptr;
}

QComboBox* CFormViewHistoryStatus::PageList() const { return qobject_cast<QComboBox*>(Control(kDayPageList)); }

// Brings the combo box into line with m_pages, both entries and selection. Matching entries are
// kept and missing ones appended: a box with two entries that agree with a list of three gains
// only the third. If the box is longer than the list or one text differs, it is cleared and
// refilled.
void CFormViewHistoryStatus::SyncPageList() {
  QComboBox* box = PageList();
  // Keeps the box from emitting its own signals while entries and selection are changed by code.
  const QSignalBlocker block(box);
  const std::vector<std::string>& items = m_pages.Items();
  // Items only ever grow at the end while today is followed, so the list is extended in place.
  bool same = box->count() <= static_cast<int>(items.size());
  for (int i = 0; same && i < box->count(); ++i) same = box->itemText(i).toStdString() == items[static_cast<std::size_t>(i)];
  if (!same) box->clear();
  for (int i = box->count(); i < static_cast<int>(items.size()); ++i)
    box->addItem(QString::fromStdString(items[static_cast<std::size_t>(i)]));
  box->setCurrentIndex(m_pages.Selected());
}

// Leaves an empty list with fresh pages and today's selectors, even without a drive. Columns are
// added only when a drive is bound.
void CFormViewHistoryStatus::BuildColumns() {
  OnInitialUpdate();
  m_TreeList->DeleteItem(TVI_ROOT);
  // Deleted from the last to the first so that the indexes still to come do not shift.
  for (int c = m_TreeList->GetColumnCount() - 1; c >= 0; --c) {
    if (!m_TreeList->DeleteColumn(c)) break;
  }
  m_rows.clear();
  m_pages.Reset();
  SyncPageList();
  FillSelectorsForToday();
  if (!m_pMachine) return;
  // Must come from the same drive as the headers below, since ShowRows uses m_rows to write the
  // cells under them.
  m_rows = RecordedStatusRows(*m_pMachine);
  const std::vector<std::string> headers = StatusHistoryHeaders(*m_pMachine);
  // Column 0 is the time with its fixed width; the others pass -1 instead of a width of their own.
  for (std::size_t c = 0; c < headers.size(); ++c)
    m_TreeList->InsertColumn(static_cast<int>(c), headers[c], c == 0 ? kTimeWidth : -1, kCentred);
}

void CFormViewHistoryStatus::ShowToday() {
  OnInitialUpdate();
  FillSelectorsForToday();
  ShowDay();
}

// Unlike the fault history, binding the same drive again is not skipped: the columns are rebuilt
// each time. Today's rows are loaded only if the drive already has a record store.
void CFormViewHistoryStatus::SetMachine(CMachine* drive) {
  m_pMachine = drive;
  BuildColumns();
  if (drive && drive->m_pRecordStore.load()) ShowToday();
}

// Null when there is no drive, no store or no list for the day. The caller's shared pointer keeps
// the list alive while the rows are being written.
std::shared_ptr<const CValueList> CFormViewHistoryStatus::SelectedDayRecords() const {
  CConverterFile* store = m_pMachine ? m_pMachine->m_pRecordStore.load() : nullptr;
  if (!store) return nullptr;
  return HistoryDayRecords(*store, CConverterFile::DAY_STATE, m_days.Selected());
}

bool CFormViewHistoryStatus::ShowDay() {
  if (!m_pMachine || !m_TreeList) return false;
  if (RefuseSelectedDay(m_pMachine->m_pRecordStore.load() != nullptr)) return false;
  const std::shared_ptr<const CValueList> records = SelectedDayRecords();
  if (!records) return false;
  // The page must be set from the new record count before the combo box and the rows are brought
  // up to date.
  m_pages.ShowDay(static_cast<int>(records->size()));
  SyncPageList();
  ShowRows(*records, false);
  return true;
}

void CFormViewHistoryStatus::OnPageList(int index) {
  if (!m_pMachine) {
    PostMessageBoxText(GetLangText("IDS_CFormviewAlarmHandle_str5"));
    return;
  }
  // The records are fetched again for every page change, so the page is cut from the list as it is
  // now.
  const std::shared_ptr<const CValueList> records = SelectedDayRecords();
  if (!records) {
    PostMessageBoxText("Error!");
    return;
  }
  m_pages.ShowPage(index, static_cast<int>(records->size()));
  SyncPageList();
  ShowRows(*records, false);
}

// Called when the drive has new data; does nothing unless today is selected. The combo box is
// updated even when m_pages does not follow, so new pages become selectable while the rows on
// screen stay as they are.
void CFormViewHistoryStatus::UpdateToday() {
  if (!m_pMachine || !m_TreeList || !m_days.IsTodaySelected()) return;
  const std::shared_ptr<const CValueList> records = SelectedDayRecords();
  if (!records) return;
  const int n = static_cast<int>(records->size());
  // Both values must be read before Follow, which can move the page to another first record.
  const int shownFirst = m_pages.FirstRecord();
  const int shownRows = m_TreeList->GetRowCount();
  const bool follow = m_pages.Follow(n);
  SyncPageList();
  if (!follow) return;
  // If the page still starts at the same record and has not shrunk, the rows on screen are still
  // right. With 40 rows shown and RowCount now giving 43, fromRow is 40 and only rows 40 to 42 are
  // written. On a page change fromRow is 0 and every row is written.
  const bool samePage = m_pages.FirstRecord() == shownFirst && m_pages.RowCount(n) >= shownRows;
  ShowRows(*records, true, samePage ? shownRows : 0);
}

void CFormViewHistoryStatus::ShowRows(const CValueList& records, bool ensureLastVisible, int fromRow) {
  const int first = m_pages.FirstRecord();
  // One copy of the date serves every row of this pass.
  const tagHistoryDate date = m_days.Selected();
  FillRows(
      m_pages.RowCount(static_cast<int>(records.size())),
      [&](HTREEITEM item, int k) {
        // FillRows still gets the full row count of the page; this only spares the kept rows from
        // having their texts built again.
        if (k < fromRow) return;
        // k counts within the page and first moves it into the day's list: with first at 1000, row
        // 5 shows record 1005.
        const std::vector<std::string> cells =
            StatusRowTexts(*m_pMachine, m_rows, *records[static_cast<std::size_t>(first + k)], date);
        for (std::size_t c = 0; c < cells.size(); ++c) m_TreeList->SetItemText(item, static_cast<int>(c), cells[c]);
      },
      ensureLastVisible);
}
