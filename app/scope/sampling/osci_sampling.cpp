// Starting, stopping and pausing sampling, the handshake steps and the periodic ticks.
#include "app/scope/sampling/osci_sampling.h"

#include <algorithm>

#include "app/model/language_text.h"
#include "app/model/machine.h"
#include "app/model/machine_list.h"
#include "app/model/settings.h"
#include "app/model/view_services.h"
#include "app/scope/chart/osci_view_rules.h"
#include "app/scope/files/trend_signal_row.h"
#include "app/scope/sampling/osci_channel_fill.h"
#include "app/scope/settings/color_set_file.h"
#include "communicate/commu_manage.h"
#include "filebase/ConverterFile.h"

namespace {

std::string DriveNameOf(const CMachine& drive) {
  // Loaded once, so the null test and the use see the same pointer.
  CConverterFile* store = drive.m_pRecordStore.load();
  return store ? store->GetInfo().name : std::string();
}

}  // namespace

COsciSampling::COsciSampling(IOsciSamplingUi& ui) : m_ui(ui), m_alive(std::make_shared<int>(0)) {
  // Both registering and unregistering go through this function object; the destructor unregisters
  // by passing a null callback.
  m_setCallback = [](CCommuManage* manager, FunCallback_OscilloData callback, void* user) {
    manager->UserSetOscilloCallBack(callback, user);
  };
  g_nOsciPacketPeriod = m_nPacketPeriod;
  g_bOsciFaultUpload = 0;
  g_bOsciHistoryShown = 0;
  g_bOsciSegmentModified = 0;
  g_bOsciAxisDirty = 0;
  m_Trend.m_nPeriodMs = m_nPacketPeriod;
  m_Trend.m_fSpanSec = m_fTimeSpan;
  m_Trend.SetSamplesPerScreen(OsciSamplesPerScreen(m_fTimeSpan, m_nPacketPeriod));
  m_Trend.SetSegmentSink(&m_writer);
  bool dirFromFile = false;
  osci_settings::LoadColorSetGlobals(GetProjectPath(), dirFromFile);
  m_nSavedEthTimeOut = g_nEthTimeOut.load();
  m_nSavedEthRetry = g_nEthRetry.load();
  m_serial.ResetAll();
  // Channel counts and sampling flags live in the drives and outlast this object, so each new one
  // starts them from zero.
  for (CMachine* drive : g_DriveList) {
    drive->m_osciChannelCount = 0;
    drive->m_bOsciSampling = 0;
  }
  // The query captures this object, so the destructor has to remove it before the handshake map
  // goes away. A drive without an entry counts as idle; any state other than Idle counts as
  // streaming.
  SetOsciStreamingQuery([this](const CMachine& drive) {
    const auto it = m_handshakes.find(&drive);
    return it != m_handshakes.end() && it->second.state != enOsciDriveState::Idle;
  });
  PublishDrives();
  g_pOsciView = this;
}

COsciSampling::~COsciSampling() {
  // Cleared only while it still points here, so another view that has taken the pointer over keeps
  // it.
  if (g_pOsciView == this) g_pOsciView = nullptr;
  // Only managers a drive still holds exist; the library waits for a callback in progress.
  for (CMachine* drive : g_DriveList) {
    CCommuManage* manager = drive->m_pManager.load();
    if (manager && std::find(m_registered.begin(), m_registered.end(), manager) != m_registered.end()) {
      m_setCallback(manager, nullptr, nullptr);
      // Drives can share a manager; erasing the entry makes the next drive with the same manager
      // skip a second unregistration.
      m_registered.erase(std::find(m_registered.begin(), m_registered.end(), manager));
    }
  }
  m_alive.reset();
  SetOsciStreamingQuery(nullptr);
  m_handshakes.clear();
  RefreshOsciDriveSnapshot();
  // The timeout and retry count are written back only if a run replaced them and they have not
  // been restored since.
  if (m_bEthSaved) {
    WriteEthTimeOut(m_nSavedEthTimeOut);
    WriteEthRetry(m_nSavedEthRetry);
  }
  for (tagOsciSelect& s : g_OsciSelect) s = {};
  m_Trend.ClearData();
  ResetOsciStore();
  for (CMachine* drive : g_DriveList) drive->m_osciChannelCount = 0;
  g_bOsciFaultUpload = 0;
  g_bOsciRunning = 0;
}

// ---- Drives ----

