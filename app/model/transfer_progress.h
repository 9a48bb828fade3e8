#pragma once
// Where a drive's transfer progress (WM_DOWNLOAD_PROGRESS) goes: to the progress display of the
// transfer that drive is running, whichever window opened it. User-interface thread only.
#include "platform/wintypes.h"

#include <functional>

class CMachine;

// lParam of WM_DOWNLOAD_PROGRESS: the results answered so far, or below 0 when the transfer was
// given up.
using TransferProgressSink = std::function<void(LPARAM)>;

// Routes the drive's progress to sink while the route lives; a second route for the same drive
// replaces the first until it ends.
class CTransferProgressRoute {
 public:
  CTransferProgressRoute(const CMachine* drive, TransferProgressSink sink);
  ~CTransferProgressRoute();
  CTransferProgressRoute(const CTransferProgressRoute&) = delete;
  CTransferProgressRoute& operator=(const CTransferProgressRoute&) = delete;

 private:
  const CMachine* m_drive;
  TransferProgressSink m_previous;
};

// Hands the progress to the drive's route; false when no transfer of that drive shows progress.
bool RouteTransferProgress(const CMachine* drive, LPARAM lParam);

// The inactivity time-out of a transfer's progress: twice the serial time-out setting and
// 100 ms, but never shorter than one task's time-out times its attempts and 500 ms, so a task
// still being retried is not given up.
int TransferProgressTimeOut(int comTimeOutMs);
