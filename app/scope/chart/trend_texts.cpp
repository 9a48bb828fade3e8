// The value texts of a channel: at the cursors, their difference and time distance, newest value,
// maximum and minimum, unit, the composed channel name and the states of the channel's drive.
#include "app/model/language_text.h"
#include "app/model/machine.h"
#include "app/scope/chart/TrendPlot.h"
#include "app/scope/chart/channel_value.h"

namespace {

constexpr std::int64_t kRing = kOsciRingLength;

bool IsChannel(int k) { return k >= 0 && k < kOsciChannelSlots; }
bool RecordingShown() { return g_bOsciHistoryShown.load() != 0; }

// The ring sample of record k at index, kOsciNoSample when there is none.
std::int32_t SampleAt(int k, std::int64_t index) {
  const tagOsciChannel& c = g_OsciStore.Channel[k];
  // The cursor lookups return -1 for a column without a sample, so the index is checked before the
  // ring is touched.
  if (index < 0 || index >= kRing || !c.pRing) return kOsciNoSample;
  return OsciCellLoad(c.pRing[index]);
}

}  // namespace

std::string CTrendPlot::SampleText(int k, std::int32_t index) const {
  const std::int32_t v = SampleAt(k, index);
  return v == kOsciNoSample ? std::string{} : OsciValueText(g_OsciStore.Channel[k], v, RecordingShown());
}

// Shows the value at whichever cursor is further left, so once the cursors cross this is cursor
// B's. LeftCursorIndex also refreshes the stored index unless m_bCursorIndexFixed is set, which is
// why this method is not const.
std::string CTrendPlot::GetValueAtCursorA(int k) {
  return IsChannel(k) ? SampleText(k, LeftCursorIndex()) : std::string{};
}

std::string CTrendPlot::GetValueAtCursorB(int k) {
  return IsChannel(k) ? SampleText(k, RightCursorIndex()) : std::string{};
}

// Right minus left in screen order: 120 at the left and 80 at the right give -40, also after the
// cursors have crossed. If either side has no sample the text is empty.
std::string CTrendPlot::GetCursorDelta(int k) {
  if (!IsChannel(k)) return {};
  const std::int32_t left = SampleAt(k, LeftCursorIndex());
  const std::int32_t right = SampleAt(k, RightCursorIndex());
  if (left == kOsciNoSample || right == kOsciNoSample) return {};
  // Widened to 64 bits because the difference of two 32-bit samples may not fit in 32 bits.
  return OsciValueText(g_OsciStore.Channel[k], static_cast<std::int64_t>(right) - left, RecordingShown());
}

std::string CTrendPlot::GetLatestValue(int k) const {
  if (!IsChannel(k)) return {};
  const std::int32_t n = m_trend.GetIndexes().nNewest;
  // Live, index 0 is also the newest index of a chart that has no sample yet.
  if (n == -1 || (n == 0 && !RecordingShown())) return {};
  return SampleText(k, n);
}

// Formats the record's stored nMax, which AddPacket widens with each packet it stores for the
// channel. It is not limited to the visible window or to the stretch between the cursors;
// GetMinValue works the same way on nMin.
std::string CTrendPlot::GetMaxValue(int k) const {
  if (!IsChannel(k)) return {};
  const tagOsciChannel& c = g_OsciStore.Channel[k];
  return OsciValueText(c, OsciStatLoad(c.nMax), RecordingShown());
}

std::string CTrendPlot::GetMinValue(int k) const {
  if (!IsChannel(k)) return {};
  const tagOsciChannel& c = g_OsciStore.Channel[k];
  return OsciValueText(c, OsciStatLoad(c.nMin), RecordingShown());
}

// Works from the cursor fractions, not their pixel positions. SetCursors renews these only when
// called with update set, so after a call without it the span still belongs to the earlier
// position.
std::string CTrendPlot::GetCursorTimeSpan() const {
  if (PlotWidth() <= 0) return {};
  return OsciMinSecMsText(OsciCursorSpanMs(m_trend.m_nPeriodMs.load(), m_trend.GetIndexes().nSamplesPerScreen,
                                           m_fCursorA, m_fCursorB));
}

std::string CTrendPlot::GetUnitText(int k) const {
  return IsChannel(k) ? OsciTextGet(g_OsciStore.Channel[k].szUnit) : std::string{};
}

std::string CTrendPlot::GetAxisValueText(int k, std::int64_t r) const {
  return IsChannel(k) ? OsciAxisValueText(g_OsciStore.Channel[k], r, RecordingShown()) : std::string{};
}

// For a shown recording the stored name is returned untouched. Otherwise the name is composed as
// drive\signal, or drive\signal\option, and written back to the record, so calling this changes
// shared state. An unknown drive or signal returns before that write.
std::string CTrendPlot::GetChannelName(int k) {
  if (!IsChannel(k)) return {};
  tagOsciChannel& c = g_OsciStore.Channel[k];
  if (RecordingShown()) return OsciTextGet(c.szName);
  if (!m_drives.HasDrive(c.nDriveNo)) return {};
  std::string signal;
  // A signal row the drive's table no longer has: the fallback text, the stored name kept.
  if (!m_drives.SignalName(c.nDriveNo, c.nRow, &signal)) return g_strNoValue;
  std::string name = m_drives.DriveName(c.nDriveNo) + "\\" + signal;
  // Only kind 1 gets an option text, although AddPacket treats kinds 1 and 2 alike as bits.
  if (c.nKind == 1 && !g_bOsciFaultUpload.load()) {
    const std::string option = m_drives.SignalOptionText(c.nDriveNo, c.nRow);
    if (!option.empty()) name += "\\" + option;
  }
  OsciTextSet(c.szName, name);
  return OsciTextGet(c.szName);
}

// A drive that is not in the list gets the same text as an offline one, and any state other than
// online or offline falls to the third text.
std::string CTrendPlot::GetLinkStateText(int k) const {
  if (!IsChannel(k)) return {};
  const int driveNo = g_OsciStore.Channel[k].nDriveNo;
  if (!m_drives.HasDrive(driveNo)) return GetLangText("IDS_CFormviewStatus_str2");
  switch (m_drives.ConnState(driveNo)) {
    case kConnOnline: return GetLangText("IDS_CFormviewStatus_str3");
    case kConnOffline: return GetLangText("IDS_CFormviewStatus_str2");
    default: return GetLangText("IDS_CFormviewAlarm_str6");
  }
}

// Empty while a recording is shown, unlike the link state, which is still reported then.
std::string CTrendPlot::GetRunStateText(int k) const {
  if (!IsChannel(k) || RecordingShown()) return {};
  const int driveNo = g_OsciStore.Channel[k].nDriveNo;
  return m_drives.HasDrive(driveNo) ? m_drives.RunStateText(driveNo) : std::string{};
}
