#pragma once
// What the oscilloscope view calls in the parts of the oscilloscope that are built beside it:
// the sampling controller (start and stop, the handshake, the stream watchdog) and the channel
// list bar. The defaults stand for an oscilloscope that samples nothing and has no list: the
// view shows a recording or an empty chart, and nothing is refreshed. No Qt; user-interface
// thread only.
#include "app/scope/osci_services.h"

#include <cstdint>

// The sampling controller as the view sees it. The view publishes itself in g_pOsciView and
// hands every sampling entry point of IFormviewOsciView on to this.
class IOsciViewSampling : public IFormviewOsciView {
 public:
  bool IsRunning() const override { return false; }
  void SetSavedEthSettings(int, int) override {}
  void OnMachineStopped(int) override {}
  void StopMachine(int) override {}
  void StopForExit() override {}
  void StopAll() override {}
  void RemoveMachineSlot(int) override {}
  // The display is paused while sampling goes on.
  virtual bool IsPaused() const { return false; }
  // ID_OSC_RUN routed to the view: the stream callback goes to every drive's link manager.
  virtual void RegisterStreamCallback() {}
  // Timer 2's sampling work: serial step counters, the list bar's locks, the stream watchdog.
  virtual void OnWatchdogTick() {}
  // The view is going: no packet may reach its chart from here on.
  virtual void DetachView() {}
  // ID_OSC_RUN after the stream callback is registered: sampling starts, or a paused display
  // goes on.
  virtual void OnRun() {}
  // ID_OSC_PAUSE: the display stands still while packets are still stored.
  virtual void SetPaused() {}
  // A serial drive's polled status values from status row `row` up to `endRow` become samples.
  virtual void AddSerialSample(int row, int position, int endRow) {
    (void)row;
    (void)position;
    (void)endRow;
  }
  // The drive's serial step counter.
  virtual int SerialSteps(int position) const {
    (void)position;
    return 0;
  }
  // The drive's new channel selection while it samples.
  virtual void SendSelection(int position, const std::uint16_t* words, int count) {
    (void)position;
    (void)words;
    (void)count;
  }
};

// The channel list bar as the view sees it.
class IOsciViewListBar {
 public:
  virtual ~IOsciViewListBar() = default;
  // The value cells of the list (cursor values, latest values, states).
  virtual void RefreshValueCells() {}
  // Renumbers the rows' display order (nOrder) as the list shows them.
  virtual void RenumberDisplayOrder() {}
  // The state of the list bar's zoom toggle.
  virtual bool ZoomToggle() const { return true; }
};

// The view's file commands as the view itself needs them.
class IOsciViewFiles {
 public:
  virtual ~IOsciViewFiles() = default;
  // Writes the project's channel-set file (nothing while a recording is shown or an upload runs).
  virtual void SaveChannelFile() {}
};
