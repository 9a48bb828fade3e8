/*
 * Keeps three things in step: the selection keys in g_OsciSelect, the channel records in
 * g_OsciStore and the rows of the channel list. RebuildChannels turns new keys into records and
 * rows, RefreshValues fills the cells from the plot, and RemoveRows and DeleteSelectedChannel take
 * channels out again. A row finds its record by the slot packed into its item data, so row number
 * and slot may differ. While sampling runs, the enabled records also yield the selection words
 * sent to the drives.
 */
#include "app/scope/channels/osci_channel_rows.h"

#include <algorithm>
#include <bit>

#include "app/model/machine.h"
#include "app/model/model_tables.h"
#include "app/scope/chart/TrendPlot.h"
#include "app/scope/chart/channel_value.h"
#include "app/scope/files/trend_signal_row.h"

namespace {

constexpr int kDriveName = 0;
constexpr int kSignalKindBits = 1;

// Null for a missing table or a row outside it. Callers also use it to test whether a key still
// points at a signal.
const tagSignalEntry* SignalRow(const tagSignalTable* table, int row) {
  if (!table || row < 0 || row >= std::min<int>(table->count, MAX_SIGNALS)) return nullptr;
  return &table->entries[static_cast<std::size_t>(row)];
}

std::string DrivePart(const tagOsciChannel& c) {
  // A name without a backslash is returned whole, since substr accepts npos as its length.
  const std::string name = OsciTextGet(c.szName);
  return name.substr(kDriveName, name.find('\\'));
}

// The scaling block of a new record from its signal row; kind 0 keeps the reset values.
void ApplyScaling(tagOsciChannel& c, const tagSignalEntry& s, const IOsciChannelDrives& drives, int position) {
  switch (s.scalingKind) {
    case 1:
    case 3:
      c.nFullScale = s.scalingKind == 1 ? 4096 : 16384;
      // For kinds 1 and 3 the first term's code is no parameter number but the bits of a float:
      // 0x3F800000 gives 1.0.
      c.fFactor = std::bit_cast<float>(s.terms[0].code);
      c.nPrecision = s.value4;
      return;
    case 2:
    case 4:
    case 5:
    case 6: {
      // These kinds refer to live drive parameters. A term without a factor of its own gets flag 0
      // and factor 0.0.
      const int refs = OsciBindReferences(c, s, drives, position);
      for (int j = 0; j < refs; ++j) {
        c.bRefFactor[j] = s.termHasFactor[static_cast<std::size_t>(j)] ? 1 : 0;
        c.fRefFactor[j] = c.bRefFactor[j] ? s.termFactor[static_cast<std::size_t>(j)] : 0.0f;
      }
      c.nFullScale = s.scalingKind == 2 ? 4096 : s.scalingKind == 4 ? 16384 : s.scalingKind == 5 ? 32767 : 2896;
      c.nPrecision = s.value4;
      return;
    }
    default: return;
  }
}

// Relies on the numeric order of the columns. The latest-value column falls in the range too,
// which is why OsciHexCell tests for it first.
bool IsCursorColumn(int column) { return column >= kOsciColLatest && column <= kOsciColDelta; }

}  // namespace

// Points each reference of the channel at a live drive parameter and returns how many terms were
// handled. A code holds the group in bits 16 to 23 and the index in the low byte: 0x00050003 is
// group 5, index 3. A parameter the drive lacks leaves a null pointer but still counts.
int OsciBindReferences(tagOsciChannel& c, const tagSignalEntry& s, const IOsciChannelDrives& drives, int position) {
  const int refs = std::clamp(s.termCount, 0, std::min<int>(kOsciReferenceSlots, MAX_SIGNAL_TERMS));
  for (int j = 0; j < refs; ++j) {
    const int group = (s.terms[static_cast<std::size_t>(j)].code >> 16) & 0xFF;
    const int index = s.terms[static_cast<std::size_t>(j)].code & 0xFF;
    c.pRefValue[j] = drives.ParaValue(position, group, index);
    c.nRefScale[j] = drives.ParaScale(position, group, index);
  }
  return refs;
}

