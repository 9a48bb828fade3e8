/*
 * Keeps the displayed rows in one list and, for each drive, the ids of the rows that belong to it.
 * The update calls look up the drive's entry, ignore a drive that has none, and rewrite its rows
 * from the drive's current fields. A fault update for a ZQ5500 first lays out the rows anew and
 * then runs the link-state refresh, which fills in state text and colour. In an entry hTreeItem
 * and texts must stay equally long, because slot s of one belongs to slot s of the other.
 */
#include "app/model/status_rows.h"

#include "app/model/language_text.h"
#include "app/model/machine.h"
#include "app/model/view_services.h"

#include <algorithm>

namespace {

constexpr int kFaultedState = 4;

bool IsZQ5500(const CMachine& drive) { return drive.GetModelName() == "ZQ5500"; }
bool Faulted(const CMachine& drive) { return drive.m_statusValue[0].load() == kFaultedState; }

// Takes a copy, so that a caller tests and lays out the same three words even if the drive's
// fields change meanwhile.
void ReadFaultWords(const CMachine& drive, int words[3]) {
  for (int k = 0; k < 3; ++k) words[k] = drive.m_faultCode[k].load();
}

void SetFaultColumns(tagStatusViewRow& row, const tagFaultTexts& t) {
  row.text[2] = t.name;
  row.text[3] = t.causes;
  row.text[4] = t.remedies;
}

}  // namespace

void ResetZQ5500Panels() {
  if (g_pFormviewUnit) g_pFormviewUnit->DeleteAllRows();
  // Comes after the unit view's reset, so that view is emptied even when there is no control
  // panel.
  if (!g_pViewControl) return;
  g_pViewControl->SetRunStateText(GetLangText("IDS_CMainFrame_str32"));
  g_pViewControl->SetUnitStateText(GetLangText("IDS_CFormviewUnit_str9"));
  g_pViewControl->SetAlarmStateText(GetLangText("IDD326_1218"), false);
}

// The pointer leads into m_AlarmInfoList and is good only until an entry is added or the list is
// cleared.
CStatusRows::tagHtreeAlarmInfo* CStatusRows::Find(const CMachine* drive) {
  if (!drive) return nullptr;
  for (tagHtreeAlarmInfo& info : m_AlarmInfoList)
    if (info.drive == drive) return &info;
  return nullptr;
}

// Rows are held by id because adding or erasing rows can move them in m_rows. Fetch the pointer
// again after such a change, and expect null for an id that is gone.
tagStatusViewRow* CStatusRows::Row(int id) {
  for (tagStatusViewRow& row : m_rows)
    if (row.id == id) return &row;
  return nullptr;
}

int CStatusRows::AppendRow(const CMachine& drive) {
  tagStatusViewRow row;
  // The counter is not reset when SetMachineList clears the rows, so an id from an earlier list
  // cannot match a new row.
  row.id = m_nextId++;
  row.drive = &drive;
  row.text[0] = DriveNameOf(drive);
  m_rows.push_back(row);
  return row.id;
}

// Removes the drive's rows from fromSlot on: 1 keeps the first row, 0 removes them all. The ids
// are needed to find the rows, so the slot lists are shortened last; the min keeps resize from
// adding slots when fromSlot lies past the end.
void CStatusRows::DeleteRows(tagHtreeAlarmInfo& info, std::size_t fromSlot) {
  for (std::size_t s = fromSlot; s < info.hTreeItem.size(); ++s) {
    const int id = info.hTreeItem[s];
    m_rows.erase(std::remove_if(m_rows.begin(), m_rows.end(), [id](const tagStatusViewRow& r) { return r.id == id; }),
                 m_rows.end());
  }
  info.hTreeItem.resize(std::min(fromSlot, info.hTreeItem.size()));
  info.texts.resize(info.hTreeItem.size());
}

bool CStatusRows::AppendFaultBitRows(tagHtreeAlarmInfo& info, const int words[3], bool withTexts) {
  // Both tests come before the first append, so a false result leaves the rows and the entry
  // untouched and the caller can add a plain row instead.
  if (FaultWordUnread(words[0]) || FaultWordUnread(words[1]) || FaultWordUnread(words[2])) return false;
  const std::vector<tagFaultBitRow> bits = ZQ5500FaultRows(words);
  if (bits.empty()) return false;
  for (const tagFaultBitRow& bit : bits) {
    const tagFaultTexts texts = FaultTextsOfRow(*info.drive, bit.row);
    const int id = AppendRow(*info.drive);
    if (withTexts) SetFaultColumns(*Row(id), texts);
    info.hTreeItem.push_back(id);
    // Kept even when the columns are not filled now, because ShowRunState takes the texts from
    // here later.
    info.texts.push_back(texts);
  }
  return true;
}

void CStatusRows::SetMachineList(const std::vector<CMachine*>* drives) {
  m_AlarmInfoList.clear();
  m_rows.clear();
  if (!drives) return;
  for (CMachine* drive : *drives) {
    // A drive listed twice gets one entry, since later lookups by pointer would only find the
    // first.
    if (!drive || Find(drive)) continue;
    tagHtreeAlarmInfo info;
    info.drive = drive;
    int words[3];
    ReadFaultWords(*drive, words);
    // A drive that is not a ZQ5500, or has no readable active fault bit, gets one plain row, so
    // each entry starts with at least one slot.
    if (!IsZQ5500(*drive) || !AppendFaultBitRows(info, words, false)) {
      info.hTreeItem.push_back(AppendRow(*drive));
      info.texts.emplace_back();
    }
    m_AlarmInfoList.push_back(std::move(info));
    // Has to follow the push_back, because UpdateLinkState finds the entry through the list.
    UpdateLinkState(drive, drive->m_connState.load());
  }
}

