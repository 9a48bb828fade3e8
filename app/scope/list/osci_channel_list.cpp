/*
 * Turns the oscilloscope's selection keys into channel records and list rows, keeps the row texts
 * current and takes both away again when a drive goes. RebuildChannels is the way in: it either
 * mirrors the stored records or lets CreateChannel fill a free record in g_OsciStore and append
 * its row, after which RefreshValues writes the texts the chart supplies. A row reaches its record
 * only through the slot in its item data, so row index, slot and selection entry are three
 * separate numbers. Removal first marks slots, then RemoveMarked brings records, channel count and
 * rows into step.
 */
#include "app/scope/list/osci_channel_list.h"

#include <algorithm>
#include <cstdio>

#include "app/model/machine.h"
#include "app/model/machine_list.h"
#include "app/scope/chart/TrendPlot.h"
#include "app/scope/chart/channel_value.h"
#include "app/scope/osci_drive_texts.h"
#include "app/scope/sampling/osci_channel_fill.h"
#include "app/scope/sampling/osci_sampling.h"
#include "filebase/ConverterFile.h"

namespace {

// Compares pointers, not contents, and gives a position from 0, or -1 for a drive that is not in
// the list. Records hold this position plus one.
int PositionOf(const CMachine* drive) {
  const auto it = std::find(g_DriveList.begin(), g_DriveList.end(), drive);
  return it == g_DriveList.end() ? -1 : static_cast<int>(it - g_DriveList.begin());
}

// Cuts at the first backslash, so "Pump\Speed\On" gives "Pump". Without a backslash find returns
// npos and the whole name comes back.
std::string NamePrefix(const tagOsciChannel& c) {
  const std::string name = OsciTextGet(c.szName);
  return name.substr(0, name.find('\\'));
}

}  // namespace

COsciChannelList::COsciChannelList(CTrendPlot& plot, COsciSampling* view) : m_plot(plot), m_pView(view) {}

// ---- Rows ----

void COsciChannelList::AppendRow(int slot) {
  tagOsciChannel& c = g_OsciStore.Channel[slot];
  tagOsciListRow row;
  // Signal row 5 in slot 3 gives 0x00050003; the slot bits are what later leads from the row back
  // to its record.
  row.itemData = OsciRowItemData(c.nRow, slot);
  row.colour = c.crColour;
  row.checked = true;
  row.text[2] = OsciTextGet(c.szName);
  // The unit is written only here; RefreshValues leaves column 12 alone.
  row.text[12] = OsciTextGet(c.szUnit);
  m_rows.push_back(std::move(row));
}

// Builds the record and row for one selection entry. bNew is cleared only at the very end, so an
// entry that fails here stays new and is tried again by the next RebuildChannels.
bool COsciChannelList::CreateChannel(int entry) {
  tagOsciSelect& key = g_OsciSelect[entry];
  // Takes the first slot that is not enabled, which need not have the same index as the selection
  // entry.
  int slot = 0;
  while (slot < kOsciChannelSlots && g_OsciStore.Channel[slot].bEnabled) ++slot;
  if (slot == kOsciChannelSlots) return false;
  const int driveNo = OsciKeyDrive(key.nKey);
  const int row = OsciKeyRow(key.nKey);
  CMachine* drive = IsOsciDriveNo(driveNo) ? GetMachineAt(driveNo - 1) : nullptr;
  const tagSignalTable* table = drive ? BindOsciSignalTable(*drive) : nullptr;
  // Checked before the reset, so a key with an unusable drive or row leaves the free record
  // untouched. The row comes from 16 key bits and cannot be negative.
  if (!table || row >= std::min<int>(table->count, static_cast<int>(table->entries.size()))) return false;
  ResetOsciChannel(g_OsciStore.Channel, slot);
  tagOsciChannel& c = g_OsciStore.Channel[slot];
  FillOsciChannelFromRow(c, *drive, driveNo - 1, row);
  const tagSignalEntry& s = table->entries[static_cast<std::size_t>(row)];
  // The bit number becomes part of the key that RemoveMarked puts together to find the selection
  // entry again.
  c.nBit = s.value10;
  c.bInvert = 0;
  // The option text becomes a third part of the name, as in "Pump\State\On". The drive name still
  // ends at the first backslash, which BelongsTo relies on.
  if (s.flag8 == 1) {
    const std::string option = ProjectOsciDriveTexts().SignalOptionText(driveNo, row);
    if (!option.empty()) {
      std::string name = OsciTextGet(c.szName);
      name += '\\';
      name += option;
      OsciTextSet(c.szName, name);
    }
  }
  c.bShown = 1;
  // The row copies the name, so it is appended once the option text is in place.
  AppendRow(slot);
  key.bNew = 0;
  return true;
}

