/*
 * Moves oscilloscope recordings and channel selections between the chart and disk. Each stop adds
 * a segment to a replay file, and paging or opening a file goes through one common loader that
 * takes over the time span and matches the channels to the present drives again. The shared file
 * state records which file and segment are shown, whether the segment may be written back and
 * whether the next sampling start begins a new replay. Several of these flags are set by one step
 * and consumed by the next, so the order of the calls matters. Failures are reported through the
 * prompt interface.
 */
#include "app/scope/commands/osci_file_commands.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

#include "app/model/language_text.h"
#include "app/scope/chart/Trend.h"
#include "app/scope/commands/osci_view_flags.h"
#include "app/scope/files/trend_csv.h"
#include "app/scope/osci_store.h"
#include "app/scope/settings/osci_paths.h"
#include "app/scope/settings/signal_row_file.h"
#include "filebase/durable_file.h"
#include "filebase/file_names.h"

// Raised while PageTo or OpenRecordingFile replaces the shown data; each of their return paths has
// to lower it again.
std::atomic<std::int32_t> g_bOsciLoading{0};
// Folder of the last recording opened successfully, and the starting point of the file dialogs
// while it still exists.
std::string g_strOsciHistoryDir;

namespace {

constexpr char kKeyWriteFailed[] = "IDS_CFormviewOsciView_str4";
constexpr char kKeyTrendFilter[] = "IDS_CFormviewOsciView_str5";
constexpr char kKeyKeepRecording[] = "IDS_CFormviewOsciView_str6";
constexpr char kKeyWrongExtension[] = "IDS_CFormviewOsciView_str7";
constexpr char kKeyCopyFailed[] = "IDS_CFormviewOsciView_str8";
constexpr char kKeySaveAsFilter[] = "IDS_CFormviewOsciView_str13";
constexpr char kKeySaveAsFailed[] = "IDS_CFormviewOsciView_str14";
constexpr char kKeyCsvFailed[] = "IDS_CFormviewOsciView_str15";
constexpr char kKeyChannelFileFailed[] = "IDS_CFormviewOsciView_str17";
constexpr char kKeyNotTrendFile[] = "IDS_CTrend_str8";

// Brings an index of at most one ring length below zero back into the ring: -1 becomes
// kOsciRingLength - 1.
std::int32_t RingIndex(std::int32_t i) { return i < 0 ? i + kOsciRingLength : i; }

}  // namespace

const char* OsciLoadErrorKey(std::int32_t result) {
  switch (result) {
    case -100:
      return "IDS_CTrend_str6";
    case -1:  // refused whole: damaged, or its channels fit no loaded signal table
    case -101:
    case -103:
      return "IDS_CTrend_str7";
    case -104:
      return "IDS_CTrend_str9";
    default:
      return nullptr;
  }
}

bool OsciHasExtension(const std::string& path, const char* ext) {
  const std::string::size_type dot = path.rfind('.');
  const std::string::size_type slash = path.rfind('/');
  // A dot before the last slash belongs to a folder, so "/data.osc/run" has no extension.
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return false;
  const std::string have = path.substr(dot + 1);
  const std::string want = ext;
  // The four-iterator form also compares lengths, so "os" does not pass for "osc".
  return std::equal(have.begin(), have.end(), want.begin(), want.end(), [](char a, char b) {
    // tolower is undefined for negative values other than EOF, which a plain char may hold, hence
    // the cast.
    return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
  });
}

// Only references are kept, so all five objects must outlive this one.
COsciFileCommands::COsciFileCommands(CTrend& trend, tagOsciFileState& state, IOsciPrompts& prompts,
                                     IOsciFileHooks& hooks, IOsciProjectDrives& drives)
    : m_trend(trend), m_state(state), m_prompts(prompts), m_hooks(hooks), m_drives(drives) {}