int COsciSampling::PositionOf(const CMachine* drive) const {
  // The pointer is only compared, not dereferenced, so callers can use -1 to reject a drive that
  // has already left the list.
  const auto it = std::find(g_DriveList.begin(), g_DriveList.end(), drive);
  return it == g_DriveList.end() ? -1 : static_cast<int>(it - g_DriveList.begin());
}

bool COsciSampling::IsOnline(const CMachine* drive) const { return drive && drive->m_connState.load() == kConnOnline; }

enOsciDriveState COsciSampling::DriveState(const CMachine* drive) const {
  const auto it = m_handshakes.find(drive);
  return it == m_handshakes.end() ? enOsciDriveState::Idle : it->second.state;
}

void COsciSampling::PublishDrives() {
  for (auto it = m_handshakes.begin(); it != m_handshakes.end();) {
    // Entries of drives that left the list go first, or a removed drive stuck in Starting would
    // hold the pending flag at 1. The iterator returned by erase keeps the loop valid.
    it = PositionOf(it->first) < 0 ? m_handshakes.erase(it) : std::next(it);
  }
  UpdateStartPending();
  RefreshOsciDriveSnapshot();
}

void COsciSampling::UpdateStartPending() {
  bool pending = false;
  for (const auto& [drive, h] : m_handshakes) pending = pending || h.state == enOsciDriveState::Starting;
  m_bStartPending = pending ? 1 : 0;
}

bool COsciSampling::AnyDriveSampling() const {
  return std::any_of(g_DriveList.begin(), g_DriveList.end(), [](const CMachine* d) { return d->m_bOsciSampling != 0; });
}

void COsciSampling::RestoreEthIfIdle() {
  if (!m_bEthSaved) return;
  // One drive that is still starting, sampling or stopping keeps the sampling timeouts in force
  // for all; the last one to become idle lets them be restored.
  for (const auto& [drive, h] : m_handshakes)
    if (h.state != enOsciDriveState::Idle) return;
  WriteEthTimeOut(m_nSavedEthTimeOut);
  WriteEthRetry(m_nSavedEthRetry);
  m_bEthSaved = false;
}

// While the sampling values are in force, these are the values RestoreEthIfIdle writes back.
// Otherwise the next confirmed Run step overwrites them with the current globals.
void COsciSampling::SetSavedEthSettings(int timeOutMs, int retry) {
  m_nSavedEthTimeOut = timeOutMs;
  m_nSavedEthRetry = retry;
}

void COsciSampling::AddStatusPolls(CMachine& drive) {
  for (const int reg : OsciStatusPollRegisters(drive.GetModelName()))
    drive.AddReadTask(kOsciStatusPollCount, reg, kOsciStatusPollPeriodMs);
}

// A step is triggered by writing 1 to its register. The reply names the same register, which is
// how OnSamplingWriteReply finds the step again.
bool COsciSampling::WriteStep(CMachine& drive, int reg) {
  const std::uint16_t one = 1;
  return drive.WriteRegisters(6, &one, reg, 1);
}

// Needs the drive's table to be bound already and fails without one. The block takes drive numbers
// from 1, so position 0 is passed as 1.
bool COsciSampling::BuildBlock(const CMachine& drive, int position, tagOsciSelectBlock* block) const {
  const tagSignalTable* table = drive.m_pSignalTable;
  return table && BuildOsciSelectBlock(*table, position + 1, drive.m_osciChannelCount, block);
}

bool COsciSampling::WriteSelectBlock(CMachine& drive, int position) {
  BindOsciSignalTable(drive);
  tagOsciSelectBlock block;
  if (!BuildBlock(drive, position, &block)) return false;
  return drive.WriteRegisters(7, block.words.data(), block.firstRegister, block.wordCount);
}

void COsciSampling::RegisterStreamCallback() {
  for (CMachine* drive : g_DriveList) {
    CCommuManage* manager = drive->m_pManager.load();
    if (!manager) break;
    auto ctx = std::find_if(m_contexts.begin(), m_contexts.end(), [&](const auto& c) { return c->manager == manager; });
    if (ctx == m_contexts.end()) {
      // The callback gets a raw pointer to the context, so each context is allocated on its own:
      // growing the vector moves the owning pointers but not the contexts.
      m_contexts.push_back(std::make_unique<tagStreamContext>(tagStreamContext{this, manager}));
      ctx = std::prev(m_contexts.end());
    }
    m_setCallback(manager, &COsciSampling::OnOscilloData, ctx->get());
    // This list tells the destructor which managers to unregister; each is entered once even if
    // several drives share it.
    if (std::find(m_registered.begin(), m_registered.end(), manager) == m_registered.end()) m_registered.push_back(manager);
  }
}

