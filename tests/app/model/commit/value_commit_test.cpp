// The value commit: the display form and raw word of typed texts, the refusals, the store and
// the write that follow, and what a failed or impossible write puts back.
#include "tests/app/model/commit/commit_fixture.h"

#include "filebase/ValueInfo.h"
#include "platform/clock.h"

namespace commit_test {
namespace {

// The typed text is brought to its display form before it is compared with the old one, so "2.3"
// against "2.30" is Unchanged. The raw word is the value times the scale, with negatives in two's
// complement: -2.5 at scale 10 is 65536 - 25 = 65511. Whole numbers may have leading zeros, a
// hexadecimal text needs its 0x, and an empty text is refused. The rows share one drive and store,
// so the checks count from what earlier rows left.
TEST_F(CommitTest, TypedTextsGiveTheirDisplayFormAndRawValue) {
  struct Case {
    int index;
    const char* typed;
    const char* old;
    enCommitResult result;
    const char* shown;
    std::uint16_t raw;
  } const cases[] = {
      {kScale100, "2.3", "0.29", enCommitResult::Committed, "2.30", 230},
      {kScale100, "2.3", "2.30", enCommitResult::Unchanged, "2.30", 230},
      {kScale100, "100.5", "0.29", enCommitResult::Invalid, "", 0},
      {kSigned10, "-1.5", "0.0", enCommitResult::Committed, "-1.5", 0xFFF1},
      {kSigned10, "-2.5", "0.0", enCommitResult::Committed, "-2.5", 65511},
      {kScale10, "12.5", "1.5", enCommitResult::Committed, "12.5", 125},
      {kScale10, "7", "1.5", enCommitResult::Committed, "7.0", 70},
      {kScale1000, "1.5", "0.000", enCommitResult::Committed, "1.500", 1500},
      {kOptions, "3:Fast", "1:Slow", enCommitResult::Committed, "3:Fast", 3},
      {kOptions, "1:Slow", "1:Slow", enCommitResult::Unchanged, "1:Slow", 1},
      {kWhole, "12", "4", enCommitResult::Committed, "12", 12},
      {kWhole, "007", "4", enCommitResult::Committed, "7", 7},
      {kWhole, "-3", "4", enCommitResult::Committed, "-3", 0xFFFD},
      {kWhole, "4", "4", enCommitResult::Unchanged, "4", 4},
      {kWhole, "5-3", "4", enCommitResult::Invalid, "", 0},
      {kWhole, "5x", "4", enCommitResult::Invalid, "", 0},
      {kWhole, "", "4", enCommitResult::Invalid, "", 0},
      {kWhole, "1001", "4", enCommitResult::Invalid, "", 0},
      {kHex, "0x1a", "0x0000", enCommitResult::Committed, "0x001A", 26},
      {kHex, "0x001A", "0x001A", enCommitResult::Unchanged, "0x001A", 26},
      {kHex, "1A", "0x0000", enCommitResult::Invalid, "", 0},
      {kScale10, "", "1.5", enCommitResult::Invalid, "", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.typed) + " at index " + std::to_string(c.index));
    const int records = store->GetModifyCount();
    const tagCommitOutcome out = Commit(c.index, c.typed, c.old);
    EXPECT_EQ(out.result, c.result);
    // Taken for all rows, not just the invalid ones, so that a message posted by an accepted text
    // is noticed too.
    const auto invalid = Posted(WM_DRIVE_MESSAGE);
    if (c.result == enCommitResult::Invalid) {
      EXPECT_EQ(invalid, std::vector<LPARAM>{InvalidValueLParam(3, c.index)});
      EXPECT_TRUE(Writes().empty());
      EXPECT_EQ(store->GetModifyCount(), records);
      continue;
    }
    EXPECT_TRUE(invalid.empty());
    EXPECT_EQ(out.shownText, c.shown);
    if (c.result == enCommitResult::Unchanged) {
      EXPECT_TRUE(Writes().empty());
      EXPECT_EQ(store->GetModifyCount(), records);
      continue;
    }
    EXPECT_EQ(out.raw, c.raw);
    EXPECT_EQ(drive->m_paraValue[3][c.index], c.raw);
    EXPECT_EQ(store->GetConfig(3, c.index), c.raw);
    EXPECT_EQ(Writes(), (std::vector<std::pair<std::uint32_t, std::uint16_t>>{
                            {static_cast<std::uint32_t>(0x0300 + c.index), c.raw}}));
    ASSERT_EQ(store->GetModifyCount(), records + 1);
    // Records are appended, so the count taken before the commit is the index of the new one.
    const auto record = store->GetModify(records);
    EXPECT_EQ(record->values[0], 3 << 16 | c.index);
    EXPECT_EQ(record->values[1], c.raw);
    // rfind with position 0 tests for a prefix. The time at the end of the row is left out because
    // the clock is not held still here, and the blank after the value stops "7" from matching
    // "70".
    EXPECT_EQ(view.rows.front().rfind(FormatParaCode(3, c.index) + " " + c.shown + " ", 0), 0u) << view.rows.front();
    // Writes does not empty the queue, and the next row expects to see its own write alone.
    port.ClearTasks();
  }
}

TEST_F(CommitTest, InvalidTextPostsExactlyOneMessageWithTheCodeInItsHighWord) {
  EXPECT_EQ(Commit(kScale10, "1000.1", "1.5").result, enCommitResult::Invalid);
  const auto all = Drain();
  ASSERT_EQ(all.size(), 1u);
  EXPECT_EQ(all[0].msg, WM_DRIVE_MESSAGE);
  EXPECT_EQ(all[0].wParam, reinterpret_cast<WPARAM>(drive.get()));
  // The high word holds group 3 and index 5, the low word 0xFFFF. The cast leaves the lower 32
  // bits, so that a wider LPARAM compares equal as well.
  EXPECT_EQ(static_cast<std::uint32_t>(all[0].lParam), 0x0305FFFFu);
  EXPECT_TRUE(marks.marks.empty());
  EXPECT_TRUE(view.rows.empty());
}

TEST_F(CommitTest, CommittedCodeIsMarkedInTheViewsOfTheCurrentDriveOnly) {
  ASSERT_EQ(Commit(kScale10, "2.0", "1.5").result, enCommitResult::Committed);
  EXPECT_EQ(marks.marks, (std::vector<std::string>{"page 5", "view 3.5", "view 3.5"}));
  marks.marks.clear();
  // With no current drive the commit still goes through, but no view shows this drive, so none may
  // be marked.
  g_pCurMachine = nullptr;
  ASSERT_EQ(Commit(kScale10, "3.0", "2.0").result, enCommitResult::Committed);
  EXPECT_TRUE(marks.marks.empty());
}

TEST_F(CommitTest, WriteThatCannotBeQueuedPutsTheStoredValueBackAndRecordsNothing) {
  // Raw 15 is the 1.5 that the commits below give as the old text, and the value that has to come
  // back.
  drive->m_paraValue[3][kScale10] = 15;
  auto noLink = OpenStore(3, "Drive3");
  drive->m_pRecordStore = noLink.get();
  drive->BindDataFile(kTestModel, "");
  drive->m_pRecordStore = store.get();
  // No register for the drive's link, a refused task, no link manager at all.
  const std::function<void()> breakages[] = {
      [&] { drive->m_pRecordStore = noLink.get(); },
      [&] { port.refuse = true; },
      [&] { drive->SwapManager(nullptr); },
  };
  for (std::size_t k = 0; k < std::size(breakages); ++k) {
    SCOPED_TRACE(k);
    breakages[k]();
    // Counted after the breakage, because the first one exchanges the drive's store and the count
    // must come from the store then in use.
    const int records = drive->m_pRecordStore.load()->GetModifyCount();
    EXPECT_EQ(Commit(kScale10, "9.5", "1.5").result, enCommitResult::Refused);
    EXPECT_EQ(drive->m_paraValue[3][kScale10], 15);
    EXPECT_EQ(drive->m_pRecordStore.load()->GetConfig(3, kScale10), 15);
    EXPECT_TRUE(Writes().empty());
    EXPECT_TRUE(drive->GetPendingWrites().empty());
    EXPECT_EQ(drive->m_pRecordStore.load()->GetModifyCount(), records);
    EXPECT_TRUE(view.rows.empty());
    EXPECT_TRUE(marks.marks.empty());
    // Stored, then put back; the refusal is the input error of the code.
    EXPECT_EQ(Posted(WM_DRIVE_PARAM), (std::vector<LPARAM>{DriveParamLParam(3, kScale10, 1),
                                                           DriveParamLParam(3, kScale10, 1)}));
    // All three breakages are undone after every round, so each round meets a single cause of
    // refusal.
    port.refuse = false;
    drive->m_pRecordStore = store.get();
    port.Attach(*drive, manager);
  }
}

// Each queued write remembers the value it replaced: 15 for the first, 20 for the second. The
// drive object shows 30 while both are under way. When the second fails, 20 comes back and not 15,
// because the first had already been accepted. The records list the changes made, so both stay.
TEST_F(CommitTest, FailedWriteRestoresTheValueItReplacedAndKeepsTheRecord) {
  drive->m_paraValue[3][kScale10] = 15;
  ASSERT_EQ(Commit(kScale10, "2.0", "1.5").result, enCommitResult::Committed);
  ASSERT_EQ(Commit(kScale10, "3.0", "2.0").result, enCommitResult::Committed);
  EXPECT_EQ(drive->m_paraValue[3][kScale10], 30);
  ASSERT_TRUE(port.CompleteNext(kTaskResultOk));  // the drive took 2.0
  ASSERT_TRUE(port.CompleteNext(3));  // and refused 3.0
  EXPECT_EQ(drive->m_paraValue[3][kScale10], 20);
  EXPECT_EQ(store->GetConfig(3, kScale10), 20);
  EXPECT_EQ(store->GetModifyCount(), 2);
  EXPECT_EQ(view.rows.size(), 2u);
}

TEST_F(CommitTest, LateReferenceCheckIsAppliedToItsOwnDriveWithoutTouchingTheViews) {
  auto otherStore = OpenStore(kLinkSerial, "Drive2");
  CMachine other(kTestModel, "", false);
  other.m_pRecordStore = otherStore.get();
  const std::uint16_t otherValue = other.m_paraValue[3][kRefLimit];
  drive->m_paraValue[3][kScale10] = 80;  // the maximum P03.05: 8.0
  // The maximum names another code, so the result is still open: the commit queues a read of that
  // code and writes nothing until the answer is in.
  EXPECT_EQ(Commit(kRefLimit, "5.5", "1.0").result, enCommitResult::ByReference);
  ASSERT_EQ(port.Tasks().size(), 1u);  // the read of the maximum's code
  // Another drive becomes current before the referenced value arrives.
  g_pCurMachine = &other;
  view.SetMachine(&other);
  ASSERT_TRUE(port.CompleteNext(kTaskResultOk, {80}));
  // The answer is followed up from the user-interface queue, which has to run before the value is
  // written. 5.5 lies below the 8.0 just read and goes out as 55.
  ui.RunAll();
  EXPECT_EQ(drive->m_paraValue[3][kRefLimit], 55);
  EXPECT_EQ(Writes(), (std::vector<std::pair<std::uint32_t, std::uint16_t>>{{0x0308u, 55}}));
  EXPECT_EQ(store->GetModifyCount(), 1);
  EXPECT_EQ(otherStore->GetModifyCount(), 0);
  EXPECT_EQ(other.m_paraValue[3][kRefLimit], otherValue);
  EXPECT_TRUE(marks.marks.empty());
  // The view is bound to the other drive by now, so a row for this one must not appear in it.
  EXPECT_TRUE(view.rows.empty());
}

TEST(CommitTimeStamp, LocalTimeOfTheWallClock) {
  // The stamp is in local time, so the zone is fixed for the expected texts; tzset makes the C
  // library read the variable again.
  setenv("TZ", "UTC", 1);
  tzset();
  EXPECT_EQ(FormatTimeStamp(0), "1970-01-01 00:00:00");
  // The last millisecond of 2026: fractions of a second are cut off, since rounding would give the
  // next year.
  EXPECT_EQ(FormatTimeStamp(1798761599999), "2026-12-31 23:59:59");
  platform::ManualClock clock(1767225600000);  // 2026-01-01 00:00:00
  EXPECT_EQ(FormatTimeStamp(), "2026-01-01 00:00:00");
}

}  // namespace
}  // namespace commit_test
