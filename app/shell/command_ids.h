#pragma once
// The main frame's command ids, the main toolbar's button order, the structure of the menu bar
// and the language keys of every command's caption, tooltip and status-bar prompt. Plain data:
// the frame builds its actions, menus and toolbar from these tables.
#include <array>
#include <cstddef>
#include <span>

enum CommandId : int {
  ID_INDICATOR_MESSAGE = 102,  // status-bar pane 1
  ID_VIEW_CUSTOMIZE = 126,
  ID_WINDOW_MANAGER = 131,
  ID_VIEW_PROJECT_PANE = 134,
  ID_VIEW_TAB_STATUS = 149,
  ID_VIEW_TAB_HISTORYSTATUS = 150,
  ID_VIEW_APPLOOK_FIRST = 207,
  ID_VIEW_APPLOOK_LAST = 219,
  ID_VIEW_TAB_ALARM = 220,
  ID_COMMAND_221 = 221,
  ID_VIEW_TAB_SELECTPARA = 222,
  ID_VIEW_TAB_HISTORYALARM = 223,
  ID_VIEW_RUNPARA_PANE = 225,
  ID_LANGUAGE_FIRST = 291,
  ID_HIDDEN_MODE_ENTER = 32770,
  ID_LANGUAGE_PLACEHOLDER = 32778,
  ID_COMMAND_32782 = 32782,
  ID_MACHINE_DISCONNECT_ALL = 32783,
  ID_MACHINE_CONNECT_ALL = 32784,
  ID_HELP_CONTEXT = 32785,
  ID_FUNCCODE_FIND = 32812,
  ID_PROJECT_NEW = 32813,
  ID_PROJECT_OPEN = 32814,
  ID_PROJECT_CLOSE = 32815,
  ID_FUNCCODE_COMPARE = 32816,
  ID_OPERATOR_RESETVIEW = 32837,
  ID_PROJECT_SAVE_AS = 32838,
  ID_PROJECT_EXIT = 32839,
  ID_MACHINE_DELETE = 32840,
  ID_MACHINE_ADD = 32841,
  ID_HIDDEN_MODE_LEAVE = 32843,
  ID_SOFT_SET = 32854,
  ID_VIEW_TAB_ALARMHANDLE = 32879,
  ID_VIEW_TAB_UNIT = 32881,
  ID_VIEW_STATUS_PANE = 32885,
  ID_LOGIN_PASSWORD = 32890,
  ID_HELP_USER_MANUAL = 32900,
  ID_OSC_FULLSCREEN = 32904,
  ID_VIEW_TOOLBAR = 59392,
  ID_VIEW_STATUS_BAR = 59393,
  ID_USER_TOOLBAR_FIRST = 59432,
  ID_USER_TOOLBAR_LAST = 59441,
  ID_APP_ABOUT = 57664,
};

inline constexpr int ID_SEPARATOR = 0;
inline constexpr int kUserToolbarCount = ID_USER_TOOLBAR_LAST - ID_USER_TOOLBAR_FIRST + 1;

// The main toolbar's buttons in order; ID_SEPARATOR between the blocks.
inline constexpr std::array<int, 24> kMainToolbarButtons = {
    ID_MACHINE_ADD, ID_MACHINE_DELETE, ID_MACHINE_CONNECT_ALL, ID_MACHINE_DISCONNECT_ALL, ID_SEPARATOR,
    ID_PROJECT_NEW, ID_PROJECT_OPEN, ID_PROJECT_CLOSE, ID_PROJECT_SAVE_AS, ID_SEPARATOR,
    ID_VIEW_PROJECT_PANE, ID_VIEW_TAB_STATUS, ID_VIEW_TAB_ALARM, ID_VIEW_TAB_SELECTPARA, ID_SEPARATOR,
    ID_VIEW_RUNPARA_PANE, ID_VIEW_TAB_HISTORYSTATUS, ID_VIEW_TAB_HISTORYALARM, ID_SEPARATOR,
    ID_FUNCCODE_COMPARE, ID_FUNCCODE_FIND, ID_SEPARATOR,
    ID_HELP_CONTEXT, ID_PROJECT_EXIT,
};

