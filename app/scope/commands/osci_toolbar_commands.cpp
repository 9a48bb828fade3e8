/*
 * Carries out the toolbar's commands as ordered calls on the list bar, the view and the chart,
 * with the questions in between. The commands share the channel store and a few global flags: a
 * fault upload bars a run, a fault upload or a shown history keeps a deletion out of the channel
 * file, and moving or inverting a channel marks the segment as modified. Decisions that need no
 * window, such as a row's new index or the trigger register, are plain functions that the Run
 * functions call.
 */
#include "app/scope/commands/osci_toolbar_commands.h"

#include "app/model/language_text.h"
#include "app/scope/chart/Trend.h"
#include "app/scope/commands/osci_view_flags.h"
#include "app/scope/osci_store.h"

namespace {

constexpr char kKeyRunRefused[] = "IDS_CFormviewOsciView_str21";
constexpr char kKeyDiscardChannels[] = "IDS_CFormviewOsciView_str16";
constexpr char kKeyConfirmDelete[] = "IDS_CFormviewOsciView_str24";
constexpr char kKeyOfferSave[] = "IDS_CFormviewOsciListBar_str8";
constexpr char kKeyTriggerRefused[] = "IDS_CFormviewOsciListBar_str9";

// When the chart holds samples, the user may save them before they are discarded.
void OfferToSave(IOsciBarActions& bar, IOsciPrompts& prompts, std::int32_t filled) {
  // Cancel only skips the saving; both callers go on to discard the samples either way.
  if (filled >= 1 && prompts.AskOkCancel(kKeyOfferSave, GetLangText(kKeyOfferSave))) bar.SaveRecordingAs();
}

}  // namespace

bool OsciRunRefused(bool faultUpload, std::int32_t nChannels) { return faultUpload || nChannels > kOsciRunChannels; }

void RunOsciRun(IOsciBarActions& bar, IOsciPrompts& prompts) {
  // The count is tested before orphans are removed: 10 channels start, 11 are refused even when
  // one of them is an orphan.
  if (OsciRunRefused(g_bOsciFaultUpload != 0, g_OsciStore.nChannels)) {
    prompts.ShowMessage(kKeyRunRefused, GetLangText(kKeyRunRefused));
    return;
  }
  bar.RemoveOrphanChannels();
  bar.RegisterStreamCallback();
  bar.OnRun();
}

void OsciPause(CTrend& trend, std::int32_t& paused, bool running) {
  paused = 1;
  // The chart stays live only if sampling runs, while the frozen flag is set in both cases.
  trend.m_bLive = running ? 1 : 0;
  trend.m_bFrozen = 1;
}

// The view's quarter page, which holds the chart lock while it moves the newest index.
static bool PageOsci(CTrend& trend, bool running, bool forward) {
  if (running) return false;
  const std::int32_t before = trend.GetIndexes().nNewest;
  trend.PageNewest(forward);
  // The move is judged by comparing the newest index before and after, so a page at either end of
  // the data reports false.
  return trend.GetIndexes().nNewest != before;
}
bool OsciPageBack(CTrend& trend, bool running) { return PageOsci(trend, running, false); }
bool OsciPageForward(CTrend& trend, bool running) { return PageOsci(trend, running, true); }

void RunOsciAddChannels(IOsciBarActions& bar, IOsciPrompts& prompts, const CTrend& trend) {
  if (g_bOsciFaultUpload || g_OsciStore.nChannels > kOsciRunChannels) {
    if (!prompts.AskYesNo(kKeyDiscardChannels, GetLangText(kKeyDiscardChannels))) return;
    // The offer must come before ClearAll, which makes the view forget the samples. Answering No
    // above leaves everything as it was.
    OfferToSave(bar, prompts, trend.GetIndexes().nFilled);
    g_bOsciFaultUpload = 0;
    bar.ClearAll();
  }
  if (bar.RunSignalDialog()) {
    g_bOsciFaultUpload = 0;
    // Leaving a shown recording: the zoom is undone and the channels are bound to the project's
    // drives again before RebuildChannels works on them.
    if (g_bOsciHistoryShown) {
      bar.UndoZoom();
      bar.RebindChannels();
      bar.RemoveOrphanChannels();
      bar.RefreshChannelScaling();
      g_bOsciHistoryShown = 0;
    }
    bar.RebuildChannels();
    if (!g_bOsciFaultUpload) bar.SaveChannelFile();
  }
  bar.RepaintBar();
  bar.InvalidatePlot();
}

