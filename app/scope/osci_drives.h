#pragma once
// What the chart engine needs of the project's drives: whether the drive a channel names is
// online (asked on the receive thread for every packet), and clearing the drives' oscilloscope
// channel counts when the chart forgets its channels. The program answers from g_DriveList;
// tests answer from a fake list.
#include <string>

class IOsciDrives {
 public:
  virtual ~IOsciDrives() = default;
  // Drive number: 1-based position in the project's drive list. A number that names no drive of
  // the project (0, beyond the list, a deleted drive's 128) is not online.
  virtual bool IsDriveOnline(int driveNo) const = 0;
  // Every drive's oscilloscope channel count becomes 0. User-interface thread.
  virtual void ClearChannelCounts() = 0;
  // The drive's name in the project, empty for a number that names no drive.
  virtual std::string DriveName(int driveNo) const {
    (void)driveNo;
    return {};
  }
};

// The drives of g_DriveList; drive numbers beyond kOsciMaxDriveNo name no drive.
IOsciDrives& ProjectOsciDrives();