void COsciChannelList::RebuildChannels() {
  if (m_pView) m_pView->m_bCanWriteBack = 0;
  if (g_bOsciHistoryShown.load() || g_bOsciFaultUpload.load()) {
    m_rows.clear();
    // The count serves as a slot bound here, so it is held within 0 to 20 before it indexes the
    // records.
    const int n = std::clamp(g_OsciStore.nChannels, 0, kOsciChannelSlots);
    for (int k = 0; k < n; ++k) {
      AppendRow(k);
      g_OsciStore.Channel[k].bShown = 1;
    }
  } else {
    g_OsciStore.nChannels = static_cast<std::int32_t>(
        std::count_if(std::begin(g_OsciSelect), std::end(g_OsciSelect), [](const tagOsciSelect& s) { return s.nKey != 0; }));
    // Only entries still marked new are built, so records and rows made earlier stay as they are.
    for (int i = 0; i < kOsciChannelSlots; ++i)
      if (g_OsciSelect[i].nKey != 0 && g_OsciSelect[i].bNew) CreateChannel(i);
    if (m_pView && m_pView->IsRunning()) m_pView->ResendSelection();
  }
  if (!g_bOsciFaultUpload.load()) {
    RefreshValues();
    if (invalidateAxisMargins) invalidateAxisMargins();
  }
  // Needed on both paths, since either may have added rows whose channels have no matching nOrder
  // yet.
  RenumberOrder();
}

void COsciChannelList::RefreshValues() {
  // While the list is being renumbered, a channel's drive number may not match its drive's
  // position, so the old texts stay until a later refresh.
  if (g_bMachineListChanging.load()) return;
  const std::size_t n = std::min<std::size_t>(static_cast<std::size_t>(std::max(g_OsciStore.nChannels, 0)), m_rows.size());
  for (std::size_t i = 0; i < n; ++i) {
    tagOsciListRow& row = m_rows[i];
    const int k = OsciRowSlot(row.itemData);
    // The item data yields 8 bits, 0 to 255, while only slots 0 to 19 hold channels.
    if (k >= kOsciChannelSlots) continue;
    const tagOsciChannel& c = g_OsciStore.Channel[k];
    row.text[2] = m_plot.GetChannelName(k);
    row.text[3] = m_plot.GetLinkStateText(k);
    row.text[4] = m_plot.GetRunStateText(k);
    const int radix = c.sRadix;
    row.text[5] = OsciListCellText(m_plot.GetLatestValue(k), radix, enOsciListCell::Latest);
    row.text[6] = OsciListCellText(m_plot.GetValueAtCursorA(k), radix, enOsciListCell::Cursor);
    row.text[7] = OsciListCellText(m_plot.GetValueAtCursorB(k), radix, enOsciListCell::Cursor);
    row.text[8] = OsciListCellText(m_plot.GetCursorDelta(k), radix, enOsciListCell::Cursor);
    row.text[9] = m_plot.GetCursorTimeSpan();
    row.text[10] = OsciListCellText(m_plot.GetMaxValue(k), radix, enOsciListCell::Statistic);
    row.text[11] = OsciListCellText(m_plot.GetMinValue(k), radix, enOsciListCell::Statistic);
    row.text[13].assign(1, c.sScale < 0 ? 'Y' : 'N');
    row.text[14] = std::to_string(c.sRadix);
  }
}

void COsciChannelList::RenumberOrder() {
  for (std::size_t i = 0; i < m_rows.size(); ++i) {
    const int k = OsciRowSlot(m_rows[i].itemData);
    if (k < kOsciChannelSlots) g_OsciStore.Channel[k].nOrder = static_cast<std::int32_t>(i);
  }
}

// ---- Drive events ----