void COsciFileCommands::SaveReplaySegment() {
  if (g_OsciStore.nChannels <= 0) return;
  m_hooks.RenumberOrder();
  // A segment that is not written is not counted, and what is shown then lies in no segment, so
  // there is nothing to write it back into.
  if (m_state.m_nSegmentCount == 0) {
    std::string path;
    const osci_settings::enPathResult r =
        osci_settings::ProjectFilePath(m_hooks.ProjectPath(), kReplayFileName, path);
    // Without a project there is no folder for the replay file, and no stop should ask about it:
    // the run simply keeps no replay.
    if (r == osci_settings::enPathResult::NoProject) {
      m_state.m_bCanWriteBack = 0;
      return;
    }
    if (r != osci_settings::enPathResult::Ok) {
      m_prompts.ShowMessage(kKeyWriteFailed, FormatLangText(kKeyWriteFailed, std::string(kReplayFileName)) + "\n" +
                                                 osci_settings::PathResultText(r));
      m_state.m_bCanWriteBack = 0;
      return;
    }
    m_state.m_strRecordFile = path;
    m_state.m_bRecordUnchecked = 0;
  }
  // The number is shown before the write but counted only after it. If the fourth segment fails,
  // m_nSegment is 4 and the count stays 3: OnNextWave then does nothing and OnPrevWave goes to 3.
  const std::int32_t segment = m_state.m_nSegmentCount + 1;
  m_state.m_nSegment = segment;
  if (m_trend.SaveRecording(0, m_state.m_strRecordFile, segment, m_trend.GetIndexes().nNewest, false) != 0) {
    ShowSaveFailure(kKeyWriteFailed, m_state.m_strRecordFile);
    m_state.m_bCanWriteBack = 0;
    return;
  }
  m_state.m_nSegmentCount = segment;
  m_state.m_bCanWriteBack = 1;
}

// LoadSegment raises m_bNewReplayFile. Setting the count to 0 makes the next SaveReplaySegment
// look up the project's replay path again instead of adding to the recording the user opened.
void COsciFileCommands::OnSamplingStarted() {
  if (!m_state.m_bNewReplayFile) return;
  m_state.m_bNewReplayFile = 0;
  m_state.m_nSegmentCount = 0;
  m_state.m_nSegment = 1;
}

void COsciFileCommands::OnNextWave() {
  if (m_state.m_nSegment < m_state.m_nSegmentCount) PageTo(m_state.m_nSegment + 1);
}

void COsciFileCommands::OnPrevWave() {
  if (m_state.m_nSegment >= 2) PageTo(m_state.m_nSegment - 1);
}

void COsciFileCommands::PageTo(std::int32_t segment) {
  g_bOsciLoading = 1;
  m_hooks.RenumberOrder();
  const std::int32_t filled = m_trend.GetIndexes().nFilled;
  // Edits are written back before the load replaces them in the chart. If that write fails, paging
  // stops and the edited segment stays on screen with its modified flag still set.
  if (g_bOsciSegmentModified && m_state.m_bCanWriteBack && filled > 0) {
    if (m_trend.SaveRecording(0, m_state.m_strRecordFile, m_state.m_nSegment, filled - 1, true) != 0) {
      ShowSaveFailure(kKeyWriteFailed, m_state.m_strRecordFile);
      g_bOsciLoading = 0;
      return;
    }
  }
  g_bOsciSegmentModified = 0;
  // A successful LoadSegment sets this flag, but paging is not opening another file. Without the
  // restore below, paging through the live replay would make the next sampling start restart the
  // segment count.
  const std::int32_t newReplay = m_state.m_bNewReplayFile;
  // A file the user opened without the check is paged the same way, or every page would fail it.
  m_state.m_bLoadSegmentOnly = m_state.m_bRecordUnchecked;
  const bool loaded = LoadSegment(m_state.m_strRecordFile, segment);
  m_state.m_bNewReplayFile = newReplay;
  // After a failed load the number still names the segment that was shown before.
  if (loaded) m_state.m_nSegment = segment;
  m_hooks.RebuildRows();
  g_bOsciLoading = 0;
  m_state.m_bCanWriteBack = 1;
  if (!loaded) ShowLoadError();
}

