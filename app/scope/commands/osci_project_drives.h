#pragma once
// What the oscilloscope's file commands need of the project's drives: each drive's identity (to
// find a recorded channel's drive again), its oscilloscope channel count, and its signal table
// (which the per-drive settings files fill in). Positions are 0-based in project order. The
// program answers from g_DriveList; tests answer from a fake list.
#include <string>

struct tagSignalTable;

struct tagOsciDriveIdentity {
  std::string name;     // the drive's unique name in the project
  int linkKind = -1;    // 1 Ethernet, 0 serial, other: none
  std::string model;
  std::string version;
};

class IOsciProjectDrives {
 public:
  virtual ~IOsciProjectDrives() = default;
  virtual int DriveCount() const = 0;
  virtual tagOsciDriveIdentity Identity(int position) const = 0;
  // The drive carries one more oscilloscope channel.
  virtual void AddChannel(int position) = 0;
  // The signal table of the drive's model for its link kind; null when it has none.
  virtual tagSignalTable* SignalTable(int position) = 0;
};

// The drives of g_DriveList.
IOsciProjectDrives& ProjectOsciFileDrives();