void COsciChannelList::OnMachineValues(CMachine* drive, LPARAM lParam) {
  if (!drive || g_bMachineListChanging.load()) return;
  const int position = PositionOf(drive);
  if (m_pView && position >= 0 && drive->m_connState.load() == kConnOnline && drive->GetLinkKind() == kLinkSerial &&
      drive->m_bOsciSampling && drive->m_osciChannelCount > 0) {
    // The low word is the first register: 0x00032100 stands for register 0x2100. The count in the
    // high word is not used, as GetStatusBlock supplies its own.
    const int reg = static_cast<int>(lParam & 0xFFFF);
    int count = 0;
    const int row = drive->GetStatusBlock(reg, count);
    if (row > 1000) return;
    for (int k = 0; k < kOsciChannelSlots; ++k) {
      const tagOsciChannel& c = g_OsciStore.Channel[k];
      if (c.nDriveNo != position + 1 || c.nRegister != reg) continue;
      m_pView->AddSerialSample(row, position, m_pView->Serial().Steps(position), row + count);
      if (m_pView->Serial().Steps(position) < 50 && resetCursors) resetCursors();
      // One matching channel is enough, because the call above hands over the whole block from row
      // to row + count; going on would add the same reply once more for each further match.
      break;
    }
  }
  if (!g_bOsciFaultUpload.load()) RefreshValues();
}

void COsciChannelList::OnMachineLinkState(CMachine* drive, int state) {
  if (!drive || g_bMachineListChanging.load()) return;
  const int position = PositionOf(drive);
  if (position < 0) return;
  if (state == kConnOffline && m_pView) {
    m_pView->OnMachineStopped(position);
    m_pView->StopMachine(position);
  }
  RefreshValues();
}

// ---- Removing channels ----

bool COsciChannelList::BelongsTo(const tagOsciChannel& c, const CMachine& drive, int position) {
  const CConverterFile* store = drive.m_pRecordStore.load();
  const std::string name = store ? store->GetInfo().name : std::string();
  // The number alone does not identify a drive: when drive 3 is deleted and drive 4 moves up, a
  // channel numbered 3 matches the newcomer's position, and the other fields tell them apart.
  return c.nDriveNo == position + 1 && NamePrefix(c) == name && c.nLinkType == drive.GetLinkKind() &&
         OsciTextGet(c.szModel) == drive.GetModelName() && OsciTextGet(c.szVersion) == drive.GetVersion();
}

void COsciChannelList::RemoveMarked(const std::array<bool, kOsciChannelSlots>& slots, bool clearKeys) {
  for (int k = 0; k < kOsciChannelSlots; ++k) {
    if (!slots[static_cast<std::size_t>(k)]) continue;
    const tagOsciChannel& c = g_OsciStore.Channel[k];
    if (clearKeys) {
      // The key is built before the reset below, because c refers to the live record and its drive
      // number, bit and row are wiped there.
      const std::uint32_t key = MakeOsciKey(c.nDriveNo, c.nBit, c.nRow);
      for (tagOsciSelect& s : g_OsciSelect)
        if (s.nKey == key) s = {};
    }
    ResetOsciChannel(g_OsciStore.Channel, k);
    --g_OsciStore.nChannels;
  }
  // Works from the item data alone, so it still finds the rows after their records were reset.
  std::erase_if(m_rows, [&](const tagOsciListRow& r) {
    const int k = OsciRowSlot(r.itemData);
    return k < kOsciChannelSlots && slots[static_cast<std::size_t>(k)];
  });
}

// A channel is kept only if its number equals its drive's present position plus one, so records of
// drives that moved up must be renumbered before this call or they count as orphans. Selection
// keys are left in place.
void COsciChannelList::RemoveOrphanChannels() {
  std::array<bool, kOsciChannelSlots> marked{};
  for (const tagOsciListRow& row : m_rows) {
    const int k = OsciRowSlot(row.itemData);
    if (k >= kOsciChannelSlots) continue;
    bool kept = false;
    for (int p = 0; p < static_cast<int>(g_DriveList.size()) && !kept; ++p)
      kept = BelongsTo(g_OsciStore.Channel[k], *g_DriveList[static_cast<std::size_t>(p)], p);
    marked[static_cast<std::size_t>(k)] = !kept;
  }
  RemoveMarked(marked, false);
}

// The drive must still be in g_DriveList; once it has left, its position is -1 and nothing is
// removed.
void COsciChannelList::RemoveMachineChannels(CMachine* drive) {
  const int position = PositionOf(drive);
  if (position < 0) return;
  std::array<bool, kOsciChannelSlots> marked{};
  for (const tagOsciListRow& row : m_rows) {
    const int k = OsciRowSlot(row.itemData);
    if (k < kOsciChannelSlots && BelongsTo(g_OsciStore.Channel[k], *drive, position)) marked[static_cast<std::size_t>(k)] = true;
  }
  RemoveMarked(marked, true);
}