// ---- Run, pause, the handshake ----

void COsciSampling::OnRun() {
  m_ui.RenumberListOrder();
  g_bOsciSegmentModified = 0;
  g_bOsciFaultUpload = 0;
  // Resuming only unfreezes the chart. Pausing did not stop the drives, so no handshake is needed
  // and the data collected so far stays.
  if (m_bPaused) {
    m_bPaused = 0;
    m_Trend.m_bLive = m_bRunning.load();
    m_Trend.m_bFrozen = 0;
    m_ui.SamplingStateChanged();
    return;
  }
  // A drive already sampling would be started a second time.
  if (m_bRunning.load()) return;
  // Done before any drive starts, so that samples are scaled with the current table rows and
  // parameter pointers.
  RefreshChannelScaling();
  int remaining = g_OsciStore.nChannels;
  for (int p = 0; p < static_cast<int>(g_DriveList.size()) && remaining > 0; ++p) {
    CMachine& drive = *g_DriveList[static_cast<std::size_t>(p)];
    // Offline drives are subtracted too. With 5 channels spread as 3 and 2 over the first two
    // drives, the scan ends after the second, whether or not they are online.
    remaining -= drive.m_osciChannelCount;
    if (drive.m_osciChannelCount > 0 && IsOnline(&drive)) StartDrive(drive, p);
  }
  PublishDrives();
}

void COsciSampling::StartDrive(CMachine& drive, int position) {
  BindOsciSignalTable(drive);
  const int kind = drive.GetLinkKind();
  if (kind == kLinkEthernet) {
    drive.AddDiagnosticTask();
    tagDriveHandshake& h = Handshake(&drive);
    // Set before the write, because confirmations of the start steps are ignored unless the state
    // is Starting. Failure counts of an earlier attempt are dropped as well.
    h = {enOsciDriveState::Starting, enOsciStep::None, 0};
    WriteStep(drive, OsciRegistersFor(drive.GetModelName()).start);
  } else if (kind == kLinkSerial) {
    tagOsciSelectBlock block;
    if (!BuildBlock(drive, position, &block)) return;
    m_serial.Start(drive, position, block);
    // Serial drives have no register handshake, so the drive counts as sampling at once, and the
    // first one to start also starts the chart.
    drive.m_bOsciSampling = 1;
    if (!m_bRunning.load()) {
      StartChart();
      m_bCanWriteBack = 1;
    }
  }
}

// Freezes the chart only: nothing is written to the drives and m_bRunning keeps its value, so
// packets go on being counted and the watchdog stays quiet.
void COsciSampling::Pause() {
  m_bPaused = 1;
  m_Trend.m_bFrozen = 1;
  m_Trend.m_bLive = m_bRunning.load();
  m_ui.SamplingStateChanged();
}

// Counts failures of one step; a failure of another step starts again from 0. The first
// kHandshakeRetries failures return true, the next one false.
bool COsciSampling::MayRetry(tagDriveHandshake& h, enOsciStep step) {
  if (h.lastFailed != step) {
    h.lastFailed = step;
    h.failures = 0;
  }
  return ++h.failures <= kHandshakeRetries;
}

// Drops the handshake and then takes the same path as a drive that stopped by itself, so the run
// goes on if another online drive still has a channel.
void COsciSampling::GiveUp(CMachine& drive, int position) {
  PostMessageBoxText(FormatLangText("IDS_CFormviewOsciView_str40", DriveNameOf(drive)));
  Handshake(&drive) = {};
  OnMachineStopped(position);
}

