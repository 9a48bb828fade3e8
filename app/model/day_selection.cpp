/*
 * Keeps two states apart: the selected date, which queries read, and the selector lists, which
 * show what the user is picking. List changes touch only the selectors. The buttons write the
 * selected date first and then call the query, which reads it back through Selected or Check.
 * Dates are compared as packed integers and stepped through the calendar types of std::chrono.
 */
#include "app/model/day_selection.h"

#include "app/model/language_text.h"
#include "app/model/param_values.h"
#include "platform/clock.h"

#include <algorithm>
#include <chrono>

namespace {

namespace chr = std::chrono;

chr::year_month_day Ymd(const tagHistoryDate& d) {
  return chr::year{d.year} / chr::month{static_cast<unsigned>(d.month)} / chr::day{static_cast<unsigned>(d.day)};
}

std::string Pad(int n) { return n < 10 ? "  " : ""; }

}  // namespace

// Month and day together stay below 65536, so the year decides first, then the month, then the
// day.
int PackHistoryDate(const tagHistoryDate& date) { return date.year * 65536 + date.month * 256 + date.day; }

tagHistoryDate TodayHistoryDate() {
  const platform::LocalTime now = platform::LocalNow();
  return {now.year, now.month, now.day};
}

tagHistoryDate StepHistoryDate(const tagHistoryDate& date, int days) {
  // Going through a count of days handles month ends and leap years: 2024-02-28 plus 2 days is
  // 2024-03-01.
  const chr::year_month_day next{chr::sys_days{Ymd(date)} + chr::days{days}};
  return {static_cast<int>(next.year()), static_cast<int>(static_cast<unsigned>(next.month())),
          static_cast<int>(static_cast<unsigned>(next.day()))};
}

int LastDayOfMonth(int year, int month) {
  // The month is checked first because the calendar type takes it as unsigned.
  if (month < 1 || month > 12) return 0;
  const chr::year_month_day_last last{chr::year{year} / chr::month{static_cast<unsigned>(month)} / chr::last};
  return static_cast<int>(static_cast<unsigned>(last.day()));
}

enDayRefusal CheckHistoryDay(const tagHistoryDate& candidate, const tagHistoryDate& today, bool haveDrive) {
  const int packed = PackHistoryDate(candidate);
  if (packed > PackHistoryDate(today)) return enDayRefusal::Future;
  // With today at 2025-03-10, 2024-03-10 is refused and 2024-03-11 accepted. On 29 February the
  // limit may name a day that does not exist, but the comparison of numbers still works.
  if (packed <= PackHistoryDate({today.year - 1, today.month, today.day})) return enDayRefusal::TooOld;
  if (!haveDrive) return enDayRefusal::NoDrive;
  return enDayRefusal::None;
}

const char* DayRefusalKey(enDayRefusal refusal) {
  switch (refusal) {
    case enDayRefusal::Future: return "IDS_CFormviewAlarmHandle_str6";
    case enDayRefusal::TooOld: return "IDS_CFormviewAlarmHandle_str10";
    case enDayRefusal::NoDrive: return "IDS_CFormviewAlarmHandle_str5";
    default: return nullptr;
  }
}

// Index 0 must be last year and index 1 this year, as the selection code sets these indexes
// directly. PickedYear reads the year back from the text, so the wording must leave the number
// readable for TextToInt.
std::vector<std::string> HistoryYearItems(int thisYear) {
  return {FormatLangText("IDS_CFormviewAlarmHandle_str2", thisYear - 1),
          FormatLangText("IDS_CFormviewAlarmHandle_str2", thisYear)};
}

std::vector<std::string> HistoryMonthItems() {
  std::vector<std::string> items;
  for (int m = 1; m <= 12; ++m) items.push_back(FormatLangText("IDS_CFormviewAlarmHandle_str3", Pad(m), m));
  return items;
}

std::vector<std::string> HistoryDayItems(int year, int month) {
  std::vector<std::string> items;
  const int last = LastDayOfMonth(year, month);
  for (int d = 1; d <= last; ++d) items.push_back(FormatLangText("IDS_CFormviewAlarmHandle_str4", Pad(d), d));
  return items;
}

