/*
 * Looks up the language key for a command id. Menu captions and tooltips have separate tables,
 * searched front to back by Find; ToolTipKeyOf goes on to the oscilloscope toolbar's keys, which
 * are put together when first needed, and HasPrompt builds on its answer. An id without an entry
 * gives null.
 */
#include "app/shell/command_ids.h"

#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

namespace {

struct tagCommandKey {
  int id;
  const char* key;
};

constexpr tagCommandKey kMenuKeys[] = {
    {ID_PROJECT_NEW, "IDS_Pro_NEW"},
    {ID_PROJECT_OPEN, "IDS_Pro_OPEN"},
    {ID_PROJECT_CLOSE, "IDS_Pro_CLOSE"},
    {ID_PROJECT_SAVE_AS, "IDS_FILE_SAVE_AS"},
    {ID_PROJECT_EXIT, "IDS_APP_EXIT"},
    {ID_VIEW_PROJECT_PANE, "IDS_VIEW_CLASSVIEW"},
    {ID_VIEW_TAB_STATUS, "IDS_VIEW_OUTPUTWND"},
    {ID_VIEW_TAB_ALARM, "IDS_VIEW_OUTPUTALARM"},
    {ID_VIEW_TAB_SELECTPARA, "IDS_VIEW_OUTPUTSELECTPARA"},
    {ID_VIEW_RUNPARA_PANE, "IDS_VIEW_RUNPARA"},
    {ID_VIEW_TAB_HISTORYSTATUS, "IDS_VIEW_PROPERTIESWND"},
    {ID_VIEW_TAB_HISTORYALARM, "IDS_VIEW_HistoryAlarm"},
    {ID_VIEW_TAB_ALARMHANDLE, "IDS_VIEW_OUTPUTALARMHANDLE"},
    {ID_VIEW_TAB_UNIT, "IDS_VIEW_OUTPUTUNIT"},
    {ID_VIEW_TOOLBAR, "IDS_VIEW_TOOLBAR"},
    {ID_VIEW_STATUS_BAR, "IDS_VIEW_STATUS_BAR"},
    {ID_VIEW_STATUS_PANE, "IDS_MENU_VIEW_TOTAL"},
    {ID_FUNCCODE_COMPARE, "IDS_FUNCCODE_COMPARE"},
    {ID_FUNCCODE_FIND, "IDS_FUNCCODE_FIND"},
    {ID_OPERATOR_RESETVIEW, "IDS_OPERATOR_RESETVIEW"},
    {ID_SOFT_SET, "IDS_SOFT_SET"},
    {ID_LOGIN_PASSWORD, "IDS_PASSWORD"},
    {ID_MACHINE_ADD, "IDS_MENU_OPERATE_ADD"},
    {ID_MACHINE_DELETE, "IDS_MENU_OPERATE_DEL"},
    {ID_MACHINE_DISCONNECT_ALL, "IDS_MENU_OPERATE_OFFLINE"},
    {ID_MACHINE_CONNECT_ALL, "IDS_MENU_OPERATE_ONLINE"},
    {ID_APP_ABOUT, "IDS_MENU_HELP_ABOUT"},
    {ID_HELP_USER_MANUAL, "IDS_MENU_HELP_USER"},
    {ID_HELP_CONTEXT, "IDS_MENU_HELP_HELP"},
};

// Six menu commands, such as ID_SOFT_SET, have no entry here. Where both tables hold an id the key
// is the same, so a renamed key has to be changed in both.
constexpr tagCommandKey kToolTipKeys[] = {
    {ID_VIEW_PROJECT_PANE, "IDS_VIEW_CLASSVIEW"},
    {ID_VIEW_TAB_STATUS, "IDS_VIEW_OUTPUTWND"},
    {ID_VIEW_TAB_HISTORYSTATUS, "IDS_VIEW_PROPERTIESWND"},
    {ID_VIEW_TAB_ALARM, "IDS_VIEW_OUTPUTALARM"},
    {ID_VIEW_TAB_SELECTPARA, "IDS_VIEW_OUTPUTSELECTPARA"},
    {ID_VIEW_TAB_HISTORYALARM, "IDS_VIEW_HistoryAlarm"},
    {ID_VIEW_RUNPARA_PANE, "IDS_VIEW_RUNPARA"},
    {ID_MACHINE_DISCONNECT_ALL, "IDS_MENU_OPERATE_OFFLINE"},
    {ID_MACHINE_CONNECT_ALL, "IDS_MENU_OPERATE_ONLINE"},
    {ID_HELP_CONTEXT, "IDS_MENU_HELP_HELP"},
    {ID_VIEW_TAB_ALARMHANDLE, "IDS_VIEW_OUTPUTALARMHANDLE"},
    {ID_APP_ABOUT, "IDS_MENU_HELP_ABOUT"},
    {ID_FUNCCODE_FIND, "IDS_FUNCCODE_FIND"},
    {ID_PROJECT_NEW, "IDS_Pro_NEW"},
    {ID_PROJECT_OPEN, "IDS_Pro_OPEN"},
    {ID_PROJECT_CLOSE, "IDS_Pro_CLOSE"},
    {ID_FUNCCODE_COMPARE, "IDS_FUNCCODE_COMPARE"},
    {ID_OPERATOR_RESETVIEW, "IDS_OPERATOR_RESETVIEW"},
    {ID_PROJECT_SAVE_AS, "IDS_FILE_SAVE_AS"},
    {ID_PROJECT_EXIT, "IDS_APP_EXIT"},
    {ID_MACHINE_DELETE, "IDS_MENU_OPERATE_DEL"},
    {ID_MACHINE_ADD, "IDS_MENU_OPERATE_ADD"},
    {ID_VIEW_TAB_UNIT, "IDS_VIEW_OUTPUTUNIT"},
};

// The oscilloscope toolbar: key IDS_OSC_TOOL_<word>_Str for runs of consecutive ids.
struct tagOsciRun {
  int first;
  std::initializer_list<const char*> words;
};
// Ids count up from first, so the order of the words matters: STOP, third in the first run, is
// 32799. That run ends at 32811, right below ID_FUNCCODE_FIND, so it has no room for another word
// at its end.
const tagOsciRun kOsciRuns[] = {
    {32797, {"START", "PAUSE", "STOP", "PREVIOUS", "FORWARD", "BACK", "NEXT", "SELECT", "TIME", "COUNTER", "ADD",
             "DEL", "UP", "DOWN", "FAULT"}},
    {32844, {"OPEN", "SAVE", "FULL"}},
    {32906, {"PRINT", "PRINTPRE", "COLORSET"}},
};

// N is deduced from the table, so a table can grow without a count to keep.
template <std::size_t N>
const char* Find(const tagCommandKey (&table)[N], int id) {
  for (const tagCommandKey& k : table)
    if (k.id == id) return k.key;
  return nullptr;
}

}  // namespace

const char* MenuKeyOf(int id) { return Find(kMenuKeys, id); }

const char* ToolTipKeyOf(int id) {
  // The main table comes first and wins if an id is in both.
  if (const char* key = Find(kToolTipKeys, id)) return key;
  // Built once: the keys must outlive every caller.
  static const auto osci = [] {
    std::vector<std::pair<int, std::string>> keys;
    for (const tagOsciRun& run : kOsciRuns) {
      // A counter for the run, separate from the id being asked for.
      int id = run.first;
      for (const char* word : run.words) keys.emplace_back(id++, std::string("IDS_OSC_TOOL_") + word + "_Str");
    }
    return keys;
  }();
  // The vector is not changed after it is built, so the returned pointers stay valid.
  for (const auto& [osciId, key] : osci)
    if (osciId == id) return key.c_str();
  return nullptr;
}

// Exit has a tooltip but no prompt; ID_SOFT_SET has neither; 32797, the START command, has both.
bool HasPrompt(int id) { return id != ID_PROJECT_EXIT && ToolTipKeyOf(id) != nullptr; }
