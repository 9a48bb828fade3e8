// The run-status history's headers, cell texts and pages.
#include "app/model/status_history.h"
#include "filebase/ValueInfo.h"
#include "tests/app/model/history/status_history_fixture.h"

namespace history_test {
namespace {

class StatusHistoryTest : public StatusHistoryFixture {
 protected:
  void SetUp() override {
    StatusHistoryFixture::SetUp();
    status = GetModelTables(kTestModel, "")->status;
  }
  // Recorded rows 0, 1 and 3 of the test model with these scales, names and units.
  void SetRows(std::int16_t s0, std::int16_t s1, std::int16_t s3) {
    const std::int16_t scales[] = {s0, s1, 1, s3};
    const char* units[] = {"-", "Hz", "A", ""};
    for (int r = 0; r < 4; ++r) {
      status->rows[static_cast<std::size_t>(r)].scale = scales[r];
      status->rows[static_cast<std::size_t>(r)].unit = units[r];
    }
  }
  static tagValueInfo Record(std::int32_t ms, std::vector<std::uint32_t> packed) {
    tagValueInfo r;
    r.nStrings = 0;
    r.values[0] = ms;
    for (std::size_t k = 0; k < packed.size(); ++k) r.values[k + 1] = static_cast<std::int32_t>(packed[k]);
    r.nValues = static_cast<std::int32_t>(packed.size()) + 1;
    return r;
  }
  tagStatusTable* status = nullptr;
};

using V = std::vector<std::string>;

TEST_F(StatusHistoryTest, ColumnsAreTheRecordedRows) {
  SetRows(1, 100, 10);
  CMachine* drive = MakeDrive(kTestModel);
  EXPECT_EQ(RecordedStatusRows(*drive), (std::vector<int>{0, 1, 3}));
  EXPECT_EQ(StatusHistoryHeaders(*drive), (V{"Time", "Status 0", "Status 1(Hz)", "Status 3"}));
  status->count = 0;
  EXPECT_EQ(StatusHistoryHeaders(*drive), (V{"Time"}));
}

TEST_F(StatusHistoryTest, SignalTextsByScaleAndHalf) {
  struct Case {
    std::int16_t scale;
    std::uint16_t raw;
    const char* text;
  };
  const Case cases[] = {
      {-10, 0xFFF6, "-1.0"}, {10, 0xFFF6, "6552.6"}, {1, 0xFFF6, "65526"},  {-1, 0xFFF6, "-10"},
      {100, 1234, "12.34"},  {-100, 0x8000, "-327.68"}, {1000, 5, "0.005"}, {-10, 0, "0.0"},
  };
  CMachine* drive = MakeDrive(kTestModel);
  const tagHistoryDate day{2026, 3, 4};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.scale) + " " + std::to_string(c.raw));
    // The same bits as the even signal (upper half) and as the odd one (lower half).
    SetRows(c.scale, c.scale, 1);
    const V cells = StatusRowTexts(*drive, RecordedStatusRows(*drive),
                                   Record(3'723'000, {static_cast<std::uint32_t>(c.raw) << 16 | c.raw, 7u << 16}), day);
    EXPECT_EQ(cells, (V{"2026-03-04 01:02:03", c.text, c.text, "7"}));
  }
}

