// The rules of the read plan and the reply handling that the simulator does not reach, against
// the fake link manager of the drive tests: batch boundaries, watched batches, status blocks,
// replies beyond their group, the reply-register message, time-outs on a shared manager, the
// first reply after going offline, fault words and records, the ZQ5500 alarm-handle words, and
// the fault-record length bound.
#include "tests/app/model/drive/drive_fixture.h"

#include "app/model/select_para_rows.h"
#include "filebase/ValueInfo.h"

#include <algorithm>

namespace {

// Runs a CMachine against a fake link manager, with no simulator and no threads. A typical test
// changes the model tables, attaches a drive, puts it online, empties the port's tasks and the
// posted messages, queues a read or write, and hands it a result through CompleteNext. It then
// checks what the reply left behind in the drive's fields, the record store, the posted messages
// and the port's new tasks. The emptying matters because the checks compare whole lists or counts.
// Item builds a read-plan entry with the register in the upper 16 bits and the count in the lower,
// so Item(0x210, 16) is 0x02100010.
int Item(int reg, int count) { return reg << 16 | count; }

// The fixture owns the store and the drive only borrows a raw pointer to it. A second call of
// Attached in one test would replace the store under the first drive, so each test attaches one
// drive.
class LinkRules : public DriveTest {
 protected:
  // Group 2: 40 codes from register 0x0200, the one at kind3Index (if any) of kind 3.
  void AddGroup2(int kind3Index) {
    for (const char* model : {kTestModel, "ZQ5500"}) {
      tagFunGroup& g = GetModelTables(model, "")->groups[2];
      // With kind3Index -1 no index matches and all 40 codes get kind 1. With 20, the code at
      // register 0x0214 gets kind 3.
      for (int i = 0; i < 40; ++i) AddCode(g, 0x0200 + i, "0", 1, i == kind3Index ? 3 : 1);
    }
  }
  // The manager is passed by reference and has to outlive the drive, so the tests declare it
  // before the drive. Table changes that affect the read plan must be made before BuildBatchPlan
  // runs.
  std::unique_ptr<CMachine> Attached(int linkKind, FakeLinkPort::Manager& m, const char* model = kTestModel) {
    auto drive = std::make_unique<CMachine>(model, "", false);
    store = OpenStore(linkKind, "Drive1", model);
    drive->m_pRecordStore = store.get();
    drive->BindDataFile(model, "");  // as a connect does
    port.Attach(*drive, m);
    return drive;
  }
  // Destroyed with the fixture, after the test body has already destroyed its drive, so the
  // drive's borrowed pointer stays valid for its whole life.
  std::unique_ptr<CConverterFile> store;
};

// ---- The read plan ----

struct PlanCase {
  const char* name;
  enCommuType manager;
  int linkKind;
  int kind3Index;  // -1: none
  // The expected entries written with serial registers, in plan order. The test moves them up by
  // 0x8000 for Ethernet, so both links share one notation.
  std::vector<int> group2;
};

class BatchPlan : public LinkRules, public ::testing::WithParamInterface<PlanCase> {};

TEST_P(BatchPlan, BatchesEndAtSixteenOnSerialAndAroundExcludedCodes) {
  const PlanCase& c = GetParam();
  AddGroup2(c.kind3Index);
  FakeLinkPort::Manager m;
  m.type = c.manager;
  auto drive = Attached(c.linkKind, m);
  drive->BuildBatchPlan();
  // The Ethernet column of the test tables lies 0x8000 above the serial one.
  const std::uint32_t base = c.linkKind == kLinkSerial ? 0 : 0x8000;
  std::vector<std::uint32_t> group2, expected;
  // The plan holds the other groups too, so only registers 0x200 to 0x2FF above the base are kept.
  // The cast comes before the shift because an Ethernet register sets the top bit of the int:
  // 0x82000028 has to give register 0x8200, not a sign-extended value.
  for (const int item : drive->m_readPlan) {
    const std::uint32_t reg = static_cast<std::uint32_t>(item) >> 16;
    if (reg >= base + 0x200 && reg < base + 0x300) group2.push_back(static_cast<std::uint32_t>(item));
  }
  // The base is added in the register half of the entry: 0x02000028 plus 0x80000000 gives
  // 0x82000028, which is 40 codes from register 0x8200.
  for (const int item : c.group2) expected.push_back(static_cast<std::uint32_t>(item) + (base << 16));
  EXPECT_EQ(group2, expected);
}

// The 40 serial codes split into 16, 16 and 8. Leaving out index 20 ends the second batch after
// four codes, at 0x213, and the next one starts afresh at 0x215 with a full 16, which leaves 3: 39
// codes in all. On UDP the limit of 16 does not apply, so only the excluded code splits the group,
// into 20 and 19.
INSTANTIATE_TEST_SUITE_P(
    Links, BatchPlan,
    ::testing::Values(PlanCase{"Serial", CommuType_Serial, kLinkSerial, -1, {Item(0x200, 16), Item(0x210, 16), Item(0x220, 8)}},
                      PlanCase{"SerialKind3", CommuType_Serial, kLinkSerial, 20,
                               {Item(0x200, 16), Item(0x210, 4), Item(0x215, 16), Item(0x225, 3)}},
                      PlanCase{"Udp", CommuType_EthernetUDP, kLinkEthernet, -1, {Item(0x200, 40)}},
                      PlanCase{"UdpKind3", CommuType_EthernetUDP, kLinkEthernet, 20, {Item(0x200, 20), Item(0x215, 19)}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(LinkRules, WatchesTheBatchOfTheParameterAndKeepsItWhileMarked) {
  AddGroup2(-1);
  FakeLinkPort::Manager m;
  auto drive = Attached(kLinkSerial, m);
  drive->BuildBatchPlan();
  drive->SetConnState(kConnOnline);
  // Going online can queue work of its own. Clearing it here makes the single task found below the
  // one that AddWatch queued.
  port.ClearTasks();
  // The first code of the second batch watches the second batch.
  drive->AddWatch(2 << 16 | 16);
  ASSERT_EQ(drive->m_watchList, std::vector<int>{Item(0x210, 16)});
  auto tasks = port.Tasks();
  ASSERT_EQ(tasks.size(), 1u);
  EXPECT_EQ(tasks[0].reg, 0x210u);
  EXPECT_EQ(tasks[0].period, 1500);
  // The tag carries the batch itself: 3 in the top byte, then the count, then the register, here
  // 0x03100210. RemoveWatch has to build the same value again to find this task.
  EXPECT_EQ(tasks[0].tag, 3u << 24 | 16u << 16 | 0x210u);
  EXPECT_EQ(drive->m_readFlag[2][16], 1);
  drive->AddWatch(2 << 16 | 17);  // same batch: nothing more
  EXPECT_EQ(port.TaskCount(), 1u);

  // A mark is a code: the mark of P02.17 (register 0x211) keeps the batch watched.
  ASSERT_TRUE(store->AddMark(MakeMarkRecord(MarkOfCode(2, 17))));
  // The removal is refused, since another code of the same batch is still marked. The list keeps
  // its entry.
  drive->RemoveWatch(2 << 16 | 16);
  EXPECT_EQ(drive->m_watchList.size(), 1u);
  ASSERT_TRUE(store->DelMark(0));
  // Neither the removed code's own mark nor a value that equals one of the batch's registers
  // keeps it.
  ASSERT_TRUE(store->AddMark(MakeMarkRecord(MarkOfCode(2, 16))));
  ASSERT_TRUE(store->AddMark(MakeMarkRecord(0x211)));
  drive->RemoveWatch(2 << 16 | 16);
  EXPECT_TRUE(drive->m_watchList.empty());
  ASSERT_FALSE(port.modifications.empty());
  // The range starts and ends at the same tag, so the removal hits this one batch and leaves the
  // drive's other tasks running.
  const auto& [action, value] = port.modifications.back();
  EXPECT_EQ(action.action, UserAction_DeviceTagRange);
  EXPECT_EQ(action.from, 3u << 24 | 16u << 16 | 0x210u);
  EXPECT_EQ(action.to, action.from);
  EXPECT_EQ(value, TaskState_Remove);
  EXPECT_EQ(drive->m_readFlag[2][16], 0);
}

// Ethernet drives read their groups cyclically anyway: a mark neither adds a watch nor, when
// it goes, stops the group's read of its batch.
TEST_F(LinkRules, AMarkOnAnEthernetDriveLeavesItsGroupReadsAlone) {
  AddGroup2(-1);
  FakeLinkPort::Manager m;
  m.type = CommuType_EthernetUDP;
  auto drive = Attached(kLinkEthernet, m);
  drive->BuildBatchPlan();
  drive->SetConnState(kConnOnline);
  port.ClearTasks();
  port.modifications.clear();
  drive->AddWatch(2 << 16 | 16);
  EXPECT_TRUE(drive->m_watchList.empty());
  EXPECT_EQ(port.TaskCount(), 0u);
  // No mark is left to hold the batch here, and still no modification may reach the port.
  drive->RemoveWatch(2 << 16 | 16);
  EXPECT_TRUE(port.modifications.empty());
}

TEST_F(LinkRules, StatusBlocksAndMultiRegisterWrites) {
  FakeLinkPort::Manager m;
  auto drive = Attached(kLinkSerial, m);
  tagStatusTable* status = GetModelTables(kTestModel, "")->status;
  const std::uint16_t plan[] = {1, 1, 2, 2};
  // Neighbouring rows with the same plan value form one block, so rows 0 and 1 are block 1 and
  // rows 2 and 3 are block 2. Register 0x3001 is row 1, with one row left in its block, and 0x3002
  // starts the next block with two.
  for (int r = 0; r < 4; ++r) status->rows[r].planValue = plan[r];
  int count = 0;
  EXPECT_EQ(drive->GetStatusBlock(0x3001, count), 1);
  EXPECT_EQ(count, 1);  // from the middle of a block to its end
  EXPECT_EQ(drive->GetStatusBlock(0x3002, count), 2);
  EXPECT_EQ(count, 2);
  // 9999 is the answer for a register that belongs to no status block.
  EXPECT_EQ(drive->GetStatusBlock(0x4000, count), 9999);

  port.ClearTasks();
  const std::uint16_t words[] = {5, 6};
  ASSERT_TRUE(drive->WriteRegisters(16, words, 0x2000, 1));
  ASSERT_TRUE(drive->WriteRegisters(16, words, 0x2001, 2));
  const auto tasks = port.Tasks();
  ASSERT_EQ(tasks.size(), 2u);
  EXPECT_EQ(tasks[0].data[0], 1);  // a one-register write writes 1
  EXPECT_EQ(tasks[1].data[0], 5);
  EXPECT_EQ(tasks[1].data[1], 6);
  Drain();
  // Result 4 is a failure given to the first of the two queued writes. The failure is still
  // posted, with the register and the result code packed together.
  ASSERT_TRUE(port.CompleteNext(4));
  EXPECT_EQ(Posted(WM_WRITE_RESULT), std::vector<LPARAM>{WriteResultLParam(0x2000, 4)});
}

// ---- Replies ----

TEST_F(LinkRules, AReadReplyNeverRunsPastItsGroup) {
  FakeLinkPort::Manager m;
  auto drive = Attached(kLinkSerial, m);
  drive->SetConnState(kConnOnline);
  port.ClearTasks();
  Drain();
  const std::uint16_t before = drive->m_paraValue[0][6];
  ASSERT_TRUE(drive->AddReadTask(10, 0x0000, 0));  // group 0 has 7 codes
  // AddReadTask takes the count first, then the register. Ten words do not fit the seven codes,
  // and the reply is dropped whole instead of being cut: even the first value keeps its 15 and
  // nothing is posted.
  ASSERT_TRUE(port.CompleteNext(kTaskResultOk, std::vector<std::uint16_t>(10, 9)));
  EXPECT_TRUE(Posted(WM_DRIVE_PARAM).empty());
  EXPECT_EQ(drive->m_paraValue[0][0], 15);
  EXPECT_EQ(drive->m_paraValue[0][6], before);
  // Index 4 plus 3 values ends exactly at the group's seventh code, the largest reply that may be
  // stored from here. It reaches the drive's values, the store and one posted message.
  ASSERT_TRUE(drive->AddReadTask(3, 0x0004, 0));  // the last three: stored
  ASSERT_TRUE(port.CompleteNext(kTaskResultOk, {1, 2, 3}));
  EXPECT_EQ(Posted(WM_DRIVE_PARAM), std::vector<LPARAM>{DriveParamLParam(0, 4, 3)});
  EXPECT_EQ(drive->m_paraValue[0][6], 3);
  EXPECT_EQ(store->GetConfig(0, 6), 3);
}

TEST_F(LinkRules, AWriteToTheReplyRegisterShowsItsMessageOnTheUiThread) {
  FindMachineListItem(kTestModel)->replyRegister = 0x3208;
  std::vector<std::string> shown;
  // The hook collects the text, so the test can tell when the message is shown and not only
  // whether it is.
  SetMessageBoxHook([&](const std::string& text) { shown.push_back(text); });
  FakeLinkPort::Manager m;
  auto drive = Attached(kLinkSerial, m);
  drive->SetConnState(kConnOnline);
  port.ClearTasks();
  ASSERT_TRUE(drive->WriteRegister(0x3208, 1));
  ASSERT_TRUE(port.CompleteNext(kTaskResultOk));
  EXPECT_TRUE(shown.empty());  // the manage thread never waits for the user
  EXPECT_EQ(port.TaskCount(), 0u);  // no read-back of a register that is no parameter's
  // The reply only queued the message for the UI thread. It appears when that queue is run.
  ui.RunAll();
  ASSERT_EQ(shown.size(), 1u);
  // A parameter write of batch mode 0 is read back.
  ASSERT_TRUE(drive->WriteRegister(0x0004, 1));
  ASSERT_TRUE(port.CompleteNext(kTaskResultOk));
  const auto tasks = port.Tasks();
  ASSERT_EQ(tasks.size(), 1u);
  EXPECT_EQ(tasks[0].function, 3);
  EXPECT_EQ(tasks[0].reg, 4u);
}

struct TimeOutCase {
  const char* name;
  // How many users the manager counts: 1 means the drive is alone on it, 2 that it shares it.
  int refs;
  bool retry;
  int state;         // the connection state afterwards
  bool lost;         // WM_DRIVE_LINK_LOST posted
  bool suspended;    // the drive's tasks suspended
};

class TimeOut : public LinkRules, public ::testing::WithParamInterface<TimeOutCase> {};

TEST_P(TimeOut, OnlyATimeOutChangesTheConnection) {
  const TimeOutCase& c = GetParam();
  g_bRetryConnect = c.retry;
  FakeLinkPort::Manager m;
  m.refs = c.refs;
  auto drive = Attached(kLinkSerial, m);
  drive->SetConnState(kConnOnline);
  port.ClearTasks();
  Drain();
  ASSERT_TRUE(drive->AddReadTask(1, 0x0000, 0));
  ASSERT_TRUE(port.CompleteNext(kTaskResultTimeOut));
  EXPECT_EQ(drive->m_connState, c.state);
  EXPECT_EQ(Posted(WM_DRIVE_LINK_LOST).size(), c.lost ? 1u : 0u);
  // Looks for a suspend of the whole device anywhere in the list, since other modifications may
  // come before or after it.
  const bool suspended = std::any_of(port.modifications.begin(), port.modifications.end(), [](const auto& p) {
    return p.first.action == UserAction_Device && p.second == TaskState_Suspend;
  });
  EXPECT_EQ(suspended, c.suspended);
  // A CRC failure changes nothing.
  drive->SetConnState(kConnOnline);
  ASSERT_TRUE(drive->AddReadTask(1, 0x0000, 0));
  ASSERT_TRUE(port.CompleteNext(kTaskResultCrc));
  EXPECT_EQ(drive->m_connState, kConnOnline);
}

// With retry on, the drive goes offline and its tasks are suspended, shared or not, and no loss is
// posted. With retry off the loss is posted and nothing is suspended, and the drive's own state
// changes only when it is alone on the manager.
INSTANTIATE_TEST_SUITE_P(Links, TimeOut,
                         ::testing::Values(TimeOutCase{"AloneRetry", 1, true, kConnOffline, false, true},
                                           TimeOutCase{"AloneNoRetry", 1, false, kConnOffline, true, false},
                                           TimeOutCase{"SharedRetry", 2, true, kConnOffline, false, true},
                                           TimeOutCase{"SharedNoRetry", 2, false, kConnOnline, true, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(LinkRules, TheFirstReplyAfterGoingOfflineOnlyBringsTheDriveBack) {
  FakeLinkPort::Manager m;
  auto drive = Attached(kLinkSerial, m);
  drive->SetConnState(kConnOffline);
  port.ClearTasks();
  ASSERT_TRUE(drive->AddReadTask(1, 0x0004, 0));
  // The value 77 serves only as a sign of life. The reply switches the state to online and sets
  // the suspended tasks ready again, and its data is thrown away.
  ASSERT_TRUE(port.CompleteNext(kTaskResultOk, {77}));
  EXPECT_EQ(drive->m_connState, kConnOnline);
  EXPECT_EQ(drive->m_paraValue[0][4], 0);  // not used
  ASSERT_FALSE(port.modifications.empty());
  EXPECT_EQ(port.modifications.back().second, TaskState_Ready);
  // The same read again, now that the drive is online, is handled normally and stored.
  ASSERT_TRUE(drive->AddReadTask(1, 0x0004, 0));
  ASSERT_TRUE(port.CompleteNext(kTaskResultOk, {77}));
  EXPECT_EQ(drive->m_paraValue[0][4], 77);
}

struct FaultWordCase {
  const char* name;
  // -1 stands for a fault word that has not been read yet.
  int before;       // fault word 0 before the reply
  std::uint16_t code;
  std::vector<LPARAM> faultMessages;
  bool recordRead;  // the fault record is queued
};

class FaultWord : public LinkRules, public ::testing::WithParamInterface<FaultWordCase> {};

TEST_P(FaultWord, FaultCodeRepliesWhileFaulted) {
  const FaultWordCase& c = GetParam();
  FakeLinkPort::Manager m;
  auto drive = Attached(kLinkSerial, m);
  drive->SetConnState(kConnOnline);
  drive->m_statusValue[0] = 4;
  drive->m_faultCode[0] = c.before;
  port.ClearTasks();
  Drain();
  ASSERT_TRUE(drive->AddReadTask(1, drive->GetFaultCodeAddress(), 0));
  // Only the fault-code reply is completed. A record read that it queues stays in the port, where
  // the check below finds it, and so adds no message of its own.
  ASSERT_TRUE(port.CompleteNext(kTaskResultOk, {c.code}));
  EXPECT_EQ(Posted(WM_DRIVE_FAULT), c.faultMessages);
  EXPECT_EQ(drive->m_faultCode[0], c.code);
  const auto tasks = port.Tasks();
  const bool recordRead = std::any_of(tasks.begin(), tasks.end(), [&](const tagTaskItem& t) {
    return t.reg == static_cast<std::uint32_t>(drive->GetFaultRecordAddress()) && t.count == 4u;
  });
  EXPECT_EQ(recordRead, c.recordRead);
}

// A change to a nonzero code posts 1 and queues the record read, while a change from a known fault
// to 0 posts 0. Going from unknown to 0 is silent because no fault was ever reported, and an
// unchanged code is silent so that repeated polling does not record the same fault again.
INSTANTIATE_TEST_SUITE_P(Links, FaultWord,
                         ::testing::Values(FaultWordCase{"NewFault", 0, 0x12, {1}, true},
                                           FaultWordCase{"Cleared", 0x12, 0, {0}, false},
                                           FaultWordCase{"UnknownToZero", -1, 0, {}, false},
                                           FaultWordCase{"Unchanged", 0x12, 0x12, {}, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(LinkRules, FaultRecordsOnlyWhileAFaultIsKnown) {
  FindMachineListItem(kTestModel)->lockedResultCode = 7;
  FakeLinkPort::Manager m;
  auto drive = Attached(kLinkSerial, m);
  drive->SetConnState(kConnOnline);
  port.ClearTasks();
  Drain();
  const int reg = drive->GetFaultRecordAddress();
  // With fault word 0 at zero there is no fault to attach the values to, so the reply is dropped
  // without a record or a message.
  drive->m_faultCode[0] = 0;
  ASSERT_TRUE(drive->AddReadTask(4, reg, 0));
  ASSERT_TRUE(port.CompleteNext(kTaskResultOk, {1, 2, 3, 4}));
  EXPECT_EQ(store->GetFaultCount(), 0);
  EXPECT_TRUE(Posted(WM_DRIVE_FAULT).empty());

  drive->m_faultCode[0] = 5;
  ASSERT_TRUE(drive->AddReadTask(4, reg, 0));
  ASSERT_TRUE(port.CompleteNext(kTaskResultOk, {1, 2, 3, 4}));
  ASSERT_EQ(store->GetFaultCount(), 1);
  auto record = store->GetFault(0);
  // Six values are values[0], one fault word and the four words read.
  ASSERT_EQ(record->nValues, 6);
  EXPECT_EQ(record->values[1], 5);
  // Each word read is stored with its parameter in the upper half: 0x0100 is group 1, index 0. The
  // fourth word is therefore 0x0103 with the value 4.
  EXPECT_EQ(record->values[2], (0x0100 << 16) | 1);
  EXPECT_EQ(record->values[5], (0x0103 << 16) | 4);
  EXPECT_EQ(Posted(WM_DRIVE_FAULT), std::vector<LPARAM>{1});

  // The drive refuses the read with its locked code: the fault is recorded without values.
  ASSERT_TRUE(drive->AddReadTask(4, reg, 0));
  // 7 matches the lockedResultCode set above, so this failure is treated as a refusal and not as a
  // lost reply. The parameters are marked locked, and the record keeps only values[0] and the
  // fault word.
  ASSERT_TRUE(port.CompleteNext(7));
  EXPECT_EQ(drive->m_bParaLocked, 1);
  ASSERT_EQ(store->GetFaultCount(), 2);
  record = store->GetFault(1);
  ASSERT_EQ(record->nStrings, 1);
  EXPECT_EQ(record->strings[0], "????");
  EXPECT_EQ(record->nValues, 2);
  EXPECT_EQ(record->values[1], 5);
}

TEST_F(LinkRules, Zq5500AlarmHandleWords) {
  FakeLinkPort::Manager m;
  auto drive = Attached(kLinkSerial, m, "ZQ5500");
  drive->SetConnState(kConnOnline);
  port.ClearTasks();
  Drain();
  struct Step {
    std::vector<std::uint16_t> words;
    bool posted;
    int records;
  };
  // All steps use the same drive, so each one is compared with the words the step before left. Any
  // changed word posts the message, but a record is added only when the first word is nonzero.
  const Step steps[] = {{{0, 0, 0, 0}, false, 0},  // equal to the stored words
                        {{0, 0, 3, 0}, true, 0},   // a later word changed, the first is 0
                        {{2, 0, 3, 0}, true, 1},
                        {{2, 0, 3, 0}, false, 1}};
  for (const Step& s : steps) {
    ASSERT_TRUE(drive->AddReadTask(4, 4328, 0));
    ASSERT_TRUE(port.CompleteNext(kTaskResultOk, s.words));
    // The count is for this step alone, which relies on Posted taking out the messages it returns.
    EXPECT_EQ(Posted(WM_ALARM_HANDLE).size(), s.posted ? 1u : 0u);
    EXPECT_EQ(store->GetAlarmHandleCount(), s.records);
  }
}

struct LengthCase {
  const char* name;
  const char* model;
  int recordPara;
  int length;
  int bound;
};

class FaultRecordLength : public LinkRules, public ::testing::WithParamInterface<LengthCase> {};

TEST_P(FaultRecordLength, IsCutToWhatARecordAndTheGroupHold) {
  const LengthCase& c = GetParam();
  for (const char* model : {kTestModel, "ZQ5500"}) {
    tagFunGroup& g = GetModelTables(model, "")->groups[3];
    for (int i = 0; i < 80; ++i) AddCode(g, 0x0300 + i, "0", 1);
  }
  tagMachineListItem* item = FindMachineListItem(c.model);
  item->faultRecordPara = c.recordPara;
  item->faultRecordLength = c.length;
  // The bound is worked out in the constructor, so the table entry has to be changed before the
  // drive is created.
  CMachine drive(c.model, "", false);
  EXPECT_EQ(drive.m_faultRecordLength, c.bound);
}

// A record holds 60 values. One leading value and one fault word leave 58, and the three fault
// words of the ZQ5500 leave 56. The length also stops at the end of the group: the ZQ5500 code 375
// is decimal, group 3 and index 75, so 5 of the 80 codes remain.
INSTANTIATE_TEST_SUITE_P(Links, FaultRecordLength,
                         ::testing::Values(LengthCase{"Fits", kTestModel, 0x0300, 12, 12},
                                           LengthCase{"RecordHolds58", kTestModel, 0x0300, 70, 58},
                                           LengthCase{"Zq5500RecordHolds56", "ZQ5500", 300, 70, 56},
                                           LengthCase{"GroupEnds", kTestModel, 0x0100, 12, 7},
                                           LengthCase{"Zq5500GroupEnds", "ZQ5500", 375, 12, 5}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace

namespace {

struct CyclicCase {
  const char* name;
  const char* model;
  int linkKind;
  bool reads;
};

class CyclicParaRead : public LinkRules, public ::testing::WithParamInterface<CyclicCase> {};

TEST_P(CyclicParaRead, OnlyEthernetDrivesOtherThanTheTlk195RefreshTheirGroups) {
  const CyclicCase& c = GetParam();
  // A copy of the test model's entry under another model name, so the TLK195 case runs with the
  // same settings as the others.
  auto* tlk = new tagMachineListItem(*FindMachineListItem(kTestModel));
  tlk->model = "TLK195";
  SetMachineListItem(2, tlk);
  // One code gives the TLK195 something to read, so finding no tasks is not merely the result of
  // an empty table.
  AddCode(GetModelTables("TLK195", "")->groups[0], 0x0000, "0", 1);
  GetModelTables("TLK195", "")->loaded = 1;
  FakeLinkPort::Manager m;
  m.type = c.linkKind == kLinkSerial ? CommuType_Serial : CommuType_EthernetUDP;
  auto drive = Attached(c.linkKind, m, c.model);
  drive->BuildBatchPlan();
  port.ClearTasks();
  drive->StartCyclicParaRead(5000);
  const auto tasks = port.Tasks();
  EXPECT_EQ(!tasks.empty(), c.reads);
  for (const tagTaskItem& t : tasks) {
    EXPECT_EQ(t.type, TaskType_Cycle1);
    EXPECT_EQ(t.period, 5000);
    // 0x8900 is the Ethernet base 0x8000 plus group 9, index 0. The loop has nothing to check in
    // the cases that queue no reads.
    EXPECT_NE(t.reg, 0x8900u);  // the hidden group 9 is left out
  }
}

INSTANTIATE_TEST_SUITE_P(Links, CyclicParaRead,
                         ::testing::Values(CyclicCase{"Ethernet", kTestModel, kLinkEthernet, true},
                                           CyclicCase{"Serial", kTestModel, kLinkSerial, false},
                                           CyclicCase{"Tlk195Ethernet", "TLK195", kLinkEthernet, false}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
