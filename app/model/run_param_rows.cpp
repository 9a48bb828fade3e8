/*
 * Keeps the visible rows in step with a drive's runtime list, its status reads and its link state.
 * SetMachine must come first: it stores the drive, builds the rows and blanks their values unless
 * the drive is online. UpdateValues and UpdateLinkState then change the cells and return positions
 * in the row list, not status row numbers, so the view can redraw just those.
 */
#include "app/model/run_param_rows.h"

#include "app/model/machine.h"
#include "app/model/model_tables.h"
#include "filebase/ConverterFile.h"

#include <algorithm>
#include <cstdint>

namespace {

// On a ZQ5500 the row of status word 59 shows words 58 (high half) and 59 as one signed 32-bit
// value.
constexpr int kJoinedLowRow = 59;

int StatusRowCount(const CMachine& drive) {
  const tagStatusTable* status = drive.m_pTables ? drive.m_pTables->status : nullptr;
  // Capped at the drive's value array, so a longer table cannot lead to reads past its end.
  return status ? std::min(status->count, kDriveStatusValues) : 0;
}

}  // namespace

void CRunParamRows::SetMachine(CMachine* drive) {
  m_rows.clear();
  m_pMachine = drive;
  if (!drive) return;
  const int count = StatusRowCount(*drive);
  CConverterFile* store = drive->m_pRecordStore.load();
  const int records = store ? store->GetRuntimeCount() : 0;
  // Without a store nothing is filled in and records stays 0, so the loop below adds no rows.
  if (store && records == 0) {
    for (int n = 0; n < count; ++n) {
      tagValueInfo record;
      record.nValues = 1;
      record.values[0] = n;
      store->AddRuntime(record);
      // Row 0, the drive's state word, is recorded but never listed.
      if (n >= 1) AddStatusRow(n);
    }
  } else {
    // Starts at 1 because record 0 stands for the state word.
    for (int i = 1; i < records; ++i) {
      const auto record = store->GetRuntime(i);
      if (!record || record->nValues < 1) continue;
      const int v = record->values[0];
      // AddStatusRow indexes the status table with this number, so entries outside it are dropped.
      if (v >= 1 && v < count) AddStatusRow(v);
    }
  }
  UpdateLinkState(drive->m_connState.load());
}

void CRunParamRows::AddStatusRow(int n) {
  const int kind = m_pMachine->GetLinkKind();
  if (kind != kLinkSerial && kind != kLinkEthernet) return;
  // A row without a register on the current link could never receive a value, so it is left out.
  if (m_pMachine->GetStatusAddress(n) <= 0) return;
  const tagStatusRow& row = m_pMachine->m_pTables->status->rows[static_cast<std::size_t>(n)];
  m_rows.push_back({n, row.name.substr(0, 200), row.unit, {}});
}

std::string CRunParamRows::ValueText(int statusRow) const {
  if (statusRow == kJoinedLowRow && m_pMachine->GetModelName() == "ZQ5500") {
    // Words 0xFFFF and 0xFFFE join to 0xFFFFFFFE, shown as -2.
    const std::uint32_t joined = static_cast<std::uint32_t>(m_pMachine->m_statusValue[statusRow - 1].load()) << 16 |
                                 m_pMachine->m_statusValue[statusRow].load();
    return std::to_string(static_cast<std::int32_t>(joined));
  }
  return m_pMachine->FormatStatusValue(statusRow);
}

std::vector<int> CRunParamRows::UpdateValues(int start, int count) {
  std::vector<int> changed;
  if (!m_pMachine || count <= 0) return changed;
  const int rows = StatusRowCount(*m_pMachine);
  if (rows == 0) return changed;
  int first = -1;
  for (int r = 0; r < rows; ++r)
    if (m_pMachine->GetStatusAddress(r) > 0 && m_pMachine->GetStatusAddress(r) == start) {
      first = r;
      break;
    }
  if (first < 0) return changed;
  const int last = std::min(first + count, rows) - 1;
  // A table whose rows share one read block is read in one run from the state word on: the
  // rows after it are in that read. The state word alone changes no row.
  first = std::max(first, 1);
  for (std::size_t k = 0; k < m_rows.size(); ++k) {
    tagRunParamRow& row = m_rows[k];
    if (row.statusRow < first || row.statusRow > last) continue;
    std::string text = ValueText(row.statusRow);
    // Unchanged texts are not reported, which spares the view needless redraws.
    if (text == row.value) continue;
    row.value = std::move(text);
    changed.push_back(static_cast<int>(k));
  }
  return changed;
}

std::vector<int> CRunParamRows::UpdateLinkState(int state) {
  std::vector<int> changed;
  // Coming online changes nothing here: the no-value text stays until a read replaces it.
  if (!m_pMachine || state == kConnOnline) return changed;
  for (std::size_t k = 0; k < m_rows.size(); ++k) {
    if (m_rows[k].value == g_strNoValue) continue;
    m_rows[k].value = g_strNoValue;
    changed.push_back(static_cast<int>(k));
  }
  return changed;
}
