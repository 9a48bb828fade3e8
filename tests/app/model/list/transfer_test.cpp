// Parameter transfers, the parameter file and oscilloscope polling against the fake link manager
// of the drive tests: which tasks are queued, how their replies are booked, what is written.
#include "tests/app/model/list/param_records.h"

#include "filebase/DataFile.h"
#include "filebase/ValueInfo.h"

#include <fstream>
#include <iterator>

namespace {

// One expected write: first parameter, count, the words.
struct Expected {
  int group, index, count;
  std::vector<std::uint16_t> data;
};

// Each test calls Drive to get a fresh drive on a fake link of the wanted kind, then reads the
// fake port to see which tasks were queued and answers them by hand. The store, the manager and
// the drive are members because the drive is bound to both others, so it has to be destroyed
// first.
class TransferTest : public DriveTest {
 protected:
  void SetUp() override {
    DriveTest::SetUp();
    tagModelTables* t = GetModelTables(kTestModel, "");
    // The tables are changed before Drive builds a drive from them, so the batch plan already sees
    // the read-only entry and the one without a register.
    t->groups[0].entries[4].attribute = 2;        // P00.04 read-only
    t->groups[1].entries[6].comRegister = -1;     // P01.06 has no register on either link
    t->groups[1].entries[6].ethRegister = -1;
    // Short, distinct texts let a test tell from the booked text alone which result code and which
    // family table it came from.
    Write("Language/en.ini",
          "[String]\nIDS_TYPE_MACHINE=Model dependent\n"
          "IDS_CMachine_str23=Writing\nIDS_CMachine_str24=Given up\nIDS_CMachine_str25=Damaged\n"
          "IDS_CMachine_str26=Misfit\nIDS_CMachine_str28=Reading\nIDS_CMachine_str29=Read\n"
          "IDS_CMachine_str30=Written\nIDS_CMachine_str31=Read failed: %s\nIDS_CMachine_str32=Write failed: %s\n"
          "IDS_CMachine_str48=E1\nIDS_CMachine_str49=E2\nIDS_CMachine_str50=E3\nIDS_CMachine_str51=E4\n"
          "IDS_CMachine_str52=E5\nIDS_CMachine_str53=E6\nIDS_CMachine_str54=E7\nIDS_CMachine_str55=E8\n"
          "IDS_CMachine_str56=E9\nIDS_CMachine_str57=F1\nIDS_CMachine_str58=F6\nIDS_CMachine_str59=F17\n"
          "IDS_CMachine_str60=R18\nIDS_CMachine_str61=F19\n");
    CMachine::LoadResultTexts();
  }

  // A drive on a fake manager of the link kind (serial or UDP), its store opened first.
  CMachine& Drive(int linkKind) {
    // The drive holds a raw pointer to the store (store.get() below), so an old drive has to be
    // gone before the store it points to is replaced.
    drive.reset();  // before its store
    store.reset();
    store = OpenStore(linkKind);
    manager = FakeLinkPort::Manager{};
    manager.type = linkKind == kLinkEthernet ? CommuType_EthernetUDP : CommuType_Serial;
    drive = std::make_unique<CMachine>(kTestModel, "", false);
    drive->m_pRecordStore = store.get();
    drive->m_deviceAddress = 7;
    port.Attach(*drive, manager);
    drive->BindDataFile(kTestModel, "");
    drive->BuildBatchPlan();
    return *drive;
  }

  // Asks the current drive, because a parameter has separate registers for serial and Ethernet.
  // Drive must have been called first, since the pointer is null until then.
  int Reg(int group, int index) { return drive->GetParaAddress(group, index); }

  void TearDown() override {
    drive.reset();
    store.reset();
    DriveTest::TearDown();
  }