// One entry of the menu bar: a command, a separator, or a popup with its entries.
struct tagMenuEntry {
  int id;                                   // command id, ID_SEPARATOR, or -1 for a popup
  const char* key;                          // the popup's caption key (popups only)
  std::span<const tagMenuEntry> children;  // the popup's entries
};

inline constexpr int kPopup = -1;

namespace menu_detail {
inline constexpr tagMenuEntry kFile[] = {
    {ID_PROJECT_NEW, nullptr, {}}, {ID_PROJECT_OPEN, nullptr, {}}, {ID_PROJECT_CLOSE, nullptr, {}},
    {ID_PROJECT_SAVE_AS, nullptr, {}}, {ID_SEPARATOR, nullptr, {}}, {ID_PROJECT_EXIT, nullptr, {}},
};
inline constexpr tagMenuEntry kStatusTabs[] = {
    {ID_VIEW_STATUS_PANE, nullptr, {}}, {ID_VIEW_TAB_SELECTPARA, nullptr, {}}, {ID_VIEW_TAB_ALARM, nullptr, {}},
    {ID_VIEW_TAB_STATUS, nullptr, {}}, {ID_VIEW_TAB_HISTORYSTATUS, nullptr, {}}, {ID_VIEW_TAB_HISTORYALARM, nullptr, {}},
    {ID_VIEW_TAB_ALARMHANDLE, nullptr, {}}, {ID_VIEW_TAB_UNIT, nullptr, {}},
};
inline constexpr tagMenuEntry kLanguages[] = {{ID_LANGUAGE_PLACEHOLDER, nullptr, {}}};
inline constexpr tagMenuEntry kView[] = {
    {ID_VIEW_PROJECT_PANE, nullptr, {}}, {ID_VIEW_RUNPARA_PANE, nullptr, {}},
    {kPopup, "IDS_MENU_VIEW_TOTAL", kStatusTabs}, {ID_SEPARATOR, nullptr, {}},
    {ID_VIEW_TOOLBAR, nullptr, {}}, {ID_VIEW_STATUS_BAR, nullptr, {}},
    {kPopup, "IDS_MENU_VIEW_LAN", kLanguages},
};
inline constexpr tagMenuEntry kOperate[] = {
    {ID_FUNCCODE_COMPARE, nullptr, {}}, {ID_FUNCCODE_FIND, nullptr, {}}, {ID_SOFT_SET, nullptr, {}},
    {ID_LOGIN_PASSWORD, nullptr, {}}, {ID_SEPARATOR, nullptr, {}}, {ID_OPERATOR_RESETVIEW, nullptr, {}},
};
inline constexpr tagMenuEntry kConnect[] = {
    {ID_MACHINE_ADD, nullptr, {}}, {ID_MACHINE_DELETE, nullptr, {}}, {ID_SEPARATOR, nullptr, {}},
    {ID_MACHINE_CONNECT_ALL, nullptr, {}}, {ID_MACHINE_DISCONNECT_ALL, nullptr, {}},
};
inline constexpr tagMenuEntry kHelp[] = {
    {ID_APP_ABOUT, nullptr, {}}, {ID_HELP_USER_MANUAL, nullptr, {}}, {ID_HELP_CONTEXT, nullptr, {}},
};
}  // namespace menu_detail

// The menu bar: its five popups in order.
inline constexpr tagMenuEntry kMenuBar[] = {
    {kPopup, "IDS_MENU_FILE", menu_detail::kFile},
    {kPopup, "IDS_MENU_VIEW", menu_detail::kView},
    {kPopup, "IDS_MENU_OPERATE", menu_detail::kOperate},
    {kPopup, "IDS_MENU_CON", menu_detail::kConnect},
    {kPopup, "IDS_MENU_HELP", menu_detail::kHelp},
};

// The language key of a command's menu caption; null when the command keeps its own text.
const char* MenuKeyOf(int id);
// The language key of a command's tooltip and status-bar prompt (also for the oscilloscope
// toolbar's commands); null for a command without one.
const char* ToolTipKeyOf(int id);
// True when the command shows its tooltip text as status-bar prompt too (all but exit).
bool HasPrompt(int id);