std::string COsciPlotRowTexts::CellText(int slot, int column) {
  switch (column) {
    case kOsciColName: return m_plot.GetChannelName(slot);
    case kOsciColLink: return m_plot.GetLinkStateText(slot);
    case kOsciColRun: return m_plot.GetRunStateText(slot);
    case kOsciColLatest: return m_plot.GetLatestValue(slot);
    case kOsciColCursorA: return m_plot.GetValueAtCursorA(slot);
    case kOsciColCursorB: return m_plot.GetValueAtCursorB(slot);
    case kOsciColDelta: return m_plot.GetCursorDelta(slot);
    // The time span belongs to the cursors, not to a channel, so the slot plays no part.
    case kOsciColSpan: return m_plot.GetCursorTimeSpan();
    case kOsciColMax: return m_plot.GetMaxValue(slot);
    case kOsciColMin: return m_plot.GetMinValue(slot);
    default: return {};
  }
}

// A row that is gone also gives 0, so the result does not tell whether the signal exists.
int OsciSignalBit(const tagSignalTable* table, int row) {
  const tagSignalEntry* s = SignalRow(table, row);
  return s ? osci_files::SignalBit(*s) : 0;
}

// The position counts as well as the identity: of two drives with the same name, link kind, model
// and version, only the one at the channel's own number matches.
bool OsciChannelBelongs(const tagOsciChannel& c, const tagOsciDriveIdentity& drive, int position) {
  return c.nDriveNo == position + 1 && drive.name == DrivePart(c) && drive.linkKind == c.nLinkType &&
         drive.model == OsciTextGet(c.szModel) && drive.version == OsciTextGet(c.szVersion);
}

std::string OsciHexCell(const std::string& text, int column) {
  const enOsciListCell cell = column == kOsciColLatest ? enOsciListCell::Latest
                              : IsCursorColumn(column) ? enOsciListCell::Cursor
                                                       : enOsciListCell::Statistic;
  return OsciListCellText(text, 16, cell);
}

// Fills the drive's selection block. The word index is the channel's select address less that of
// the table's first row, and the word holds slot + 1, so 0 means nothing selected. With a base of
// 100, slot 2 at address 103 puts 3 into word 3. If two channels share a word, the higher slot
// stays. False when the table has no rows or no word was set.
bool OsciDriveSelection(const IOsciChannelDrives& drives, int position, OsciSelectionWords& words) {
  words.fill(0);
  const tagSignalEntry* first = SignalRow(drives.SignalTable(position), 0);
  if (!first) return false;
  const int base = osci_files::SignalSelectSlot(*first);
  bool any = false;
  for (int k = 0; k < kOsciChannelSlots; ++k) {
    const tagOsciChannel& c = g_OsciStore.Channel[k];
    if (!c.bEnabled || c.nDriveNo != position + 1) continue;
    const int word = c.nSelectAddr - base;
    // A selection slot outside the block would write past it.
    if (word < 0 || word >= kOsciSelectionWords) continue;
    words[static_cast<std::size_t>(word)] = static_cast<std::uint16_t>(k + 1);
    any = true;
  }
  return any;
}

// Callers must test for a negative result before they index the store with it.
int COsciChannelRows::SlotOfRow(int row) const {
  if (row < 0 || row >= m_list.RowCount()) return -1;
  const int slot = OsciItemSlot(m_list.ItemData(row));
  return slot < kOsciChannelSlots ? slot : -1;
}

