// The main frame's command handlers that the project, drive, view, language, hidden-mode, help
// and exit commands fill in. Until then a command does nothing.
#include "app/shell/MainFrm.h"

// ---- Project and drive commands ----
void CMainFrame::OnProjectNew() {}
void CMainFrame::OnProjectOpen() {}
void CMainFrame::OnProjectClose() {}
void CMainFrame::OnProjectSaveAs() {}
void CMainFrame::OnMachineAdd() {}
void CMainFrame::OnMachineDelete() {}
void CMainFrame::OnConnectAll() {}
void CMainFrame::OnDisconnectAll() {}
void CMainFrame::OnCompareDefaults() {}
void CMainFrame::OnFindFunctionCode() {}
void CMainFrame::OnSoftwareSettings() {}
void CMainFrame::OnLoginPassword() {}

// ---- View, layout, language, hidden mode, help and exit ----
void CMainFrame::OnProjectExit() {}
void CMainFrame::OnResetLayout() {}
void CMainFrame::OnViewProjectPane() {}
void CMainFrame::OnViewRunParaPane() {}
void CMainFrame::OnViewStatusPane() {}
void CMainFrame::OnViewTabAlarm() {}
void CMainFrame::OnViewTabSelectPara() {}
void CMainFrame::OnViewTabStatus() {}
void CMainFrame::OnViewTabHistoryStatus() {}
void CMainFrame::OnViewTabHistoryAlarm() {}
void CMainFrame::OnViewTabAlarmHandle() {}
void CMainFrame::OnViewTabUnit() {}
void CMainFrame::OnLanguage(int) {}
void CMainFrame::OnHiddenModeEnter() {}
void CMainFrame::OnHiddenModeLeave() {}
void CMainFrame::OnHelpContext() {}
void CMainFrame::OnHelpUserManual() {}
void CMainFrame::OnOscFullScreen() {}

// ---- Drive selection ----
void CMainFrame::OpenNode(int slot, int driveIndex) { DriveMessages().OpenNode(slot, driveIndex); }