tagOsciDeleteGuard OsciDeleteGuard(const std::vector<tagOsciDriveChannels>& drives) {
  tagOsciDeleteGuard g;
  for (const tagOsciDriveChannels& d : drives) {
    // Only drives that carry channels count. One pass may set both flags, since they come from
    // different drives.
    if (d.channelCount == 0) continue;
    if (d.model == "ZQ5500") g.confirm = true;
    if (d.model == "ZQ45" && d.linkKind == 0) g.lock = true;
  }
  return g;
}

void RunOsciDeleteChannel(IOsciBarActions& bar, IOsciPrompts& prompts, CTrend& trend,
                          const std::vector<tagOsciDriveChannels>& drives) {
  const tagOsciDeleteGuard g = OsciDeleteGuard(drives);
  if (g.lock) bar.SetDeleteLock();
  if (g.confirm && !prompts.AskYesNo(kKeyConfirmDelete, GetLangText(kKeyConfirmDelete))) return;
  bar.DeleteSelectedChannel();
  // Copied after the deletion and before the repaint, so the chart draws with the new count.
  trend.m_nChannels = g_OsciStore.nChannels;
  bar.InvalidatePlot();
  // The channels of a fault waveform or of a shown recording must not replace the saved channel
  // set.
  if (!g_bOsciFaultUpload && !g_bOsciHistoryShown) bar.SaveChannelFile();
}

int OsciMoveTarget(int selected, int rowCount, bool up) {
  if (selected < 0 || selected >= rowCount) return -1;
  const int to = up ? selected - 1 : selected + 1;
  // With 3 rows, row 1 down gives 2, while row 2 down gives 3, which is outside the list and
  // becomes -1.
  return to >= 0 && to < rowCount ? to : -1;
}

void RunOsciMoveChannel(IOsciBarActions& bar, int selected, int rowCount, bool up) {
  const int to = OsciMoveTarget(selected, rowCount, up);
  if (to < 0) return;
  bar.MoveRow(selected, to);
  g_bOsciSegmentModified = 1;
  // Renumbering reads the order from the rows, so it has to follow the move.
  bar.RenumberOrder();
  bar.InvalidateAxisMargins();
}

void RunOsciInvert(IOsciBarActions& bar, int record) {
  if (record < 0 || record >= kOsciChannelSlots) return;
  tagOsciChannel& c = g_OsciStore.Channel[record];
  // Only the flag is toggled; the stored samples stay as they are, and a second call restores the
  // picture.
  c.bInvert = c.bInvert ? 0 : 1;
  bar.InvalidatePlot();
  g_bOsciSegmentModified = 1;
}

int OsciFaultRegister(const std::string& model) { return model == "ZQ5500" ? 0x2004 : 0x3214; }

void RunOsciFaultWave(IOsciBarActions& bar, IOsciPrompts& prompts, CTrend& trend, const std::string& model) {
  OfferToSave(bar, prompts, trend.GetIndexes().nFilled);
  bar.DeleteAllRows();
  trend.ResetAll();
  if (!bar.ViewInitialised()) return;
  bar.ClearAll();
  // Raised after ClearAll and before the write, then taken back if the write cannot be queued, so
  // that a refused trigger does not block later runs.
  g_bOsciFaultUpload = 1;
  if (!bar.WriteFaultTrigger(OsciFaultRegister(model))) {
    prompts.ShowMessage(kKeyTriggerRefused, GetLangText(kKeyTriggerRefused));
    g_bOsciFaultUpload = 0;
  }
  bar.SetFaultRequested();
}

tagOsciFullScreenSplit OsciFullScreenSplit(int clientWidth, int clientHeight) {
  // Integer division rounds both parts down: a height of 700 gives 400 and 300, but 100 gives 57
  // and 42, one pixel less than the whole.
  return {clientWidth, clientHeight * 4 / 7, clientHeight * 3 / 7};
}
