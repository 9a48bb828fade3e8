#pragma once
// A channel's sign or radix toggled in the channel list: the record changes, and every drive the
// channel belongs to (its name, link kind, model and version) takes the value into its signal
// table and rewrites its scale/radix file, so that a channel made later on the same signal starts
// the same way.
#include <string>

#include "app/scope/commands/osci_project_drives.h"

struct tagOsciFormatResult {
  bool changedTable = false;  // some drive's signal table took the value
  bool fileFailed = false;    // a drive's scale/radix file could not be written
  std::string failedPath;     // the first file that could not be written
};

// direction and column as the list's double-click derives them (Y/N column 13, 10/16 column 14).
tagOsciFormatResult OsciApplyChannelFormat(int slot, int direction, int column, IOsciProjectDrives& drives,
                                          const std::string& projectPath);
