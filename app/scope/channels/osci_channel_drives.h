#pragma once
// What the channel list needs of the project's drives to make a channel from a selection key,
// to tell which drive a channel belongs to, and to react to a drive's events. Positions are
// 0-based in project order. The program answers from g_DriveList; tests answer from a fake.
#include <atomic>
#include <cstdint>
#include <string>

#include "app/scope/commands/osci_project_drives.h"

struct tagSignalTable;

class IOsciChannelDrives {
 public:
  virtual ~IOsciChannelDrives() = default;
  virtual int DriveCount() const = 0;
  virtual tagOsciDriveIdentity Identity(int position) const = 0;
  // The oscilloscope signal table bound to the drive; null when it has none.
  virtual const tagSignalTable* SignalTable(int position) const = 0;
  // The option text the parameter named by signal row `row` currently has; empty when none.
  virtual std::string OptionText(int position, int row) const = 0;
  // The drive's live raw value of parameter group.index and that parameter's scale; null when
  // the drive's model has no such parameter.
  virtual const std::atomic<std::uint16_t>* ParaValue(int position, int group, int index) const = 0;
  virtual int ParaScale(int position, int group, int index) const = 0;
  virtual int ConnState(int position) const = 0;
  virtual bool Sampling(int position) const = 0;
  virtual int ChannelCount(int position) const = 0;
  virtual void SetChannelCount(int position, int count) = 0;
  // The status-table row of register reg and the rows after it in the same display block
  // (count); a row above 1000 when the register is not in the table.
  virtual int StatusBlock(int position, int reg, int& count) const = 0;
};

// The drives of g_DriveList.
IOsciChannelDrives& ProjectOsciChannelDrives();
