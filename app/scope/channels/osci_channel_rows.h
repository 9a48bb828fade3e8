#pragma once
// The channel list's rows and the channel records behind them, kept in step: rows made from the
// selection keys (or mirrored from the records while a recording is shown or a fault waveform
// arrives), their value cells refreshed (hexadecimal for radix 16), the display order numbered
// from the row order, and channels removed when their drive is gone, changed its link or the
// user deletes one. No Qt: the list bar hands its report control in as IOsciChannelList.
//
// Every row's item data is the signal row << 16 | the record's slot; rows and slots are not in
// the same order (a new channel takes the first free slot, its row is appended, rows move).
#include <array>
#include <cstdint>
#include <string>

#include "app/scope/channels/osci_channel_drives.h"
#include "app/scope/osci_store.h"
#include "platform/wintypes.h"

class CTrendPlot;

constexpr std::uint32_t OsciItemData(int signalRow, int slot) {
  return (static_cast<std::uint32_t>(signalRow) << 16) | (static_cast<std::uint32_t>(slot) & 0xFFFFu);
}
constexpr int OsciItemSlot(std::uint32_t data) { return static_cast<int>(data & 0xFF); }
constexpr int OsciItemSignalRow(std::uint32_t data) { return static_cast<int>(data >> 16); }

// The channel list's columns.
enum enOsciListColumn : int {
  kOsciColShown = 0,
  kOsciColColour = 1,
  kOsciColName = 2,
  kOsciColLink = 3,
  kOsciColRun = 4,
  kOsciColLatest = 5,
  kOsciColCursorA = 6,
  kOsciColCursorB = 7,
  kOsciColDelta = 8,
  kOsciColSpan = 9,
  kOsciColMax = 10,
  kOsciColMin = 11,
  kOsciColUnit = 12,
  kOsciColSign = 13,
  kOsciColRadix = 14,
  kOsciListColumns = 15,
};

// The rows of the list as the logic sees them (the report control, or a vector in tests).
class IOsciChannelList {
 public:
  virtual ~IOsciChannelList() = default;
  virtual int RowCount() const = 0;
  // 0 for a row that does not exist.
  virtual std::uint32_t ItemData(int row) const = 0;
  // Appends a row with its check box set and the colour mark.
  virtual void AppendRow(std::uint32_t itemData, COLORREF colour) = 0;
  virtual void DeleteRow(int row) = 0;
  virtual void DeleteAllRows() = 0;
  virtual void SetText(int row, int column, const std::string& text) = 0;
  // -1 without a selection.
  virtual int SelectedRow() const = 0;
  virtual void SelectRow(int row) = 0;
};

// The texts of columns 2 to 11 for a channel slot, as the chart's plot side words them.
class IOsciRowTexts {
 public:
  virtual ~IOsciRowTexts() = default;
  virtual std::string CellText(int slot, int column) = 0;
};
// The plot side's texts.
class COsciPlotRowTexts final : public IOsciRowTexts {
 public:
  explicit COsciPlotRowTexts(CTrendPlot& plot) : m_plot(plot) {}
  std::string CellText(int slot, int column) override;

 private:
  CTrendPlot& m_plot;
};

// One drive's selection words: the word of a signal's selection slot (counted from the first
// signal row's) holds the channel's slot + 1.
inline constexpr int kOsciSelectionWords = 128;
using OsciSelectionWords = std::array<std::uint16_t, kOsciSelectionWords>;

// What the rows' logic calls in the view and the sampling beside it. The defaults do nothing.
class IOsciChannelHooks {
 public:
  virtual ~IOsciChannelHooks() = default;
  // The view's m_bCanWriteBack is cleared.
  virtual void ClearWriteBack() {}
  virtual void InvalidateAxisMargins() {}
  virtual bool IsSampling() const { return false; }
  // The drive's selection changed while it samples.
  virtual void SendSelection(int position, const OsciSelectionWords& words) {
    (void)position;
    (void)words;
  }
  // The drive (position) ends its sampling, or stopped by itself.
  virtual void StopMachine(int position) { (void)position; }
  virtual void OnMachineStopped(int position) { (void)position; }
  // The last channel went: the chart forgets its samples.
  virtual void ClearChartData() {}
  // A serial drive's polled status values from status row `row` up to `endRow` become samples.
  virtual void AddSerialSample(int row, int position, int endRow) {
    (void)row;
    (void)position;
    (void)endRow;
  }
  // The serial step counter of the drive.
  virtual int SerialSteps(int position) const {
    (void)position;
    return 0;
  }
  virtual void ResetCursors() {}
};

// The record's live references to the parameters its signal row's scaling names, at the drive's
// position; the number of references.
int OsciBindReferences(tagOsciChannel& c, const tagSignalEntry& s, const IOsciChannelDrives& drives, int position);
// The signal row's bit number as the selection key holds it.
int OsciSignalBit(const tagSignalTable* table, int row);
// Whether the record belongs to the drive at position: same name, link kind, model and version,
// and its drive number names that position.
bool OsciChannelBelongs(const tagOsciChannel& c, const tagOsciDriveIdentity& drive, int position);
// The text of a value cell for radix 16: the text read as a number, truncated and kept inside
// 32 bits; the newest value as "0x%04X", the others as "0x%X". The newest and the cursor values
// stay empty when their text is.
std::string OsciHexCell(const std::string& text, int column);
// The drive's selection words; false when no channel record of the drive has a word there.
bool OsciDriveSelection(const IOsciChannelDrives& drives, int position, OsciSelectionWords& words);

class COsciChannelRows {
 public:
  COsciChannelRows(IOsciChannelList& list, IOsciChannelDrives& drives, IOsciRowTexts& texts,
                   IOsciChannelHooks& hooks)
      : m_list(list), m_drives(drives), m_texts(texts), m_hooks(hooks) {}

  // Records and rows for new selection keys; all rows anew from the records while a recording
  // is shown or a fault waveform is uploaded. Then the values and the display order.
  void RebuildChannels();
  // Columns 2 to 11, 13 and 14 of every row; nothing while the drive list changes.
  void RefreshValues();
  // Each row's record takes the row's index as its display order.
  void RenumberOrder();
  // The slot of a row (its item data's low byte); -1 for no row or a slot beyond the store.
  int SlotOfRow(int row) const;

  // A drive's status reply (WM_DRIVE_STATUS lParam: count << 16 | first register) and link state.
  void OnMachineValues(int position, LPARAM lParam);
  void OnMachineLinkState(int position, int state);
  // Channels whose drive no longer is in the project (by the belonging rule) lose record and
  // row; their keys stay.
  void RemoveOrphanChannels();
  // Every channel of the drive loses record, row and selection key.
  void RemoveMachineChannels(int position);
  // The selected row's channel loses key, record and row; true when a row was deleted.
  bool DeleteSelectedChannel();

  std::int32_t m_nRows = 0;

 private:
  void MakeChannel(int entry, int slot);
  void WriteRow(int row, int slot);
  // Deletes the marked rows bottom up and resets their slots; clearKeys also frees the keys.
  void RemoveRows(const std::array<bool, kOsciChannelSlots>& slots, bool clearKeys);
  void ClearKey(const tagOsciChannel& c);
  void SendSelections();

  IOsciChannelList& m_list;
  IOsciChannelDrives& m_drives;
  IOsciRowTexts& m_texts;
  IOsciChannelHooks& m_hooks;
};
