#pragma once
// The signal property dialog's rules: the channel's range limits shown as values and taken back
// as raw limits (of the box zoom's range while a zoom is applied), the pen, the change test, the
// drive's signal range file, and the time shift of the channel's ring. No Qt.
#include <cstdint>
#include <functional>
#include <string>

#include "app/scope/osci_store.h"

class IOsciProjectDrives;

// The texts and states the dialog opens with for channel record k.
struct tagSignalPropertyView {
  std::string name;
  std::string upper, lower;  // the raw limits as values
  std::string width;         // "%d" of the pen width
  int style = 0;             // the pen style's entry
  bool shiftEnabled = true;  // no drive samples
};
// zoomLimits: the store's bZoomApplied when the dialog was made.
tagSignalPropertyView OpenSignalProperty(int k, bool zoomLimits, bool recordingShown, bool anySampling);

// What the user left in the dialog at OK.
struct tagSignalPropertyEntry {
  std::string upper, lower, width;
  int style = 0;
};

enum class enSignalPropertyResult {
  Done,            // the dialog ends with OK
  LimitsRefused,   // upper not above lower: nothing changed
  WidthRefused,    // pen width outside 1..4: the limits are kept, the width edit shows "1"
  RangeFileFailed, // a drive's range file could not be written: the dialog stays open
};

// Whether the entry differs from what the dialog opened with (never while sampling runs).
bool SignalPropertyChanged(const tagSignalPropertyView& opened, const tagSignalPropertyEntry& now,
                           COLORREF openColour, COLORREF colour, bool running);

// OK's steps on channel record k: limits, pen, the changed flag, then the signal tables and
// range files of every drive the channel belongs to (by name, link kind, model and version).
// saveChannelFile runs after each range file written; failedPath names a file that was not.
enSignalPropertyResult ApplySignalProperty(int k, bool zoomLimits, bool recordingShown, bool changed,
                                           const tagSignalPropertyEntry& entry, IOsciProjectDrives& drives,
                                           const std::string& projectPath, const std::function<void()>& saveChannelFile,
                                           std::string* failedPath = nullptr);

// The time shift in ms (0 .. 2000, else false and nothing moves): ring k rotated by two samples
// a millisecond, left towards its start or right towards its end.
bool OsciShiftRing(int k, double ms, bool left);
