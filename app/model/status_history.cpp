/*
 * Builds the headers, cells and page list of the run-status history. The row order from
 * RecordedStatusRows ties the parts together: headers, signal numbers and scales all follow it, so
 * the rows given to StatusRowTexts must come from the same drive's table. The page class holds no
 * records; it is told the record count on each call and works out which slice of them is on show.
 */
#include "app/model/status_history.h"

#include "app/model/day_records.h"
#include "app/model/language_text.h"
#include "app/model/machine.h"
#include "app/model/param_values.h"
#include "filebase/ValueInfo.h"

#include <algorithm>

namespace {

// Rounds up: 1000 records need 1 page, 1001 need 2. A day without records still gets 1, so there
// is an item to select.
int PagesFor(int n) { return std::max(1, (n + kStatusRowsPerPage - 1) / kStatusRowsPerPage); }

}  // namespace

std::vector<int> RecordedStatusRows(const CMachine& drive) {
  std::vector<int> rows;
  const tagStatusTable* status = drive.m_pTables ? drive.m_pTables->status : nullptr;
  if (!status) return rows;
  // Clamped to the size of the table, so a wrong count cannot lead the loop past its rows.
  const int count = std::clamp(status->count, 0, MAX_STATUS_ROWS);
  for (int r = 0; r < count; ++r)
    if (status->rows[static_cast<std::size_t>(r)].recordFlag == 1) rows.push_back(r);
  return rows;
}

std::vector<std::string> StatusHistoryHeaders(const CMachine& drive) {
  std::vector<std::string> headers{GetLangText("IDS_CFormviewAlarm_str1")};
  for (int r : RecordedStatusRows(drive)) {
    // The pointers need no test here: a drive without tables or status gives an empty list, and
    // the loop does not run.
    const tagStatusRow& row = drive.m_pTables->status->rows[static_cast<std::size_t>(r)];
    headers.push_back(row.unit.empty() || row.unit == "-" ? row.name : row.name + "(" + row.unit + ")");
  }
  return headers;
}

int StatusSignalRaw(const tagValueInfo& record, int k) {
  // Value 0 is the time, so signals 0 and 1 share value 1, and signals 2 and 3 share value 2. If
  // value 1 is 0x00050007, signal 0 is 5 and signal 1 is 7.
  const int value = 1 + k / 2;
  if (k < 0 || value >= std::min(record.nValues, tagValueInfo::kMaxValues)) return -1;
  // Unsigned, so the shift brings in zeros and the result lies in 0 to 65535, which leaves -1 free
  // to mean no value.
  const auto packed = static_cast<std::uint32_t>(record.values[static_cast<std::size_t>(value)]);
  return static_cast<int>(k % 2 == 0 ? packed >> 16 : packed & 0xFFFF);
}

std::vector<std::string> StatusRowTexts(const CMachine& drive, const std::vector<int>& rows,
                                        const tagValueInfo& record, const tagHistoryDate& date) {
  std::vector<std::string> cells;
  cells.reserve(rows.size() + 1);
  cells.push_back(HistoryRowTime(date, record.nValues > 0 ? record.values[0] : 0));
  for (std::size_t k = 0; k < rows.size(); ++k) {
    const int raw = StatusSignalRaw(record, static_cast<int>(k));
    if (raw < 0) {
      cells.push_back(g_strNoValue);
      continue;
    }
    const int scale = drive.m_pTables->status->rows[static_cast<std::size_t>(rows[k])].scale;
    cells.push_back(FormatScaledValue(static_cast<std::uint16_t>(raw), scale, false));
  }
  return cells;
}

void CStatusHistoryPages::Reset() {
  m_items = {"NULL"};
  m_selected = 0;
  m_nFirstRecord = 0;
  m_bShowingLastPage = true;
}

void CStatusHistoryPages::AddItem() {
  // The number comes from the list's size, so "NULL" has to be cleared before the first page is
  // added, or that page would be numbered 2.
  m_items.push_back(FormatLangText("IDS_CFormviewAlarmHandle_str1", static_cast<int>(m_items.size()) + 1));
}

void CStatusHistoryPages::ShowDay(int n) {
  m_items.clear();
  for (int p = 0; p < PagesFor(n); ++p) AddItem();
  ShowPage(static_cast<int>(m_items.size()) - 1, n);
}

void CStatusHistoryPages::ShowPage(int page, int n) {
  // The list must not be empty, since clamp needs an upper bound of at least 0. ShowDay and Follow
  // make sure of one item first.
  const int last = static_cast<int>(m_items.size()) - 1;
  m_selected = std::clamp(page, 0, last);
  // Held at n when there are fewer records than the page implies: page 2 with 1500 records starts
  // at 1500, not 2000, and RowCount gives 0.
  m_nFirstRecord = std::min(m_selected * kStatusRowsPerPage, std::max(n, 0));
  m_bShowingLastPage = m_selected == last;
}

bool CStatusHistoryPages::Follow(int n) {
  // The list may still hold "NULL" of a day never shown: it counts as no page yet.
  if (m_items.size() == 1 && m_items[0] == "NULL") m_items.clear();
  bool added = false;
  while (static_cast<int>(m_items.size()) < PagesFor(n)) {
    AddItem();
    added = true;
  }
  // On an earlier page the list may have grown, but the rows on show stay as they are.
  if (!m_bShowingLastPage) return false;
  // The rows shown are always those of the page selected, so picking it again shows the same.
  if (added || m_selected != static_cast<int>(m_items.size()) - 1) ShowPage(static_cast<int>(m_items.size()) - 1, n);
  // True even without a new page, because the last page itself may have gained rows.
  return true;
}

int CStatusHistoryPages::RowCount(int n) const {
  return std::clamp(n - m_nFirstRecord, 0, kStatusRowsPerPage);
}