void COsciSampling::OnSamplingWriteReply(CMachine* drive, LPARAM lParam) {
  const int position = PositionOf(drive);
  if (position < 0) return;
  // Bits 16 to 31 hold the register and bits 0 to 7 the result, where 0 means success: 0x32000001
  // is register 0x3200 with failure 1.
  const int reg = static_cast<int>((static_cast<std::uint64_t>(lParam) >> 16) & 0xFFFF);
  const int result = static_cast<int>(lParam & 0xFF);
  BindOsciSignalTable(*drive);
  const tagOsciRegisters regs = OsciRegistersFor(drive->GetModelName());
  tagOsciSelectBlock block;
  // The block is built again only to learn where it was written. Without a block, -1 matches
  // nothing, since a register here lies between 0 and 0xFFFF.
  const int selectRegister = BuildBlock(*drive, position, &block) ? block.firstRegister : -1;
  const enOsciStep step = OsciStepOf(regs, reg, selectRegister);
  if (step == enOsciStep::None) return;
  AddStatusPolls(*drive);
  tagDriveHandshake& h = Handshake(drive);

  if (result != 0) {
    // A reply to a drive that went offline ends its handshake; the select retry does not look.
    if (step != enOsciStep::Select && !IsOnline(drive)) {
      h = {};
      OnMachineStopped(position);
    } else if (!MayRetry(h, step)) {
      GiveUp(*drive, position);
    } else if (step == enOsciStep::Select) {
      WriteSelectBlock(*drive, position);
    } else {
      // Repeats the write that failed; the handshake state is unchanged, so a later confirmation
      // carries on from the same step.
      WriteStep(*drive, reg);
    }
    PublishDrives();
    return;
  }
  // A confirmed step clears its own failures, so only failures in a row use up the retries.
  if (h.lastFailed == step) {
    h.lastFailed = enOsciStep::None;
    h.failures = 0;
  }
  // A start step confirmed after the user stopped the drive goes no further.
  const bool starting = h.state == enOsciDriveState::Starting;
  // Each confirmation writes the next step. A start goes Start, Run, Select: on a ZQ5500 the reply
  // for 0x3202 causes the write to 0x3200, and its reply causes the selection block to be sent. A
  // stop ends with Halt.
  switch (step) {
    case enOsciStep::Start:
      if (!starting) break;
      if (IsOnline(drive)) WriteStep(*drive, regs.run);
      else h = {};
      break;
    case enOsciStep::Stop:
      if (IsOnline(drive)) {
        h.state = enOsciDriveState::Stopping;
        WriteStep(*drive, regs.halt);
      }
      break;
    case enOsciStep::Run:
      if (!starting) break;
      if (!IsOnline(drive)) {
        h = {};
        break;
      }
      // Saved once per run: a second drive's confirmation would save the 1000 ms / 9 in force.
      if (!m_bEthSaved) {
        m_nSavedEthTimeOut = g_nEthTimeOut.load();
        m_nSavedEthRetry = g_nEthRetry.load();
        m_bEthSaved = true;
        WriteEthTimeOut(kEthSamplingTimeOutMs);
        WriteEthRetry(kEthSamplingRetry);
      }
      // If the last channel was removed during the handshake there is nothing to select. The drive
      // becomes idle, and RestoreEthIfIdle below can undo the timeouts just written.
      if (drive->m_osciChannelCount > 0) WriteSelectBlock(*drive, position);
      else h = {};
      break;
    case enOsciStep::Select:
      if (!starting) break;
      // Only the confirmed selection makes the drive count as sampling. A second drive arriving
      // here joins the running chart, because StartChart would clear the data already collected.
      h.state = enOsciDriveState::Sampling;
      drive->m_bOsciSampling = 1;
      m_bCanWriteBack = 1;
      if (!m_bRunning.load()) StartChart();
      break;
    case enOsciStep::Halt:
      OnHaltConfirmed(*drive);
      break;
    case enOsciStep::Fault:
      // While this is set, serial samples are dropped and the channel set is not saved on exit;
      // StartChart and OnRun clear it.
      g_bOsciFaultUpload = 1;
      break;
    case enOsciStep::None: break;
  }
  RestoreEthIfIdle();
  PublishDrives();
}

void COsciSampling::OnHaltConfirmed(CMachine& drive) {
  drive.m_bOsciSampling = 0;
  // Cleared before the early return, so the caller's RestoreEthIfIdle sees this drive as idle even
  // while others go on sampling.
  Handshake(&drive) = {};
  if (AnyDriveSampling()) return;
  if (m_bRunning.load()) StopSequence(false);
}

bool COsciSampling::RequestFaultWaveform(int position) {
  CMachine* drive = GetMachineAt(position);
  // IsOnline is also false for a null drive, so a position without a machine ends here. A true
  // result does not mean the upload has begun; that waits for the Fault confirmation.
  if (!IsOnline(drive) || drive->GetLinkKind() != kLinkEthernet) return false;
  return WriteStep(*drive, OsciRegistersFor(drive->GetModelName()).fault);
}

