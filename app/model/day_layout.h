#pragma once
// Where the day-history views put their list and their date controls when they are resized:
// the list on the left, the buttons and the three date lists in a column 150 pixels wide on
// the right. The run-status history adds its page list there and moves the others to make room.

struct tagDayRect {
  int x = 0, y = 0, width = 0, height = 0;
  bool operator==(const tagDayRect&) const = default;
};

// Control ids of the form the three views share.
inline constexpr int kDayYearList = 1089;
inline constexpr int kDayMonthList = 1092;
inline constexpr int kDayDayList = 1020;
inline constexpr int kDayTodayButton = 1118;
inline constexpr int kDayPreviousButton = 1014;
inline constexpr int kDayNextButton = 1119;
inline constexpr int kDayShowButton = 1120;
inline constexpr int kDayPageList = 1022;

struct tagDayLayout {
  tagDayRect list, today, previous, next, show, page, year, month, day;
  bool pageShown = false;
};

// The layout for a client area of width r and height h whose top is t; withPage for the
// run-status history.
tagDayLayout DayHistoryLayout(int r, int t, int h, bool withPage);
