#pragma once
// What the main frame and the shell dialogs call in the oscilloscope. The oscilloscope view and
// its channel list bar are single instances that implement these interfaces and publish
// themselves in g_pOsciView and g_pOsciListBar while they exist (a caller tests the pointer
// first); tests fill the pointers with fakes. User-interface thread only.
#include "platform/wintypes.h"

class CMachine;

class IFormviewOsciView {
 public:
  virtual ~IFormviewOsciView() = default;
  // Non-zero while sampling runs.
  virtual bool IsRunning() const = 0;
  // The Ethernet time-out (ms) and retry count the view writes back when sampling ends; the
  // software settings dialog replaces them.
  virtual void SetSavedEthSettings(int timeOutMs, int retry) = 0;
  // A drive (position in g_DriveList, from 0) stopped sampling: its sampling flag is cleared,
  // and the view stops when no other online drive with channels still samples.
  virtual void OnMachineStopped(int position) = 0;
  // Ends the sampling of an online drive (serial: its polling; Ethernet: the stop register).
  virtual void StopMachine(int position) = 0;
  // The local stop before the program closes; writes nothing to the drives.
  virtual void StopForExit() = 0;
  // Stops sampling on every sampling drive.
  virtual void StopAll() = 0;
  // Closes the gap in the per-drive serial sampling tables after the drive at position went.
  virtual void RemoveMachineSlot(int position) = 0;
  // One step of the sampling handshake: WM_WRITE_RESULT of the drive (lParam register << 16 |
  // result byte, 0 = success).
  virtual void OnSamplingWriteReply(CMachine* drive, LPARAM lParam) {
    (void)drive;
    (void)lParam;
  }
};

class IFormviewOsciListBar {
 public:
  virtual ~IFormviewOsciListBar() = default;
  virtual void SetCurrentMachine(CMachine* drive) = 0;
  virtual void OnFullScreen() = 0;
  // Removes every channel whose drive is no longer in the project.
  virtual void RemoveOrphanChannels() = 0;
  // Removes every channel of the drive (record reset, selection entry cleared, row deleted).
  virtual void RemoveMachineChannels(CMachine* drive) = 0;
  virtual void OnMachineValues(CMachine* drive, LPARAM lParam) = 0;  // WM_DRIVE_STATUS lParam
  virtual void OnMachineLinkState(CMachine* drive, int state) = 0;
};

inline IFormviewOsciView* g_pOsciView = nullptr;
inline IFormviewOsciListBar* g_pOsciListBar = nullptr;