// Common loader behind paging and opening. On failure it records only the error code and leaves
// the segment number and file name to its callers; on success it marks the chart as showing
// history and the replay as due to begin again.
bool COsciFileCommands::LoadSegment(const std::string& path, std::int32_t segment) {
  const std::int32_t result = m_state.m_bLoadSegmentOnly ? m_trend.LoadRecordingSegment(path, segment)
                                                         : m_trend.OpenRecording(path, segment);
  // The flag holds for one load only and is dropped even if that load fails, so a caller must set
  // it anew each time.
  m_state.m_bLoadSegmentOnly = 0;
  if (result != 0) {
    m_state.m_nLoadError = result;
    return false;
  }
  g_bOsciHistoryShown = 1;
  m_state.m_bCanWriteBack = 1;
  // The span comes from the chart, so it can be taken only after the load has succeeded.
  TakeChartSpan();
  RebindChannels();
  m_state.m_bNewReplayFile = 1;
  return true;
}

bool COsciFileCommands::OpenRecordingFile(const std::string& path) {
  g_bOsciLoading = 1;
  // Read first because LoadSegment clears the flag; PageTo later needs to know that this file was
  // opened without the check.
  const std::int32_t unchecked = m_state.m_bLoadSegmentOnly;
  const bool loaded = LoadSegment(path, 1);
  if (loaded) {
    m_state.m_bRecordUnchecked = unchecked;
    m_state.m_nSegment = 1;
    m_state.m_nSegmentCount = m_trend.m_nFileSegments;
    m_hooks.RebuildRows();
    m_hooks.InvalidatePlot();
    m_state.m_bCanWriteBack = 1;
    std::string folder;
    if (filebase::FolderOfPath(path, folder)) g_strOsciHistoryDir = folder;
    // Set only after a successful load, so a refused file leaves the previous recording as the
    // target for paging and writing back.
    m_state.m_strRecordFile = path;
  }
  g_bOsciLoading = 0;
  return loaded;
}

void COsciFileCommands::OnOpenRecording() {
  const std::string folder = DialogFolder();
  std::string path;
  if (!m_prompts.AskOpenFile(folder, GetLangText(kKeyTrendFilter), path) || !OsciHasExtension(path, "osc")) return;
  // Asks only about a live recording; once a file has been opened, m_bNewReplayFile is set and the
  // question is skipped.
  if (!m_state.m_bNewReplayFile && m_state.m_bUnsaved &&
      m_prompts.AskYesNo(kKeyKeepRecording, GetLangText(kKeyKeepRecording))) {
    std::string keep;
    // A cancelled dialog leaves keep empty and ends the command silently, while a wrong extension
    // is reported. Either way the new file is not opened.
    if (!ChooseSaveName(kKeyTrendFilter, keep) || !OsciHasExtension(keep, "osc")) {
      if (!keep.empty()) m_prompts.ShowMessage(kKeyWrongExtension, GetLangText(kKeyWrongExtension));
      return;
    }
    if (!MoveRecording(m_state.m_strRecordFile, keep)) {
      m_prompts.ShowMessage(kKeyCopyFailed, GetLangText(kKeyCopyFailed));
      return;
    }
    // The recording now lies under the new name, so a changed segment is written back there.
    if (g_bOsciSegmentModified) {
      const std::int32_t filled = m_trend.GetIndexes().nFilled;
      if (filled > 0 && m_trend.SaveRecording(0, keep, m_state.m_nSegment, filled - 1, true) != 0) {
        ShowSaveFailure(kKeyWriteFailed, keep);
        return;
      }
      g_bOsciSegmentModified = 0;
    }
    m_state.m_strRecordFile = keep;
    m_state.m_bUnsaved = 0;
  }
  m_state.m_bLoadSegmentOnly = 0;
  if (!OpenRecordingFile(path)) {
    // Result -102 offers a second attempt that reads the segment without the check. If the user
    // declines, ShowLoadError finds no message key for -102 and stays silent.
    if (m_state.m_nLoadError == -102 && m_prompts.AskYesNo(kKeyNotTrendFile, GetLangText(kKeyNotTrendFile))) {
      m_state.m_bLoadSegmentOnly = 1;
      if (!OpenRecordingFile(path)) ShowLoadError();
    } else {
      ShowLoadError();
    }
  }
  m_state.m_nLoadError = 0;
  g_bOsciFaultUpload = 0;
}

