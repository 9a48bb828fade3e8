#pragma once
// The channel list of the oscilloscope's list bar: a report list with a check box per row, a
// colour mark in column 1 that stays visible on the selection, text and background colours per
// cell, rows that move with everything they carry, no sorting and no cell editing. The space key
// never toggles a check box; clicking a check box selects that row alone. A double-click on the
// sign or radix column flips the cell and reports the change, on any other column but 0 it asks
// for the signal's properties. Rows and their item data belong to the list bar.
#include <QTreeWidget>

#include <functional>
#include <string>

#include "app/scope/channels/osci_channel_rows.h"

class CReportCtrl : public QTreeWidget, public IOsciChannelList {
  Q_OBJECT

 public:
  static constexpr int kControlId = 1113;
  // The state flags of GetItemStates / SetItemStates.
  enum : int {
    kSelected = 2,
    kNotSelected = 4,
    kChecked = 8,
    kNotChecked = 16,
    kFocused = 0x20,
    kNotFocused = 0x40
  };

  explicit CReportCtrl(QWidget* parent = nullptr);

  // ---- IOsciChannelList ----
  int RowCount() const override { return topLevelItemCount(); }
  std::uint32_t ItemData(int row) const override;
  void AppendRow(std::uint32_t itemData, COLORREF colour) override;
  void DeleteRow(int row) override;
  void DeleteAllRows() override;
  void SetText(int row, int column, const std::string& text) override;
  int SelectedRow() const override;
  void SelectRow(int row) override;

  void SetItemData(int row, std::uint32_t value);
  std::string ItemText(int row, int column) const;
  // The colour mark (column 1) of a row, or of every row for -1; -1 as colour: the window's.
  void SetItemBkColor(int row, COLORREF colour);
  COLORREF ItemBkColor(int row, int column) const;
  void SetItemTextColor(int row, int column, COLORREF colour);
  // Moves a row with its texts, check box, colours, item data and selection; the new index,
  // or -1 when from is not a row. The target is clamped to the rows.
  int MoveItem(int from, int to);
  int GetItemStates(int row) const;
  void SetItemStates(int row, int states);
  bool IsChecked(int row) const;
  int GetColumnCount() const { return columnCount(); }
  void FitToParent();

  // A double-click on the sign (13) or radix (14) column, after the cell was flipped:
  // direction 1 when the old text was "Y" (or "10").
  std::function<void(int direction, int column, int slot)> onFormatToggled;
  // A double-click on another column but 0.
  std::function<void(int row, int slot)> onProperties;
  // A row's check box changed by the user (not while rows move).
  std::function<void(int row, bool checked)> onCheckChanged;

  // The last toggle, as recorded.
  int m_nToggleRow = -1;
  int m_nToggleColumn = 0;
  int m_nToggleSlot = -1;
  int m_nToggleIndex = 0;

 protected:
  void keyPressEvent(QKeyEvent* e) override;

 private:
  void OnItemChanged(QTreeWidgetItem* item, int column);
  void OnDoubleClicked(QTreeWidgetItem* item, int column);
  QTreeWidgetItem* Row(int row) const { return topLevelItem(row); }

  bool m_bMoving = false;
};
