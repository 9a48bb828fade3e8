/*
 * Computes fixed offsets from the right edge and the top; nothing is remembered between calls.
 */
#include "app/model/day_layout.h"

namespace {

constexpr int kButtonWidth = 60;
constexpr int kListWidth = 70;
constexpr int kControlHeight = 20;

tagDayRect Button(int x, int y) { return {x, y, kButtonWidth, kControlHeight}; }
tagDayRect List(int x, int y) { return {x, y, kListWidth, kControlHeight}; }

}  // namespace

tagDayLayout DayHistoryLayout(int r, int t, int h, bool withPage) {
  tagDayLayout l;
  l.list = {0, t, r - 150, h};
  // Rows are 25 pixels apart with the page list and 30 without, so the day list ends up at t + 130
  // either way.
  const int firstRow = withPage ? 5 : 10;
  const int secondRow = withPage ? 30 : 40;
  l.today = Button(r - 140, t + firstRow);
  l.previous = Button(r - 70, t + firstRow);
  l.next = Button(r - 70, t + secondRow);
  l.show = Button(r - 140, t + secondRow);
  l.pageShown = withPage;
  if (withPage) l.page = List(r - 110, t + 55);
  l.year = List(r - 110, t + (withPage ? 80 : 70));
  l.month = List(r - 110, t + (withPage ? 105 : 100));
  l.day = List(r - 110, t + 130);
  return l;
}
