#pragma once
// The oscilloscope's sampling control, the Qt-free half of the oscilloscope view: it starts and
// stops sampling on the drives that carry channels (Ethernet drives by a register handshake
// whose replies come back as WM_WRITE_RESULT, serial drives by polling), pauses the picture,
// runs the three periodic ticks with the stream watchdog, receives the UDP stream and the
// fault-waveform upload, and owns the chart engine the samples go into.
//
// Threads: everything runs on the user-interface thread except OnOscilloData, which the link
// library calls on a UDP link's oscilloscope receive thread. That thread only stores live
// packets; it never shows a message or reaches the user interface, and the upload is handed to
// the user-interface thread as copies of its datagrams. What it reads of the drives comes from
// the drive snapshot (osci_drives.h), never from g_DriveList.
#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/scope/chart/Trend.h"
#include "app/scope/files/osci_segment_writer.h"
#include "app/scope/osci_services.h"
#include "app/scope/sampling/osci_channel_fill.h"
#include "app/scope/sampling/osci_handshake.h"
#include "app/scope/sampling/osci_select_block.h"
#include "app/scope/sampling/osci_serial_sampling.h"

class CCommuManage;
class CMachine;

// What the sampling control asks of the oscilloscope window and its channel list bar. Every
// call comes on the user-interface thread; the defaults do nothing (no window yet).
class IOsciSamplingUi {
 public:
  virtual ~IOsciSamplingUi() = default;
  virtual void InvalidatePlot() {}       // redraw the plot without erasing
  virtual void InvalidateValueAxes() {}  // the value-axis margins left and right of the plot
  virtual void InvalidateView() {}       // the whole view
  virtual bool HasListBar() const { return true; }
  virtual void RefreshListValues() {}    // the channel list's value cells
  virtual void RenumberListOrder() {}    // the rows' display order, before a run
  virtual void RebuildListRows() {}      // rows from the channel records (an upload made channels)
  virtual void DeleteListRows() {}
  virtual void RemoveOrphanChannels() {}
  // The channel-set file of the project, written when the program closes.
  virtual void SaveChannelSet() {}
  // The rings just unrolled, appended as a new segment of the replay file.
  virtual void AppendReplaySegment() {}
  // The list bar's current drive; the fault-waveform upload belongs to it.
  virtual CMachine* CurrentDrive() const { return nullptr; }
  // Running or paused changed (the toolbar shows it).
  virtual void SamplingStateChanged() {}
};

// Per Ethernet drive: where its handshake stands.
enum class enOsciDriveState { Idle, Starting, Sampling, Stopping };

class COsciSampling final : public IFormviewOsciView {
 public:
  static constexpr int kTimerPlot = 0;
  static constexpr int kTimerValues = 1;
  static constexpr int kTimerWatch = 2;
  static constexpr int kWatchdogTicks = 15;         // 3 s of 200 ms ticks without a packet
  static constexpr int kHandshakeRetries = 3;       // per step, after the first attempt
  static constexpr int kPacketCountWrap = 10'000;
  static constexpr int kEthSamplingTimeOutMs = 1000;
  static constexpr int kEthSamplingRetry = 9;
  static constexpr std::uint32_t kPendingStartSeq = 5;  // packets taken before the first confirmation

  explicit COsciSampling(IOsciSamplingUi& ui);
  ~COsciSampling() override;
  COsciSampling(const COsciSampling&) = delete;
  COsciSampling& operator=(const COsciSampling&) = delete;

  CTrend& Trend() { return m_Trend; }
  COsciSegmentWriter& SegmentWriter() { return m_writer; }

  // ---- Commands of the toolbar and the list bar ----
  // Stores the stream callback in every drive's link manager (stops at the first drive without
  // one); the manager hands datagrams only while this object exists.
  void RegisterStreamCallback();
  // Resumes a paused picture, or starts sampling on every online drive that carries channels.
  void OnRun();
  // Packets are still stored; the picture stands still.
  void Pause();
  // Forgets all channels and data.
  void ClearAll();
  // Writes the fault-waveform trigger of the drive at position (online Ethernet drives only);
  // its confirmation starts the upload. False when nothing was written.
  bool RequestFaultWaveform(int position);
  // The list bar's delete and fault-waveform commands lock themselves; the watch tick frees
  // them on its 3rd and 6th tick.
  void SetDeleteLock() { m_deleteLockTicks = 1; }
  void SetFaultLock() { m_faultLockTicks = 1; }
  bool IsDeleteLocked() const { return m_deleteLockTicks > 0; }
  bool IsFaultLocked() const { return m_faultLockTicks > 0; }

  // One handshake step: the WM_WRITE_RESULT of a drive (lParam register << 16 | result byte).
  void OnSamplingWriteReply(CMachine* drive, LPARAM lParam) override;
  // One tick of timer 0, 1 or 2 (each 200 ms; timer 0 follows the time span).
  void OnTimer(int id);
  // The period of timer 0 for a span in whole seconds: after the time-axis dialog, or after a
  // box zoom or its undo.
  static int PlotTimerPeriodMs(std::int64_t spanSeconds, bool afterZoom);

  // ---- IFormviewOsciView ----
  bool IsRunning() const override { return m_bRunning.load() != 0; }
  void SetSavedEthSettings(int timeOutMs, int retry) override;
  void OnMachineStopped(int position) override;
  void StopMachine(int position) override;
  void StopForExit() override;
  void StopAll() override;
  void RemoveMachineSlot(int position) override;

