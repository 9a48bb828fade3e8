/*
 * Checks the oscilloscope toolbar in two layers: the rules that say which buttons are enabled or
 * checked, and the commands behind them. The rules take a plain state and need no setup. The
 * commands read and change the global store and flags, ask through scripted prompts and act
 * through a logging bar, so most checks compare a whole list of calls including its order. Because
 * those globals are shared, the fixture resets them before and after each test, and some tests
 * reset again between cases.
 */
#include <gtest/gtest.h>

#include <map>

#include "command_fakes.h"
#include "app/scope/chart/Trend.h"
#include "app/scope/commands/osci_command_rules.h"
#include "app/scope/commands/osci_view_flags.h"
#include "app/scope/commands/osci_toolbar_commands.h"
#include "app/scope/osci_store.h"

namespace {

// The states the toolbar meets. Commands in the order of kOsciToolbarCommands.
tagOsciToolbarState StateNamed(const std::string& name) {
  tagOsciToolbarState s;  // no project: no channels, no drive, an empty chart
  if (name == "no project") return s;
  // From here on the state is the stopped one, which the names below alter. The newest sample,
  // 9999, is the last of 10000, so there is nothing to page forward to.
  s.nChannels = 3;
  s.channelDriveOnline = true;
  s.segmentCount = 1;
  s.newest = 9999;
  s.samplesPerScreen = 4600;
  s.filled = 10000;
  s.rowSelected = true;
  s.selectedCanInvert = true;
  s.currentDriveListed = true;
  s.currentDriveOnline = true;
  s.currentDriveEthernet = true;
  if (name == "running" || name == "paused") s.running = true;
  if (name == "paused") s.paused = true;
  if (name == "replaying") {  // segment 2 of 3 of an opened recording, its drives off line
    s.segment = 2;
    s.segmentCount = 3;
    s.newest = 5000;
    s.channelDriveOnline = false;
    s.currentDriveOnline = false;
  }
  if (name == "upload") {  // the fault waveform is asked for and arriving
    s.faultRequested = true;
    s.segmentCount = 0;
    s.newest = 0;
    s.filled = 0;
    s.rowSelected = false;
  }
  return s;
}

// One letter per command, x for enabled. When stopped, paging back is on because 9999 samples
// cover a screen of 4600, and paging forward is off at the last sample. At segment 2 of 3 with the
// newest at 5000, both wave buttons and both page buttons are on, but run is off because the drive
// is off line. During an upload the fault button is off, while run stays enabled and is refused by
// the command itself.
TEST(OsciToolbarRules, EveryCommandInEveryState) {
  //                                  run, pause, stop, prev, back, fwd, next, zoom, time, invert, add,
  //                                  delete, up, down, fault, open, save, full, print, preview, colours
  const std::map<std::string, std::string> want = {
      {"no project", ".......xx.x....xxxxxx"},
      {"stopped", "x...x..xxxxxxxxxxxxxx"},
      {"running", ".xx....xxxxxxx..xx..x"},
      {"paused", "x.x....xxxxxxx..xx..x"},
      {"replaying", "...xxxxxxxxxxx.xxxxxx"},
      {"upload", "x......xx.xxxx.xxxxxx"},
  };
  for (const auto& [name, row] : want) {
    // A row of the wrong length stops the test here, before the loop could read the marks against
    // the wrong commands or past the row.
    ASSERT_EQ(row.size(), std::size(kOsciToolbarCommands)) << name;
    const tagOsciToolbarState s = StateNamed(name);
    for (std::size_t i = 0; i < row.size(); ++i)
      EXPECT_EQ(OsciCommandUi(kOsciToolbarCommands[i], s).enabled, row[i] == 'x')
          << name << ", command " << kOsciToolbarCommands[i];
  }
}

// While the drive list changes, the rule gives back the button's earlier state and does not work
// out a new one.
TEST(OsciToolbarRules, RunNeedsAnOnlineChannelAndHoldsWhileTheDriveListChanges) {
  tagOsciToolbarState s = StateNamed("stopped");
  s.channelDriveOnline = false;
  EXPECT_FALSE(OsciCommandUi(ID_OSC_RUN, s).enabled);
  s = StateNamed("stopped");
  s.machineListChanging = true;
  for (bool before : {true, false}) {
    s.runWasEnabled = before;
    EXPECT_EQ(OsciCommandUi(ID_OSC_RUN, s).enabled, before);
  }
}

// A check mark follows the state flag, but invert also needs a selected row.
TEST(OsciToolbarRules, CheckMarks) {
  tagOsciToolbarState s = StateNamed("stopped");
  EXPECT_FALSE(OsciCommandUi(ID_OSC_BOX_ZOOM, s).checked);
  EXPECT_FALSE(OsciCommandUi(ID_OSC_INVERT, s).checked);
  EXPECT_FALSE(OsciCommandUi(ID_OSC_BAR_FULLSCREEN, s).checked);
  s.boxZoom = s.selectedInvert = s.fullScreen = true;
  EXPECT_TRUE(OsciCommandUi(ID_OSC_BOX_ZOOM, s).checked);
  EXPECT_TRUE(OsciCommandUi(ID_OSC_INVERT, s).checked);
  EXPECT_TRUE(OsciCommandUi(ID_OSC_BAR_FULLSCREEN, s).checked);
  // selectedInvert is still true here, so it is the missing row that clears the mark.
  s.rowSelected = false;
  EXPECT_FALSE(OsciCommandUi(ID_OSC_INVERT, s).checked);
  s.rowSelected = true;
  s.selectedCanInvert = false;
  EXPECT_FALSE(OsciCommandUi(ID_OSC_INVERT, s).enabled);
}

// Drive numbers start at 1, so number 2 reads online[1] and is the one on line. The range test
// keeps other numbers out of the array.
class NoDrives : public IOsciDrives {
 public:
  bool online[3] = {false, true, false};
  bool IsDriveOnline(int driveNo) const override { return driveNo >= 1 && driveNo <= 3 && online[driveNo - 1]; }
  void ClearChannelCounts() override {}
};

// Records calls in order. The flags set what the dialog, the register write and the view check
// answer, and with their defaults a command runs through to its end.
class LoggingBar : public IOsciBarActions {
 public:
  std::vector<std::string> calls;
  bool dialogOk = true;
  bool writeOk = true;
  bool viewInitialised = true;
  int faultRegister = 0;

