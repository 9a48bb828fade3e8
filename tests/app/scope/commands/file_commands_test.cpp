/*
 * Runs the recording-file commands against real files in the fixture's folder, with dialogs, view
 * and drive list replaced by fakes. Samples go into the global store, a command saves or loads
 * them, and the test then checks the file, the file state, the global flags and the logged calls.
 * Each recorded segment starts at its own base value, so the first sample tells which segment is
 * loaded. The state carries the current file, segment number and segment count from one command to
 * the next, so the order of calls within a test matters. A last test checks the adapter over the
 * project's real drive list.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

#include "../files/trend_file_fixture.h"
#include "app/model/machine.h"
#include "app/model/machine_list.h"
#include "command_fakes.h"
#include "app/scope/commands/osci_command_rules.h"
#include "app/scope/commands/osci_file_commands.h"
#include "app/scope/commands/osci_view_flags.h"
#include "app/scope/files/trend_signal_row.h"
#include "app/scope/settings/signal_row_file.h"

namespace fs = std::filesystem;

namespace {

// The command object works on the fixture's own state, prompts, hooks and project, so a test may
// assign to them between calls and the next command sees the change. It is declared after them and
// is therefore destroyed before them.
class FileCommands : public TrendFileTest {
 protected:
  void SetUp() override {
    TrendFileTest::SetUp();
    // The selection and the flags below are globals that outlive a test, so what an earlier test
    // left there has to be cleared.
    for (tagOsciSelect& s : g_OsciSelect) s = {};
    g_bOsciSegmentModified = 0;
    g_bOsciLoading = 0;
    g_bOsciFaultUpload = 0;
    g_strOsciHistoryDir.clear();
    // The commands look for the replay file, the channel set and the drives' folders beside this
    // path. Changing it in a test moves or disables all of them.
    hooks.projectPath = Path("plant.zek");
    // M1 sits at position 0 but has drive number 1; drive numbers run one ahead of positions. The
    // link kind 1 is what re-binding asks for.
    project.Add("M1", 1, kModel, kVersion);
    cmd = std::make_unique<COsciFileCommands>(*trend, state, prompts, hooks, project);
  }
  void TearDown() override {
    g_bOsciFaultUpload = 0;
    g_bOsciHistoryShown = 0;
    TrendFileTest::TearDown();
  }

  // What a stop leaves: one channel whose count samples are base + i, newest the last of them.
  void Record(int count, int base) {
    // The first call creates the channel. Later calls overwrite its ring in place, so its other
    // settings, bInvert among them, carry over into the next segment. The direct writes are
    // followed by RebuildOsciBlocks.
    if (!g_OsciStore.Channel[0].bEnabled) {
      Channel(0, count, [base](int i) { return base + i; });
    } else {
      for (int i = 0; i < count; ++i) OsciCellStore(g_OsciStore.Channel[0].pRing[i], base + i);
      RebuildOsciBlocks(0);
    }
    // For 64 samples the newest index is 63 and the filled count 64.
    trend->SetIndexes(count - 1, count);
  }
  // A live recording of the given segments in the replay file, as after as many stops.
  void Replay(std::initializer_list<int> bases) {
    // With the flag at 0 the saves go on with the same replay file. An opened recording sets it to
    // 1, which the unsaved-recording question also looks at.
    state.m_bNewReplayFile = 0;
    for (int base : bases) {
      Record(64, base);
      cmd->SaveReplaySegment();
    }
  }
  // A trend file of its own with one segment per base.
  std::string TrendFile(const std::string& name, std::initializer_list<int> bases) {
    // Writes through the trend object and leaves the command's state alone. The store keeps the
    // samples of the last base afterwards, so a test has to load a segment before Sample says
    // anything about the file.
    const std::string path = Path(name);
    int segment = 0;
    for (int base : bases) {
      Record(64, base);
      // The increment comes first, so segments are numbered from 1. Index 63 is the newest of the
      // 64 samples just recorded.
      EXPECT_EQ(trend->SaveRecording(0, path, ++segment, 63, false), 0);
    }
    return path;
  }
  // Reads record 0's ring. Sample(0) equals the base of the loaded segment, for example 2000 for
  // the second of {1000, 2000}.
  static std::int32_t Sample(int i) { return OsciCellLoad(g_OsciStore.Ring[0][i]); }

  tagOsciFileState state;
  ScriptedPrompts prompts;
  LoggingHooks hooks;
  FakeProjectDrives project;
  std::unique_ptr<COsciFileCommands> cmd;
};

// Follows two stops: each adds one to the segment number and the count, and the file is then read
// back to confirm what the counters claim.
TEST_F(FileCommands, EachStopAppendsASegmentToTheReplayFile) {
  cmd->SaveReplaySegment();  // no channel: nothing is written
  EXPECT_FALSE(fs::exists(Path("ReplayOsc.osc")));
  EXPECT_TRUE(hooks.calls.empty());

  Replay({1000});
  EXPECT_EQ(state.m_strRecordFile, Path("ReplayOsc.osc"));
  EXPECT_EQ(state.m_nSegment, 1);
  EXPECT_EQ(state.m_nSegmentCount, 1);
  // The second stop is made by hand, because the counters had to be checked after the first.
  Record(64, 2000);
  cmd->SaveReplaySegment();
  EXPECT_EQ(state.m_nSegment, 2);
  EXPECT_EQ(state.m_nSegmentCount, 2);
  EXPECT_EQ(state.m_bCanWriteBack, 1);
  EXPECT_EQ(hooks.Count("RenumberOrder"), 2);
  EXPECT_EQ(trend->CheckRecordingFile(state.m_strRecordFile), 1);
  // Loads segment 2 straight from disk, past the command object. Its first sample is 2000, so the
  // second stop was appended and did not replace the first.
  ASSERT_EQ(trend->OpenRecording(state.m_strRecordFile, 2), 0);
  EXPECT_EQ(trend->m_nFileSegments, 2);
  EXPECT_EQ(Sample(0), 2000);

  // Feeds the counters to the toolbar rule: at segment 2 of 2 there is a previous wave but no next
  // one.
  tagOsciToolbarState ui;
  ui.segment = state.m_nSegment;
  ui.segmentCount = state.m_nSegmentCount;
  EXPECT_FALSE(OsciCommandUi(ID_OSC_NEXT_WAVE, ui).enabled);
  EXPECT_TRUE(OsciCommandUi(ID_OSC_PREV_WAVE, ui).enabled);
  EXPECT_TRUE(prompts.shown.empty());
}

// An empty project path means there is nowhere to write, and the stop passes silently. A path into
// a folder that does not exist is a failed write and shows one message. In both cases the count
// stays 0 and write-back stays off, so paging cannot reach a segment that is not on disk.
TEST_F(FileCommands, AReplaySegmentThatCannotBeWrittenIsNotCounted) {
  const struct {
    const char* name;
    std::string project;
    std::vector<std::string> shown;
  } cases[] = {
      {"no project: no replay kept, and no stop asks about it", "", {}},
      {"project folder gone", Path("gone/plant.zek"), {"IDS_CFormviewOsciView_str4"}},
  };
  for (const auto& c : cases) {
    hooks.projectPath = c.project;
    // Clears the counters of the previous case; the command object is kept and works on the same
    // state.
    state = {};
    prompts.shown.clear();
    Replay({1000});
    EXPECT_EQ(state.m_nSegmentCount, 0) << c.name;
    EXPECT_EQ(state.m_bCanWriteBack, 0) << c.name;
    EXPECT_EQ(prompts.shown, c.shown) << c.name;
  }
}

// Walks 3, 2, 1 and back to 2. Going from 2 to 1 with the modified flag set must save segment 2
// before segment 1 replaces it in the store, or the change would be lost.
TEST_F(FileCommands, PagingShowsTheNeighbourSegmentAndWritesAChangedOneBack) {
  Replay({1000, 2000, 3000});
  cmd->OnNextWave();  // already on the last
  EXPECT_EQ(state.m_nSegment, 3);
  // At the last segment the command returns without loading, so the rows are not rebuilt.
  EXPECT_EQ(hooks.Count("RebuildRows"), 0);

  cmd->OnPrevWave();
  EXPECT_EQ(state.m_nSegment, 2);
  EXPECT_EQ(Sample(0), 2000);
  EXPECT_EQ(trend->GetIndexes().nFilled, 64);
  EXPECT_EQ(g_bOsciHistoryShown.load(), 1);
  EXPECT_EQ(state.m_bNewReplayFile, 0);  // paging keeps the replay file going
  EXPECT_EQ(g_bOsciLoading.load(), 0);
  EXPECT_EQ(g_OsciStore.Channel[0].nDriveNo, 1);  // re-bound to M1

  // Changing the channel is not enough by itself: the modified flag is what makes paging write the
  // segment back.
  g_OsciStore.Channel[0].bInvert = 1;
  g_bOsciSegmentModified = 1;
  cmd->OnPrevWave();
  EXPECT_EQ(state.m_nSegment, 1);
  EXPECT_EQ(Sample(0), 1000);
  // The flag is cleared once the change is written. Left at 1, it would have the next page turn
  // write segment 1 back too.
  EXPECT_EQ(g_bOsciSegmentModified.load(), 0);
  // Segment 1 was stored uninverted, and its own channel settings come back with its samples.
  EXPECT_EQ(g_OsciStore.Channel[0].bInvert, 0);
  cmd->OnPrevWave();  // already on the first
  EXPECT_EQ(state.m_nSegment, 1);
  cmd->OnNextWave();
  EXPECT_EQ(g_OsciStore.Channel[0].bInvert, 1);  // segment 2 kept the change
  EXPECT_EQ(Sample(0), 2000);
  EXPECT_TRUE(prompts.shown.empty());
}

// Paging has two steps that can fail, the write-back and the load. After either one the segment
// number and the samples must still both belong to segment 2.
TEST_F(FileCommands, PagingThatFailsKeepsTheSegmentShown) {
  Replay({1000, 2000});
  // The write-back fails: the command ends before anything is loaded.
  fs::remove(state.m_strRecordFile);
  // Marks the segment as changed so that paging has to write to the file just removed.
  g_bOsciSegmentModified = 1;
  cmd->OnPrevWave();
  EXPECT_EQ(state.m_nSegment, 2);
  EXPECT_EQ(Sample(0), 2000);
  // The loading flag must be down on the failure path as well.
  EXPECT_EQ(g_bOsciLoading.load(), 0);
  EXPECT_EQ(prompts.shown, std::vector<std::string>{"IDS_CFormviewOsciView_str4"});

  // The load fails: the chart and the segment number still agree.
  g_bOsciSegmentModified = 0;
  prompts.shown.clear();
  // The file now has a first line and nothing after it. With the modified flag at 0 the write-back
  // is skipped and the load is what fails, hence the other message key.
  WriteFile(state.m_strRecordFile, "KELOTRENDFILE20140623,1000\r\n");
  cmd->OnPrevWave();
  EXPECT_EQ(state.m_nSegment, 2);
  EXPECT_EQ(Sample(0), 2000);
  EXPECT_EQ(prompts.shown, std::vector<std::string>{"IDS_CTrend_str7"});
}

// Follows the replay state through an open and a new start: opening points the state at the chosen
// file, and the next sampling run must go to the replay file and leave that recording alone.
TEST_F(FileCommands, OpeningShowsTheFirstSegmentAndTheNextStartBeginsANewReplay) {
  const std::string old = TrendFile("old.osc", {500, 600});
  // The same name twice: the second open is there to show which folder its dialog starts in.
  prompts.openPaths = {old, old};
  cmd->OnOpenRecording();
  EXPECT_EQ(prompts.folders.at(0), hooks.trendFolder);  // no recording opened yet
  EXPECT_EQ(state.m_strRecordFile, old);
  EXPECT_EQ(state.m_nSegment, 1);
  EXPECT_EQ(state.m_nSegmentCount, 2);
  EXPECT_EQ(Sample(0), 500);
  // This flag tells later commands that the file shown is not the live recording.
  EXPECT_EQ(state.m_bNewReplayFile, 1);
  // The folder of the opened file is remembered, and the second dialog starts there instead of in
  // the default trend folder.
  EXPECT_EQ(g_strOsciHistoryDir, dir.string());
  EXPECT_EQ(hooks.Count("RebuildRows"), 1);
  EXPECT_EQ(hooks.Count("InvalidatePlot"), 1);
  cmd->OnOpenRecording();
  EXPECT_EQ(prompts.folders.at(1), dir.string());

  // Starting resets the count to 0 and the segment to 1, so the save below counts to 1 and does
  // not go on from the two segments of the opened file.
  cmd->OnSamplingStarted();
  EXPECT_EQ(state.m_nSegmentCount, 0);
  EXPECT_EQ(state.m_nSegment, 1);
  Record(64, 7000);
  cmd->SaveReplaySegment();
  EXPECT_EQ(state.m_strRecordFile, Path("ReplayOsc.osc"));
  EXPECT_EQ(state.m_nSegmentCount, 1);
  // The file itself is checked too: it holds one segment, so nothing from old.osc was carried into
  // it.
  ASSERT_EQ(trend->OpenRecording(Path("ReplayOsc.osc"), 1), 0);
  EXPECT_EQ(trend->m_nFileSegments, 1);
  EXPECT_TRUE(prompts.shown.empty());
}

// Three attempts that must not load anything: a cancelled dialog, another extension, and a name
// that contains .osc but does not end in it.
TEST_F(FileCommands, AnOpenCancelledOrOfAnotherFileDoesNothing) {
  fs::create_directories(Path("Trend"));
  hooks.trendFolder = Path("Trend");
  TrendFile("a.osc", {1});
  prompts.openPaths = {"", Path("a.txt"), Path("a.osc.bak")};
  for (int i = 0; i < 3; ++i) cmd->OnOpenRecording();
  EXPECT_TRUE(state.m_strRecordFile.empty());
  EXPECT_TRUE(hooks.calls.empty());
  // Each dialog starts in the same default folder, since no attempt opened a file that would
  // change it.
  EXPECT_EQ(prompts.folders, std::vector<std::string>(3, Path("Trend")));
  // The start folder is remembered even though nothing was opened.
  EXPECT_EQ(g_strOsciHistoryDir, Path("Trend"));
}

// Opening another file over an unsaved live recording first asks whether to keep it. No leaves the
// replay file where it is and opens the new one. Yes asks for a name and moves the replay file
// there. If that name is refused or the dialog is cancelled, the open is given up and the live
// recording stays current.
TEST_F(FileCommands, AnUnsavedLiveRecordingCanBeKeptBeforeOpening) {
  const std::string old = TrendFile("old.osc", {500});
  const std::string replay = Path("ReplayOsc.osc");
  // The message field has three meanings: null expects the recording to open, a key expects that
  // message and no open, and "" expects no open and no message.
  const struct {
    const char* name;
    bool keep;
    std::string keepAs;
    const char* message;  // null: the recording is opened
    bool moved;
  } cases[] = {
      {"kept", true, Path("kept.osc"), nullptr, true},
      {"kept, the case of the extension aside", true, Path("KEPT.OSC"), nullptr, true},
      {"not kept", false, "", nullptr, false},
      {"wrong extension", true, Path("kept.txt"), "IDS_CFormviewOsciView_str7", false},
      {"onto itself", true, replay, "IDS_CFormviewOsciView_str8", false},
      {"save dialog cancelled", true, "", "", false},
  };
  for (const auto& c : cases) {
    // Files left by the previous case would upset the moved check. Both spellings are removed
    // because a case-sensitive file system keeps them as two files.
    fs::remove(Path("kept.osc"));
    fs::remove(Path("KEPT.OSC"));
    fs::remove(replay);
    state = {};
    prompts = {};
    Replay({1000});
    state.m_bUnsaved = 1;
    // An unwritten change to the segment shown. It has to reach the file before the move, which
    // the last check of a moved case confirms.
    g_OsciStore.Channel[0].bInvert = 1;
    g_bOsciSegmentModified = 1;
    prompts.openPaths = {old};
    prompts.answers = {c.keep};
    // The save dialog appears after a Yes, so a name is queued for those cases.
    if (c.keep) prompts.savePaths = {c.keepAs};
    cmd->OnOpenRecording();
    EXPECT_EQ(prompts.asked.at(0), "IDS_CFormviewOsciView_str6") << c.name;
    const bool opened = c.message == nullptr;
    EXPECT_EQ(state.m_strRecordFile, opened ? old : replay) << c.name;
    if (c.message && *c.message) {
      EXPECT_EQ(prompts.shown, std::vector<std::string>{c.message}) << c.name;
    }
    if (!c.message || !*c.message) {
      EXPECT_TRUE(prompts.shown.empty()) << c.name;
    }
    // Keeping moves the file and does not copy it: the replay file is gone in the moved cases and
    // still there in the others, including the one where the user answers No.
    EXPECT_EQ(fs::exists(replay), !c.moved) << c.name;
    if (c.moved) {
      // The changed segment went into the moved file.
      ASSERT_EQ(trend->OpenRecording(c.keepAs, 1), 0) << c.name;
      EXPECT_EQ(g_OsciStore.Channel[0].bInvert, 1) << c.name;
      EXPECT_EQ(Sample(0), 1000) << c.name;
    }
  }
  // Nothing to ask about after the user saved, or while a recording file is shown.
  for (const auto& [unsaved, newReplay] : {std::pair{0, 0}, std::pair{1, 1}}) {
    // No answers are queued for either pair. In the first the recording is already saved, in the
    // second the file shown is not a live one, and the open goes straight through.
    prompts = {};
    state.m_bUnsaved = unsaved;
    state.m_bNewReplayFile = newReplay;
    prompts.openPaths = {old};
    cmd->OnOpenRecording();
    EXPECT_TRUE(prompts.asked.empty());
    EXPECT_EQ(state.m_strRecordFile, old);
  }
}

// Each case opens a file spoilt in one way and compares the questions and messages. Failed or not,
// the command must leave the load error, the segment-only flag, the fault upload flag and the
// loading flag at 0. A failed open must also keep the name of the file shown before.
TEST_F(FileCommands, LoadErrorsAreNamed) {
  const std::string good = ReadFile(TrendFile("good.osc", {500}));
  std::string otherMagic = good;
  // The first 21 characters identify the file type. The replacement has the same length, so the
  // rest of the file stays in place.
  otherMagic.replace(0, 21, "KELOTRENDFILE20990101");
  std::string wrongEnd = good;
  // The file ends in eight digits and a two-byte line end. Starting 10 bytes before the end and
  // replacing 8 changes the digits and keeps the line end.
  wrongEnd.replace(wrongEnd.size() - 10, 8, "12345670");
  std::string damaged = good;
  // Overwrites bytes 40 to 59 and keeps the length, so the first and last lines are still right
  // and the fault lies between them.
  damaged.replace(40, 20, std::string(20, 'x'));
  // The bytes field is tested for null and nothing else; the text written to the file comes from
  // content. An unknown file type is a question and not an error: No ends the open without a
  // message, while Yes loads the file and may still end in an error.
  const struct {
    const char* name;
    const char* bytes;  // null: no file
    std::string content;
    std::deque<bool> answers;
    std::vector<std::string> asked;
    std::vector<std::string> shown;
    bool opens;
  } cases[] = {
      {"missing", nullptr, "", {}, {}, {"IDS_CTrend_str6"}, false},
      {"empty", "", "", {}, {}, {"IDS_CTrend_str7"}, false},
      {"first line only", "", "KELOTRENDFILE20140623,1000\r\n", {}, {}, {"IDS_CTrend_str7"}, false},
      {"wrong last line", "", wrongEnd, {}, {}, {"IDS_CTrend_str9"}, false},
      {"damaged", "", damaged, {}, {}, {"IDS_CTrend_str7"}, false},
      {"other file, not opened", "", otherMagic, {false}, {"IDS_CTrend_str8"}, {}, false},
      {"other file, opened anyway", "", otherMagic, {true}, {"IDS_CTrend_str8"}, {}, true},
      {"other file that is no segment", "", "KELOSOMETHING,1\r\n12345678\r\n", {true}, {"IDS_CTrend_str8"},
       {"IDS_CTrend_str7"}, false},
  };
  for (const auto& c : cases) {
    const std::string path = Path("case.osc");
    fs::remove(path);
    if (c.bytes) WriteFile(path, c.content);
    state = {};
    state.m_strRecordFile = "shown.osc";
    prompts = {};
    prompts.openPaths = {path};
    prompts.answers = c.answers;
    // Raised in each case so that the check below can see the open lower it, even when loading
    // fails.
    g_bOsciFaultUpload = 1;
    cmd->OnOpenRecording();
    EXPECT_EQ(prompts.asked, c.asked) << c.name;
    EXPECT_EQ(prompts.shown, c.shown) << c.name;
    EXPECT_EQ(state.m_strRecordFile, c.opens ? path : "shown.osc") << c.name;
    EXPECT_EQ(state.m_nLoadError, 0) << c.name;
    EXPECT_EQ(state.m_bLoadSegmentOnly, 0) << c.name;
    EXPECT_EQ(g_bOsciFaultUpload.load(), 0) << c.name;
    EXPECT_EQ(g_bOsciLoading.load(), 0) << c.name;
  }
  // A file opened without the check pages the same way.
  std::string two = ReadFile(TrendFile("two.osc", {500, 600}));
  // Both segments stay good and the file type alone is unknown, so the file opens after a Yes.
  two.replace(0, 21, "KELOTRENDFILE20990101");
  WriteFile(Path("two.osc"), two);
  state = {};
  prompts = {};
  prompts.openPaths = {Path("two.osc")};
  prompts.answers = {true};
  cmd->OnOpenRecording();
  ASSERT_EQ(state.m_strRecordFile, Path("two.osc"));
  EXPECT_EQ(state.m_nSegmentCount, 2);
  // The one queued answer is used up by now. A second question would get No and segment 2 would
  // not load, so the sample 600 shows that paging did not ask again.
  cmd->OnNextWave();
  EXPECT_EQ(state.m_nSegment, 2);
  EXPECT_EQ(Sample(0), 600);
  EXPECT_TRUE(prompts.shown.empty());
  cmd->OnSamplingStarted();  // the next recording's replay file is checked again
  Record(64, 1000);
  cmd->SaveReplaySegment();
  EXPECT_EQ(state.m_strRecordFile, Path("ReplayOsc.osc"));
  // Permission to skip the type check belongs to the opened file and must not pass to the new
  // replay file.
  EXPECT_EQ(state.m_bRecordUnchecked, 0);

  // Codes without a message give null, so a caller has to test the key before showing it.
  EXPECT_EQ(OsciLoadErrorKey(0), nullptr);
  EXPECT_EQ(OsciLoadErrorKey(-102), nullptr);
}

// Values in the CSV text after each channel's header line.
int CsvValues(const std::string& text) {
  // A line with 20 commas counts as 21 values. An empty line would count as one, so the totals
  // below also show that the export has no blank lines.
  std::istringstream in(text);
  std::string line;
  int values = 0;
  std::getline(in, line);  // the header
  while (std::getline(in, line)) values += 1 + static_cast<int>(std::count(line.begin(), line.end(), ','));
  return values;
}

// The extension decides what is written: .osc takes the segment shown, .csv the samples on screen.
// The unsaved flag drops once a recording file holds the whole recording.
TEST_F(FileCommands, SaveAsWritesATrendFileOrTheSamplesOnScreen) {
  Replay({1000, 2000});
  state.m_bUnsaved = 1;
  trend->SetSamplesPerScreen(20);
  // The second name has its extension in capitals, which must be accepted as well.
  prompts.savePaths = {Path("one.osc"), Path("screen.CSV")};
  cmd->SaveRecordingAs();
  ASSERT_EQ(trend->OpenRecording(Path("one.osc"), 1), 0);
  // The replay has two segments, but the copy holds just the one shown, the second.
  EXPECT_EQ(trend->m_nFileSegments, 1);
  EXPECT_EQ(Sample(0), 2000);
  EXPECT_EQ(state.m_bUnsaved, 1);  // the replay file holds another segment
  // The file was loaded in between to check it, so the screen width is set again before the
  // export.
  trend->SetSamplesPerScreen(20);
  cmd->SaveRecordingAs();
  // A width of 20 reaches from sample 43 to sample 63, and counting both ends gives 21 values.
  EXPECT_EQ(CsvValues(ReadFile(Path("screen.CSV"))), 21);  // newest 63 and the 20 before it
  EXPECT_EQ(state.m_bUnsaved, 1);  // a CSV cannot be opened again
  EXPECT_TRUE(prompts.shown.empty());

  // Below one screen the export starts at sample 0.
  trend->SetSamplesPerScreen(20000);
  prompts.savePaths = {Path("all.csv")};
  cmd->SaveRecordingAs();
  // 63 minus 20000 lies before the first sample, so the start is held at 0 and the 64 samples are
  // written.
  EXPECT_EQ(CsvValues(ReadFile(Path("all.csv"))), 64);

  // A one-segment recording is saved whole.
  state.m_nSegmentCount = 1;
  prompts.savePaths = {Path("whole.osc")};
  // With the count at 1 the segment shown is the whole recording, so this save clears the unsaved
  // flag.
  cmd->SaveRecordingAs();
  EXPECT_EQ(state.m_bUnsaved, 0);
}

// Refused saves show one message each, and a cancelled dialog shows none. An .osc save onto the
// current file gets the same key as a failed write, while the CSV failure has its own.
TEST_F(FileCommands, SaveAsRefusals) {
  Replay({1000, 2000});
  const std::string replayBytes = ReadFile(state.m_strRecordFile);
  const struct {
    const char* name;
    std::string path;
    const char* message;
  } cases[] = {
      {"cancelled", "", nullptr},
      {"wrong extension", Path("x.txt"), "IDS_CFormviewOsciView_str7"},
      {"onto the current recording", state.m_strRecordFile, "IDS_CFormviewOsciView_str14"},
      {"folder missing", Path("gone/x.osc"), "IDS_CFormviewOsciView_str14"},
      {"CSV folder missing", Path("gone/x.csv"), "IDS_CFormviewOsciView_str15"},
  };
  for (const auto& c : cases) {
    prompts = {};
    prompts.savePaths = {c.path};
    cmd->SaveRecordingAs();
    EXPECT_EQ(prompts.shown, c.message ? std::vector<std::string>{c.message} : std::vector<std::string>{}) << c.name;
  }
  // A byte-for-byte comparison, because a refused save onto the current recording must not have
  // truncated or rewritten it.
  EXPECT_EQ(ReadFile(state.m_strRecordFile), replayBytes);
  // With the channel gone the command returns before the dialog, which is why no folder is logged.
  ResetOsciChannel(g_OsciStore.Channel, 0);
  g_OsciStore.nChannels = 0;
  prompts = {};
  prompts.savePaths = {Path("none.osc")};
  cmd->SaveRecordingAs();  // without channels nothing is asked
  EXPECT_TRUE(prompts.folders.empty());
}

// The function is static and works on plain files, so the content need not be a recording.
TEST_F(FileCommands, MoveRecording) {
  const std::string a = Path("a.osc"), b = Path("b.osc");
  WriteFile(a, "recording");
  EXPECT_FALSE(COsciFileCommands::MoveRecording(a, a));
  // The same file spelt another way: a comparison of the two strings alone would miss it.
  EXPECT_FALSE(COsciFileCommands::MoveRecording(a, Path("./a.osc")));
  EXPECT_FALSE(COsciFileCommands::MoveRecording(a, Path("gone/b.osc")));
  // After three refusals the source must still be there with its content.
  EXPECT_EQ(ReadFile(a), "recording");
  ASSERT_TRUE(COsciFileCommands::MoveRecording(a, b));
  EXPECT_FALSE(fs::exists(a));
  EXPECT_EQ(ReadFile(b), "recording");
  EXPECT_FALSE(COsciFileCommands::MoveRecording(a, Path("c.osc")));  // nothing to move
  // An empty target means discard: the file is deleted and the call reports success.
  EXPECT_TRUE(COsciFileCommands::MoveRecording(b, ""));
  EXPECT_FALSE(fs::exists(b));
}

// Saves the channel set, empties the store and selection, and loads it again as a program start
// would. The channel must come back bound to its drive, counted there and entered in the
// selection.
TEST_F(FileCommands, TheChannelSetComesBackAtTheNextStart) {
  Record(64, 1000);
  // The key is made of drive number, bit and row, here 1, 0 and 0. Loading has to arrive at the
  // same key again.
  g_OsciSelect[0] = {MakeOsciKey(1, 0, 0), 0};
  // The part before the backslash is the drive's name, by which re-binding finds the drive.
  OsciTextSet(g_OsciStore.Channel[0].szName, "M1\\Speed");
  g_bOsciHistoryShown = 1;
  cmd->SaveChannelFile();  // not while a recording is shown
  g_bOsciHistoryShown = 0;
  g_bOsciFaultUpload = 1;
  cmd->SaveChannelFile();  // nor during a fault upload
  EXPECT_FALSE(fs::exists(Path("OscChSave.ods")));
  g_bOsciFaultUpload = 0;
  cmd->SaveChannelFile();
  ASSERT_TRUE(fs::exists(Path("OscChSave.ods")));

  // The next start: an empty store and selection.
  ResetOsciChannel(g_OsciStore.Channel, 0);
  g_OsciStore.nChannels = 0;
  g_OsciSelect[0] = {};
  // A value other than the expected 10 seconds, so that the check below proves the load sets it.
  state.m_fTimeSpan = 2.0f;
  cmd->LoadChannelFile();
  const tagOsciChannel& c = g_OsciStore.Channel[0];
  EXPECT_EQ(c.bEnabled, 1);
  EXPECT_EQ(c.nDriveNo, 1);
  EXPECT_EQ(g_OsciSelect[0].nKey, MakeOsciKey(1, 0, 0));
  // A restored entry is not marked as newly chosen.
  EXPECT_EQ(g_OsciSelect[0].bNew, 0u);
  EXPECT_EQ(project.channelCounts.at(0), 1);
  // A loaded channel set counts as a shown recording, so saving the channel set is held off as it
  // was above.
  EXPECT_EQ(g_bOsciHistoryShown.load(), 1);
  EXPECT_EQ(state.m_fTimeSpan, 10.0f);
  EXPECT_EQ(trend->GetIndexes().nSamplesPerScreen, 20000);
  // The order is part of the check: rows first, then orphans, and the repaint last.
  EXPECT_EQ(hooks.calls, (std::vector<std::string>{"RebuildRows", "RemoveOrphanChannels", "InvalidatePlot"}));
  EXPECT_TRUE(prompts.shown.empty());
}

// A missing file and a well-formed one without channels both end in ClearAll. On saving, no
// project is silent, but a project whose folder is gone is reported.
TEST_F(FileCommands, AMissingEmptyOrUnwritableChannelSet) {
  cmd->LoadChannelFile();  // missing
  WriteFile(Path("OscChSave.ods"), "KELOTRENDFILEONE20140623,1000\r\n0,5:7:250:,32\r\n12345678\r\n");
  cmd->LoadChannelFile();  // no channel
  EXPECT_EQ(hooks.calls, (std::vector<std::string>{"ClearAll", "ClearAll"}));

  Record(64, 1000);
  hooks.projectPath.clear();
  cmd->SaveChannelFile();  // no project: nowhere to keep it, and nothing to tell
  EXPECT_TRUE(prompts.shown.empty());
  hooks.projectPath = Path("gone/plant.zek");
  cmd->SaveChannelFile();
  EXPECT_EQ(prompts.shown, std::vector<std::string>{"IDS_CFormviewOsciView_str17"});
}

// A drive must match in name, link, model and version, and the first match wins. A match gives the
// channel its drive number, which is position plus one, adds the key to the selection and counts
// the channel at the drive. Without a match the record keeps its number 7 and no key is added.
TEST_F(FileCommands, RebindingFindsTheChannelsDriveByNameLinkModelAndVersion) {
  const struct {
    const char* name;
    std::vector<tagOsciDriveIdentity> drives;
    int driveNo;  // after re-binding; 7 is the number the record came with
  } cases[] = {
      {"second drive", {{"M1", 1, kModel, kVersion}, {"M2", 1, kModel, kVersion}}, 2},
      {"the first of two", {{"M2", 1, kModel, kVersion}, {"M2", 1, kModel, kVersion}}, 1},
      {"serial link", {{"M2", 0, kModel, kVersion}}, 7},
      {"other model", {{"M2", 1, "ZQ45", kVersion}}, 7},
      {"other version", {{"M2", 1, kModel, "V2.11"}}, 7},
      {"other name", {{"M20", 1, kModel, kVersion}}, 7},
  };
  for (const auto& c : cases) {
    for (tagOsciSelect& s : g_OsciSelect) s = {};
    tagOsciChannel& ch = Channel(0, 1, [](int) { return 0; });
    // Only M2 is compared with the drive names, and as a whole: a drive called M20 does not match.
    OsciTextSet(ch.szName, "M2\\Bit 3");
    ch.nDriveNo = 7;
    ch.nBit = 3;
    ch.nRow = 5;
    project.drives = c.drives;
    // The drives were replaced without Add, so the counters have to be brought to the same length.
    project.channelCounts.assign(c.drives.size(), 0);
    cmd->RebindChannels();
    EXPECT_EQ(ch.nDriveNo, c.driveNo) << c.name;
    const bool bound = c.driveNo != 7;
    // For the second drive the key is made from 2, 3 and 5: its drive number and the record's bit
    // and row.
    EXPECT_EQ(g_OsciSelect[0].nKey, bound ? MakeOsciKey(c.driveNo, 3, 5) : 0u) << c.name;
    if (bound) {
      EXPECT_EQ(project.channelCounts.at(static_cast<std::size_t>(c.driveNo - 1)), 1) << c.name;
    }
    cmd->RebindChannels();  // the key is there now: not added twice
    EXPECT_EQ(g_OsciSelect[1].nKey, 0u) << c.name;
    if (bound) {
      EXPECT_EQ(project.channelCounts.at(static_cast<std::size_t>(c.driveNo - 1)), 1) << c.name;
    }
    // Takes the bound channel away, so the next case starts with an empty store.
    ResetOsciChannel(g_OsciStore.Channel, 0);
    g_OsciStore.nChannels = 0;
  }
}

// The matching drive comes after 126 others, so its number would be 127, which is not accepted.
// The channel keeps its 0 and no key is made.
TEST_F(FileCommands, ADriveBeyondTheKeysDriveNumbersIsNotBound) {
  project.drives.assign(126, {"X", 1, kModel, kVersion});
  project.drives.push_back({"M2", 1, kModel, kVersion});  // position 126, drive number 127
  project.channelCounts.assign(project.drives.size(), 0);
  tagOsciChannel& ch = Channel(0, 1, [](int) { return 0; });
  OsciTextSet(ch.szName, "M2\\Speed");
  ch.nDriveNo = 0;
  cmd->RebindChannels();
  EXPECT_EQ(ch.nDriveNo, 0);
  EXPECT_EQ(g_OsciSelect[0].nKey, 0u);
}

// Each drive has a folder named after it beside the project, with one file for scale and radix and
// another for the range. Loading fills the table in place. A drive without a table must not stop
// the loop.
TEST_F(FileCommands, EveryDrivesScaleRadixAndRangeFilesFillItsSignalTable) {
  // A copy, so the test does not change the shared table that the search returns.
  tagSignalTable table = *osci_files::FindSignalTable(kModel, kVersion, 1);
  project.tables.at(0) = &table;
  tagSignalTable saved = table;
  saved.entries[0].sign = static_cast<std::uint16_t>(-10);
  saved.entries[0].radix = 16;
  saved.entries[0].value6 = 900;
  saved.entries[0].value7 = -900;
  fs::create_directories(Path("M1"));
  ASSERT_TRUE(osci_settings::SaveScaleHexFile(Path("M1/OsSCaleHex.osh"), saved));
  ASSERT_TRUE(osci_settings::SaveMaxMinFile(Path("M1/OscMaxMinVal.omv"), saved));
  project.Add("M2", 1, kModel, kVersion);  // no files, no table: passed over
  cmd->LoadScaleHexFiles();
  EXPECT_EQ(table.entries[0].sign, static_cast<std::uint16_t>(-10));
  EXPECT_EQ(table.entries[0].radix, 16);
  // The scale file leaves the range fields alone, though the table it was saved from had 900 here.
  // They arrive with the second load.
  EXPECT_EQ(table.entries[0].value6, 0);
  cmd->LoadMaxMinFiles();
  EXPECT_EQ(table.entries[0].value6, 900);
  EXPECT_EQ(table.entries[0].value7, -900);

  // A file whose last line is not the end line changes nothing.
  std::string bytes = ReadFile(Path("M1/OsSCaleHex.osh"));
  bytes.replace(bytes.size() - 10, 8, "12345670");
  WriteFile(Path("M1/OsSCaleHex.osh"), bytes);
  // The damaged file still says 16, so a 10 that survives shows that nothing was taken from it.
  table.entries[0].radix = 10;
  cmd->LoadScaleHexFiles();
  EXPECT_EQ(table.entries[0].radix, 10);
}

}  // namespace

namespace {

// Checks the real adapter over the global drive list, where a position outside the list must give
// empty answers.
TEST(ProjectOsciFileDrives, AnswersFromTheProjectsDriveList) {
  auto drive = std::make_unique<CMachine>("NOMODEL", "V1", false);
  // The list holds a bare pointer while the local object owns the drive, so the list is emptied at
  // the end before the drive is destroyed.
  g_DriveList = {drive.get()};
  IOsciProjectDrives& drives = ProjectOsciFileDrives();
  EXPECT_EQ(drives.DriveCount(), 1);
  const tagOsciDriveIdentity id = drives.Identity(0);
  EXPECT_EQ(id.model, "NOMODEL");
  EXPECT_EQ(id.version, "V1");
  EXPECT_EQ(id.linkKind, -1);  // no project entry: no link, no name
  EXPECT_EQ(id.name, "");
  EXPECT_EQ(drives.SignalTable(0), nullptr);
  drives.AddChannel(0);
  EXPECT_EQ(drive->m_osciChannelCount, 1);
  // The positions just before and just after the single entry. AddChannel has to ignore them too.
  for (int position : {-1, 1}) {
    EXPECT_EQ(drives.Identity(position).model, "") << position;
    EXPECT_EQ(drives.SignalTable(position), nullptr) << position;
    drives.AddChannel(position);
  }
  g_DriveList.clear();
}

}  // namespace
