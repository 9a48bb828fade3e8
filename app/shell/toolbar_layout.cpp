/*
 * Builds, saves, restores and reorders toolbar layouts as plain values, without touching a widget.
 * The text written by SaveToolbarLayout is what LoadToolbarLayout parses, entry by entry, skipping
 * what it cannot use. The order of the vector is the order of the buttons.
 */
#include "app/shell/toolbar_layout.h"

#include "app/shell/command_ids.h"

#include <algorithm>
#include <charconv>
#include <set>
#include <sstream>
#include <utility>

tagToolbarLayout DefaultMainToolbarLayout() {
  tagToolbarLayout layout;
  for (int id : kMainToolbarButtons) layout.buttons.push_back({id, true});
  return layout;
}

tagToolbarLayout EmptyUserToolbarLayout(const std::vector<int>& commands) {
  tagToolbarLayout layout;
  for (int id : commands)
    if (id != ID_SEPARATOR) layout.buttons.push_back({id, false});
  return layout;
}

std::string SaveToolbarLayout(const tagToolbarLayout& layout) {
  std::string text;
  for (const tagToolbarButton& b : layout.buttons) {
    if (!text.empty()) text += ',';
    text += std::to_string(b.id) + (b.shown ? ":1" : ":0");
  }
  return text;
}

tagToolbarLayout LoadToolbarLayout(const std::string& text, const std::vector<int>& allowed,
                                   const tagToolbarLayout& fallback) {
  const std::set<int> permitted(allowed.begin(), allowed.end());
  std::set<int> seen;
  tagToolbarLayout layout;
  std::stringstream in(text);
  std::string item;
  while (std::getline(in, item, ',')) {
    const auto colon = item.find(':');
    if (colon == std::string::npos) continue;
    int id = 0;
    const char* begin = item.data();
    auto [end, err] = std::from_chars(begin, begin + colon, id);
    // The number must end exactly at the colon: "12x:1" parses as 12 but stops at the x, so the
    // entry is dropped.
    if (err != std::errc() || end != begin + colon) continue;
    const std::string flag = item.substr(colon + 1);
    if (flag != "0" && flag != "1") continue;
    // The test on permitted runs before the insert, so seen holds accepted ids only; separators
    // bypass both sets.
    if (id != ID_SEPARATOR && (!permitted.count(id) || !seen.insert(id).second)) continue;
    layout.buttons.push_back({id, flag == "1"});
  }
  bool anyCommand = false;
  for (const tagToolbarButton& b : layout.buttons) anyCommand = anyCommand || b.id != ID_SEPARATOR;
  // A text of separators alone counts as unusable too.
  if (!anyCommand) return fallback;
  // With 5, 6 and 7 allowed, "6:1,9:1,6:0" gives 6 shown, then 5 and 7 hidden: 9 is not allowed
  // and the second 6 is a repeat.
  for (int id : allowed)
    if (id != ID_SEPARATOR && !seen.count(id)) layout.buttons.push_back({id, false});
  return layout;
}

bool MoveToolbarButton(tagToolbarLayout& layout, int index, int step) {
  const int to = index + step;
  const int n = static_cast<int>(layout.buttons.size());
  if (index < 0 || index >= n || to < 0 || to >= n) return false;
  std::swap(layout.buttons[static_cast<std::size_t>(index)], layout.buttons[static_cast<std::size_t>(to)]);
  return true;
}