  void RemoveOrphanChannels() override { calls.push_back("RemoveOrphanChannels"); }
  void RenumberOrder() override { calls.push_back("RenumberOrder"); }
  void RebuildChannels() override { calls.push_back("RebuildChannels"); }
  void DeleteAllRows() override { calls.push_back("DeleteAllRows"); }
  void DeleteSelectedChannel() override { calls.push_back("DeleteSelectedChannel"); }
  void MoveRow(int from, int to) override {
    calls.push_back("MoveRow " + std::to_string(from) + " " + std::to_string(to));
  }
  bool RunSignalDialog() override {
    calls.push_back("RunSignalDialog");
    return dialogOk;
  }
  void RepaintBar() override { calls.push_back("RepaintBar"); }
  void SetDeleteLock() override { calls.push_back("SetDeleteLock"); }
  void SetFaultRequested() override { calls.push_back("SetFaultRequested"); }
  void RegisterStreamCallback() override { calls.push_back("RegisterStreamCallback"); }
  void OnRun() override { calls.push_back("OnRun"); }
  void SaveRecordingAs() override { calls.push_back("SaveRecordingAs"); }
  void ClearAll() override { calls.push_back("ClearAll"); }
  void UndoZoom() override { calls.push_back("UndoZoom"); }
  void RebindChannels() override { calls.push_back("RebindChannels"); }
  void RefreshChannelScaling() override { calls.push_back("RefreshChannelScaling"); }
  void SaveChannelFile() override { calls.push_back("SaveChannelFile"); }
  void InvalidatePlot() override { calls.push_back("InvalidatePlot"); }
  void InvalidateAxisMargins() override { calls.push_back("InvalidateAxisMargins"); }
  // Not logged, so it does not show up in the expected call lists.
  bool ViewInitialised() const override { return viewInitialised; }
  bool WriteFaultTrigger(int reg) override {
    // The register is logged in decimal, so 0x2004 appears as 8196.
    calls.push_back("WriteFaultTrigger " + std::to_string(reg));
    return writeOk;
  }
};

using Calls = std::vector<std::string>;

class OsciToolbarCommands : public ::testing::Test {
 protected:
  // The store is global and set up once for the suite; after that Reset just clears it.
  static void SetUpTestSuite() { InitOsciStore(); }
  void SetUp() override { Reset(); }
  void TearDown() override { Reset(); }
  void Reset() {
    // The tests here use records 0 to 2. One that enables a higher record has to extend this loop.
    for (int k = 0; k < 3; ++k) ResetOsciChannel(g_OsciStore.Channel, k);
    g_OsciStore.nChannels = 0;
    g_bOsciFaultUpload = 0;
    g_bOsciHistoryShown = 0;
    g_bOsciSegmentModified = 0;
    // Assigning a fresh bar empties the log and also puts the answer flags back to true.
    bar = {};
    prompts = {};
  }
  NoDrives drives;
  // Built from drives, so drives must be declared first: members are initialised in the order of
  // declaration.
  CTrend trend{drives};
  LoggingBar bar;
  ScriptedPrompts prompts;
};

// A channel counts when its record is in use and its drive is on line; either one alone is not
// enough. A record marked with the deleted-drive number does not count either.
TEST_F(OsciToolbarCommands, AnyChannelOnline) {
  EXPECT_FALSE(OsciAnyChannelOnline(drives));
  g_OsciStore.Channel[0].bEnabled = 1;
  g_OsciStore.Channel[0].nDriveNo = 1;  // off line
  g_OsciStore.Channel[1].nDriveNo = 2;  // on line, but the record is not in use
  EXPECT_FALSE(OsciAnyChannelOnline(drives));
  g_OsciStore.Channel[2].bEnabled = 1;
  g_OsciStore.Channel[2].nDriveNo = 2;
  EXPECT_TRUE(OsciAnyChannelOnline(drives));
  g_OsciStore.Channel[2].nDriveNo = kOsciDeletedDrive;
  EXPECT_FALSE(OsciAnyChannelOnline(drives));
}

// Ten channels still run and eleven do not, and an upload refuses even a single channel. No
// channels at all is not a refusal here.
TEST_F(OsciToolbarCommands, RunIsRefusedDuringAnUploadOrBeyondTenChannels) {
  const struct {
    int upload, channels;
    bool refused;
  } cases[] = {{0, 10, false}, {0, 11, true}, {1, 1, true}, {0, 0, false}};
  for (const auto& c : cases) {
    bar = {};
    prompts = {};
    g_bOsciFaultUpload = c.upload;
    g_OsciStore.nChannels = c.channels;
    EXPECT_EQ(OsciRunRefused(c.upload != 0, c.channels), c.refused);
    RunOsciRun(bar, prompts);
    // A refused run shows one message and leaves the bar untouched.
    if (c.refused) {
      EXPECT_TRUE(bar.calls.empty()) << c.channels;
      EXPECT_EQ(prompts.shown, Calls{"IDS_CFormviewOsciView_str21"}) << c.channels;
    } else {
      // Orphans go first and the callback is registered before OnRun starts the sampling.
      EXPECT_EQ(bar.calls, (Calls{"RemoveOrphanChannels", "RegisterStreamCallback", "OnRun"})) << c.channels;
      EXPECT_TRUE(prompts.shown.empty());
    }
  }
}

// Pausing freezes the chart whether or not sampling runs, while the live flag follows the running
// argument.
TEST_F(OsciToolbarCommands, PauseFreezesThePicture) {
  for (bool running : {true, false}) {
    std::int32_t paused = 0;
    // The first pass leaves the flag at 1, so without this the second would pass whatever the call
    // did.
    trend.m_bFrozen = 0;
    OsciPause(trend, paused, running);
    EXPECT_EQ(paused, 1);
    EXPECT_EQ(trend.m_bLive.load(), running ? 1 : 0);
    EXPECT_EQ(trend.m_bFrozen.load(), 1);
  }
}

// A quarter of 4600 is 1150. Back takes 9999 to 8849 and needs the newest index to be at least a
// screen: 4600 moves to 3450, 4599 stays. Forward is held at the last sample: 9000 plus 1150 would
// be 10150 and becomes 9999. While running, or with a screen of 0, nothing moves.
TEST_F(OsciToolbarCommands, QuarterPages) {
  const struct {
    const char* name;
    bool forward, running;
    std::int32_t newest, perScreen, filled;
    std::int32_t want;  // newest afterwards
  } cases[] = {
      {"back a quarter", false, false, 9999, 4600, 10000, 8849},
      {"back from one screen", false, false, 4600, 4600, 10000, 3450},
      {"back: less than a screen before", false, false, 4599, 4600, 10000, 4599},
      {"back: no screen", false, false, 9999, 0, 10000, 9999},
      {"back while running", false, true, 9999, 4600, 10000, 9999},
      {"forward a quarter", true, false, 5000, 4600, 10000, 6150},
      {"forward onto the last sample", true, false, 9000, 4600, 10000, 9999},
      {"forward from just before it", true, false, 9998, 4600, 10000, 9999},
      {"forward a whole quarter left", true, false, 8849, 4600, 10000, 9999},
      {"forward at the last sample", true, false, 9999, 4600, 10000, 9999},
      {"forward while running", true, true, 5000, 4600, 10000, 5000},
  };
  for (const auto& c : cases) {
    trend.SetIndexes(c.newest, c.filled);
    trend.SetSamplesPerScreen(c.perScreen);
    const bool moved = c.forward ? OsciPageForward(trend, c.running) : OsciPageBack(trend, c.running);
    const CTrend::tagChartIndexes ix = trend.GetIndexes();
    EXPECT_EQ(ix.nNewest, c.want) << c.name;
    // The return value must say exactly whether the newest index changed.
    EXPECT_EQ(moved, c.want != c.newest) << c.name;
    EXPECT_EQ(ix.nFilled, c.filled) << c.name;
    EXPECT_EQ(ix.nSamplesPerScreen, c.perScreen) << c.name;
    // A move is what the enabling rule allows.
    tagOsciToolbarState s;
    s.running = c.running;
    s.newest = c.newest;
    s.samplesPerScreen = c.perScreen;
    s.filled = c.filled;
    // The button rule and the command decide separately whether a page is possible, so both are
    // checked with the same numbers. A change to one limit needs the same change in the other.
    EXPECT_EQ(OsciCommandUi(c.forward ? ID_OSC_PAGE_FORWARD : ID_OSC_PAGE_BACK, s).enabled, moved) << c.name;
  }
}

// An upload or more than ten channels must be discarded before the signal dialog opens, and the
// user is asked first. If there are samples, a second question offers to save them, and the save
// comes before ClearAll. Cancelling the dialog skips the rebuild and the channel file but still
// repaints. Over a shown recording, an accepted dialog first undoes the zoom and binds the
// channels to the project again.
TEST_F(OsciToolbarCommands, AddingChannels) {
  const struct {
    const char* name;
    int upload, channels, filled, history;
    std::deque<bool> answers;
    bool dialogOk;
    Calls asked, calls;
  } cases[] = {
      {"chosen", 0, 3, 64, 0, {}, true, {},
       {"RunSignalDialog", "RebuildChannels", "SaveChannelFile", "RepaintBar", "InvalidatePlot"}},
      {"cancelled", 0, 3, 64, 0, {}, false, {}, {"RunSignalDialog", "RepaintBar", "InvalidatePlot"}},
      {"upload kept", 1, 3, 64, 0, {false}, true, {"IDS_CFormviewOsciView_str16"}, {}},
      {"upload discarded, samples saved", 1, 3, 64, 0, {true, true}, true,
       {"IDS_CFormviewOsciView_str16", "IDS_CFormviewOsciListBar_str8"},
       {"SaveRecordingAs", "ClearAll", "RunSignalDialog", "RebuildChannels", "SaveChannelFile", "RepaintBar",
        "InvalidatePlot"}},
      {"11 channels discarded, nothing to save", 0, 11, 0, 0, {true}, false, {"IDS_CFormviewOsciView_str16"},
       {"ClearAll", "RunSignalDialog", "RepaintBar", "InvalidatePlot"}},
      {"over a shown recording", 0, 3, 64, 1, {}, true, {},
       {"RunSignalDialog", "UndoZoom", "RebindChannels", "RemoveOrphanChannels", "RefreshChannelScaling",
        "RebuildChannels", "SaveChannelFile", "RepaintBar", "InvalidatePlot"}},
  };
  for (const auto& c : cases) {
    // Sets every flag and log back, as each case starts from its own flags.
    Reset();
    g_bOsciFaultUpload = c.upload;
    g_OsciStore.nChannels = c.channels;
    g_bOsciHistoryShown = c.history;
    // With nothing filled the newest index is 0; filled minus one would give -1.
    trend.SetIndexes(c.filled ? c.filled - 1 : 0, c.filled);
    prompts.answers = c.answers;
    bar.dialogOk = c.dialogOk;
    RunOsciAddChannels(bar, prompts, trend);
    EXPECT_EQ(prompts.asked, c.asked) << c.name;
    EXPECT_EQ(bar.calls, c.calls) << c.name;
    // Where the user keeps the upload no call is made, and that case is left out of this check.
    if (!c.calls.empty()) {
      EXPECT_EQ(g_bOsciFaultUpload.load(), 0) << c.name;
    }
    if (c.dialogOk) {
      EXPECT_EQ(g_bOsciHistoryShown.load(), 0) << c.name;
    }
  }
}

// A ZQ5500 with channels asks for confirmation, whatever its link. A ZQ45 with channels sets the
// delete lock on a serial link but not on Ethernet. The results of several drives add up, so one
// list can ask for both.
TEST_F(OsciToolbarCommands, DeleteGuard) {
  const struct {
    const char* name;
    std::vector<tagOsciDriveChannels> drives;
    bool confirm, lock;
  } cases[] = {
      {"no drive", {}, false, false},
      {"ZQ5500 with channels", {{"ZQ5500", 1, 1}}, true, false},
      {"ZQ5500 without", {{"ZQ5500", 1, 0}}, false, false},
      {"serial ZQ45 with channels", {{"ZQ45", 0, 2}}, false, true},
      {"Ethernet ZQ45", {{"ZQ45", 1, 2}}, false, false},
      {"both", {{"ZQ150", 0, 1}, {"ZQ45", 0, 1}, {"ZQ5500", 0, 1}}, true, true},
  };
  for (const auto& c : cases) {
    const tagOsciDeleteGuard g = OsciDeleteGuard(c.drives);
    EXPECT_EQ(g.confirm, c.confirm) << c.name;
    EXPECT_EQ(g.lock, c.lock) << c.name;
  }
}

// Confirmation comes first, and No leaves everything as it was. The lock, where needed, is set
// before the channel is deleted.
TEST_F(OsciToolbarCommands, DeletingAChannel) {
  const std::vector<tagOsciDriveChannels> zq5500 = {{"ZQ5500", 1, 1}};
  const std::vector<tagOsciDriveChannels> zq45 = {{"ZQ45", 0, 1}};
  prompts.answers = {false};
  RunOsciDeleteChannel(bar, prompts, trend, zq5500);
  EXPECT_TRUE(bar.calls.empty());
  EXPECT_EQ(prompts.asked, Calls{"IDS_CFormviewOsciView_str24"});

  g_OsciStore.nChannels = 2;
  prompts.answers = {true};
  RunOsciDeleteChannel(bar, prompts, trend, zq5500);
  EXPECT_EQ(bar.calls, (Calls{"DeleteSelectedChannel", "InvalidatePlot", "SaveChannelFile"}));
  // The chart takes its channel count from the store, which was set to 2 above; the logging bar
  // deletes nothing.
  EXPECT_EQ(trend.m_nChannels.load(), 2);

  bar = {};
  prompts = {};
  g_bOsciHistoryShown = 1;  // a shown recording's channels are not the project's selection
  RunOsciDeleteChannel(bar, prompts, trend, zq45);
  // The serial ZQ45 needs the lock but no question, so the deletion goes ahead unasked. The
  // channel file is not saved this time.
  EXPECT_TRUE(prompts.asked.empty());
  EXPECT_EQ(bar.calls, (Calls{"SetDeleteLock", "DeleteSelectedChannel", "InvalidatePlot"}));
}

// A target of -1 means no move: nothing selected, the first row going up, the last going down, or
// a selection past the end, as with row 3 of 3.
TEST_F(OsciToolbarCommands, MovingARow) {
  const struct {
    int selected, rows;
    bool up;
    int want;
  } cases[] = {{-1, 3, true, -1}, {0, 3, true, -1}, {2, 3, false, -1}, {1, 3, true, 0},
               {1, 3, false, 2},  {0, 1, false, -1}, {3, 3, true, -1}};
  for (const auto& c : cases)
    EXPECT_EQ(OsciMoveTarget(c.selected, c.rows, c.up), c.want) << c.selected << (c.up ? " up" : " down");

  RunOsciMoveChannel(bar, 0, 3, true);
  // A move that cannot be made has no effect at all. If it set the modified flag, paging would
  // write back an unchanged segment.
  EXPECT_TRUE(bar.calls.empty());
  EXPECT_EQ(g_bOsciSegmentModified.load(), 0);
  RunOsciMoveChannel(bar, 1, 3, false);
  // The rows change places before the order is numbered again, since the numbering follows the
  // rows.
  EXPECT_EQ(bar.calls, (Calls{"MoveRow 1 2", "RenumberOrder", "InvalidateAxisMargins"}));
  EXPECT_EQ(g_bOsciSegmentModified.load(), 1);
}

// An index of -1 means no row is selected and must not reach the channel array. Otherwise each
// call flips the flag, and two calls restore it.
TEST_F(OsciToolbarCommands, InvertingTheSelectedChannel) {
  RunOsciInvert(bar, -1);
  EXPECT_TRUE(bar.calls.empty());
  EXPECT_EQ(g_bOsciSegmentModified.load(), 0);
  RunOsciInvert(bar, 2);
  EXPECT_EQ(g_OsciStore.Channel[2].bInvert, 1);
  EXPECT_EQ(bar.calls, Calls{"InvalidatePlot"});
  // Inversion is stored with the segment, so this flag is needed for paging to write the change
  // back.
  EXPECT_EQ(g_bOsciSegmentModified.load(), 1);
  RunOsciInvert(bar, 2);
  EXPECT_EQ(g_OsciStore.Channel[2].bInvert, 0);
}

// The register depends on the model: ZQ5500 has its own and the other two names tried here share
// 0x3214. The command then clears the rows and the chart, writes the trigger and marks the
// request.
TEST_F(OsciToolbarCommands, FaultWaveform) {
  EXPECT_EQ(OsciFaultRegister("ZQ5500"), 0x2004);
  EXPECT_EQ(OsciFaultRegister("ZQ150"), 0x3214);
  EXPECT_EQ(OsciFaultRegister("TLK195"), 0x3214);

  RunOsciFaultWave(bar, prompts, trend, "ZQ5500");
  EXPECT_TRUE(prompts.asked.empty());  // no samples to save
  EXPECT_EQ(bar.calls, (Calls{"DeleteAllRows", "ClearAll", "WriteFaultTrigger 8196", "SetFaultRequested"}));
  EXPECT_EQ(g_bOsciFaultUpload.load(), 1);

  Reset();
  // Newest 63 of 64 filled: there are samples to lose, so the save question is asked.
  trend.SetIndexes(63, 64);
  bar.writeOk = false;
  prompts.answers = {true};
  RunOsciFaultWave(bar, prompts, trend, "ZQ150");
  EXPECT_EQ(prompts.asked, Calls{"IDS_CFormviewOsciListBar_str8"});
  EXPECT_EQ(prompts.shown, Calls{"IDS_CFormviewOsciListBar_str9"});
  // Saving comes before the clearing, which would take the samples away. 0x3214 is logged as
  // 12820. The request is marked even though the write failed.
  EXPECT_EQ(bar.calls, (Calls{"SaveRecordingAs", "DeleteAllRows", "ClearAll", "WriteFaultTrigger 12820",
                              "SetFaultRequested"}));
  // The failed write shows a message and leaves the upload flag down, so other commands are not
  // blocked by an upload that will not come.
  EXPECT_EQ(g_bOsciFaultUpload.load(), 0);
  EXPECT_EQ(trend.GetIndexes().nFilled, 0);  // the chart forgot its channels

  Reset();
  bar.viewInitialised = false;
  RunOsciFaultWave(bar, prompts, trend, "ZQ150");
  // Without an initialised view the command stops after the rows: no clearing, no register write
  // and no request.
  EXPECT_EQ(bar.calls, Calls{"DeleteAllRows"});
  EXPECT_EQ(g_bOsciFaultUpload.load(), 0);
}

// Chart and bar get four and three sevenths, each rounded down by itself. For 706 that is 403 and
// 302, together 705, so one line of the height can be left over.
TEST(OsciFullScreen, SplitsTheHeightFourToThree) {
  const tagOsciFullScreenSplit a = OsciFullScreenSplit(1000, 700);
  EXPECT_EQ(a.columnWidth, 1000);
  EXPECT_EQ(a.chartHeight, 400);
  EXPECT_EQ(a.barHeight, 300);
  const tagOsciFullScreenSplit b = OsciFullScreenSplit(1000, 706);
  EXPECT_EQ(b.chartHeight, 403);
  EXPECT_EQ(b.barHeight, 302);
}

}  // namespace