bool COsciFileCommands::MoveRecording(const std::string& from, const std::string& to) {
  // Deleting a file that is already gone counts as success.
  if (to.empty()) return std::remove(from.c_str()) == 0 || !filebase::PathExists(from);
  // Renaming or copying a file onto itself is refused before anything is touched.
  if (from.empty() || filebase::IsSameFile(from, to)) return false;
  if (std::rename(from.c_str(), to.c_str()) == 0) return true;
  // Another file system: a copy that replaces the target whole, then the original goes.
  if (!filebase::CopyFileAtomically(from, to)) return false;
  // The result is ignored: the copy is complete by now, so an original that stays behind does not
  // make the move fail.
  std::remove(from.c_str());
  return true;
}

void COsciFileCommands::SaveRecordingAs() {
  if (g_OsciStore.nChannels <= 0) return;
  std::string path;
  if (!ChooseSaveName(kKeySaveAsFilter, path)) return;
  const bool osc = OsciHasExtension(path, "osc");
  if (!osc && !OsciHasExtension(path, "csv")) {
    m_prompts.ShowMessage(kKeyWrongExtension, GetLangText(kKeyWrongExtension));
    return;
  }
  // One copy of the indexes serves the checks and ranges below.
  const CTrend::tagChartIndexes ix = m_trend.GetIndexes();
  if (osc) {
    // A one-segment file written over the current recording file would lose its other segments.
    const bool ontoRecording =
        !m_state.m_strRecordFile.empty() && filebase::IsSameFile(path, m_state.m_strRecordFile);
    if (ontoRecording || ix.nFilled <= 0 || m_trend.SaveRecording(0, path, 1, ix.nFilled - 1, false) != 0) {
      ShowSaveFailure(kKeySaveAsFailed, path);
      return;
    }
    // The file holds the whole recording only when the replay file has no other segment.
    if (m_state.m_nSegmentCount <= 1) m_state.m_bUnsaved = 0;
    return;
  }
  const std::int32_t newest = RingIndex(ix.nNewest);
  // Starts one screen before the newest sample but not before index 0: newest 500 with 200 per
  // screen gives 300, newest 50 gives 0.
  const std::int32_t first = std::max(newest - ix.nSamplesPerScreen, 0);
  // The CSV keeps only the samples on screen and cannot be opened again, so the recording
  // still counts as unsaved.
  if (osci_files::ExportTrendCsv(m_trend, path, 1, first, newest, false,
                                 [this](int record) { return m_hooks.ChannelName(record); }) != 0)
    ShowSaveFailure(kKeyCsvFailed, path);
}

void COsciFileCommands::SaveChannelFile() {
  if (g_bOsciHistoryShown || g_bOsciFaultUpload) return;
  std::string path;
  // Without a project there is no place to keep the selection for.
  if (osci_settings::ProjectFilePath(m_hooks.ProjectPath(), kChannelSetFileName, path) !=
      osci_settings::enPathResult::Ok)
    return;
  if (m_trend.SaveChannelSetup(path) != 0)
    m_prompts.ShowMessage(kKeyChannelFileFailed, FormatLangText(kKeyChannelFileFailed, 0, path));
}

void COsciFileCommands::LoadChannelFile() {
  std::string path;
  // The order of the conditions matters: the file is read only if its path was found, and the
  // channel count is tested only after the read.
  if (osci_settings::ProjectFilePath(m_hooks.ProjectPath(), kChannelSetFileName, path) !=
          osci_settings::enPathResult::Ok ||
      m_trend.LoadChannelSetup(path) != 0 || g_OsciStore.nChannels <= 0) {
    m_hooks.ClearAll();
    return;
  }
  // While this flag is up, SaveChannelFile writes nothing.
  g_bOsciHistoryShown = 1;
  TakeChartSpan();
  RebindChannels();
  m_hooks.RebuildRows();
  // Runs after RebindChannels, so the channels have had their chance to find a drive.
  m_hooks.RemoveOrphanChannels();
  m_hooks.InvalidatePlot();
}

