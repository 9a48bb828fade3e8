#pragma once
// Every enabling and check rule of the main frame's commands in one place: what a command's
// menu item and toolbar button show, from a snapshot of the frame's state.
#include <array>

struct tagCommandContext {
  bool projectOpen = false;
  int driveCount = 0;
  bool projectPaneVisible = false;
  bool runPaneVisible = false;
  bool statusPaneVisible = false;
  std::array<bool, 7> tabVisible{};
  bool alarmHandleTabAllowed = true;  // status tab 5
  bool unitTabAllowed = true;         // status tab 6
  bool toolbarVisible = false;
  bool statusBarVisible = false;
  int appLook = 0;             // command id of the visual style
  int currentLanguageId = 0;   // menu command id of the current language
};

struct tagCommandUi {
  bool enabled = true;
  bool checkable = false;
  bool checked = false;
};

tagCommandUi CommandUi(int id, const tagCommandContext& c);

// The status tab a tab toggle stands for (0..6), or -1.
int StatusTabOfCommand(int id);
