/*
 * Stands in for the four interfaces that the channel rows work through: the list, the drives, the
 * cell texts and the hooks. Tests set the public fields to stage a situation, run the rows, then
 * read back the stored cells and the recorded calls. Drives are addressed by a position counted
 * from 0, and a position without a drive gives neutral answers instead of failing. The drives sit
 * behind pointers, so references to them and to their signal tables stay valid while more are
 * added.
 */
#pragma once
// A channel list as a vector of rows, a project of fake drives with small signal tables, texts
// named after their cell, and hooks that record what they were asked.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/model/machine.h"
#include "app/model/model_tables.h"
#include "app/scope/channels/osci_channel_rows.h"

struct tagFakeRow {
  std::uint32_t data = 0;
  COLORREF colour = 0;
  // Holds just the columns that were written, which lets Cell tell an untouched cell from one set
  // to an empty text.
  std::map<int, std::string> cells;
};

class CFakeChannelList : public IOsciChannelList {
 public:
  int RowCount() const override { return static_cast<int>(rows.size()); }
  // A row outside the list gives 0, which is also the item data of signal row 0 in slot 0, so
  // callers must check the row count first.
  std::uint32_t ItemData(int row) const override {
    return row >= 0 && row < RowCount() ? rows[static_cast<std::size_t>(row)].data : 0;
  }
  void AppendRow(std::uint32_t itemData, COLORREF colour) override { rows.push_back({itemData, colour, {}}); }
  // The row must exist: erase is called without a range check.
  void DeleteRow(int row) override {
    rows.erase(rows.begin() + row);
    // As a list view does: the rows below move up with their selection.
    if (selected == row) selected = -1;
    else if (selected > row) --selected;
  }
  void DeleteAllRows() override {
    rows.clear();
    selected = -1;
  }
  // at() throws for a row that does not exist, so a write to a wrong row fails the test instead of
  // going unnoticed.
  void SetText(int row, int column, const std::string& text) override {
    rows.at(static_cast<std::size_t>(row)).cells[column] = text;
  }
  int SelectedRow() const override { return selected; }
  void SelectRow(int row) override { selected = row; }
  // Returns "<unset>" for a column never written. Tests clear the cells and look for this text to
  // prove that a refresh did or did not happen.
  std::string Cell(int row, int column) const {
    const auto& cells = rows.at(static_cast<std::size_t>(row)).cells;
    const auto it = cells.find(column);
    return it == cells.end() ? std::string("<unset>") : it->second;
  }

  std::vector<tagFakeRow> rows;
  // -1 means no selection. Tests set it directly in place of a user's click.
  int selected = -1;
};

// The atomic member makes this type neither copyable nor movable, so the drives are kept by
// unique_ptr.
struct tagFakeDrive {
  tagOsciDriveIdentity id;
  std::shared_ptr<tagSignalTable> table;
  std::string option;
  int conn = kConnOnline;
  bool sampling = false;
  int channels = 0;
  // The default lies outside the status table, so a drive feeds no serial samples until a test
  // gives it a block.
  int statusRow = 1001;
  int statusCount = 0;
  // Serves as the value of every parameter of the drive; lastPara tells which one was asked for.
  std::atomic<std::uint16_t> para{0};
};

class CFakeChannelDrives : public IOsciChannelDrives {
 public:
  int DriveCount() const override { return static_cast<int>(drives.size()); }
  tagOsciDriveIdentity Identity(int p) const override { return At(p) ? At(p)->id : tagOsciDriveIdentity{}; }
  const tagSignalTable* SignalTable(int p) const override { return At(p) ? At(p)->table.get() : nullptr; }
  std::string OptionText(int p, int) const override { return At(p) ? At(p)->option : std::string(); }
  const std::atomic<std::uint16_t>* ParaValue(int p, int group, int index) const override {
    // Keeps the latest request as one number: group 4, index 8 gives 408. The field is mutable
    // because this lookup is const.
    lastPara = group * 100 + index;
    return At(p) ? &At(p)->para : nullptr;
  }
  int ParaScale(int, int, int) const override { return -2; }
  int ConnState(int p) const override { return At(p) ? At(p)->conn : kConnOffline; }
  bool Sampling(int p) const override { return At(p) && At(p)->sampling; }
  int ChannelCount(int p) const override { return At(p) ? At(p)->channels : 0; }
  void SetChannelCount(int p, int count) override {
    if (At(p)) At(p)->channels = count;
  }
  int StatusBlock(int p, int, int& count) const override {
    count = At(p) ? At(p)->statusCount : 0;
    return At(p) ? At(p)->statusRow : 1001;
  }