TEST_F(StatusHistoryTest, TwoSignalsInOneValueAndRecordsOfAnOlderTable) {
  SetRows(1, 1, 1);
  CMachine* drive = MakeDrive(kTestModel);
  const std::vector<int> rows = RecordedStatusRows(*drive);
  const tagHistoryDate day{2026, 12, 26};
  EXPECT_EQ(StatusRowTexts(*drive, rows, Record(0, {0x00010002u, 0x00030004u}), day),
            (V{"2026-12-26 00:00:00", "1", "2", "3"}));
  // Written when the table recorded two rows: the third signal has no value in the record.
  EXPECT_EQ(StatusRowTexts(*drive, rows, Record(0, {0x00010002u}), day), (V{"2026-12-26 00:00:00", "1", "2", "--"}));
  tagValueInfo timeOnly = Record(86'399'999, {});
  EXPECT_EQ(StatusRowTexts(*drive, rows, timeOnly, day), (V{"2026-12-26 23:59:59", "--", "--", "--"}));
  EXPECT_EQ(StatusSignalRaw(timeOnly, -1), -1);
  timeOnly.nValues = 200;  // a count beyond what a record holds reads no further than it
  EXPECT_EQ(StatusSignalRaw(timeOnly, 2 * tagValueInfo::kMaxValues), -1);
}

TEST_F(StatusHistoryTest, Pages) {
  struct Case {
    const char* name;
    int records;
    int pick;  // -1: the day as shown
    V items;
    int selected, first, rows;
    bool last;
  };
  const Case cases[] = {
      {"2500, as shown", 2500, -1, {"Page 1", "Page 2", "Page 3"}, 2, 2000, 500, true},
      {"2500, page 1", 2500, 0, {"Page 1", "Page 2", "Page 3"}, 0, 0, 1000, false},
      {"2500, page 2", 2500, 1, {"Page 1", "Page 2", "Page 3"}, 1, 1000, 1000, false},
      {"0", 0, -1, {"Page 1"}, 0, 0, 0, true},
      {"1000", 1000, -1, {"Page 1"}, 0, 0, 1000, true},
      {"1001", 1001, -1, {"Page 1", "Page 2"}, 1, 1000, 1, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CStatusHistoryPages pages;
    EXPECT_EQ(pages.Items(), V{"NULL"});
    pages.ShowDay(c.records);
    if (c.pick >= 0) pages.ShowPage(c.pick, c.records);
    EXPECT_EQ(pages.Items(), c.items);
    EXPECT_EQ(pages.Selected(), c.selected);
    EXPECT_EQ(pages.FirstRecord(), c.first);
    EXPECT_EQ(pages.RowCount(c.records), c.rows);
    EXPECT_EQ(pages.ShowingLastPage(), c.last);
  }
}

TEST_F(StatusHistoryTest, FollowingTodaysLastPage) {
  CStatusHistoryPages pages;
  pages.ShowDay(999);
  EXPECT_TRUE(pages.Follow(1000));
  EXPECT_EQ(pages.Items().size(), 1u);
  EXPECT_EQ(pages.RowCount(1000), 1000);
  // The 1001st record on a full last page: page 2 is added and selected, and its rows are shown.
  EXPECT_TRUE(pages.Follow(1001));
  EXPECT_EQ(pages.Items(), (V{"Page 1", "Page 2"}));
  EXPECT_EQ(pages.Selected(), 1);
  EXPECT_EQ(pages.FirstRecord(), 1000);
  EXPECT_EQ(pages.RowCount(1001), 1);

  // An earlier page stops the following; new pages are still offered, not selected.
  pages.ShowPage(0, 1001);
  EXPECT_FALSE(pages.Follow(2001));
  EXPECT_EQ(pages.Items().size(), 3u);
  EXPECT_EQ(pages.Selected(), 0);
  EXPECT_EQ(pages.RowCount(2001), 1000);
  pages.ShowPage(2, 2001);
  EXPECT_TRUE(pages.Follow(2002));
  EXPECT_EQ(pages.FirstRecord(), 2000);
  EXPECT_EQ(pages.RowCount(2002), 2);

  // A list never filled for a day holds only "NULL": the first record makes it page 1.
  pages.Reset();
  EXPECT_EQ(pages.Items(), V{"NULL"});
  EXPECT_TRUE(pages.Follow(5));
  EXPECT_EQ(pages.Items(), V{"Page 1"});
  EXPECT_EQ(pages.RowCount(5), 5);
}

}  // namespace
}  // namespace history_test