void COsciSampling::StartChart() {
  m_Trend.ClearData();
  m_Trend.m_nPeriodMs = g_nOsciPacketPeriod;
  m_Trend.SetSamplesPerScreen(OsciSamplesPerScreen(m_fTimeSpan, g_nOsciPacketPeriod));
  m_bUnsaved = 1;
  g_bOsciFaultUpload = 0;
  m_bRunning = 1;
  g_bOsciRunning = 1;
  // Segment numbering starts again only for a new replay file; otherwise this run adds to the
  // segments already counted.
  if (m_bNewReplayFile) {
    m_bNewReplayFile = 0;
    m_nSegmentCount = 0;
    m_nSegment = 1;
  }
  m_bPaused = 0;
  m_Trend.m_bFrozen = 0;
  m_Trend.m_bLive = 1;
  m_Trend.m_nPeriodMs = m_nPacketPeriod;
  m_Trend.SetStartTime(platform::LocalNow());
  g_bOsciHistoryShown = 0;
  // The watchdog starts from the current count, so packets from before this run are not taken for
  // activity and old quiet ticks do not shorten its first wait.
  m_nPacketCountSeen = m_nPacketCount.load();
  m_nQuietTicks = 0;
  m_ui.SamplingStateChanged();
}

// ---- Stopping ----

void COsciSampling::StopSequence(bool keepChartFlags) {
  m_bPaused = 0;
  m_bRunning = 0;
  if (!keepChartFlags) {
    m_Trend.m_bLive = 0;
    m_Trend.m_bFrozen = 0;
  }
  g_bOsciRunning = 0;
  // Without channels there is nothing to save or to append as a replay segment, so the chart is
  // emptied instead.
  if (g_OsciStore.nChannels > 0) {
    if (g_bOsciAutoSave.load()) m_Trend.SaveOnStop();
    m_Trend.UnrollRing();
    m_ui.AppendReplaySegment();
  } else {
    m_Trend.ClearData();
  }
  for (int k = 0; k < kOsciChannelSlots; ++k) OsciStatStore(g_OsciStore.Channel[k].bHasData, 0);
  m_ui.SamplingStateChanged();
}

void COsciSampling::StopSerialDrive(CMachine& drive) {
  drive.m_bOsciSampling = 0;
  drive.SetOsciPollPeriod();
}

void COsciSampling::StopMachine(int position) {
  CMachine* drive = GetMachineAt(position);
  if (!IsOnline(drive)) return;
  if (drive->GetLinkKind() == kLinkSerial) {
    StopSerialDrive(*drive);
    // A serial drive stops at once, so the run may end here; for Ethernet that decision waits for
    // OnHaltConfirmed.
    if (!AnyDriveSampling() && m_bRunning.load()) StopSequence(false);
  } else if (drive->GetLinkKind() == kLinkEthernet) {
    // Leaving Starting before the write makes start confirmations still on their way have no
    // effect.
    Handshake(drive) = {enOsciDriveState::Stopping, enOsciStep::None, 0};
    WriteStep(*drive, OsciRegistersFor(drive->GetModelName()).halt);
  }
  PublishDrives();
}

void COsciSampling::StopAll() {
  bool haltPending = false;
  for (CMachine* drive : g_DriveList) {
    if (!IsOnline(drive) || drive->m_osciChannelCount <= 0) {
      // A drive that is offline or has no channels gets no halt, so it is made idle here;
      // otherwise it would keep the sampling timeouts from being restored.
      Handshake(drive) = {};
      continue;
    }
    if (drive->GetLinkKind() == kLinkSerial) {
      StopSerialDrive(*drive);
      if (m_bRunning.load()) StopSequence(false);
    } else if (drive->GetLinkKind() == kLinkEthernet) {
      Handshake(drive) = {enOsciDriveState::Stopping, enOsciStep::None, 0};
      // The write stands left of the || so that every drive gets its halt; the other way round,
      // the first success would skip the writes to the remaining drives.
      haltPending = WriteStep(*drive, OsciRegistersFor(drive->GetModelName()).halt) || haltPending;
    }
  }
  // With all flags cleared here, the first halt reply finds no drive sampling and ends the run
  // without waiting for the other drives.
  for (CMachine* drive : g_DriveList) drive->m_bOsciSampling = 0;
  // No halt can confirm (every Ethernet drive is offline): the view stops now, or the
  // watchdog would call this again every 3 s while the view kept running.
  if (!haltPending && m_bRunning.load()) StopSequence(false);
  RestoreEthIfIdle();
  PublishDrives();
}

