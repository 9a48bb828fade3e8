/*
 * Builds main frames for tests one at a time, on demand and against a known starting state. SetUp
 * clears the stored workspace and installs the key-echo language before a frame exists, and the
 * first call of Frame() creates it. Tests can therefore still change settings, languages or drives
 * beforehand and have the new frame pick them up. Restart() replaces the frame but leaves the
 * workspace alone, which is how tests check what survives a program start.
 */
#pragma once
// A main frame on a throw-away program folder whose language file answers every key with the
// key itself, so that captions, tooltips and prompts show which key they came from.
#include "app/model/machine.h"
#include "app/model/machine_list.h"
#include "app/model/view_services.h"
#include "app/shell/KeloVantixApp.h"
#include "app/shell/MainFrm.h"
#include "shell_fixture.h"

#include <QSettings>

#include <memory>

inline const std::initializer_list<const char*> kFrameKeys = {
    "IDS_MENU_FILE", "IDS_Pro_NEW", "IDS_Pro_OPEN", "IDS_Pro_CLOSE", "IDS_FILE_SAVE_AS", "IDS_APP_EXIT",
    "IDS_MENU_VIEW", "IDS_VIEW_CLASSVIEW", "IDS_VIEW_OUTPUTWND", "IDS_VIEW_OUTPUTALARM",
    "IDS_VIEW_OUTPUTSELECTPARA", "IDS_VIEW_RUNPARA", "IDS_VIEW_PROPERTIESWND", "IDS_VIEW_HistoryAlarm",
    "IDS_VIEW_OUTPUTALARMHANDLE", "IDS_VIEW_OUTPUTUNIT", "IDS_VIEW_TOOLBAR", "IDS_VIEW_STATUS_BAR",
    "IDS_MENU_VIEW_TOTAL", "IDS_MENU_VIEW_LAN", "IDS_MENU_OPERATE", "IDS_FUNCCODE_COMPARE", "IDS_FUNCCODE_FIND",
    "IDS_OPERATOR_RESETVIEW", "IDS_SOFT_SET", "IDS_PASSWORD", "IDS_MENU_CON", "IDS_MENU_OPERATE_ADD",
    "IDS_MENU_OPERATE_DEL", "IDS_MENU_OPERATE_OFFLINE", "IDS_MENU_OPERATE_ONLINE", "IDS_MENU_HELP",
    "IDS_MENU_HELP_ABOUT", "IDS_MENU_HELP_USER", "IDS_MENU_HELP_HELP", "IDS_CMainFrame_str2", "IDS_CMainFrame_str3",
    "IDS_CMainFrame_str4", "IDS_CMainFrame_str5", "IDS_CMainFrame_str6", "IDS_CMainFrame_str7",
    "IDS_CMainFrame_str8", "IDS_CMainFrame_str10", "IDS_CMainFrame_str11", "IDS_CMainFrame_str30",
    "IDS_CMainFrame_str31", "IDS_CProjectView_str1", "IDS_CProjectView_str2", "IDS_CProjectView_str3",
    "IDS_CFormviewStatus_str2", "IDS_CFormviewStatus_str3", "IDS_CFormviewAlarm_str6", "IDS_CMainFrame_res124",
    "IDS_CMainFrame_res125", "IDS_CMainFrame_res131", "IDS_CMachine_str9",
};

class MainFrameTest : public ShellTest {
 protected:
  // The base class prepares the program folder first, since the language texts are written into
  // it.
  void SetUp() override {
    ShellTest::SetUp();
    ClearWorkspace();
    UseLanguage("", KeyTexts(kFrameKeys));
  }
  void TearDown() override {
    // The frame goes before the workspace is cleared, so nothing it may store while closing is
    // left for the next test.
    frame.reset();
    g_strProjectPath.clear();
    ClearWorkspace();
    ShellTest::TearDown();
  }
  static void ClearWorkspace() {
    QSettings workspace(WORKSPACE_MAKER, "Test Title");
    workspace.clear();
  }
  CMainFrame& Frame() {
    if (!frame) frame = std::make_unique<CMainFrame>();
    return *frame;
  }
  // A new frame in place of the old one, as at the next start.
  CMainFrame& Restart() {
    // The old frame is destroyed before the new one is built, so two never exist together;
    // references and child pointers taken from the old one are dead afterwards.
    frame.reset();
    return Frame();
  }

  std::unique_ptr<CMainFrame> frame;
};