  // Returns null for a position outside the list, which the methods above turn into defaults.
  // Positions start at 0, while drive numbers in the keys start at 1.
  tagFakeDrive* At(int p) const {
    return p >= 0 && p < DriveCount() ? drives[static_cast<std::size_t>(p)].get() : nullptr;
  }
  // Adds an online drive with version "V1" and a table of six signal rows. The returned reference
  // survives later calls, as the vector moves the pointers and not the drives.
  tagFakeDrive& Add(const std::string& name, int linkKind, const std::string& model = "ZQ45") {
    auto d = std::make_unique<tagFakeDrive>();
    d->id = {name, linkKind, model, "V1"};
    d->table = SignalTableOf(6);
    drives.push_back(std::move(d));
    return *drives.back();
  }
  // Rows r: register 0x3000 + r, selection slot 40 + r, bit r, unit "A", sign 10, radix 10.
  static std::shared_ptr<tagSignalTable> SignalTableOf(int rows) {
    auto t = std::make_shared<tagSignalTable>();
    t->count = rows;
    // Fields are derived from r with different offsets, so a value copied from the wrong row or
    // the wrong field shows up in a test.
    for (int r = 0; r < rows; ++r) {
      tagSignalEntry& e = t->entries[static_cast<std::size_t>(r)];
      e.name = "S" + std::to_string(r);
      e.unit = "A";
      e.sign = 10;
      e.radix = 10;
      e.value0 = 0x3000 + r;
      e.value1 = 40 + r;
      e.value10 = r;
      e.value6 = 1000 + r;
      e.value7 = -r;
    }
    return t;
  }

  std::vector<std::unique_ptr<tagFakeDrive>> drives;
  mutable int lastPara = -1;
};

// Texts named "<column>:<slot>"; cells listed in empty are empty.
class CFakeRowTexts : public IOsciRowTexts {
 public:
  // An entry in values replaces the text of its column for every slot; without one, column 3 of
  // slot 0 reads "3:0".
  std::string CellText(int slot, int column) override {
    const auto it = values.find(column);
    if (it != values.end()) return it->second;
    return std::to_string(column) + ":" + std::to_string(slot);
  }
  std::map<int, std::string> values;
};

// Writes each action into calls in the order it happens, so tests can compare the sequence as well
// as the content. The two queries, IsSampling and SerialSteps, answer from fields and leave no
// trace.
class CRecordingChannelHooks : public IOsciChannelHooks {
 public:
  void ClearWriteBack() override { calls.push_back("ClearWriteBack"); }
  void InvalidateAxisMargins() override { calls.push_back("InvalidateAxisMargins"); }
  bool IsSampling() const override { return sampling; }
  void SendSelection(int position, const OsciSelectionWords& w) override {
    calls.push_back("SendSelection " + std::to_string(position));
    // Holds the words of the latest send only; an earlier drive's words are overwritten.
    words = w;
  }
  void StopMachine(int position) override { calls.push_back("StopMachine " + std::to_string(position)); }
  void OnMachineStopped(int position) override { calls.push_back("OnMachineStopped " + std::to_string(position)); }
  void ClearChartData() override { calls.push_back("ClearChartData"); }
  void AddSerialSample(int row, int position, int endRow) override {
    calls.push_back("AddSerialSample " + std::to_string(row) + " " + std::to_string(position) + " " +
                    std::to_string(endRow));
  }
  int SerialSteps(int) const override { return steps; }
  void ResetCursors() override { calls.push_back("ResetCursors"); }

  std::vector<std::string> calls;
  OsciSelectionWords words{};
  bool sampling = false;
  int steps = 100;
};
