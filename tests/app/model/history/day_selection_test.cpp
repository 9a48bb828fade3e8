// The date rules of the day-history views, against an injected clock, and their layout.
#include "app/model/day_layout.h"
#include "app/model/day_selection.h"
#include "platform/clock.h"
#include "tests/app/model/history/history_fixture.h"
#include "tests/app/model/model_fixture.h"

#include <cstdlib>
#include <ctime>
#include <optional>

namespace {

enum class Act { Next, Previous, Today, Picked, YearList, MonthList };

struct DayCase {
  const char* name;
  tagHistoryDate today;
  tagHistoryDate start;  // selected before the action
  Act act;
  // These are list positions, not dates: year 0 is last year and 1 this year, while month and day
  // count from 0. With today in 2026, the picks 0, 11, 26 mean 27 December 2025; -1 marks a list
  // the action does not touch.
  int pickYear = -1, pickMonth = -1, pickDay = -1;  // indices for Picked / the list changes
  // False both for a refused day and for an action that runs no query; the queries count tells the
  // two apart.
  bool shown;            // the query ran and showed the day
  tagHistoryDate after;  // selected afterwards
  const char* message;   // the message box's key, or null
  int yearIndex, monthIndex, dayIndex, dayCount;  // the selectors afterwards
  int queries;
};

class DaySelectionTest : public ModelFolderTest {
 protected:
  void SetUp() override {
    // NoonOf converts from local time, so a fixed zone makes the dates independent of the machine;
    // tzset makes the C library take up the new TZ.
    setenv("TZ", "UTC", 1);
    tzset();
    ModelFolderTest::SetUp();
    UseLanguage(
        "IDS_CFormviewAlarmHandle_str2=%d\nIDS_CFormviewAlarmHandle_str3=%s%d\n"
        "IDS_CFormviewAlarmHandle_str4=%s%d\n");
  }
};

// The oldest allowed day is the one after the same date last year: with 26 December 2026 as today,
// 27 December 2025 passes and 26 December 2025 is refused. A refused step or pick leaves the
// earlier day selected and the lists on it, as in the first row, where day index 25 is still the
// 26th.
const DayCase kCases[] = {
    {"next from today", {2026, 12, 26}, {2026, 12, 26}, Act::Next, -1, -1, -1, false, {2026, 12, 26},
     "IDS_CFormviewAlarmHandle_str6", 1, 11, 25, 31, 1},
    {"to the oldest allowed day", {2026, 12, 26}, {2025, 12, 28}, Act::Previous, -1, -1, -1, true, {2025, 12, 27},
     nullptr, 0, 11, 26, 31, 1},
    {"beyond the oldest allowed day", {2026, 12, 26}, {2025, 12, 27}, Act::Previous, -1, -1, -1, false,
     {2025, 12, 27}, "IDS_CFormviewAlarmHandle_str10", 0, 11, 26, 31, 1},
    {"back from 1 January", {2026, 3, 10}, {2026, 1, 1}, Act::Previous, -1, -1, -1, true, {2025, 12, 31}, nullptr, 0,
     11, 30, 31, 1},
    {"28 February, leap year", {2024, 3, 5}, {2024, 2, 28}, Act::Next, -1, -1, -1, true, {2024, 2, 29}, nullptr, 1, 1,
     28, 29, 1},
    {"28 February, other year", {2026, 3, 5}, {2026, 2, 28}, Act::Next, -1, -1, -1, true, {2026, 3, 1}, nullptr, 1, 2,
     0, 31, 1},
    {"28 February 1900 is no leap year", {1900, 3, 5}, {1900, 2, 28}, Act::Next, -1, -1, -1, true, {1900, 3, 1},
     nullptr, 1, 2, 0, 31, 1},
    {"year change forward", {2027, 1, 2}, {2026, 12, 31}, Act::Next, -1, -1, -1, true, {2027, 1, 1}, nullptr, 1, 0, 0,
     31, 1},
    {"today from last year", {2026, 12, 26}, {2026, 1, 5}, Act::Today, -1, -1, -1, true, {2026, 12, 26}, nullptr, 1,
     11, 25, 31, 1},
    {"picked day in the future", {2026, 12, 26}, {2026, 12, 20}, Act::Picked, 1, 11, 30, false, {2026, 12, 20},
     "IDS_CFormviewAlarmHandle_str6", 1, 11, 19, 31, 1},
    {"picked exactly one year ago", {2026, 12, 26}, {2026, 12, 20}, Act::Picked, 0, 11, 25, false, {2026, 12, 20},
     "IDS_CFormviewAlarmHandle_str10", 1, 11, 19, 31, 1},
    {"picked day of last year", {2026, 12, 26}, {2026, 12, 20}, Act::Picked, 0, 11, 26, true, {2025, 12, 27}, nullptr,
     0, 11, 26, 31, 1},
    {"year list: January, day 1, no query", {2024, 6, 5}, {2024, 6, 5}, Act::YearList, 0, -1, -1, false, {2024, 6, 5},
     nullptr, 0, 0, 0, 31, 0},
    {"month list: its day 1, no query", {2024, 6, 5}, {2024, 6, 5}, Act::MonthList, -1, 1, -1, false, {2024, 6, 5},
     nullptr, 1, 1, 0, 29, 0},
};

TEST_F(DaySelectionTest, DateRulesTable) {
  for (const DayCase& c : kCases) {
    SCOPED_TRACE(c.name);
    // FillForToday selects the clock's day, so the clock first stands at the start day and moves
    // to today only afterwards. That sets the starting selection without using any of the actions
    // under test.
    platform::ManualClock clock(history_test::NoonOf(c.start));
    CDaySelection sel;
    sel.FillForToday();
    clock.SetWall(history_test::NoonOf(c.today));
    sel.SetSelectorsToSelected();

    int queries = 0;
    std::optional<std::string> message;
    // Takes the place of a view's query. It checks the day the selection has already moved to,
    // with a drive present, and keeps the refusal's key; a null key means the day is accepted. The
    // result tells the selection whether the new day may stay.
    const auto query = [&] {
      ++queries;
      const char* key = DayRefusalKey(sel.Check(true));
      if (key) message = key;
      return key == nullptr;
    };
    bool shown = false;
    switch (c.act) {
      case Act::Next: shown = sel.OnStep(1, query); break;
      case Act::Previous: shown = sel.OnStep(-1, query); break;
      case Act::Today: shown = sel.OnToday(query); break;
      case Act::Picked:
        // The order year, month, day matters: a new year puts the lists on January and day 1, and
        // a new month puts the day on 1, so a day picked earlier would be lost.
        sel.OnYearChanged(c.pickYear);
        sel.OnMonthChanged(c.pickMonth);
        sel.OnDayChanged(c.pickDay);
        shown = sel.OnShowPicked(query);
        break;
      // A list change moves the selectors but not the selected day: here the lists stand at 1
      // January 2023 while Selected() is still 5 June 2024.
      case Act::YearList: sel.OnYearChanged(c.pickYear); break;
      case Act::MonthList: sel.OnMonthChanged(c.pickMonth); break;
    }
    EXPECT_EQ(shown, c.shown);
    EXPECT_EQ(queries, c.queries);
    EXPECT_EQ(sel.Selected(), c.after) << sel.Selected().year << "-" << sel.Selected().month << "-"
                                       << sel.Selected().day;
    EXPECT_EQ(message.value_or(""), c.message ? c.message : "");
    const tagDaySelectors& s = sel.Selectors();
    EXPECT_EQ(s.year, c.yearIndex);
    EXPECT_EQ(s.month, c.monthIndex);
    EXPECT_EQ(s.day, c.dayIndex);
    // The day list fits the month in the selectors, so February 2024 has 29 entries even though
    // the selected day is in June.
    EXPECT_EQ(static_cast<int>(s.days.size()), c.dayCount);
    ASSERT_EQ(s.years.size(), 2u);
    EXPECT_EQ(s.years[1], std::to_string(c.today.year));
    EXPECT_EQ(s.years[0], std::to_string(c.today.year - 1));
  }
}

TEST_F(DaySelectionTest, SelectorTextsAndRefusalOrder) {
  const std::vector<std::string> months = HistoryMonthItems();
  ASSERT_EQ(months.size(), 12u);
  EXPECT_EQ(months[0], "  1");
  EXPECT_EQ(months[9], "10");
  // 2023 is a common year, and 2000 is a leap year because it divides by 400, unlike 1900 in the
  // table above. Month 13 gives an empty list.
  EXPECT_EQ(HistoryDayItems(2023, 2).size(), 28u);
  EXPECT_EQ(HistoryDayItems(2000, 2).size(), 29u);
  EXPECT_EQ(HistoryDayItems(2026, 4).back(), "30");
  EXPECT_TRUE(HistoryDayItems(2026, 13).empty());
  // A date outside the year is refused by its date before the missing drive is named.
  const tagHistoryDate today{2026, 12, 26};
  EXPECT_EQ(CheckHistoryDay({2026, 12, 27}, today, false), enDayRefusal::Future);
  EXPECT_EQ(CheckHistoryDay({2025, 12, 26}, today, false), enDayRefusal::TooOld);
  EXPECT_EQ(CheckHistoryDay({2026, 12, 26}, today, false), enDayRefusal::NoDrive);
  EXPECT_EQ(CheckHistoryDay({2025, 12, 27}, today, true), enDayRefusal::None);
  // 29 February: one year ago is 29 February of a year without it, so 1 March is the oldest.
  EXPECT_EQ(CheckHistoryDay({2023, 2, 28}, {2024, 2, 29}, true), enDayRefusal::TooOld);
  EXPECT_EQ(CheckHistoryDay({2023, 3, 1}, {2024, 2, 29}, true), enDayRefusal::None);
}

TEST(DayLayoutTest, Rectangles) {
  struct Case {
    bool withPage;
    tagDayLayout expected;
  };
  const int r = 800, t = 4, h = 300;
  // The list takes 800 - 150 = 650 of the width. Without the page selector the control rows start
  // at t + 10 = 14 and lie 30 apart; with it they start at t + 5 = 9 and lie 25 apart. The extra
  // row therefore fits, and the day selector stays at 134 in both.
  const Case cases[] = {
      {false,
       {{0, 4, 650, 300}, {660, 14, 60, 20}, {730, 14, 60, 20}, {730, 44, 60, 20}, {660, 44, 60, 20}, {},
        {690, 74, 70, 20}, {690, 104, 70, 20}, {690, 134, 70, 20}, false}},
      {true,
       {{0, 4, 650, 300}, {660, 9, 60, 20}, {730, 9, 60, 20}, {730, 34, 60, 20}, {660, 34, 60, 20},
        {690, 59, 70, 20}, {690, 84, 70, 20}, {690, 109, 70, 20}, {690, 134, 70, 20}, true}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.withPage);
    const tagDayLayout l = DayHistoryLayout(r, t, h, c.withPage);
    // Pointers to members let one loop compare and print every rectangle; one left out of this
    // array would go unchecked.
    const tagDayRect tagDayLayout::*rects[] = {&tagDayLayout::list, &tagDayLayout::today, &tagDayLayout::previous,
                                               &tagDayLayout::next, &tagDayLayout::show,  &tagDayLayout::page,
                                               &tagDayLayout::year, &tagDayLayout::month, &tagDayLayout::day};
    for (const auto member : rects) {
      const tagDayRect& got = l.*member;
      const tagDayRect& want = c.expected.*member;
      EXPECT_EQ(got, want) << got.x << "," << got.y << " " << got.width << "x" << got.height;
    }
    EXPECT_EQ(l.pageShown, c.expected.pageShown);
  }
}

}  // namespace