// Works in one of two ways. With a history or a fault upload shown, the store already holds the
// channels and the list is rebuilt from it in slot order. Otherwise existing rows stay, and only
// keys marked new get a channel, each in the first slot that is not enabled.
void COsciChannelRows::RebuildChannels() {
  m_hooks.ClearWriteBack();
  if (g_bOsciHistoryShown || g_bOsciFaultUpload) {
    m_list.DeleteAllRows();
    const int n = std::clamp<int>(g_OsciStore.nChannels, 0, kOsciChannelSlots);
    m_nRows = n;
    for (int k = 0; k < n; ++k) {
      tagOsciChannel& c = g_OsciStore.Channel[k];
      m_list.AppendRow(OsciItemData(c.nRow, k), c.crColour);
      const int row = m_list.RowCount() - 1;
      m_list.SetText(row, kOsciColName, OsciTextGet(c.szName));
      m_list.SetText(row, kOsciColUnit, OsciTextGet(c.szUnit));
      c.bShown = 1;
    }
  } else {
    int keys = 0;
    // Counts old and new keys alike, because the result becomes the total number of channels, not
    // the number added.
    for (const tagOsciSelect& e : g_OsciSelect) keys += e.nKey != 0 ? 1 : 0;
    for (int i = 0; i < kOsciChannelSlots; ++i) {
      tagOsciSelect& e = g_OsciSelect[i];
      if (!e.bNew || !e.nKey) continue;
      int slot = 0;
      while (slot < kOsciChannelSlots && g_OsciStore.Channel[slot].bEnabled) ++slot;
      const int position = OsciKeyDrive(e.nKey) - 1;
      // A key whose drive or signal row is gone makes no channel and is not counted.
      if (slot == kOsciChannelSlots || position < 0 || position >= m_drives.DriveCount() ||
          !SignalRow(m_drives.SignalTable(position), OsciKeyRow(e.nKey))) {
        --keys;
        continue;
      }
      MakeChannel(i, slot);
    }
    g_OsciStore.nChannels = keys;
    m_nRows = keys;
  }
  if (m_hooks.IsSampling()) SendSelections();
  if (!g_bOsciFaultUpload) {
    RefreshValues();
    m_hooks.InvalidateAxisMargins();
  }
  RenumberOrder();
}

// The caller must have checked that the key's drive and signal row exist and that the slot is
// free; the signal row is dereferenced here without a test.
void COsciChannelRows::MakeChannel(int entry, int slot) {
  tagOsciSelect& e = g_OsciSelect[entry];
  const int row = OsciKeyRow(e.nKey);
  const int driveNo = OsciKeyDrive(e.nKey);
  const int position = driveNo - 1;
  // The reset comes first: the new row takes its colour from the record, and ApplyScaling leaves
  // the reset values in place for some signals.
  ResetOsciChannel(g_OsciStore.Channel, slot);
  tagOsciChannel& c = g_OsciStore.Channel[slot];
  m_list.AppendRow(OsciItemData(row, slot), c.crColour);
  c.bShown = 1;
  c.bEnabled = 1;
  c.nRow = row;

  const tagSignalEntry& s = *SignalRow(m_drives.SignalTable(position), row);
  const tagOsciDriveIdentity drive = m_drives.Identity(position);
  std::string name = drive.name + "\\" + s.name;
  // Signals of this kind carry the parameter's current option as a third name part,
  // drive\signal\option. DrivePart is unaffected, as it cuts at the first backslash.
  if (osci_files::SignalKind(s) == kSignalKindBits) {
    const std::string option = m_drives.OptionText(position, row);
    if (!option.empty()) name += "\\" + option;
  }
  OsciTextSet(c.szName, name);
  OsciTextSet(c.szUnit, s.unit);
  const int listRow = m_list.RowCount() - 1;
  m_list.SetText(listRow, kOsciColName, name);
  m_list.SetText(listRow, kOsciColUnit, OsciTextGet(c.szUnit));

  c.nScaleMax = s.value6;
  c.nScaleMin = s.value7;
  c.nKind = osci_files::SignalKind(s);
  c.sScale = static_cast<std::int16_t>(s.sign);
  c.sRadix = static_cast<std::int16_t>(s.radix);
  c.nRegister = osci_files::SignalRegister(s);
  c.nSelectAddr = osci_files::SignalSelectSlot(s);
  c.nScaleKind = s.scalingKind;
  c.nBit = osci_files::SignalBit(s);
  c.bCanInvert = osci_files::SignalCanInvert(s);
  c.nDriveNo = driveNo;
  OsciTextSet(c.szModel, drive.model);
  OsciTextSet(c.szVersion, drive.version);
  c.bInvert = 0;
  // Points into the drive's signal table, not at a copy, so the table must outlive the channel or
  // the pointer be replaced.
  c.pSignal = &s;
  c.nLinkType = drive.linkKind;
  ApplyScaling(c, s, m_drives, position);
  // Without this the next RebuildChannels would make a second channel from the same key.
  e.bNew = 0;
}

void COsciChannelRows::SendSelections() {
  for (int position = 0; position < m_drives.DriveCount(); ++position) {
    if (m_drives.ChannelCount(position) == 0 || !m_drives.Sampling(position)) continue;
    OsciSelectionWords words{};
    // A drive with no word set is sent nothing, rather than an empty block.
    if (OsciDriveSelection(m_drives, position, words)) m_hooks.SendSelection(position, words);
  }
}