void COsciSampling::OnMachineStopped(int position) {
  CMachine* stopped = GetMachineAt(position);
  if (stopped) {
    stopped->m_bOsciSampling = 0;
    Handshake(stopped) = {};
  }
  if (m_bRunning.load()) {
    const int drives = static_cast<int>(g_DriveList.size());
    bool keep = false;
    for (int k = 0; k < kOsciChannelSlots && !keep; ++k) {
      const int n = g_OsciStore.Channel[k].nDriveNo;
      // Drive numbers count from 1 and positions from 0: with position 1 stopped, channels of
      // drive 2 do not count. One channel of another online drive keeps the run going.
      keep = n >= 1 && n <= drives && n - 1 != position && IsOnline(GetMachineAt(n - 1));
    }
    if (!keep) StopSequence(false);
  }
  if (!g_bMachineListChanging.load()) m_ui.RefreshListValues();
  RestoreEthIfIdle();
  PublishDrives();
}

void COsciSampling::StopForExit() {
  if (g_OsciStore.nChannels > 0) {
    // Orphans are removed before the save, so they do not end up in the stored channel set.
    m_ui.RemoveOrphanChannels();
    if (!g_bOsciFaultUpload.load()) m_ui.SaveChannelSet();
  }
  if (m_bRunning.load()) StopSequence(true);
  // No halt reply will be handled any more.
  for (auto& [drive, h] : m_handshakes) h = {};
  RestoreEthIfIdle();
}

void COsciSampling::ClearAll() {
  if (!m_ui.HasListBar()) return;
  for (tagOsciSelect& s : g_OsciSelect) s = {};
  m_Trend.ClearData();
  ResetOsciStore();
  for (CMachine* drive : g_DriveList) {
    drive->m_osciChannelCount = 0;
    drive->m_bOsciSampling = 0;
  }
  // No halt is written here. Idle handshakes make late start confirmations have no effect and let
  // the Ethernet settings be restored below.
  for (auto& [drive, h] : m_handshakes) h = {};
  g_bOsciFaultUpload = 0;
  g_bOsciRunning = 0;
  g_bOsciHistoryShown = 0;
  g_bOsciSegmentModified = 0;
  m_bRunning = 0;
  m_bPaused = 0;
  m_nSegmentCount = 0;
  m_bUnsaved = 0;
  m_strRecordFile.clear();
  m_bZoomMode = 1;
  m_nSegment = 1;
  m_bCanWriteBack = 1;
  // Makes the next StartChart reset the segment count.
  m_bNewReplayFile = 1;
  m_ui.DeleteListRows();
  m_ui.InvalidateView();
  m_ui.SamplingStateChanged();
  RestoreEthIfIdle();
  PublishDrives();
}

void COsciSampling::RemoveMachineSlot(int position) {
  // Serial state is addressed by list position, so it has to follow the list when a drive leaves
  // it.
  m_serial.RemoveSlot(position);
  PublishDrives();
}

void COsciSampling::ResendSelection() {
  for (int p = 0; p < static_cast<int>(g_DriveList.size()); ++p) ResendSelection(p);
}

void COsciSampling::ResendSelection(int position) {
  if (position < 0 || position >= static_cast<int>(g_DriveList.size())) return;
  CMachine& drive = *g_DriveList[static_cast<std::size_t>(position)];
  if (drive.m_osciChannelCount <= 0 || !drive.m_bOsciSampling) return;
  if (drive.GetLinkKind() == kLinkEthernet) {
    // The drive's handshake is already past Starting, so the confirmation of this block changes no
    // state and does not restart the chart.
    WriteSelectBlock(drive, position);
  } else if (drive.GetLinkKind() == kLinkSerial) {
    tagOsciSelectBlock block;
    if (BuildBlock(drive, position, &block)) m_serial.Start(drive, position, block);
  }
}

