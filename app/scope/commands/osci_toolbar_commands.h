#pragma once
// What the oscilloscope toolbar's commands decide and in which order they call the view and the
// list bar: run refused during a fault upload or beyond 10 channels, pause, the quarter pages,
// adding and deleting channels with their questions, moving a row, the fault waveform and its
// trigger register, and the full-screen split. The bar implements IOsciBarActions; the questions
// and boxes go through IOsciPrompts.
#include <cstdint>
#include <string>
#include <vector>

#include "app/scope/commands/osci_prompts.h"

class CTrend;

// Channels that may sample at once.
inline constexpr int kOsciRunChannels = 10;

class IOsciBarActions {
 public:
  virtual ~IOsciBarActions() = default;
  // ---- the list bar ----
  virtual void RemoveOrphanChannels() = 0;
  virtual void RenumberOrder() = 0;
  virtual void RebuildChannels() = 0;
  virtual void DeleteAllRows() = 0;
  virtual void DeleteSelectedChannel() = 0;
  // Moves list row `from` to `to` with its texts, images, state and item data.
  virtual void MoveRow(int from, int to) = 0;
  // The signal-selection dialog, modal; true for OK.
  virtual bool RunSignalDialog() = 0;
  virtual void RepaintBar() = 0;
  virtual void SetDeleteLock() = 0;
  virtual void SetFaultRequested() = 0;
  // ---- the view ----
  virtual void RegisterStreamCallback() = 0;
  virtual void OnRun() = 0;
  virtual void SaveRecordingAs() = 0;
  virtual void ClearAll() = 0;
  virtual void UndoZoom() = 0;
  virtual void RebindChannels() = 0;
  virtual void RefreshChannelScaling() = 0;
  virtual void SaveChannelFile() = 0;
  virtual void InvalidatePlot() = 0;
  virtual void InvalidateAxisMargins() = 0;
  // The view's window is initialised (its second pointer is set).
  virtual bool ViewInitialised() const = 0;
  // ---- the bar's drive ----
  // Writes 1 to the register of the bar's drive (function 6); false when it cannot be queued.
  virtual bool WriteFaultTrigger(int reg) = 0;
};

// ID_OSC_RUN: the message IDS_CFormviewOsciView_str21 instead of a start while a fault waveform is
// uploaded or more channels are selected than sample at once.
bool OsciRunRefused(bool faultUpload, std::int32_t nChannels);
void RunOsciRun(IOsciBarActions& bar, IOsciPrompts& prompts);

// ID_OSC_PAUSE: packets are still stored, the picture stands still.
void OsciPause(CTrend& trend, std::int32_t& paused, bool running);

// The quarter pages, only while not sampling: back by a quarter screen while a whole screen lies
// before the newest sample; forward by a quarter, but onto the last sample when less remains.
// False when the newest index did not move.
bool OsciPageBack(CTrend& trend, bool running);
bool OsciPageForward(CTrend& trend, bool running);

// ID_OSC_ADD_CHANNEL: a fault upload or more channels than sample at once are discarded first
// (after a question, and an offer to save the samples); then the signal-selection dialog.
void RunOsciAddChannels(IOsciBarActions& bar, IOsciPrompts& prompts, const CTrend& trend);

// One drive's share in the deletion rule.
struct tagOsciDriveChannels {
  std::string model;
  int linkKind = -1;
  int channelCount = 0;
};
struct tagOsciDeleteGuard {
  bool confirm = false;  // a ZQ5500 carries channels
  bool lock = false;     // a serial ZQ45 carries channels: the delete button rests a while
};
tagOsciDeleteGuard OsciDeleteGuard(const std::vector<tagOsciDriveChannels>& drives);
// ID_OSC_DELETE_CHANNEL, then the view's steps after a channel change.
void RunOsciDeleteChannel(IOsciBarActions& bar, IOsciPrompts& prompts, CTrend& trend,
                          const std::vector<tagOsciDriveChannels>& drives);

// ID_OSC_CHANNEL_UP / ID_OSC_CHANNEL_DOWN: the row's new index, -1 when it does not move
// (no selection, the top row up, the bottom row down).
int OsciMoveTarget(int selected, int rowCount, bool up);
void RunOsciMoveChannel(IOsciBarActions& bar, int selected, int rowCount, bool up);

// ID_OSC_INVERT on the selected channel's record (-1: no selection, nothing happens).
void RunOsciInvert(IOsciBarActions& bar, int record);

// The fault-waveform trigger register of a drive model.
int OsciFaultRegister(const std::string& model);
// ID_OSC_FAULT_WAVE for the bar's drive of the model.
void RunOsciFaultWave(IOsciBarActions& bar, IOsciPrompts& prompts, CTrend& trend, const std::string& model);

// The oscilloscope frame's split, entering or leaving full screen: the splitter's one column
// takes the client width, the chart 4/7 and the bar 3/7 of its height.
struct tagOsciFullScreenSplit {
  int columnWidth = 0;
  int chartHeight = 0;
  int barHeight = 0;
};
tagOsciFullScreenSplit OsciFullScreenSplit(int clientWidth, int clientHeight);
