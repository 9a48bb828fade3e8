/*
 * Decides from a snapshot of toolbar state whether each oscilloscope command is enabled and
 * checked, and separately finds out whether any enabled channel has an online drive. The command
 * table reads nothing but its arguments, so the caller must refresh the snapshot before each
 * query; the drive test reads the shared channel store instead.
 */
#include "app/scope/commands/osci_command_rules.h"

#include "app/scope/osci_drives.h"
#include "app/scope/osci_store.h"

tagOsciCommandUi OsciCommandUi(enOsciCommandId id, const tagOsciToolbarState& s) {
  const bool idle = !s.running;
  switch (id) {
    // While the machine list changes, the button keeps its former state instead of being judged on
    // the drives.
    case ID_OSC_RUN:
      // Run also resumes a paused display, so it stays available while paused.
      if (s.machineListChanging) return {s.runWasEnabled, false};
      return {s.nChannels > 0 && s.channelDriveOnline && (idle || s.paused), false};
    case ID_OSC_STOP:
      return {s.running, false};
    case ID_OSC_PAUSE:
      return {s.running && !s.paused, false};
    case ID_OSC_PREV_WAVE:
      return {s.segment >= 2 && idle, false};
    // Needs at least one full screen before the newest index; a screen size of 0 gives no page to
    // go back by.
    case ID_OSC_PAGE_BACK:
      return {idle && s.samplesPerScreen != 0 && s.samplesPerScreen <= s.newest, false};
    // newest is an index and filled a count: newest 99 of 100 samples is the end. The sum is
    // widened so that it cannot overflow.
    case ID_OSC_PAGE_FORWARD:
      return {idle && static_cast<std::int64_t>(s.newest) + 1 < s.filled, false};
    case ID_OSC_NEXT_WAVE:
      return {s.segment < s.segmentCount && idle, false};
    case ID_OSC_BOX_ZOOM:
      return {true, s.boxZoom};
    case ID_OSC_TIME_AXIS:
    case ID_OSC_ADD_CHANNEL:
    case ID_OSC_SAVE:
    case ID_OSC_COLOURS:
      return {true, false};
    case ID_OSC_INVERT:
      return {s.rowSelected && s.selectedCanInvert, s.rowSelected && s.selectedInvert};
    case ID_OSC_DELETE_CHANNEL:
      return {s.nChannels > 0 && !s.deleteLock, false};
    case ID_OSC_CHANNEL_UP:
    case ID_OSC_CHANNEL_DOWN:
      return {s.nChannels > 0, false};
    case ID_OSC_FAULT_WAVE:
      return {idle && !s.faultRequested && s.currentDriveListed && s.currentDriveOnline && s.currentDriveEthernet,
              false};
    case ID_OSC_OPEN:
    case ID_OSC_PRINT:
    case ID_OSC_PRINT_PREVIEW:
      return {idle, false};
    case ID_OSC_BAR_FULLSCREEN:
      return {true, s.fullScreen};
  }
  // An ID that no case names comes out disabled and unchecked.
  return {};
}

bool OsciAnyChannelOnline(const IOsciDrives& drives) {
  for (int k = 0; k < kOsciChannelSlots; ++k) {
    const tagOsciChannel& c = g_OsciStore.Channel[k];
    if (c.bEnabled && drives.IsDriveOnline(c.nDriveNo)) return true;
  }
  return false;
}