// The drive number stored with a channel may not fit the present drive list, so it is set again
// from the drive's identity. The first drive that matches wins; a channel without a match keeps
// its old number and gets no selection key.
void COsciFileCommands::RebindChannels() {
  const int count = m_drives.DriveCount();
  for (int k = 0; k < kOsciChannelSlots; ++k) {
    tagOsciChannel& c = g_OsciStore.Channel[k];
    if (!c.bEnabled || c.nRow < 0 || c.nRow > 0xFFFF) continue;
    const std::string full = OsciTextGet(c.szName);
    // The drive name is the part before the first backslash: "Axis1\Speed" gives "Axis1". Without
    // a backslash find returns npos and the whole text is taken.
    const std::string name = full.substr(0, full.find('\\'));
    const std::string model = OsciTextGet(c.szModel);
    const std::string version = OsciTextGet(c.szVersion);
    // Drive numbers start at 1 while the list index starts at 0; the loop ends early at the first
    // number that IsOsciDriveNo rejects.
    for (int i = 0; i < count && IsOsciDriveNo(i + 1); ++i) {
      const tagOsciDriveIdentity d = m_drives.Identity(i);
      if (d.name != name || d.linkKind != c.nLinkType || d.model != model || d.version != version) continue;
      c.nDriveNo = i + 1;
      const std::uint32_t key = MakeOsciKey(i + 1, c.nBit, c.nRow);
      tagOsciSelect* free = nullptr;
      bool found = false;
      // Runs through the whole table, because the key may stand behind the first free entry; a key
      // of 0 marks an entry as free.
      for (tagOsciSelect& s : g_OsciSelect) {
        if (s.nKey == key) found = true;
        if (s.nKey == 0 && !free) free = &s;
      }
      // A key that is already selected is not added again, so AddChannel is called only for new
      // entries. With no free entry the channel still has its drive number but no selection.
      if (!found && free) {
        *free = {key, 0};
        m_drives.AddChannel(i);
      }
      break;
    }
  }
}

// Calls load with the file path and signal table of each drive; a drive without a table or a
// usable path is skipped, and the result of load is not looked at.
template <class Load>
void COsciFileCommands::LoadDriveFiles(const char* fileName, Load load) {
  const std::string project = m_hooks.ProjectPath();
  for (int i = 0; i < m_drives.DriveCount(); ++i) {
    tagSignalTable* table = m_drives.SignalTable(i);
    std::string path;
    if (table && osci_settings::DriveFilePath(project, m_drives.Identity(i).name, fileName, path) ==
                     osci_settings::enPathResult::Ok)
      load(path, *table);
  }
}

void COsciFileCommands::LoadScaleHexFiles() {
  LoadDriveFiles(osci_settings::kScaleHexFileName, osci_settings::LoadScaleHexFile);
}

void COsciFileCommands::LoadMaxMinFiles() {
  LoadDriveFiles(osci_settings::kMaxMinFileName, osci_settings::LoadMaxMinFile);
}

void COsciFileCommands::ShowLoadError() {
  if (const char* key = OsciLoadErrorKey(m_state.m_nLoadError)) m_prompts.ShowMessage(key, GetLangText(key));
}

void COsciFileCommands::ShowSaveFailure(const char* key, const std::string& path) {
  m_prompts.ShowMessage(key, FormatLangText(key, path));
}

// Carries the chart's span into the view's state and works out the samples per screen from the
// view's own packet period.
void COsciFileCommands::TakeChartSpan() {
  m_state.m_fTimeSpan = m_trend.m_fSpanSec;
  m_trend.SetSamplesPerScreen(OsciSamplesPerScreen(m_state.m_fTimeSpan, m_state.m_nPacketPeriod));
}

std::string COsciFileCommands::DialogFolder() {
  // A folder that has since disappeared is replaced for good, not just for this dialog.
  if (g_strOsciHistoryDir.empty() || !filebase::PathExists(g_strOsciHistoryDir))
    g_strOsciHistoryDir = m_hooks.DefaultTrendFolder();
  return g_strOsciHistoryDir;
}

bool COsciFileCommands::ChooseSaveName(const char* filterKey, std::string& path) {
  // Cleared first so that OnOpenRecording can tell a cancelled dialog from a wrong extension by an
  // empty path.
  path.clear();
  return m_prompts.AskSaveFile(DialogFolder(), "osc", GetLangText(filterKey), path);
}
