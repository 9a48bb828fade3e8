#include "drive_fixture.h"

#include <cmath>

namespace {

// The write a completed commit queued: register and value.
std::vector<std::pair<std::uint32_t, std::uint16_t>> Writes(FakeLinkPort& port) {
  std::vector<std::pair<std::uint32_t, std::uint16_t>> out;
  for (const tagTaskItem& t : port.Tasks())
    if (t.function == 6) out.emplace_back(t.reg, t.data[0]);
  return out;
}

class MachineLimits : public DriveTest {
 protected:
  void SetUp() override {
    DriveTest::SetUp();
    tagModelTables* t = FindModelTables(kTestModel, "");
    tagFunCodeFields f;
    f.comRegister = 0x2100;
    f.ethRegister = 0x2100;
    f.name = "Special";
    f.defaultText = "0";
    f.minText = "P01.02";
    f.maxText = "100";
    f.scale = 10;
    f.kind = 1;
    ASSERT_EQ(AddFunCode(t->special, f), 0);
    store = OpenStore(kLinkSerial);
    drive = std::make_unique<CMachine>(kTestModel, "", false);
    drive->m_pRecordStore = store.get();
    port.Attach(*drive, manager);
    drive->SetConnState(kConnOnline);
    SetMessageBoxHook([this](const std::string& text) { boxes.push_back(text); });
    Drain();
  }
  void TearDown() override {
    drive.reset();
    store.reset();
    DriveTest::TearDown();
  }
  tagLimitValue Check(int group, int index, const std::string& text, const std::string& old) {
    tagLimitValue check = CheckParaValue(group, text, kTestModel, "", group < 0 ? 0x2100 : -1, index);
    EXPECT_EQ(check.byReference, 1);
    check.oldText = old;
    return check;
  }

