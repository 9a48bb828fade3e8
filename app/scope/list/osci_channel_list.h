#pragma once
// The channel list bar's rows, without a widget: one row per oscilloscope channel, bound to its
// channel record by the item data (signal row << 16 | slot), with the texts of the 15 columns,
// the colour mark and the check box; and the bar's reaction to drive events and the removal of
// channels whose drive is gone. The bar's report control shows Rows(). User-interface thread.
#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "app/scope/osci_store.h"
#include "platform/wintypes.h"

class CMachine;
class COsciSampling;
class CTrendPlot;

constexpr int kOsciListColumns = 15;

struct tagOsciListRow {
  std::uint32_t itemData = 0;  // signal row << 16 | slot
  COLORREF colour = 0;
  bool checked = true;
  std::array<std::string, kOsciListColumns> text;
};

constexpr std::uint32_t OsciRowItemData(int row, int slot) {
  return (static_cast<std::uint32_t>(row) << 16) | (static_cast<std::uint32_t>(slot) & 0xFFFF);
}
constexpr int OsciRowSlot(std::uint32_t itemData) { return static_cast<int>(itemData & 0xFF); }

class COsciChannelList {
 public:
  // view: the sampling control (null while the oscilloscope view does not exist).
  COsciChannelList(CTrendPlot& plot, COsciSampling* view);

  // New selection keys become channel records and rows; while a recording is shown or a fault
  // waveform is uploaded, the rows mirror the first nChannels records instead.
  void RebuildChannels();
  // Columns 2 to 11, 13 and 14 of every row (hexadecimal for radix 16).
  void RefreshValues();
  // nOrder of each row's channel = its row index.
  void RenumberOrder();
  void DeleteAllRows() { m_rows.clear(); }

  // A status reply (WM_DRIVE_STATUS lParam: count << 16 | first register) of a drive.
  void OnMachineValues(CMachine* drive, LPARAM lParam);
  void OnMachineLinkState(CMachine* drive, int state);
  // Removes records and rows of channels that belong to no drive of the project any more.
  void RemoveOrphanChannels();
  // Removes records, rows and selection keys of the drive's channels.
  void RemoveMachineChannels(CMachine* drive);

  void SetCurrentMachine(CMachine* drive) { m_pMachine = drive; }
  CMachine* CurrentMachine() const { return m_pMachine; }
  const std::vector<tagOsciListRow>& Rows() const { return m_rows; }
  // The chart's value-axis margins and its cursors, which the bar asks the view to repaint or
  // put back (no-ops until the view sets them).
  std::function<void()> invalidateAxisMargins;
  std::function<void()> resetCursors;

 private:
  // The channel in slot k belongs to the drive at position (from 0): name, link kind, model,
  // table version and drive number all match.
  static bool BelongsTo(const tagOsciChannel& c, const CMachine& drive, int position);
  bool CreateChannel(int entry);
  void AppendRow(int slot);
  // Resets the marked slots (and clears their keys when asked) and deletes the marked rows.
  void RemoveMarked(const std::array<bool, kOsciChannelSlots>& slots, bool clearKeys);

  CTrendPlot& m_plot;
  COsciSampling* m_pView;
  CMachine* m_pMachine = nullptr;
  std::vector<tagOsciListRow> m_rows;
};
