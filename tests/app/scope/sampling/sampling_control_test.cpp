// Starting and stopping sampling: the handshake per model, the selection block, the Ethernet
// settings of a run, bounded retries, the stop paths, the watchdog and which datagrams count.
#include "tests/app/scope/sampling/sampling_fixture.h"

namespace sampling_test {
namespace {

// Drives the sampling control through whole runs without hardware: a test adds drives and
// channels, calls OnRun, answers the register writes with Reply and feeds packets or timer ticks.
// Each confirmed write triggers the next, start, run, then select, and sampling counts as running
// once a select is confirmed. Stopping mirrors this: a halt is written and the run ends when the
// halts are confirmed, or through the watchdog if the drives are offline. Drives, channels, rings
// and Ethernet settings are globals that the control and the tests both touch.
TEST_F(SamplingTest, TheHandshakeWritesEachModelsRegistersInTurn) {
  const struct {
    const char* model;
    int start, run, select, halt;
  } cases[] = {{"ZQ5500", 0x3202, 0x3200, 0x4100, 0x3201}, {kTestModel, 0x3200, 0x3212, 0x3220, 0x3213}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.model);
    CMachine* drive = AddDrive(c.model, kLinkEthernet, 0x7F000002, std::string("Pump") + c.model);
    // Taken from the list's size, so it names the drive just added even if an earlier pass left
    // one behind.
    const int p = static_cast<int>(g_DriveList.size()) - 1;
    AddChannel(p, 2, 3);
    AddChannel(p, 5, 7);
    port.ClearTasks();
    sampling->OnRun();
    EXPECT_EQ(Writes(drive), (std::vector<RegWrite>{{6, c.start, 1}}));
    EXPECT_TRUE(sampling->IsStartPending());
    Reply(drive, c.start);
    Reply(drive, c.run);
    // Tasks pile up since ClearTasks, so each comparison lists the whole sequence so far, not just
    // the newest write.
    EXPECT_EQ(Writes(drive), (std::vector<RegWrite>{{6, c.start, 1}, {6, c.run, 1}, {7, c.select, kSignals}}));
    // The block: slot k + 1 at the signal's place in the block.
    const tagTaskItem block = LastWrite(drive);
    const std::vector<std::uint16_t> words(block.data, block.data + kSignals);
    // Signal 2 in slot 3 gives word 1 the value 4, signal 5 in slot 7 gives word 4 the value 8.
    // Adding one keeps slot 0 apart from 0, which marks a signal not selected.
    EXPECT_EQ(words, (std::vector<std::uint16_t>{0, 4, 0, 0, 8, 0}));
    EXPECT_FALSE(sampling->IsRunning());
    Reply(drive, c.select);
    EXPECT_TRUE(sampling->IsRunning());
    EXPECT_EQ(drive->m_bOsciSampling, 1);
    EXPECT_FALSE(sampling->IsStartPending());
    EXPECT_EQ(g_bOsciRunning, 1);
    // Every handshake reply keeps the status reads alive (one task per register).
    std::set<int> reads;
    for (const tagTaskItem& t : port.Tasks())
      if (t.function == 3 && t.count == 10 && t.period == 1000) reads.insert(static_cast<int>(t.reg));
    const std::set<int> expected = c.model == std::string("ZQ5500") ? std::set<int>{2900} : std::set<int>{0, 200};
    EXPECT_EQ(reads, expected);

    port.ClearTasks();
    sampling->StopMachine(p);
    EXPECT_EQ(Writes(drive), (std::vector<RegWrite>{{6, c.halt, 1}}));
    // Writing the halt does not end the run; the drive may still be sending until it confirms.
    EXPECT_TRUE(sampling->IsRunning());
    Reply(drive, c.halt);
    EXPECT_FALSE(sampling->IsRunning());
    EXPECT_EQ(window.calls["replay"], 1);
    // The window is shared by both passes, so its counts must be cleared for the next replay
    // check.
    window.calls.clear();
    sampling->ClearAll();
  }
}

TEST_F(SamplingTest, TheSelectionBlockIsBoundedTo128Words) {
  tagSignalTable t;
  t.count = 3;
  t.entries[0].value1 = 0x3220;
  t.entries[1].value1 = 0x3220 + 127;
  // The table would need 301 words, but the count is clipped to 128, so 0x3220 + 127 is the last
  // register covered.
  t.entries[2].value1 = 0x3220 + 300;  // a slot beyond what a block holds
  const struct {
    int slot, selectAddr, driveNo;
  } channels[] = {{0, 0x3220, 1}, {4, 0x3220 + 127, 1}, {5, 0x3220 + 128, 1}, {6, 0x3220 + 1, 2}, {9, 0x3220 + 2, 1}};
  // Slot 6 belongs to drive 2 and must not appear in drive 1's block. The limit of 3 is used up by
  // slots 0, 4 and 5.
  for (const auto& c : channels) {
    g_OsciStore.Channel[c.slot].nDriveNo = c.driveNo;
    g_OsciStore.Channel[c.slot].nSelectAddr = c.selectAddr;
  }
  tagOsciSelectBlock block;
  ASSERT_TRUE(BuildOsciSelectBlock(t, 1, 3, &block));
  EXPECT_EQ(block.firstRegister, 0x3220);
  EXPECT_EQ(block.wordCount, 128);
  std::map<int, int> set;
  for (int i = 0; i < kOsciSelectWords; ++i)
    if (block.words[static_cast<std::size_t>(i)]) set[i] = block.words[static_cast<std::size_t>(i)];
  // Slot 5 lies outside the block (it still counts as placed); slot 9 waits for a fourth channel.
  EXPECT_EQ(set, (std::map<int, int>{{0, 1}, {127, 5}}));
  ASSERT_TRUE(BuildOsciSelectBlock(t, 1, 4, &block));
  EXPECT_EQ(block.words[2], 10);
  tagSignalTable empty;
  // A table without entries has no first register to start a block from, so the build reports
  // failure.
  EXPECT_FALSE(BuildOsciSelectBlock(empty, 1, 1, &block));
}

TEST_F(SamplingTest, TwoDrivesSaveTheUsersEthernetSettingsOnceAndGetThemBack) {
  g_nEthTimeOut = 300;
  g_nEthRetry = 2;
  CMachine* a = AddDrive(kTestModel, kLinkEthernet, 0x7F000002, "A");
  CMachine* b = AddDrive("ZQ5500", kLinkEthernet, 0x7F000003, "B");
  AddChannel(0, 1, 0);
  AddChannel(1, 1, 1);
  sampling->OnRun();
  Reply(a, 0x3200);
  Reply(b, 0x3202);
  Reply(a, 0x3212);
  // The run uses its own timeout and retry count in the same globals that hold the user's values,
  // so those must be saved before the first change and not again.
  EXPECT_EQ(g_nEthTimeOut, 1000);
  EXPECT_EQ(g_nEthRetry, 9);
  Reply(b, 0x3200);  // would have saved 1000 / 9
  EXPECT_EQ(sampling->SavedEthTimeOut(), 300);
  EXPECT_EQ(sampling->SavedEthRetry(), 2);
  Reply(a, 0x3220);
  EXPECT_TRUE(sampling->IsRunning());
  Reply(b, 0x4100);  // the second confirmation only sets its drive's flag
  EXPECT_EQ(b->m_bOsciSampling, 1);

  sampling->StopAll();
  // StopAll clears both drive flags at once, ahead of any reply; the overall running state and the
  // settings wait for the halts.
  EXPECT_EQ(a->m_bOsciSampling + b->m_bOsciSampling, 0);
  Reply(a, 0x3213);
  EXPECT_EQ(g_nEthTimeOut, 1000) << "restored while B still has to confirm its halt";
  Reply(b, 0x3201);
  EXPECT_FALSE(sampling->IsRunning());
  EXPECT_EQ(g_nEthTimeOut, 300);
  EXPECT_EQ(g_nEthRetry, 2);
  EXPECT_EQ(window.calls["replay"], 1);
}

// Both drives use the same halt register, so the replies can be told apart by drive alone.
TEST_F(SamplingTest, TwoDrivesStopOnlyAfterTheSecondHalt) {
  CMachine* a = AddDrive(kTestModel, kLinkEthernet, 0x7F000002, "A");
  CMachine* b = AddDrive(kTestModel, kLinkEthernet, 0x7F000003, "B");
  AddChannel(0, 1, 0);
  AddChannel(1, 2, 1);
  sampling->OnRun();
  Confirm(a);
  Confirm(b);
  ASSERT_TRUE(sampling->IsRunning());
  sampling->StopMachine(0);
  sampling->StopMachine(1);
  Reply(a, 0x3213);
  EXPECT_TRUE(sampling->IsRunning());
  Reply(b, 0x3213);
  EXPECT_FALSE(sampling->IsRunning());
}

TEST_F(SamplingTest, AFailedStepIsRepeatedThreeTimesThenTheDriveStops) {
  CMachine* drive = AddDrive(kTestModel, kLinkEthernet, 0x7F000002, "Pump");
  AddChannel(0, 1, 0);
  sampling->OnRun();
  port.ClearTasks();
  // A third argument of 100 makes the reply a failure. The first write was cleared above, so three
  // writes here mean three repeats, four attempts in all.
  for (int i = 0; i < 3; ++i) Reply(drive, 0x3200, 100);
  EXPECT_EQ(Writes(drive), (std::vector<RegWrite>(3, RegWrite{6, 0x3200, 1})));
  EXPECT_EQ(sampling->DriveState(drive), enOsciDriveState::Starting);
  // The fourth failure writes nothing more and puts the drive back to idle.
  Reply(drive, 0x3200, 100);
  EXPECT_EQ(Writes(drive).size(), 3u);
  EXPECT_EQ(sampling->DriveState(drive), enOsciDriveState::Idle);
  // The message is queued for the user interface, so it reaches boxes when the queue is run.
  ui.RunAll();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_NE(boxes[0].find("Pump"), std::string::npos) << boxes[0];

  // A success in between starts the count again; an offline drive ends its handshake at once.
  sampling->OnRun();
  Reply(drive, 0x3200, 100);
  Reply(drive, 0x3200, 100);
  Reply(drive, 0x3200);
  port.ClearTasks();
  // Had the two earlier failures still counted, one repeat would be left and the second failure
  // here would stop the drive.
  for (int i = 0; i < 3; ++i) Reply(drive, 0x3212, 100);
  EXPECT_EQ(Writes(drive).size(), 3u);
  drive->m_connState = kConnOffline;
  Reply(drive, 0x3212, 100);
  EXPECT_EQ(Writes(drive).size(), 3u);
  EXPECT_EQ(sampling->DriveState(drive), enOsciDriveState::Idle);
}

TEST_F(SamplingTest, TheWatchdogStopsEverythingAfter15QuietTicks) {
  CMachine* drive = SamplingDrive();
  ASSERT_TRUE(sampling->IsRunning());
  port.ClearTasks();
  Ticks(14);
  Stream(drive, 1, {1});  // one packet restarts the count
  // The first tick after the packet still sees it and restarts the count, so 15 quiet ticks need
  // 16 in all: 14, 1 and 1.
  Ticks(14);
  EXPECT_TRUE(Writes(drive).empty());
  Ticks(1);
  EXPECT_TRUE(Writes(drive).empty());
  Ticks(1);
  EXPECT_EQ(Writes(drive), (std::vector<RegWrite>{{6, 0x3213, 1}}));
  Reply(drive, 0x3213);
  EXPECT_FALSE(sampling->IsRunning());
}

TEST_F(SamplingTest, TheWatchdogStopsAViewWhoseDrivesAreAllOffline) {
  CMachine* drive = SamplingDrive();
  drive->m_connState = kConnOffline;
  // No halt reply is given: an offline drive cannot confirm one, so waiting for it would keep the
  // run alive for good.
  Ticks(15);
  EXPECT_FALSE(sampling->IsRunning());
}

TEST_F(SamplingTest, PacketsCountOnlyFromSamplingDrivesAndEarlyOnlyWhileAStartIsPending) {
  CMachine* drive = AddDrive(kTestModel, kLinkEthernet, 0x7F000002, "Pump");
  CMachine* other = AddDrive(kTestModel, kLinkEthernet, 0x7F000003, "Fan");
  AddChannel(0, 1, 0);
  // Not running, no start pending: even sequence 1 is dropped.
  Stream(drive, 1, {1});
  EXPECT_EQ(sampling->PacketCount(), 0);
  sampling->OnRun();
  // While a start is pending, sequences up to 5 are taken and 6 is refused, which leaves a count
  // of 1. Sample values equal their ring index, so 5 * 64 = 320 is expected at cell 320.
  Stream(drive, 5, {1});
  Stream(drive, 6, {1});
  EXPECT_EQ(sampling->PacketCount(), 1);
  EXPECT_EQ(OsciCellLoad(g_OsciStore.Ring[0][5 * 64]), 5 * 64) << "wire channel 1 lands in ring 0";
  EXPECT_EQ(OsciCellLoad(g_OsciStore.Ring[0][6 * 64]), kOsciNoSample);
  // A drive of the same manager that is not sampling.
  const std::uint64_t foreign = sampling->ForeignDatagrams();
  Stream(other, 2, {1});
  EXPECT_EQ(sampling->ForeignDatagrams(), foreign + 1);
  EXPECT_EQ(sampling->PacketCount(), 1);
  Confirm(drive);
  // Once the drive is confirmed the early limit no longer applies, and sequence 40 is taken.
  Stream(drive, 40, {1});
  EXPECT_EQ(sampling->PacketCount(), 2);
}

TEST_F(SamplingTest, PauseStoresButFreezesAndRunResumes) {
  CMachine* drive = SamplingDrive();
  sampling->Pause();
  EXPECT_EQ(sampling->Trend().m_bFrozen, 1);
  // Pausing freezes the view but leaves the run live, so packets go on filling the ring behind it.
  EXPECT_EQ(sampling->Trend().m_bLive, 1);
  Stream(drive, 9, {1});
  EXPECT_EQ(OsciCellLoad(g_OsciStore.Ring[0][9 * 64]), 9 * 64);
  // Emptied first, so a handshake started again by OnRun would show up as a write.
  port.ClearTasks();
  sampling->OnRun();
  EXPECT_FALSE(sampling->IsPaused());
  EXPECT_EQ(sampling->Trend().m_bFrozen, 0);
  EXPECT_TRUE(Writes(drive).empty()) << "a resume writes nothing";
}

TEST_F(SamplingTest, TimersDoNothingWhileTheDriveListChanges) {
  SamplingDrive();
  g_bMachineListChanging = 1;
  // Twenty ticks per timer is more than the 15 quiet ones the watchdog allows, so a run that
  // survives shows the ticks were ignored.
  for (int id : {0, 1, 2}) Ticks(20, id);
  g_bMachineListChanging = 0;
  EXPECT_TRUE(window.calls.empty());
  EXPECT_TRUE(sampling->IsRunning());
  // One tick gives one call: those skipped during the list change are not made up afterwards.
  Ticks(1, COsciSampling::kTimerPlot);
  Ticks(1, COsciSampling::kTimerValues);
  EXPECT_EQ(window.calls["plot"], 1);
  EXPECT_EQ(window.calls["values"], 1);
}

TEST_F(SamplingTest, StoppingWithoutChannelsClearsTheChartInsteadOfAReplaySegment) {
  CMachine* drive = SamplingDrive();
  // Emptied after sampling began, so the halt reply finds no channel to build a replay from.
  g_OsciStore.nChannels = 0;
  sampling->StopMachine(0);
  Reply(drive, 0x3213);
  EXPECT_FALSE(sampling->IsRunning());
  EXPECT_EQ(window.calls["replay"], 0);
}

// Both locks are set together and age on the same ticks: 2 + 1 frees the delete lock, another 2 +
// 1 the fault lock.
TEST_F(SamplingTest, TheListLocksAreFreedOnTheThirdAndSixthTick) {
  sampling->SetDeleteLock();
  sampling->SetFaultLock();
  Ticks(2);
  EXPECT_TRUE(sampling->IsDeleteLocked());
  Ticks(1);
  EXPECT_FALSE(sampling->IsDeleteLocked());
  Ticks(2);
  EXPECT_TRUE(sampling->IsFaultLocked());
  Ticks(1);
  EXPECT_FALSE(sampling->IsFaultLocked());
}

TEST_F(SamplingTest, PlotTimerFollowsTheSpan) {
  const struct {
    int span;
    // Up to a span of 10, or 1 when zoomed, the period stays at 200 ms; above that the span is
    // added, so 11 gives 211 and a zoomed 2 gives 202.
    bool zoom;
    int ms;
  } cases[] = {{1, false, 200}, {10, false, 200}, {11, false, 211}, {1, true, 200}, {2, true, 202}, {60, true, 260}};
  for (const auto& c : cases) EXPECT_EQ(COsciSampling::PlotTimerPeriodMs(c.span, c.zoom), c.ms) << c.span << c.zoom;
}

}  // namespace
}  // namespace sampling_test