void CStatusRows::AddMachine(CMachine* drive) {
  if (!drive || Find(drive)) return;
  tagHtreeAlarmInfo info;
  info.drive = drive;
  info.hTreeItem.push_back(AppendRow(*drive));
  info.texts.emplace_back();
  m_AlarmInfoList.push_back(std::move(info));
}

void CStatusRows::ShowConnectionLoss(tagHtreeAlarmInfo& info, const std::string& text, bool keepExplanations) {
  for (int id : info.hTreeItem) {
    tagStatusViewRow* row = Row(id);
    if (!row) continue;
    row->text[1] = text;
    // Only the displayed text is cleared. info.texts is left alone, so ShowRunState can put a
    // ZQ5500's fault texts back once the link returns.
    row->text[2].clear();
    if (!keepExplanations) {
      row->text[3].clear();
      row->text[4].clear();
    }
    row->stateBk = kStatusRed;
  }
  if (IsZQ5500(*info.drive)) ResetZQ5500Panels();
}

void CStatusRows::ShowRunState(tagHtreeAlarmInfo& info) {
  const CMachine& drive = *info.drive;
  const std::string runState = drive.GetRunStateText();
  const bool faulted = Faulted(drive);
  if (!IsZQ5500(drive)) {
    tagStatusViewRow* row = info.hTreeItem.empty() ? nullptr : Row(info.hTreeItem[0]);
    if (!row) return;
    row->text[1] = runState;
    row->stateBk = kStatusWhite;
    if (!faulted) {
      SetFaultColumns(*row, {});
      return;
    }
    const int code = drive.m_faultCode[0].load();
    // In the fault state a code below 1 leaves the fault columns as they stand instead of clearing
    // them.
    if (code >= 1) SetFaultColumns(*row, FaultTextsOfCode(drive, code));
    return;
  }
  if (!faulted) {
    tagStatusViewRow* row = info.hTreeItem.empty() ? nullptr : Row(info.hTreeItem[0]);
    if (!row) return;
    row->text[1] = runState;
    SetFaultColumns(*row, {});
    return;
  }
  for (std::size_t s = 0; s < info.hTreeItem.size(); ++s) {
    tagStatusViewRow* row = Row(info.hTreeItem[s]);
    if (!row) continue;
    row->text[1] = runState;
    // The index is valid because each slot in hTreeItem has its entry in texts.
    SetFaultColumns(*row, info.texts[s]);
    row->stateBk = kStatusRed;
  }
}

void CStatusRows::UpdateLinkState(CMachine* drive, int state) {
  tagHtreeAlarmInfo* info = Find(drive);
  if (!info) return;
  switch (state) {
    case kConnOffline: ShowConnectionLoss(*info, GetLangText("IDS_CFormviewStatus_str2"), false); break;
    case kConnConnecting: ShowConnectionLoss(*info, GetLangText("IDS_CFormviewAlarm_str6"), true); break;
    // Any state other than offline and connecting shows the run state.
    default: ShowRunState(*info); break;
  }
}

void CStatusRows::UpdateRunState(CMachine* drive) {
  tagHtreeAlarmInfo* info = Find(drive);
  if (!info) return;
  const std::string runState = drive->GetRunStateText();
  const bool faulted = Faulted(*drive);
  const tagFaultTexts noFault = FaultTextsOfCode(*drive, 0);
  for (int id : info->hTreeItem) {
    tagStatusViewRow* row = Row(id);
    if (!row) continue;
    row->text[1] = runState;
    row->stateBk = kStatusWhite;
    // During a fault the columns are left alone here; UpdateFaults fills them.
    if (!faulted) SetFaultColumns(*row, noFault);
  }
}

void CStatusRows::UpdateFaults(CMachine* drive) {
  tagHtreeAlarmInfo* info = Find(drive);
  if (!info || !Faulted(*drive)) return;
  if (!IsZQ5500(*drive)) {
    const int code = drive->m_faultCode[0].load();
    tagStatusViewRow* row = info->hTreeItem.empty() ? nullptr : Row(info->hTreeItem[0]);
    // A negative code changes nothing, while code 0 is looked up like the others.
    if (code < 0 || !row) return;
    SetFaultColumns(*row, FaultTextsOfCode(*drive, code));
    return;
  }
  // Drops the additional rows first, so that slot 0 remains to be reused if no fault bit turns out
  // to be active.
  DeleteRows(*info, 1);
  int words[3];
  ReadFaultWords(*drive, words);
  // The same conditions as in AppendFaultBitRows, tested before slot 0 is deleted: if that call
  // then added nothing, the drive would be left without a row.
  const bool unread = FaultWordUnread(words[0]) || FaultWordUnread(words[1]) || FaultWordUnread(words[2]);
  if (!unread && !ZQ5500FaultRows(words).empty()) {
    DeleteRows(*info, 0);
    AppendFaultBitRows(*info, words, true);
  } else {
    if (info->hTreeItem.empty()) {
      info->hTreeItem.push_back(AppendRow(*drive));
      info->texts.emplace_back();
    }
    // The fault is gone: the link-state refresh below must not bring back the texts of the
    // fault this row showed before.
    info->texts[0] = {};
    if (tagStatusViewRow* row = Row(info->hTreeItem[0])) {
      row->text[0] = DriveNameOf(*drive);
      row->text[2].clear();
      row->text[3].clear();
    }
  }
  // Must come last: freshly appended rows have neither state text nor background colour until this
  // call sets them.
  UpdateLinkState(drive, drive->m_connState.load());
}