  std::unique_ptr<CConverterFile> store;
  FakeLinkPort::Manager manager;
  std::unique_ptr<CMachine> drive;
};

// The same records are sent over both links. Serial expects one task per parameter, UDP one task
// per run of following indexes, while the number of skipped records is the same for both.
struct ListCase {
  const char* name;
  std::vector<Rec> records;
  std::vector<Expected> serial;
  std::vector<Expected> ethernet;
  int skipped;
};

// In the repeats case serial keeps one task per parameter in the place of its first record, so
// P00.01 is sent once with 8. On UDP the 6 overwrites the 5 in the open run and 7 extends it to
// {6, 7}; the later 8 has a lower index, so it starts a second run, which is written last and
// wins. In the last case P00.04, group 50, P00.07 and P01.06 make the 4 skipped records, while
// unchosen and hidden ones are left out without being counted.
const ListCase kListCases[] = {
    {"runs of following indexes",
     {{0, 1, 1, 11}, {0, 2, 1, 12}, {0, 3, 1, 13}, {0, 6, 1, 16}, {1, 0, 1, 20}},
     {{0, 1, 1, {11}}, {0, 2, 1, {12}}, {0, 3, 1, {13}}, {0, 6, 1, {16}}, {1, 0, 1, {20}}},
     {{0, 1, 3, {11, 12, 13}}, {0, 6, 1, {16}}, {1, 0, 1, {20}}},
     0},
    {"a lower index starts a new run",
     {{0, 2, 1, 12}, {0, 1, 1, 11}},
     {{0, 2, 1, {12}}, {0, 1, 1, {11}}},
     {{0, 2, 1, {12}}, {0, 1, 1, {11}}},
     0},
    {"repeats: the last value wins",
     {{0, 1, 1, 5}, {0, 1, 1, 6}, {0, 2, 1, 7}, {0, 1, 1, 8}},
     {{0, 1, 1, {8}}, {0, 2, 1, {7}}},
     {{0, 1, 2, {6, 7}}, {0, 1, 1, {8}}},
     0},
    {"not chosen, hidden group",
     {{0, 1, 0, 1}, {9, 0, 1, 1}, {0, 2, 2, 1}},
     {},
     {},
     0},
    {"read-only, bad group, bad index, no register",
     {{0, 3, 1, 3}, {0, 4, 1, 4}, {0, 5, 1, 5}, {50, 0, 1, 1}, {0, 7, 1, 1}, {1, 6, 1, 1}, {45, 3, 1, 33}},
     {{0, 3, 1, {3}}, {0, 5, 1, {5}}, {45, 3, 1, {33}}},
     {{0, 3, 1, {3}}, {0, 5, 1, {5}}, {45, 3, 1, {33}}},
     4},
};

TEST_F(TransferTest, WriteValueListQueuesOneTaskPerRecordOrRun) {
  for (const int kind : {kLinkSerial, kLinkEthernet}) {
    for (const ListCase& c : kListCases) {
      SCOPED_TRACE(std::string(c.name) + (kind == kLinkSerial ? " (serial)" : " (UDP)"));
      CMachine& d = Drive(kind);
      port.ClearTasks();
      // Starts at -1 so that a call that leaves the out parameter untouched fails even where 0 is
      // expected.
      int skipped = -1;
      const int queued = d.WriteValueList(Records(c.records), &skipped);
      const std::vector<Expected>& want = kind == kLinkSerial ? c.serial : c.ethernet;
      EXPECT_EQ(skipped, c.skipped);
      ASSERT_EQ(queued, static_cast<int>(want.size()));
      const auto tasks = port.Tasks();
      ASSERT_EQ(tasks.size(), want.size());
      for (std::size_t k = 0; k < want.size(); ++k) {
        const tagTaskItem& t = tasks[k];
        const Expected& w = want[k];
        EXPECT_EQ(t.type, TaskType_Once0);
        EXPECT_EQ(t.function, kind == kLinkSerial ? 6 : 7);
        EXPECT_EQ(static_cast<int>(t.reg), Reg(w.group, w.index)) << k;
        EXPECT_EQ(static_cast<int>(t.count), w.count) << k;
        for (int i = 0; i < w.count; ++i) EXPECT_EQ(t.data[i], w.data[static_cast<std::size_t>(i)]) << k;
        // The low 24 bits of the tag hold the count above the 16-bit register: a run of 3 at
        // register 0x0101 gives 0x030101. The top byte is 0xF0 or more, which marks a transfer
        // task and lets a whole transfer be removed by tag range.
        EXPECT_EQ(t.tag & 0xFFFFFF, static_cast<std::uint32_t>(w.count) << 16 | t.reg);
        EXPECT_GE(t.tag, 0xF0000000u);
        // The serial of the transfer travels with the task and comes back in its reply; that is
        // how replies of an earlier transfer are told apart.
        EXPECT_EQ(t.extra, d.m_transferSerial.load());
        EXPECT_EQ(t.timeOut, 1000);
        EXPECT_EQ(t.attempts, 3);
        EXPECT_EQ(t.device, 7u);
      }
      // The results are shared with the reply handling, hence the lock. It ends with the loop
      // body, before the next Drive call destroys the drive that owns the mutex.
      std::lock_guard lock(d.m_lock);
      ASSERT_EQ(d.m_downResults.size(), want.size());
      for (const tagDownResult& r : d.m_downResults) {
        EXPECT_EQ(r.text, "Writing");
        EXPECT_EQ(r.answered, 0);
      }
    }
  }
  // With hidden mode on, the hidden group is written too.
  g_bHiddenMode = true;
  CMachine& d = Drive(kLinkSerial);
  port.ClearTasks();
  EXPECT_EQ(d.WriteValueList(Records({{9, 0, 1, 4}})), 1);
  // The flag is global and would leak into later tests. The check above is an EXPECT, which does
  // not return on failure, so this line is still reached.
  g_bHiddenMode = false;
}

// Three single writes get three different replies in queue order: accepted, refused with result 3,
// and timed out. Each one has to end up in the result of its own register.
TEST_F(TransferTest, RepliesAreBookedInTheirResults) {
  CMachine& d = Drive(kLinkSerial);
  // Family 1 selects the table in which result 3 reads E3, the text expected below. The list item
  // is const for the drive, so the test has to cast to change it.
  const_cast<tagMachineListItem*>(d.m_pListItem)->resultTextFamily = 1;
  port.ClearTasks();
  ASSERT_EQ(d.WriteValueList(Records({{0, 1, 1, 11}, {0, 2, 1, 12}, {0, 3, 1, 13}})), 3);
  // Throws away what was posted so far, so that the later Drain returns only the messages caused
  // by the replies.
  Drain();
  port.CompleteNext(kTaskResultOk);
  port.CompleteNext(3);  // the drive refuses the value
  // With retrying off, the timeout ends the transfer: its result reads "Given up", the progress
  // message carries -1 and the lost link is announced once.
  g_bRetryConnect = false;
  port.CompleteNext(kTaskResultTimeOut);
  {
    std::lock_guard lock(d.m_lock);
    ASSERT_EQ(d.m_downResults.size(), 3u);
    EXPECT_EQ(d.m_downResults[0].text, "Written");
    EXPECT_EQ(d.m_downResults[0].ok, 1);
    EXPECT_EQ(d.m_downResults[1].text, "Write failed: E3");
    EXPECT_EQ(d.m_downResults[1].ok, 0);
    EXPECT_EQ(d.m_downResults[2].text, "Given up");
    EXPECT_EQ(d.m_downResults[2].ok, 0);
  }
  // Counts answered results whether they succeeded or not, so the refused and the abandoned write
  // are included.
  EXPECT_EQ(d.CountFlaggedResults(), 3);
  const auto all = Drain();
  std::vector<LPARAM> progress;
  int lost = 0;
  for (const auto& m : all) {
    if (m.msg == WM_DOWNLOAD_PROGRESS) progress.push_back(m.lParam);
    if (m.msg == WM_DRIVE_LINK_LOST) ++lost;
  }
  // Progress carries the number of results answered so far, and -1 in place of a count once the
  // transfer is given up.
  EXPECT_EQ(progress, (std::vector<LPARAM>{1, 2, -1}));
  EXPECT_EQ(lost, 1);

  // A read of every batch: its values are stored and the group announced.
  port.ClearTasks();
  // The timeout has just reported the link as lost, so the drive is put back online by hand before
  // the read.
  d.m_connState = kConnOnline;
  const int batches = d.DownloadAll();
  ASSERT_GT(batches, 0);
  const auto tasks = port.Tasks();
  for (const tagTaskItem& t : tasks) {
    EXPECT_EQ(t.type, TaskType_Once1);
    EXPECT_EQ(t.function, 3);
    // FindParaByAddress packs the group above bit 16 and the index below it, so the shift leaves
    // the group.
    EXPECT_NE(d.FindParaByAddress(static_cast<int>(t.reg)) >> 16, 9);  // not the hidden group
  }
  ASSERT_EQ(tasks.front().reg, static_cast<std::uint32_t>(Reg(0, 0)));
  // The first batch starts at P00.00 and the seven words fill indexes 0 to 6, so the last word,
  // 106, belongs to P00.06. It must reach both the drive's memory and the store, while the second
  // batch still waits as "Reading".
  port.CompleteNext(kTaskResultOk, {100, 101, 102, 103, 104, 105, 106});
  EXPECT_EQ(d.m_paraValue[0][6], 106);
  {
    std::lock_guard lock(d.m_lock);
    EXPECT_EQ(d.m_downResults.front().text, "Read");
    EXPECT_EQ(d.m_downResults[1].text, "Reading");
  }
  EXPECT_EQ(store->GetConfig(0, 6), 106);
  EXPECT_EQ(Posted(WM_DRIVE_PARAM), (std::vector<LPARAM>{DriveParamLParam(0, 0, 7)}));
}

TEST_F(TransferTest, AnEarlierTransfersRepliesAreIgnored) {
  CMachine& d = Drive(kLinkSerial);
  port.ClearTasks();
  ASSERT_EQ(d.WriteValueList(Records({{0, 1, 1, 11}, {0, 2, 1, 12}})), 2);
  const auto first = port.Tasks();
  port.ClearTasks();
  ASSERT_EQ(d.WriteValueList(Records({{0, 1, 1, 21}})), 1);
  // The new transfer dropped the old one's queued tasks, and its task cannot be merged into one
  // of them.
  ASSERT_FALSE(port.modifications.empty());
  const auto& drop = port.modifications.front();
  EXPECT_EQ(drop.first.action, UserAction_DeviceTagRange);
  EXPECT_EQ(drop.first.from, 0xF0000000u);
  EXPECT_EQ(drop.second, TaskState_Remove);
  const auto second = port.Tasks();
  // Both tasks write one word to the same register, so the low 24 bits of their tags are equal.
  // The difference has to lie in the bits above, which change from one transfer to the next.
  EXPECT_NE(second.front().tag, first.front().tag);
  EXPECT_EQ(second.front().reg, first.front().reg);
  Drain();

  // The old task's reply (same register and count) changes nothing.
  tagTaskItem old = first.front();
  // Calls the callback directly, as if the link had delivered the reply after its task was
  // removed. The copied task still carries the first transfer's serial in extra, and that alone
  // makes it stale.
  old.callback(old.user, old.tag, old.device, old.function, old.reg, old.count, old.data, old.extra,
               CommuType_Serial, CommuState_Connected, kTaskResultOk);
  EXPECT_EQ(d.CountFlaggedResults(), 0);
  EXPECT_TRUE(Posted(WM_DOWNLOAD_PROGRESS).empty());

  port.CompleteNext(kTaskResultOk);
  EXPECT_EQ(d.CountFlaggedResults(), 1);
  // Posted also takes the messages it returns out of the queue, which is why the next check sees
  // only the -1.
  EXPECT_EQ(Posted(WM_DOWNLOAD_PROGRESS), (std::vector<LPARAM>{1}));

  // A reply that matches no result of the transfer gives the transfer up.
  old.extra = d.m_transferSerial;
  old.reg += 50;
  old.callback(old.user, old.tag, old.device, old.function, old.reg, old.count, old.data, old.extra,
               CommuType_Serial, CommuState_Connected, kTaskResultOk);
  EXPECT_EQ(Posted(WM_DOWNLOAD_PROGRESS), (std::vector<LPARAM>{-1}));

  // Results cleared: replies still under way are ignored.
  d.ClearDownResults(false);
  // Serial and register are those of the second transfer, which matched before; only the cleared
  // results make this reply fall through.
  old.extra = second.front().extra;
  old.reg = second.front().reg;
  old.callback(old.user, old.tag, old.device, old.function, old.reg, old.count, old.data, old.extra,
               CommuType_Serial, CommuState_Connected, kTaskResultOk);
  EXPECT_TRUE(Posted(WM_DOWNLOAD_PROGRESS).empty());
}

TEST_F(TransferTest, ResultTextsByFamily) {
  CMachine& d = Drive(kLinkSerial);
  auto* item = const_cast<tagMachineListItem*>(d.m_pListItem);
  // Results 100 to 102 are outcomes of the link rather than answers of the drive. Family 2 mixes
  // its own texts with shared ones, such as E5 for result 16, and has an empty text for result 4,
  // which differs from the "--" given for unknown results.
  struct Case {
    int family, result;
    const char* text;
  } cases[] = {
      {1, 100, "Given up"}, {2, 101, "Damaged"}, {3, 102, "Misfit"}, {1, 1, "E1"}, {1, 9, "E9"},
      {1, 18, "R18"},       {1, 10, "--"},       {1, 0, "--"},       {2, 1, "F1"}, {2, 2, "E2"},
      {2, 3, "E3"},         {2, 4, ""},          {2, 6, "F6"},       {2, 16, "E5"}, {2, 17, "F17"},
      {2, 18, "R18"},       {2, 19, "F19"},      {2, 0, "--"},       {2, 20, "--"}, {3, 1, "--"},
  };
  // One drive serves all cases because GetResultText looks up the family at each call, so changing
  // the list item takes effect at once.
  for (const Case& c : cases) {
    item->resultTextFamily = c.family;
    EXPECT_EQ(d.GetResultText(c.result), c.text) << c.family << " " << c.result;
  }
}

// The file the export must give: the same records written by the file library itself.
std::string ReferenceFile(const std::filesystem::path& path, const std::vector<std::shared_ptr<tagValueInfo>>& recs) {
  // Uses EXPECT throughout because ASSERT needs a function that returns void. The file is closed
  // before the raw read, so the bytes compared are the finished ones.
  CDataFile f;
  EXPECT_EQ(f.Open(path.string(), true), EM_SUCCESS);
  for (const auto& r : recs) EXPECT_TRUE(f.AddTip(*r, false, false));
  EXPECT_TRUE(f.Save());
  f.Close();
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST_F(TransferTest, ExportWritesEveryParameterWithItsWritableFlag) {
  CMachine& d = Drive(kLinkSerial);
  for (int i = 0; i < 7; ++i) d.m_paraValue[0][i] = static_cast<std::uint16_t>(1000 + i);
  d.m_paraValue[45][3] = 0xFFFE;
  std::vector<Rec> expected;
  // Only the read-only P00.04 gets flag 0. P01.06 is exported as writable although it has no
  // register, and the hidden group 9 is exported too.
  for (int i = 0; i < 7; ++i) expected.push_back({0, i, i == 4 ? 0 : 1, 1000 + i});
  for (int i = 0; i < 7; ++i) expected.push_back({1, i, 1, d.m_paraValue[1][i]});
  expected.push_back({9, 0, 1, d.m_paraValue[9][0]});
  for (int i = 0; i < 4; ++i) expected.push_back({45, i, 1, d.m_paraValue[45][i]});
  const std::string want = ReferenceFile(dir / "reference.dat", Records(expected));

  const auto path = dir / "export.dat";
  // An existing file must be replaced as a whole; any bytes left from it would break the
  // comparison.
  std::ofstream(path) << "an older file of another kind";
  ASSERT_TRUE(d.ExportParas(path.string()));
  std::ifstream in(path, std::ios::binary);
  const std::string got(std::istreambuf_iterator<char>(in), {});
  EXPECT_EQ(got, want);
  // Nothing is left beside it.
  for (const auto& e : std::filesystem::directory_iterator(dir))
    EXPECT_EQ(e.path().filename().string().find(".part"), std::string::npos) << e.path();

  // The records read back as the import expects them.
  CDataFile back;
  ASSERT_EQ(back.Open(path.string(), false), EM_SUCCESS);
  // 7 + 7 + 1 + 4 parameters make 19 records, and the head record with model and version at
  // position 0 makes 20.
  ASSERT_EQ(back.GetTipCount(), 20);
  EXPECT_EQ(back.GetTip(0)->strings[0], "ZQ150_");
  // The last record is P45.03. Its word is read as unsigned, so 0xFFFE comes back as 65534 and not
  // as -2.
  EXPECT_EQ(back.GetTip(20 - 1)->values[1], 0xFFFE);
  back.Close();

  // A folder that does not exist: false, and nothing is written.
  EXPECT_FALSE(d.ExportParas((dir / "missing" / "x.dat").string()));
  EXPECT_FALSE(std::filesystem::exists(dir / "missing"));
}

// ---- Oscilloscope polling ----

struct PollCase {
  const char* name;
  std::vector<int> rows;
  std::vector<std::pair<int, int>> batches;  // first register, count
};

TEST_F(TransferTest, PollBatchesCoverTheEntriesInAnyOrder) {
  tagStatusTable* status = GetModelTables(kTestModel, "")->status;
  // The position in this array is the row number used in the cases below: row 1 has register 100,
  // row 3 has 120, and row 6 has 0, which means no register.
  const int regs[] = {0x3000, 100, 105, 120, 90, 115, 0, 136, 121};
  for (int r = 0; r < 9; ++r) status->rows[r].comRegister = regs[r];
  status->count = 9;
  // Rows are taken in list order, without sorting. Rows 1, 2, 3 are registers 100, 105, 120: 105
  // widens the batch to 100..105, so 6 registers, while 120 is 20 above the start and opens a new
  // one. Register 115 is 15 above 100 and still fits, giving 16, and 105 after it lies inside and
  // leaves the count alone. A register below the start opens a new batch instead of moving the
  // start.
  const PollCase cases[] = {
      {"rising, one too far", {1, 2, 3}, {{100, 6}, {120, 1}}},
      {"the far one first", {3, 1, 2}, {{120, 1}, {100, 6}}},
      {"a lower register starts a batch", {2, 1}, {{105, 1}, {100, 1}}},
      {"a batch never shrinks", {1, 5, 2}, {{100, 16}}},
      {"sixteen above closes", {4, 7, 1}, {{90, 1}, {136, 1}, {100, 1}}},
      {"two batches of one register each", {1, 3}, {{100, 1}, {120, 1}}},
      {"a row without a register", {6, 1}, {{100, 1}}},
      {"no entries", {}, {}},
  };
  for (const PollCase& c : cases) {
    SCOPED_TRACE(c.name);
    CMachine& d = Drive(kLinkSerial);
    port.ClearTasks();
    d.m_osciPollList = c.rows;
    d.StartOsciPolling();
    const auto tasks = port.Tasks();
    ASSERT_EQ(tasks.size(), c.batches.size());
    std::set<std::uint32_t> tags;
    for (std::size_t k = 0; k < tasks.size(); ++k) {
      EXPECT_EQ(static_cast<int>(tasks[k].reg), c.batches[k].first) << k;
      EXPECT_EQ(static_cast<int>(tasks[k].count), c.batches[k].second) << k;
      EXPECT_EQ(tasks[k].type, TaskType_Cycle1);
      EXPECT_EQ(tasks[k].period, 10);
      EXPECT_EQ(tasks[k].attempts, 2);
      EXPECT_EQ(tasks[k].timeOut, 500);  // COM-TIME_OUT
      // The low byte is the count, and the masked-out bits 8 to 15 tell batches apart. Two batches
      // of one register each would otherwise share the tag 0x4FFF0001.
      EXPECT_EQ(tasks[k].tag & 0xFFFF00FFu, 0x4FFF0000u | static_cast<std::uint32_t>(c.batches[k].second));
      EXPECT_EQ(tasks[k].callback, &OnTaskReply);
      tags.insert(tasks[k].tag);
    }
    EXPECT_EQ(tags.size(), tasks.size()) << "every batch its own tag";
    // The drive's other tasks are suspended, earlier polls dropped, the main status run kept.
    ASSERT_EQ(port.modifications.size(), 4u);
    // The order matters: suspending the whole device first also stops the main status run, which
    // the third change then makes ready again. All four changes are made even when the poll list
    // is empty.
    EXPECT_EQ(port.modifications[0].first.action, UserAction_Device);
    EXPECT_EQ(port.modifications[0].second, TaskState_Suspend);
    EXPECT_EQ(port.modifications[1].first.from, 0x4FFF0000u);
    EXPECT_EQ(port.modifications[1].first.to, 0x4FFFF000u);
    EXPECT_EQ(port.modifications[1].second, TaskState_Remove);
    EXPECT_EQ(port.modifications[2].first.from, 1001u);
    EXPECT_EQ(port.modifications[2].second, TaskState_Ready);
    EXPECT_EQ(port.modifications[3].first.field, UserField_Period);
    EXPECT_EQ(port.modifications[3].second, 2000);
  }
}

TEST_F(TransferTest, EndingThePollRestoresTheNormalReads) {
  tagStatusTable* status = GetModelTables(kTestModel, "")->status;
  status->rows[0].planPeriod = 36;  // class 6 on a serial link: 500 ms
  CMachine& d = Drive(kLinkSerial);
  d.m_osciPollList = {1, 2, 3};
  port.ClearTasks();
  d.RemoveOsciPollSignal(1);  // removes entry 2 and polls again
  EXPECT_EQ(d.m_osciPollList, (std::vector<int>{1, 3}));
  EXPECT_EQ(port.TaskCount(), 1u);  // 0x3001..0x3003 in one batch
  // Clears the recorded modifications as well as the tasks, so the three counted below come from
  // SetOsciPollPeriod alone.
  port.ClearTasks();
  d.SetOsciPollPeriod();
  EXPECT_TRUE(d.m_osciPollList.empty());
  ASSERT_EQ(port.modifications.size(), 3u);
  EXPECT_EQ(port.modifications[0].first.from, 0x4FFF0000u);
  EXPECT_EQ(port.modifications[0].second, TaskState_Remove);
  // The range ends below the poll tags at 0x4FFF0000 and the transfer tags at 0xF0000000, so only
  // the normal reads are woken. The status run then goes back from the slow period used while
  // polling to its own.
  EXPECT_EQ(port.modifications[1].first.from, 0u);
  EXPECT_EQ(port.modifications[1].first.to, 0x40000000u);
  EXPECT_EQ(port.modifications[1].second, TaskState_Ready);
  EXPECT_EQ(port.modifications[2].first.field, UserField_Period);
  EXPECT_EQ(port.modifications[2].first.from, 1001u);
  EXPECT_EQ(port.modifications[2].second, 500);

  // Without a link nothing happens.
  d.Disconnect();
  // Drops what Disconnect itself recorded, so that the empty lists below speak for
  // StartOsciPolling only.
  port.ClearTasks();
  d.m_osciPollList = {1};
  d.StartOsciPolling();
  EXPECT_EQ(port.TaskCount(), 0u);
  EXPECT_TRUE(port.modifications.empty());
}

}  // namespace
