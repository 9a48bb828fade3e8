#pragma once
// What the oscilloscope view calls in the parts of the oscilloscope that are built beside it:
// the sampling controller (start and stop, the handshake, the stream watchdog) and the channel
// list bar. The view's own controller answers the sampling calls (COsciViewSampling); the other
// defaults stand for an oscilloscope that has no list: nothing is refreshed. No Qt;
// user-interface thread only.
#include "app/scope/osci_services.h"

#include <cstdint>

class CMachine;
class COsciSampling;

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
  // The toolbar's run (resumes a paused picture, else starts every drive with channels), pause
  // and clear.
  virtual void OnRun() {}
  virtual void Pause() {}
  virtual void ClearAll() {}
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
  // The drive's channel selection changed while it samples: it is sent again.
  virtual void SendSelection(int position, const std::uint16_t* words, int count) {
    (void)position;
    (void)words;
    (void)count;
  }
};

// The view's own sampling controller behind the seam.
class COsciViewSampling final : public IOsciViewSampling {
 public:
  explicit COsciViewSampling(COsciSampling& sampling) : m_sampling(sampling) {}
  bool IsRunning() const override;
  void SetSavedEthSettings(int timeOutMs, int retry) override;
  void OnMachineStopped(int position) override;
  void StopMachine(int position) override;
  void StopForExit() override;
  void StopAll() override;
  void RemoveMachineSlot(int position) override;
  void OnSamplingWriteReply(CMachine* drive, LPARAM lParam) override;
  bool IsPaused() const override;
  void RegisterStreamCallback() override;
  void OnWatchdogTick() override;
  // The controller goes with the view and takes its stream callbacks back then.
  void DetachView() override {}
  void OnRun() override;
  void Pause() override;
  void ClearAll() override;
  void AddSerialSample(int row, int position, int endRow) override;
  int SerialSteps(int position) const override;
  // The controller builds the block from the selection keys itself.
  void SendSelection(int position, const std::uint16_t* words, int count) override;

 private:
  COsciSampling& m_sampling;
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
  // The rows made again from the channel records (an upload made channels).
  virtual void RebuildRows() {}
  virtual void DeleteAllRows() {}
  // Removes the channels whose drive is not in the project.
  virtual void RemoveOrphanChannels() {}
  // The bar's current drive, the one a fault-waveform upload belongs to.
  virtual CMachine* CurrentDrive() const { return nullptr; }
};

// The view's file commands as the view itself needs them.
class IOsciViewFiles {
 public:
  virtual ~IOsciViewFiles() = default;
  // Writes the project's channel-set file (nothing while a recording is shown or an upload runs).
  virtual void SaveChannelFile() {}
  // Appends the rings just unrolled to the replay file as its next segment.
  virtual void SaveReplaySegment() {}
};
