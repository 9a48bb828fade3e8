/*
 * Works out how a command is shown from its id and a snapshot of frame state, without touching a
 * window. The tests run from single ids through the status tabs to two id ranges, and the first
 * match returns. An id that matches none keeps the defaults, enabled and not checkable.
 */
#include "app/shell/command_state.h"

#include "app/shell/command_ids.h"

int StatusTabOfCommand(int id) {
  switch (id) {
    case ID_VIEW_TAB_ALARM: return 0;
    case ID_VIEW_TAB_SELECTPARA: return 1;
    case ID_VIEW_TAB_STATUS: return 2;
    case ID_VIEW_TAB_HISTORYSTATUS: return 3;
    case ID_VIEW_TAB_HISTORYALARM: return 4;
    case ID_VIEW_TAB_ALARMHANDLE: return 5;
    case ID_VIEW_TAB_UNIT: return 6;
    default: return -1;
  }
}

tagCommandUi CommandUi(int id, const tagCommandContext& c) {
  tagCommandUi ui;
  auto check = [&ui](bool on) {
    ui.checkable = true;
    ui.checked = on;
  };
  switch (id) {
    case ID_PROJECT_CLOSE:
    case ID_PROJECT_SAVE_AS:
    case ID_MACHINE_ADD:
    case ID_MACHINE_CONNECT_ALL:
    case ID_MACHINE_DISCONNECT_ALL:
    case ID_FUNCCODE_COMPARE:
    case ID_FUNCCODE_FIND:
    case ID_HELP_CONTEXT:
      ui.enabled = c.projectOpen;
      return ui;
    case ID_MACHINE_DELETE:
      // With one drive left deletion is disabled; from two on it is enabled.
      ui.enabled = c.projectOpen && c.driveCount > 1;
      return ui;
    case ID_VIEW_PROJECT_PANE: check(c.projectPaneVisible); return ui;
    case ID_VIEW_RUNPARA_PANE: check(c.runPaneVisible); return ui;
    case ID_VIEW_STATUS_PANE: check(c.statusPaneVisible); return ui;
    case ID_VIEW_TOOLBAR: check(c.toolbarVisible); return ui;
    case ID_VIEW_STATUS_BAR: check(c.statusBarVisible); return ui;
    default: break;
  }
  // The sign test must come before the cast, where -1 would become a huge index.
  if (int tab = StatusTabOfCommand(id); tab >= 0) {
    check(c.tabVisible[static_cast<std::size_t>(tab)]);
    if (tab == 5) ui.enabled = c.alarmHandleTabAllowed;
    if (tab == 6) ui.enabled = c.unitTabAllowed;
    return ui;
  }
  if (id >= ID_VIEW_APPLOOK_FIRST && id <= ID_VIEW_APPLOOK_LAST) {
    check(id == c.appLook);
    return ui;
  }
  // Covers 100 ids, FIRST to FIRST + 99; the look range above includes its last id.
  if (id >= ID_LANGUAGE_FIRST && id < ID_LANGUAGE_FIRST + 100) {
    check(id == c.currentLanguageId);
    return ui;
  }
  // Every other command of the frame has a handler, or an empty one, and is always enabled.
  return ui;
}
