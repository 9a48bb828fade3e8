#pragma once
// The day chosen in the three day-history views (fault history, alarm handling, run-status
// history). The record store keeps one file per calendar day for one year and is asked by month
// and day alone, so only the days after the same date one year ago, up to today, can be shown.
// This part holds the date, the three selector lists and what each button does with them; the
// views map the lists onto their drop-down lists and run their own query.
#include <functional>
#include <string>
#include <vector>

struct tagHistoryDate {
  int year = 0;   // with century
  int month = 0;  // 1..12
  int day = 0;    // 1..31
  bool operator==(const tagHistoryDate&) const = default;
};

// year * 65536 + month * 256 + day: later dates give larger numbers.
int PackHistoryDate(const tagHistoryDate& date);
// Today from the local wall clock (platform::LocalNow, so tests set it).
tagHistoryDate TodayHistoryDate();
// The date days later (earlier for a negative count), month and year rolling over.
tagHistoryDate StepHistoryDate(const tagHistoryDate& date, int days);
// The last day of the month (Gregorian leap years); 0 for a month outside 1..12.
int LastDayOfMonth(int year, int month);

enum class enDayRefusal {
  None,
  Future,   // after today
  TooOld,   // on or before the same calendar day one year ago
  NoDrive,  // no drive bound, or the bound drive has no record store
};
// The rule every query starts with, in this order.
enDayRefusal CheckHistoryDay(const tagHistoryDate& candidate, const tagHistoryDate& today, bool haveDrive);
// The language key of a refusal's message box; null for None.
const char* DayRefusalKey(enDayRefusal refusal);

// The texts of the selector items: last year and this year; the 12 months; the days of a month.
// Numbers below 10 are padded with two spaces in front, as the lists align them.
std::vector<std::string> HistoryYearItems(int thisYear);
std::vector<std::string> HistoryMonthItems();
std::vector<std::string> HistoryDayItems(int year, int month);

// The three drop-down lists as the view shows them: items and the selected index of each.
struct tagDaySelectors {
  std::vector<std::string> years, months, days;
  int year = -1, month = -1, day = -1;
};

class CDaySelection {
 public:
  // The view's query of the selected date (ShowDay); true when the day was shown.
  using Query = std::function<bool()>;

  tagHistoryDate Selected() const { return {m_nYear, m_nMonth, m_nDay}; }
  bool IsTodaySelected() const { return Selected() == TodayHistoryDate(); }
  const tagDaySelectors& Selectors() const { return m_sel; }

  // The selectors refilled for today and today selected (first showing, every bind).
  void FillForToday();
  // The selectors moved to the selected date.
  void SetSelectorsToSelected();

  // The user's changes of the lists: a new year shows January and its day 1, a new month its
  // day 1; none of them queries anything.
  void OnYearChanged(int index);
  void OnMonthChanged(int index);
  void OnDayChanged(int index);

  // The buttons. Each stores its candidate as the selected date and runs the query; a refused
  // candidate puts the previous date back. The result is the query's.
  bool OnToday(const Query& query);
  bool OnStep(int days, const Query& query);
  bool OnShowPicked(const Query& query);

  // The rule at the start of a query, for the selected date against today.
  enDayRefusal Check(bool haveDrive) const;

 private:
  int PickedYear() const;
  void RefillDays(int year, int month, int selectDay);
  void Select(const tagHistoryDate& date);

  int m_nYear = 0;
  int m_nMonth = 0;
  int m_nDay = 0;
  int m_listYear = 0;  // the year the year list was filled for as "this year"
  tagDaySelectors m_sel;
};