void COsciChannelRows::RefreshValues() {
  if (g_bMachineListChanging) return;
  const int n = std::min<int>(g_OsciStore.nChannels, m_list.RowCount());
  for (int row = 0; row < n; ++row)
    if (const int slot = SlotOfRow(row); slot >= 0) WriteRow(row, slot);
}

void COsciChannelRows::WriteRow(int row, int slot) {
  const tagOsciChannel& c = g_OsciStore.Channel[slot];
  for (int column = kOsciColName; column <= kOsciColRun; ++column) m_list.SetText(row, column, m_texts.CellText(slot, column));
  m_list.SetText(row, kOsciColSign, c.sScale < 0 ? "Y" : "N");
  m_list.SetText(row, kOsciColRadix, std::to_string(c.sRadix));
  const bool hex = c.sRadix == 16;
  // Relies on the columns from latest to minimum being consecutive. The span is a time, so it
  // keeps its plain form at radix 16.
  for (int column = kOsciColLatest; column <= kOsciColMin; ++column) {
    const std::string text = m_texts.CellText(slot, column);
    m_list.SetText(row, column, hex && column != kOsciColSpan ? OsciHexCell(text, column) : text);
  }
}

// Records where each channel now stands in the list, since slots say nothing about row order.
void COsciChannelRows::RenumberOrder() {
  for (int row = 0; row < m_list.RowCount(); ++row)
    if (const int slot = SlotOfRow(row); slot >= 0) g_OsciStore.Channel[slot].nOrder = row;
}

void COsciChannelRows::OnMachineValues(int position, LPARAM lParam) {
  if (position < 0 || g_bMachineListChanging) return;
  if (m_drives.ConnState(position) == kConnOnline && m_drives.Identity(position).linkKind == 0 &&
      m_drives.Sampling(position) && m_drives.ChannelCount(position) > 0) {
    // The low 16 bits name the register: 0x00123004 gives 0x3004.
    const int reg = static_cast<int>(static_cast<std::uint32_t>(lParam) & 0xFFFF);
    int count = 0;
    const int first = m_drives.StatusBlock(position, reg, count);
    if (first > 1000) return;
    for (int k = 0; k < kOsciChannelSlots; ++k) {
      const tagOsciChannel& c = g_OsciStore.Channel[k];
      if (!c.bEnabled || c.nDriveNo != position + 1 || c.nRegister != reg) continue;
      m_hooks.AddSerialSample(first, position, first + count);
      if (m_hooks.SerialSteps(position) < 50) m_hooks.ResetCursors();
      // One sample covers the whole block, for example rows 40 up to 46 for first 40 and count 6.
      // Going on would add the same block again for each further channel on this register.
      break;
    }
  }
  if (!g_bOsciFaultUpload) RefreshValues();
}

void COsciChannelRows::OnMachineLinkState(int position, int state) {
  if (position < 0 || position >= m_drives.DriveCount() || g_bMachineListChanging) return;
  // The stop hooks run before the refresh, so the cells are written from the state they leave
  // behind.
  if (state == kConnOffline) {
    m_hooks.OnMachineStopped(position);
    m_hooks.StopMachine(position);
  }
  RefreshValues();
}

void COsciChannelRows::RemoveRows(const std::array<bool, kOsciChannelSlots>& slots, bool clearKeys) {
  for (int k = 0; k < kOsciChannelSlots; ++k) {
    if (!slots[static_cast<std::size_t>(k)]) continue;
    // Must precede the reset, because ClearKey rebuilds the key from the record's drive number and
    // row.
    if (clearKeys) ClearKey(g_OsciStore.Channel[k]);
    ResetOsciChannel(g_OsciStore.Channel, k);
    if (g_OsciStore.nChannels > 0) --g_OsciStore.nChannels;
  }
  // Runs from the bottom up, since a deletion shifts the rows below it. The slots come from the
  // item data, so the records may already be reset.
  for (int row = m_list.RowCount() - 1; row >= 0; --row) {
    const int slot = SlotOfRow(row);
    if (slot >= 0 && slots[static_cast<std::size_t>(slot)]) m_list.DeleteRow(row);
  }
  m_nRows = m_list.RowCount();
}