  // ---- Stream reception ----
  // The link library's oscilloscope callback; user is the context registered for a manager.
  static void OnOscilloData(void* user, std::uint32_t srcIp, std::uint16_t bodyCount, std::uint16_t value18,
                            std::uint32_t seq, const std::uint8_t* bodies);
  // One datagram from a manager (receive thread); the bodies are changed in place.
  void ReceiveDatagram(const CCommuManage* manager, std::uint32_t srcIp, std::uint32_t seq,
                       std::vector<tagEthernetOscilloBody>& bodies);
  // The upload's datagram on the user-interface thread, for drive number driveNo (0 = the
  // current drive is not in the project).
  void HandleUploadDatagram(int driveNo, std::uint32_t seq, std::vector<tagEthernetOscilloBody>& bodies);
  // 1 when the body may belong to the drive's upload.
  int CheckUploadBody(int driveNo, int channel, int signal) const;
  // 1 when channel record `channel` was made from the signal's row; 0 after a message.
  int CreateUploadChannel(int driveNo, int channel, int signal);
  // Fills channel record `slot` from the row of the signal's register in the drive's table.
  bool CreateChannelFromSignal(int position, int signal, int slot);
  // The rejected datagram in "<h><m><s>-<n>-WrongOsc.ows" in the project folder; false when
  // no project is open or the file cannot be written. The path written goes to *path.
  bool DumpRejectedBodies(const std::vector<tagEthernetOscilloBody>& bodies, std::string* path = nullptr);

  // Datagrams refused because their sender is not a sampling drive of the manager (or, during
  // an upload, not the current drive).
  std::uint64_t ForeignDatagrams() const { return m_nForeign.load(); }
  std::int32_t PacketCount() const { return m_nPacketCount.load(); }

  // ---- State, for the view and the tests ----
  bool IsPaused() const { return m_bPaused != 0; }
  bool IsStartPending() const { return m_bStartPending.load() != 0; }
  enOsciDriveState DriveState(const CMachine* drive) const;
  int SavedEthTimeOut() const { return m_nSavedEthTimeOut; }
  int SavedEthRetry() const { return m_nSavedEthRetry; }
  int m_bZoomMode = 1;
  int m_bCanWriteBack = 1;
  int m_bUnsaved = 0;
  int m_bNewReplayFile = 1;
  int m_nSegment = 1;
  int m_nSegmentCount = 0;
  int m_nPacketPeriod = 32;
  float m_fTimeSpan = 10.0f;
  std::string m_strRecordFile;
  CSerialSampling& Serial() { return m_serial; }
  const CSerialSampling& Serial() const { return m_serial; }
  // While sampling: every sampling drive's selection again (the channels changed): the block
  // written to an Ethernet drive, the poll list of a serial one rebuilt.
  void ResendSelection();
  // The same for the drive at position alone.
  void ResendSelection(int position);
  // A serial drive's polled values (a status reply at firstRow) as packets into the chart; the
  // list bar calls it for a sampling serial drive that carries channels.
  void AddSerialSample(int firstRow, int position, int prevSteps, int endRow);

 private:
  struct tagDriveHandshake {
    enOsciDriveState state = enOsciDriveState::Idle;
    enOsciStep lastFailed = enOsciStep::None;
    int failures = 0;  // consecutive failures of lastFailed
  };
  struct tagStreamContext {
    COsciSampling* owner;
    const CCommuManage* manager;
  };

  int PositionOf(const CMachine* drive) const;
  tagDriveHandshake& Handshake(const CMachine* drive) { return m_handshakes[drive]; }
  bool IsOnline(const CMachine* drive) const;
  void AddStatusPolls(CMachine& drive);
  bool WriteStep(CMachine& drive, int reg);
  bool WriteSelectBlock(CMachine& drive, int position);
  bool BuildBlock(const CMachine& drive, int position, tagOsciSelectBlock* block) const;
  // A failed write: true when it may be repeated once more.
  bool MayRetry(tagDriveHandshake& h, enOsciStep step);
  void GiveUp(CMachine& drive, int position);
  void OnHaltConfirmed(CMachine& drive);
  void StartChart();
  // keepChartFlags: the chart's live and frozen flags stay (the exit stop).
  void StopSequence(bool keepChartFlags);
  void StopSerialDrive(CMachine& drive);
  bool AnyDriveSampling() const;
  void RestoreEthIfIdle();
  void UpdateStartPending();
  void PublishDrives();
  void RefreshChannelScaling();
  void WatchTick();
  void StartDrive(CMachine& drive, int position);

  IOsciSamplingUi& m_ui;
  // The writer outlives the chart, whose destructor waits for it.
  COsciSegmentWriter m_writer;
  CTrend m_Trend;
  CSerialSampling m_serial;
  std::atomic<std::int32_t> m_bRunning{0};
  std::atomic<std::int32_t> m_bStartPending{0};
  std::atomic<std::int32_t> m_nPacketCount{0};
  std::atomic<std::uint64_t> m_nForeign{0};
  int m_bPaused = 0;
  int m_nSavedEthTimeOut = 0;
  int m_nSavedEthRetry = 0;
  bool m_bEthSaved = false;  // the run's settings were saved and 1000 ms / 9 put in
  int m_nPacketCountSeen = 0;
  int m_nQuietTicks = 0;
  int m_deleteLockTicks = 0;
  int m_faultLockTicks = 0;
  std::map<const CMachine*, tagDriveHandshake> m_handshakes;
  std::vector<std::unique_ptr<tagStreamContext>> m_contexts;  // kept while this object lives
  std::vector<CCommuManage*> m_registered;
  std::function<void(CCommuManage*, FunCallback_OscilloData, void*)> m_setCallback;
  std::shared_ptr<int> m_alive;  // posted work runs only while this object exists

 public:
  // Tests replace how the callback is stored in a manager (a fake manager has no object).
  void SetCallbackStore(std::function<void(CCommuManage*, FunCallback_OscilloData, void*)> store) {
    m_setCallback = std::move(store);
  }
};