// ---- CDaySelection ----

void CDaySelection::FillForToday() {
  // One clock reading serves all the lists and the selected date, so they agree even around
  // midnight.
  const tagHistoryDate today = TodayHistoryDate();
  m_listYear = today.year;
  m_sel.years = HistoryYearItems(today.year);
  m_sel.year = 1;
  m_sel.months = HistoryMonthItems();
  m_sel.month = today.month - 1;
  RefillDays(today.year, today.month, today.day);
  Select(today);
}

void CDaySelection::SetSelectorsToSelected() {
  // A list filled before the new year came would offer the wrong two years.
  const int thisYear = TodayHistoryDate().year;
  if (m_listYear != thisYear || m_sel.months.empty()) {
    m_listYear = thisYear;
    m_sel.years = HistoryYearItems(thisYear);
    m_sel.months = HistoryMonthItems();
  }
  m_sel.year = m_nYear == thisYear ? 1 : 0;
  m_sel.month = m_nMonth - 1;
  // PickedYear depends on the year index, so that index has to be set before the days are
  // refilled.
  RefillDays(PickedYear(), m_nMonth, m_nDay);
}

// The selected date stays as it was until OnShowPicked takes over the picked one.
void CDaySelection::OnYearChanged(int index) {
  if (index < 0 || index >= static_cast<int>(m_sel.years.size())) return;
  m_sel.year = index;
  m_sel.month = 0;
  RefillDays(PickedYear(), 1, 1);
}

void CDaySelection::OnMonthChanged(int index) {
  if (index < 0 || index >= static_cast<int>(m_sel.months.size())) return;
  m_sel.month = index;
  // List indexes start at 0 and months at 1.
  RefillDays(PickedYear(), index + 1, 1);
}

void CDaySelection::OnDayChanged(int index) {
  if (index >= 0 && index < static_cast<int>(m_sel.days.size())) m_sel.day = index;
}

// Today stays selected whatever the query answers, and the selectors move before it runs.
bool CDaySelection::OnToday(const Query& query) {
  Select(TodayHistoryDate());
  SetSelectorsToSelected();
  return query();
}

bool CDaySelection::OnStep(int days, const Query& query) {
  const tagHistoryDate kept = Selected();
  // The candidate has to be stored before the call, since the query takes no date and reads the
  // selected one.
  Select(StepHistoryDate(kept, days));
  if (!query()) {
    // The selectors have not moved yet, so only the date needs to go back.
    Select(kept);
    return false;
  }
  SetSelectorsToSelected();
  return true;
}

bool CDaySelection::OnShowPicked(const Query& query) {
  const tagHistoryDate kept = Selected();
  Select({PickedYear(), m_sel.month + 1, m_sel.day + 1});
  // On success the selectors already show the picked day; on refusal both date and selectors
  // return to the kept one.
  if (query()) return true;
  Select(kept);
  SetSelectorsToSelected();
  return false;
}

enDayRefusal CDaySelection::Check(bool haveDrive) const {
  return CheckHistoryDay(Selected(), TodayHistoryDate(), haveDrive);
}

int CDaySelection::PickedYear() const {
  // Without a valid year index the selected year stands in.
  if (m_sel.year < 0 || m_sel.year >= static_cast<int>(m_sel.years.size())) return m_nYear;
  return TextToInt(m_sel.years[static_cast<std::size_t>(m_sel.year)]);
}

void CDaySelection::RefillDays(int year, int month, int selectDay) {
  m_sel.days = HistoryDayItems(year, month);
  const int count = static_cast<int>(m_sel.days.size());
  // An empty list gets index -1 and must skip the clamp, whose bounds would be reversed. Asking
  // for day 31 in a month of 30 selects index 29.
  m_sel.day = count == 0 ? -1 : std::clamp(selectDay, 1, count) - 1;
}

void CDaySelection::Select(const tagHistoryDate& date) {
  m_nYear = date.year;
  m_nMonth = date.month;
  m_nDay = date.day;
}
