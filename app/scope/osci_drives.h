#pragma once
// What the chart engine needs of the project's drives: whether the drive a channel names is
// online (asked on the receive thread for every packet), and clearing the drives' oscilloscope
// channel counts when the chart forgets its channels. The program answers from g_DriveList;
// tests answer from a fake list.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class CMachine;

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

// The drives of g_DriveList as of the last snapshot; drive numbers beyond kOsciMaxDriveNo name
// no drive. Its online and name answers read the snapshot, so other threads never walk the
// list while the user-interface thread changes it.
IOsciDrives& ProjectOsciDrives();

// One drive of the snapshot, by position in g_DriveList. The manager is an identity only.
struct tagOsciDriveState {
  bool online = false;
  bool streaming = false;  // its stream datagrams are taken (it samples or is being started)
  std::uint32_t address = 0;
  const void* manager = nullptr;
  std::string name;
};
using OsciDriveSnapshot = std::vector<tagOsciDriveState>;

// The latest snapshot; any thread.
std::shared_ptr<const OsciDriveSnapshot> GetOsciDriveSnapshot();
// Takes a new snapshot of g_DriveList (user-interface thread): after the list changed, a link
// state changed, and on the sampling control's ticks.
void RefreshOsciDriveSnapshot();
// Which drives stream, asked by RefreshOsciDriveSnapshot; set by the sampling control while it
// exists (none: no drive streams).
void SetOsciStreamingQuery(std::function<bool(const CMachine&)> query);
