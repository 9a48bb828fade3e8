/*
 * Forwards the view's sampling calls to the one COsciSampling it holds by reference, so the view
 * depends on the interface and not on the controller. It keeps no state of its own. Three calls
 * are adapted on the way: the watchdog tick, the serial sample and the selection.
 */
#include "app/scope/sampling/osci_sampling.h"
#include "app/views/scope/osci_view_hooks.h"

bool COsciViewSampling::IsRunning() const { return m_sampling.IsRunning(); }
void COsciViewSampling::SetSavedEthSettings(int timeOutMs, int retry) { m_sampling.SetSavedEthSettings(timeOutMs, retry); }
void COsciViewSampling::OnMachineStopped(int position) { m_sampling.OnMachineStopped(position); }
void COsciViewSampling::StopMachine(int position) { m_sampling.StopMachine(position); }
void COsciViewSampling::StopForExit() { m_sampling.StopForExit(); }
void COsciViewSampling::StopAll() { m_sampling.StopAll(); }
void COsciViewSampling::RemoveMachineSlot(int position) { m_sampling.RemoveMachineSlot(position); }
void COsciViewSampling::OnSamplingWriteReply(CMachine* drive, LPARAM lParam) {
  m_sampling.OnSamplingWriteReply(drive, lParam);
}
bool COsciViewSampling::IsPaused() const { return m_sampling.IsPaused(); }
void COsciViewSampling::RegisterStreamCallback() { m_sampling.RegisterStreamCallback(); }
// The controller tells its timers apart by id, so the tick is passed on as its watch timer.
void COsciViewSampling::OnWatchdogTick() { m_sampling.OnTimer(COsciSampling::kTimerWatch); }
void COsciViewSampling::OnRun() { m_sampling.OnRun(); }
void COsciViewSampling::Pause() { m_sampling.Pause(); }
void COsciViewSampling::ClearAll() { m_sampling.ClearAll(); }
// The caller does not know the step counter; it is read here for the same drive position and goes
// in before endRow, so the argument order differs from this method's.
void COsciViewSampling::AddSerialSample(int row, int position, int endRow) {
  m_sampling.AddSerialSample(row, position, m_sampling.Serial().Steps(position), endRow);
}
int COsciViewSampling::SerialSteps(int position) const { return m_sampling.Serial().Steps(position); }
// Only the position is used; words and count are dropped.
void COsciViewSampling::SendSelection(int position, const std::uint16_t*, int) { m_sampling.ResendSelection(position); }
