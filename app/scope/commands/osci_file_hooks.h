#pragma once
// What the file commands ask of the oscilloscope view and its channel list bar around a load or
// a save. The view implements it; tests count the calls.
#include <string>

class IOsciFileHooks {
 public:
  virtual ~IOsciFileHooks() = default;
  // The open project file's path, empty when no project is open.
  virtual std::string ProjectPath() const = 0;
  // Where the open dialog starts when no recording was opened yet (beside the program: "Trend").
  virtual std::string DefaultTrendFolder() const = 0;
  // The list bar numbers its rows' display order into the channel records.
  virtual void RenumberOrder() = 0;
  // The list bar makes its rows again from the channel records.
  virtual void RebuildRows() = 0;
  // The list bar removes the channels whose drive is not in the project.
  virtual void RemoveOrphanChannels() = 0;
  virtual void InvalidatePlot() = 0;
  // The view forgets every channel and all data.
  virtual void ClearAll() = 0;
  // The channel's name as the chart shows it (the CSV header names it so).
  virtual std::string ChannelName(int record) const = 0;
};
