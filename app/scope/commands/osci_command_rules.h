#pragma once
// When each oscilloscope toolbar command is enabled and when its check mark shows: one table
// over the state the list bar's update handlers gather. Pure: the bar fills the state, the
// buttons follow the answer.
#include <cstdint>

#include "app/scope/commands/osci_command_ids.h"

class IOsciDrives;

struct tagOsciToolbarState {
  std::int32_t nChannels = 0;        // the store's channels in use
  bool channelDriveOnline = false;   // some enabled channel's drive is online
  bool running = false;              // the view's m_bRunning
  bool paused = false;               // the view's m_bPaused
  bool machineListChanging = false;  // g_bMachineListChanging
  bool runWasEnabled = false;        // the run button's state before this update
  std::int32_t segment = 1;          // the view's m_nSegment
  std::int32_t segmentCount = 0;     // the view's m_nSegmentCount
  std::int32_t newest = 0;           // the chart's m_nNewest (n)
  std::int32_t samplesPerScreen = 0; // the chart's m_nSamplesPerScreen (S)
  std::int32_t filled = 0;           // the chart's m_nFilled
  bool boxZoom = false;              // the bar's m_bBoxZoom
  bool rowSelected = false;
  bool selectedCanInvert = false;    // the selected channel's bCanInvert
  bool selectedInvert = false;       // the selected channel's bInvert
  bool deleteLock = false;           // the bar's m_bDeleteLock
  bool faultRequested = false;       // the bar's m_bFaultRequested
  bool currentDriveListed = false;   // the bar's drive is one of g_DriveList
  bool currentDriveOnline = false;
  bool currentDriveEthernet = false;
  bool fullScreen = false;           // the main frame is in full-screen mode
};

struct tagOsciCommandUi {
  bool enabled = false;
  bool checked = false;
};

tagOsciCommandUi OsciCommandUi(enOsciCommandId id, const tagOsciToolbarState& s);

// Whether some enabled channel record names an online drive (a number naming no drive is not).
bool OsciAnyChannelOnline(const IOsciDrives& drives);
