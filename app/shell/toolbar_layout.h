#pragma once
// What the toolbar customisation keeps: per toolbar its buttons in order, each shown or hidden,
// and the user toolbars' names. Saved in the workspace as text, read back leniently: an
// unknown or repeated id is dropped, a command missing from the text is appended hidden.
#include <string>
#include <vector>

struct tagToolbarButton {
  int id;      // command id, or ID_SEPARATOR (0)
  bool shown;
};

struct tagToolbarLayout {
  std::vector<tagToolbarButton> buttons;
};

// The main toolbar as built: every button of its order shown.
tagToolbarLayout DefaultMainToolbarLayout();
// A new user toolbar: every command of the given list, hidden, no separator.
tagToolbarLayout EmptyUserToolbarLayout(const std::vector<int>& commands);

// "id:1,id:0,..." (1 shown, 0 hidden).
std::string SaveToolbarLayout(const tagToolbarLayout& layout);
// Reads a saved text against the commands the toolbar may hold (ID_SEPARATOR entries are
// always accepted, as often as they occur); the fallback when nothing usable is in the text.
tagToolbarLayout LoadToolbarLayout(const std::string& text, const std::vector<int>& allowed,
                                   const tagToolbarLayout& fallback);

// Moves the button at index one place up (-1) or down (+1); false at the ends.
bool MoveToolbarButton(tagToolbarLayout& layout, int index, int step);