void COsciSampling::AddSerialSample(int firstRow, int position, int prevSteps, int endRow) {
  const CMachine* drive = GetMachineAt(position);
  if (!drive) return;
  m_serial.AddSerialSample(*drive, firstRow, position, prevSteps, endRow, platform::MsSinceMidnight(),
                           m_bRunning.load() != 0, [this](tagEthernetOscilloBody& body, std::uint32_t seq) {
                             // Dropped samples are not counted either, so to the watchdog they
                             // look like silence.
                             if (g_bOsciFaultUpload.load()) return;
                             // The chart gets the channel number one lower than it was delivered:
                             // 1 becomes 0.
                             --body.channel;
                             m_Trend.AddPacket(body, seq);
                             ++m_nPacketCount;
                           });
}

// ---- Timers ----

int COsciSampling::PlotTimerPeriodMs(std::int64_t spanSeconds, bool afterZoom) {
  const float span = static_cast<float>(spanSeconds);
  return afterZoom ? OsciZoomTimerPeriod(span) : OsciTimeAxisTimerPeriod(span);
}

void COsciSampling::OnTimer(int id) {
  if (g_bMachineListChanging.load()) return;
  const bool running = m_bRunning.load() != 0;
  switch (id) {
    case kTimerPlot:
      if (running) m_ui.InvalidatePlot();
      break;
    case kTimerValues:
      // Values are also refreshed without a run while history or a fault upload is shown, provided
      // there are channels.
      if (running || (g_OsciStore.nChannels > 0 && (g_bOsciHistoryShown.load() || g_bOsciFaultUpload.load())))
        m_ui.RefreshListValues();
      break;
    case kTimerWatch:
      WatchTick();
      break;
    default: break;
  }
  // Reading and clearing in one step means a mark set by another thread in between is not lost.
  // Any of the timers can serve it.
  if (g_bOsciAxisDirty.exchange(0)) m_ui.InvalidateValueAxes();
}

void COsciSampling::WatchTick() {
  PublishDrives();
  if (m_bRunning.load()) {
    for (int p = 0; p < static_cast<int>(g_DriveList.size()); ++p) {
      const CMachine* drive = g_DriveList[static_cast<std::size_t>(p)];
      if (drive->m_osciChannelCount <= 0) continue;
      const bool online = IsOnline(drive);
      if (!online || (drive->GetLinkKind() == kLinkSerial && !drive->m_bOsciSampling)) m_serial.ResetSteps(p);
    }
  }
  // 0 means no lock, and a set counter runs upwards. Starting from 1, the delete lock ends on the
  // third tick (2, 3, 4 becomes 0) and the fault lock on the sixth.
  if (m_deleteLockTicks > 0 && ++m_deleteLockTicks > 3) m_deleteLockTicks = 0;
  if (m_faultLockTicks > 0 && ++m_faultLockTicks > 6) m_faultLockTicks = 0;
  if (m_bRunning.load()) {
    const std::int32_t count = m_nPacketCount.load();
    if (count == m_nPacketCountSeen) {
      if (++m_nQuietTicks >= kWatchdogTicks) {
        // Reset before stopping, so if the halt is not confirmed the next attempt comes after a
        // full quiet period, not on the next tick.
        m_nQuietTicks = 0;
        StopAll();
      }
    } else {
      m_nPacketCountSeen = count;
      m_nQuietTicks = 0;
    }
  }
  // Packets counted meanwhile stay counted.
  const std::int32_t count = m_nPacketCount.load();
  // m_nPacketCountSeen keeps the high value, so the next tick of a run normally sees a difference
  // and counts it as activity once.
  if (count > kPacketCountWrap) m_nPacketCount.fetch_sub(count);
}

// ---- Channel scaling ----

void COsciSampling::RefreshChannelScaling() {
  for (int k = 0; k < kOsciChannelSlots; ++k) {
    tagOsciChannel& c = g_OsciStore.Channel[k];
    if (!c.bEnabled || c.nScaleKind < 1 || c.nScaleKind > 6) continue;
    CMachine* drive = IsOsciDriveNo(c.nDriveNo) ? GetMachineAt(c.nDriveNo - 1) : nullptr;
    const tagSignalTable* table = drive ? BindOsciSignalTable(*drive) : nullptr;
    // The row must lie within both the declared count and the entries really present, since it is
    // used as an index without a further check.
    if (!table || c.nRow < 0 || c.nRow >= std::min<int>(table->count, static_cast<int>(table->entries.size()))) continue;
    FillOsciChannelScaling(c, *drive, table->entries[static_cast<std::size_t>(c.nRow)]);
  }
}
