#pragma once
// The oscilloscope view's file commands: every stop appends the recorded rings as a segment of
// the project's replay file, the user pages between the segments, opens earlier trend files,
// saves what is shown under a name of its own (as a trend file or a CSV text), and the channel
// selection of a project is kept in its channel-set file. A recording's channels find their
// drives again by drive name, link kind, model and version, and every drive's scale/radix and
// range files are read into its signal table. No Qt: dialogs and boxes go through
// IOsciPrompts, the list bar and the view through IOsciFileHooks.
#include <cstdint>
#include <string>

#include "app/scope/commands/osci_file_hooks.h"
#include "app/scope/commands/osci_prompts.h"
#include "app/scope/commands/osci_file_state.h"
#include "app/scope/commands/osci_project_drives.h"

class CTrend;

// The message box that answers a failed load's result (-1: the file was refused whole; -100 to
// -104: the file check), as a language key; null for a result that shows nothing (0, and -102,
// which asks instead).
const char* OsciLoadErrorKey(std::int32_t result);

// Whether a chosen file name ends in ".ext", the case of the letters aside.
bool OsciHasExtension(const std::string& path, const char* ext);

class COsciFileCommands {
 public:
  COsciFileCommands(CTrend& trend, tagOsciFileState& state, IOsciPrompts& prompts, IOsciFileHooks& hooks,
                    IOsciProjectDrives& drives);

  // The stop sequence's last step: the rings (0 .. the chart's newest index) as a new segment of
  // the replay file, only when channels exist. A segment that cannot be written is not counted.
  void SaveReplaySegment();
  // The start of sampling: after a recording was opened the replay file begins again.
  void OnSamplingStarted();
  // The next or the previous segment of the current recording file, the one shown written back
  // first when it was changed. Nothing outside 1 .. m_nSegmentCount.
  void OnNextWave();
  void OnPrevWave();
  // Asks for a trend file and shows its first segment; before that, a live recording the user
  // has not saved may be kept under a name of its own.
  void OnOpenRecording();
  // Segment 1 of path becomes the shown recording and path the current recording file. False
  // when it could not be loaded (m_nLoadError says why; what was shown stays).
  bool OpenRecordingFile(const std::string& path);
  // Reads segment `segment` of path into the chart; false (m_nLoadError set) when refused.
  bool LoadSegment(const std::string& path, std::int32_t segment);
  // Asks for a name and saves what is shown: ".osc" as a one-segment trend file, ".csv" as the
  // samples on screen. Only with channels.
  void SaveRecordingAs();
  // The recording file moved to `to` (copied, then the original deleted); an empty `to` deletes
  // it. False when the copy failed or `to` is the file itself (nothing is then deleted).
  static bool MoveRecording(const std::string& from, const std::string& to);
  // The channel selection into the project's channel-set file (not while a recording is shown
  // or a fault waveform is uploaded).
  void SaveChannelFile();
  // The project's channel-set file back into the chart; a missing, refused or empty file clears
  // the oscilloscope.
  void LoadChannelFile();
  // Every enabled channel finds its drive again and gets its selection key back.
  void RebindChannels();
  // Every drive's scale/radix and signal range files into its signal table.
  void LoadScaleHexFiles();
  void LoadMaxMinFiles();

 private:
  void PageTo(std::int32_t segment);
  void ShowLoadError();
  void ShowSaveFailure(const char* key, const std::string& path);
  // The samples per screen from the span the chart now has.
  void TakeChartSpan();
  // The folder the file dialogs start in.
  std::string DialogFolder();
  bool ChooseSaveName(const char* filterKey, std::string& path);
  template <class Load>
  void LoadDriveFiles(const char* fileName, Load load);

  CTrend& m_trend;
  tagOsciFileState& m_state;
  IOsciPrompts& m_prompts;
  IOsciFileHooks& m_hooks;
  IOsciProjectDrives& m_drives;
};
