#pragma once
// What the chart engine needs of the project's drives: whether the drive a channel names is
// online (asked on the receive thread for every packet), and clearing the drives' oscilloscope
// channel counts when the chart forgets its channels. The program answers from g_DriveList;
// tests answer from a fake list.
#include <cstdint>
#include <functional>
#include <string>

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

// The snapshot holds plain values per drive position (0..125): online, whether its stream
// datagrams are taken (it samples or is being started), its address and its link manager (an
// identity only, never used as an object), and its name.

// Takes a new snapshot of g_DriveList (user-interface thread): after the list changed, a link
// state changed, and on the sampling control's ticks.
void RefreshOsciDriveSnapshot();
// Any thread: whether a drive of the snapshot has this manager and address; *streaming tells
// whether its datagrams are taken.
bool FindOsciStreamSender(const void* manager, std::uint32_t address, bool* streaming);
// Which drives stream, asked by RefreshOsciDriveSnapshot; set by the sampling control while it
// exists (none: no drive streams).
void SetOsciStreamingQuery(std::function<bool(const CMachine&)> query);