  FakeLinkPort::Manager manager;
  std::unique_ptr<CConverterFile> store;
  std::unique_ptr<CMachine> drive;
  std::vector<std::string> boxes;
};

TEST_F(MachineLimits, OnlineReferenceIsReadThenDecides) {
  struct Case {
    const char* value;
    bool commits;
  } const cases[] = {{"5.5", true}, {"1.5", false}, {"100", true}, {"100.1", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    drive->WriteWithRefLimits(Check(1, 3, c.value, "5.0"));
    auto tasks = port.Tasks();
    ASSERT_EQ(tasks.size(), 1u);  // exactly one read: the minimum's parameter
    EXPECT_EQ(tasks[0].reg, 0x0102u);
    EXPECT_EQ(tasks[0].count, 1u);
    EXPECT_EQ(tasks[0].function, 3);
    ASSERT_TRUE(port.CompleteNext(kTaskResultOk, {20}));  // 2.0 at scale 10
    EXPECT_TRUE(drive->GetPendingLimits().empty());
    // The commit touches views, so it waits for the user-interface thread.
    EXPECT_TRUE(Writes(port).empty());
    ui.RunAll();
    const auto invalid = Posted(WM_DRIVE_MESSAGE);
    if (c.commits) {
      const auto raw = static_cast<std::uint16_t>(std::lround(std::stod(c.value) * 10));
      EXPECT_EQ(drive->m_paraValue[1][3], raw);
      EXPECT_EQ(Writes(port), (std::vector<std::pair<std::uint32_t, std::uint16_t>>{{0x0103u, raw}}));
      EXPECT_TRUE(invalid.empty());
    } else {
      EXPECT_TRUE(Writes(port).empty());
      EXPECT_EQ(invalid, std::vector<LPARAM>{InvalidValueLParam(1, 3)});
    }
    port.ClearTasks();
  }
}

TEST_F(MachineLimits, OfflineUsesTheReferencedParameterItself) {
  drive->SetConnState(kConnOffline);
  Drain();
  // P45.03 lives at register 0xA003: its stored value is found by group and index.
  drive->m_paraValue[45][3] = 30;  // 3.0 at the written code's scale 10
  drive->WriteWithRefLimits(Check(1, 5, "2.5", "1.0"));
  EXPECT_EQ(port.TaskCount(), 0u);
  ui.RunAll();
  EXPECT_EQ(Writes(port), (std::vector<std::pair<std::uint32_t, std::uint16_t>>{{0x0105u, 25}}));
  Drain();

  drive->WriteWithRefLimits(Check(1, 5, "3.5", "1.0"));
  ui.RunAll();
  EXPECT_EQ(Writes(port).size(), 1u);
  EXPECT_EQ(Posted(WM_DRIVE_MESSAGE), std::vector<LPARAM>{InvalidValueLParam(1, 5)});
  EXPECT_TRUE(drive->GetPendingLimits().empty());
}

TEST_F(MachineLimits, OneReplyResolvesBothLimitsAndRepeatsWait) {
  drive->WriteWithRefLimits(Check(1, 4, "2.0", "5.0"));
  drive->WriteWithRefLimits(Check(1, 4, "3.0", "5.0"));  // same code still pending: ignored
  EXPECT_EQ(drive->GetPendingLimits().size(), 1u);
  ASSERT_TRUE(port.CompleteNext(kTaskResultOk, {20}));
  EXPECT_TRUE(drive->GetPendingLimits().empty());
  ASSERT_TRUE(port.CompleteNext(kTaskResultOk, {20}));  // the second read finds no check
  ui.RunAll();
  EXPECT_EQ(Writes(port), (std::vector<std::pair<std::uint32_t, std::uint16_t>>{{0x0104u, 20}}));
}

TEST_F(MachineLimits, UnchangedOrUncheckableValues) {
  // The same number as before: nothing is read or written, the value is shown again.
  drive->WriteWithRefLimits(Check(1, 3, "5.00", "5"));
  EXPECT_EQ(port.TaskCount(), 0u);
  EXPECT_EQ(Posted(WM_DRIVE_PARAM), std::vector<LPARAM>{DriveParamLParam(1, 3, 1)});
  // Both limits name codes the model does not have: refused, never written.
  drive->WriteWithRefLimits(Check(1, 6, "5.5", "5.0"));
  EXPECT_EQ(port.TaskCount(), 0u);
  EXPECT_TRUE(drive->GetPendingLimits().empty());
  EXPECT_EQ(Posted(WM_DRIVE_MESSAGE), std::vector<LPARAM>{InvalidValueLParam(1, 6)});
}

TEST_F(MachineLimits, SpecialGroupCodeIsWrittenOrRefusedWithABox) {
  drive->WriteWithRefLimits(Check(-1, -1, "5.5", "1.0"));
  ASSERT_TRUE(port.CompleteNext(kTaskResultOk, {20}));
  auto tasks = port.Tasks();
  ASSERT_EQ(tasks.size(), 1u);
  EXPECT_EQ(tasks[0].function, 6);
  EXPECT_EQ(tasks[0].reg, 0x2100u);
  EXPECT_EQ(tasks[0].data[0], 55);
  port.ClearTasks();

  drive->WriteWithRefLimits(Check(-1, -1, "0.5", "1.0"));
  ASSERT_TRUE(port.CompleteNext(kTaskResultOk, {20}));
  EXPECT_EQ(port.TaskCount(), 0u);
  EXPECT_TRUE(boxes.empty());  // shown on the user-interface thread, not the reply's
  ui.RunAll();
  EXPECT_EQ(boxes, std::vector<std::string>{"Value outside its limits"});
}

// A special-group code is found by its serial register, but a drive on Ethernet must get the
// write on the code's Ethernet register.
TEST_F(MachineLimits, SpecialGroupCodeIsWrittenToTheRegisterOfTheDrivesLink) {
  tagFunCodeFields f;
  f.comRegister = 0x2101;
  f.ethRegister = 0x2201;
  f.name = "Special on two registers";
  f.defaultText = "0";
  f.minText = "P01.02";
  f.maxText = "100";
  f.scale = 10;
  f.kind = 1;
  ASSERT_EQ(AddFunCode(FindModelTables(kTestModel, "")->special, f), 0);
  std::unique_ptr<CConverterFile> udpStore = OpenStore(kLinkEthernet, "Drive2");
  drive->m_pRecordStore = udpStore.get();
  tagLimitValue check = CheckParaValue(-1, "5.5", kTestModel, "", 0x2101, -1);
  ASSERT_EQ(check.byReference, 1);
  check.oldText = "1.0";
  drive->WriteWithRefLimits(check);
  ASSERT_TRUE(port.CompleteNext(kTaskResultOk, {20}));
  EXPECT_EQ(Writes(port), (std::vector<std::pair<std::uint32_t, std::uint16_t>>{{0x2201u, 55}}));
  drive->m_pRecordStore = store.get();
}

TEST_F(MachineLimits, FailedWriteRestoresOnlyWhatItReplaced) {
  // Two writes in flight on two registers; the first fails.
  drive->StoreParaValue(0, 0, 100);
  ASSERT_TRUE(drive->WriteRegister(0x0000, 100));
  drive->StoreParaValue(0, 1, 200);
  ASSERT_TRUE(drive->WriteRegister(0x0001, 200));
  EXPECT_EQ(drive->m_bWritePending, 1);
  Drain();
  ASSERT_TRUE(port.CompleteNext(2));
  EXPECT_EQ(drive->m_paraValue[0][0], 15);   // its own old value back
  EXPECT_EQ(drive->m_paraValue[0][1], 200);  // the other write untouched
  const auto all = Drain();
  ASSERT_EQ(all.size(), 2u);
  EXPECT_EQ(all[0].msg, WM_DRIVE_PARAM);
  EXPECT_EQ(all[0].lParam, DriveParamLParam(0, 0, 1));
  EXPECT_EQ(all[1].msg, WM_DRIVE_MESSAGE);
  EXPECT_EQ(all[1].lParam, TaskFailedLParam(0x0000, 2));
  std::uint16_t saved[100] = {};
  store->getConfig(0, saved);
  EXPECT_EQ(saved[0], 15);
  ASSERT_TRUE(port.CompleteNext(kTaskResultOk));
  EXPECT_EQ(drive->m_paraValue[0][1], 200);
  EXPECT_TRUE(drive->GetPendingWrites().empty());
  EXPECT_EQ(drive->m_bWritePending, 0);
  port.ClearTasks();  // the read-backs that confirmed writes queue

  // Two writes of one register: the second fails after the first was confirmed, so the
  // confirmed value comes back, not the one before both.
  drive->StoreParaValue(0, 4, 1);
  ASSERT_TRUE(drive->WriteRegister(0x0004, 1));
  drive->StoreParaValue(0, 4, 2);
  ASSERT_TRUE(drive->WriteRegister(0x0004, 2));
  ASSERT_TRUE(port.CompleteNext(kTaskResultOk));
  EXPECT_EQ(drive->m_paraValue[0][4], 2);
  ASSERT_TRUE(port.CompleteNext(kTaskResultTimeOut));
  EXPECT_EQ(drive->m_paraValue[0][4], 1);
  EXPECT_TRUE(drive->GetPendingWrites().empty());

  // A write that is no parameter's, or while offline, books nothing.
  ASSERT_TRUE(drive->WriteRegister(0x3200, 1));
  drive->SetConnState(kConnOffline);
  ASSERT_TRUE(drive->WriteRegister(0x0000, 9));
  EXPECT_TRUE(drive->GetPendingWrites().empty());
  // A refused task leaves no booking behind.
  drive->SetConnState(kConnOnline);
  port.refuse = true;
  EXPECT_FALSE(drive->WriteRegister(0x0000, 9));
  EXPECT_TRUE(drive->GetPendingWrites().empty());
}

}  // namespace