// Rebuilds the key from drive number, bit and row, and empties each entry that equals it. The bit
// is read from the drive's present signal table, not from the record.
void COsciChannelRows::ClearKey(const tagOsciChannel& c) {
  const int bit = OsciSignalBit(m_drives.SignalTable(c.nDriveNo - 1), c.nRow);
  const std::uint32_t key = MakeOsciKey(c.nDriveNo, bit, c.nRow);
  for (tagOsciSelect& e : g_OsciSelect)
    if (e.nKey == key) e = tagOsciSelect{};
}

void COsciChannelRows::RemoveOrphanChannels() {
  std::array<bool, kOsciChannelSlots> marked{};
  for (int row = 0; row < m_list.RowCount(); ++row) {
    const int k = SlotOfRow(row);
    if (k < 0) continue;
    const tagOsciChannel& c = g_OsciStore.Channel[k];
    bool kept = false;
    for (int i = 0; i < m_drives.DriveCount() && !kept; ++i) kept = OsciChannelBelongs(c, m_drives.Identity(i), i);
    if (!kept) marked[static_cast<std::size_t>(k)] = true;
  }
  // The keys stay: an orphan's drive number may by now stand for another drive, whose selection a
  // rebuilt key could clear.
  RemoveRows(marked, false);
}

// Call this while the drive is still at its position, because its identity and signal table are
// looked up there.
void COsciChannelRows::RemoveMachineChannels(int position) {
  if (position < 0 || position >= m_drives.DriveCount()) return;
  const tagOsciDriveIdentity drive = m_drives.Identity(position);
  std::array<bool, kOsciChannelSlots> marked{};
  for (int row = 0; row < m_list.RowCount(); ++row) {
    const int k = SlotOfRow(row);
    if (k >= 0 && OsciChannelBelongs(g_OsciStore.Channel[k], drive, position)) marked[static_cast<std::size_t>(k)] = true;
  }
  RemoveRows(marked, true);
}

// Removes the selected row together with its key, zoom range and record. Returns false, with
// nothing changed, when no valid row is selected.
bool COsciChannelRows::DeleteSelectedChannel() {
  const int row = m_list.SelectedRow();
  const int k = SlotOfRow(row);
  if (k < 0) return false;
  tagOsciChannel& c = g_OsciStore.Channel[k];
  // Saved now because c refers to the record that is reset further down, while the drive is needed
  // after that.
  const int position = c.nDriveNo - 1;
  const bool hasDrive = position >= 0 && position < m_drives.DriveCount();
  if (hasDrive) {
    ClearKey(c);
    m_drives.SetChannelCount(position, std::max(0, m_drives.ChannelCount(position) - 1));
  }
  tagOsciZoomRange& zoom = g_OsciStore.ZoomRange[k];
  if (zoom.bActive && g_OsciStore.nZoomActive > 0) --g_OsciStore.nZoomActive;
  zoom = tagOsciZoomRange{};
  // Done before the deletion, while row + 1 still names the following row. Deleting the last row
  // selects no other.
  if (row + 1 < m_list.RowCount()) m_list.SelectRow(row + 1);
  m_list.DeleteRow(row);
  ResetOsciChannel(g_OsciStore.Channel, k);
  if (g_OsciStore.nChannels > 0) --g_OsciStore.nChannels;
  m_nRows = m_list.RowCount();
  m_hooks.InvalidateAxisMargins();
  if (m_hooks.IsSampling() && hasDrive) {
    OsciSelectionWords words{};
    // The count was lowered above and the record is already reset. A drive that had one channel
    // therefore stops, and one that had three gets a block with the remaining two.
    if (m_drives.ChannelCount(position) == 0) {
      m_hooks.StopMachine(position);
    } else if (OsciDriveSelection(m_drives, position, words)) {
      m_hooks.SendSelection(position, words);
    }
  } else if (!m_hooks.IsSampling()) {
    m_hooks.ClearWriteBack();
  }
  if (g_OsciStore.nChannels == 0) {
    m_hooks.ClearChartData();
    // With the flag down, RebuildChannels works from the selection keys again unless a history is
    // shown.
    g_bOsciFaultUpload = 0;
  }
  RenumberOrder();
  return true;
}
