// The main frame's view, layout, language, hidden-mode, help and exit commands. Resetting the
// layout and switching the language end the program through the same close sequence as exit;
// both take effect at the next start.
#include "app/controls/ViewTree.h"
#include "app/model/language_text.h"
#include "app/model/machine.h"
#include "app/model/machine_list.h"
#include "app/model/plain_name.h"
#include "app/model/settings.h"
#include "app/model/view_services.h"
#include "app/scope/osci_services.h"
#include "app/scope/osci_store.h"
#include "app/shell/AutoHidePanes.h"
#include "app/shell/DlgPass.h"
#include "app/shell/FormViewPane.h"
#include "app/shell/KeloVantixApp.h"
#include "app/shell/MFCToolBarToolTip.h"
#include "app/shell/MainFrm.h"
#include "app/shell/PaneRunParam.h"
#include "app/shell/ProjectView.h"
#include "app/shell/access_code.h"
#include "app/shell/login_delay.h"
#include "app/shell/main_frame_commands.h"
#include "app/shell/shell_message.h"
#include "app/shell/shell_question.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFileInfo>
#include <QMenuBar>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QToolBar>

namespace {

// Set while the access dialog is open: F3 again opens no second one.
bool g_bAccessDialogOpen = false;

bool EndsWith(const std::string& text, const std::string& tail) {
  return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

// A help file: shown by the desktop's handler; a missing one, or one that no viewer could be
// started for, is named in a message.
void OpenHelpFile(QWidget* parent, const std::string& path) {
  if (!QFileInfo::exists(QString::fromStdString(path))) {
    ShowMessage(parent, FormatLangText("IDS_CMainFrame_cmd2", path));
    return;
  }
  if (!OpenWithDesktop(QString::fromStdString(path))) ShowMessage(parent, FormatLangText("IDS_CMainFrame_help1", path));
}

// When a modal dialog closes, some desktops (and the offscreen platform) leave no window active
// and nothing focused, and the frame's own shortcuts (F4 right after F3) go nowhere until the
// user clicks into it: the frame takes the activation back and the focus returns to where it
// was, or to the project tree.
void GiveFocusBack(CMainFrame* frame, QWidget* previous) {
  frame->activateWindow();
  QWidget* target = previous && frame->isAncestorOf(previous) && previous->isVisible() ? previous : nullptr;
  if (!target && frame->ProjectPane()) target = frame->ProjectPane()->Tree();
  if (target) target->setFocus(Qt::OtherFocusReason);
}

// Whether the widget with the keyboard focus lies in the view.
template <class View>
bool HasFocus(View* view) {
  auto* widget = dynamic_cast<QWidget*>(view);
  QWidget* focus = QApplication::focusWidget();
  return widget && focus && (widget == focus || widget->isAncestorOf(focus));
}

}  // namespace

// ---- Panes and tabs ----

void CMainFrame::TogglePane(QDockWidget* pane) {
  if (IsPaneShown(pane)) {
    m_pAutoHide->SetAutoHide(pane, false);
    pane->hide();
  } else {
    pane->show();
  }
}

void CMainFrame::OnViewProjectPane() { TogglePane(m_pProjectPane); }
void CMainFrame::OnViewRunParaPane() { TogglePane(m_pRunPane); }

void CMainFrame::OnViewStatusPane() {
  CFormViewPane* view = m_pStatusPane->View();
  if (IsPaneShown(m_pStatusPane)) {
    m_pAutoHide->SetAutoHide(m_pStatusPane, false);
    m_pStatusPane->hide();
    view->HideAllStatusTabs();
  } else {
    m_pStatusPane->show();
    view->RestoreStatusTabs();
  }
}

void CMainFrame::ToggleStatusTab(int tab) {
  CFormViewPane* view = m_pStatusPane->View();
  if (view->IsStatusTabVisible(tab)) view->HideStatusTab(tab);
  else view->ShowStatusTab(tab);
  UpdateStatusPaneVisibility();
}

void CMainFrame::OnViewTabAlarm() { ToggleStatusTab(0); }
void CMainFrame::OnViewTabSelectPara() { ToggleStatusTab(1); }
void CMainFrame::OnViewTabStatus() { ToggleStatusTab(2); }
void CMainFrame::OnViewTabHistoryStatus() { ToggleStatusTab(3); }
void CMainFrame::OnViewTabHistoryAlarm() { ToggleStatusTab(4); }
void CMainFrame::OnViewTabAlarmHandle() { ToggleStatusTab(5); }
void CMainFrame::OnViewTabUnit() { ToggleStatusTab(6); }

// ---- Full screen ----

void CMainFrame::ToggleFullScreen() {
  QDockWidget* panes[] = {m_pRunPane, m_pProjectPane, m_pStatusPane};
  if (!m_bFullScreen) {
    menuBar()->hide();
    m_bToolBarWasVisible = m_pToolBar && !m_pToolBar->isHidden();
    if (m_bToolBarWasVisible) m_pToolBar->hide();
    for (int i = 0; i < 3; ++i) {
      m_bPaneWasVisible[i] = IsPaneShown(panes[i]);
      if (m_bPaneWasVisible[i]) panes[i]->hide();
    }
    m_savedGeometry = saveGeometry();
    // The work area, so that the task bar stays visible.
    if (QScreen* screen = this->screen()) {
      showNormal();
      setGeometry(screen->availableGeometry());
    }
    m_bFullScreen = true;
    return;
  }
  menuBar()->show();
  if (m_bToolBarWasVisible && m_pToolBar) m_pToolBar->show();
  for (int i = 0; i < 3; ++i)
    if (m_bPaneWasVisible[i]) panes[i]->show();
  restoreGeometry(m_savedGeometry);
  m_bFullScreen = false;
}

// Refused while the frame is minimised (nothing to fill the screen with).
void CMainFrame::OnOscFullScreen() {
  if (isMinimized()) return;
  if (g_pOsciListBar) g_pOsciListBar->OnFullScreen();
}

// ---- Layout and language ----

void CMainFrame::EndForNextStart() {
  CloseProjectSequence();
  m_bEndingProgram = true;
  close();
}

void CMainFrame::OnResetLayout() {
  if (g_bOsciRunning) {
    ShowMessage(this, GetLangText("IDS_CMainFrame_str37"));
    return;
  }
  if (!AskYesNo(this, GetLangText("IDS_CMainFrame_str34"))) return;
  theApp.m_bResetLayout = true;
  EndForNextStart();
}

void CMainFrame::OnLanguage(int id) {
  tagLanguage* chosen = nullptr;
  for (const auto& language : g_LanguageList)
    if (language->menuId == id) chosen = language.get();
  if (!chosen || chosen == g_pCurLanguage) return;
  if (g_bOsciRunning) {
    ShowMessage(this, GetLangText("IDS_CMainFrame_str37"));
    return;
  }
  if (!AskYesNo(this, GetLangText("IDS_CMainFrame_str33"))) return;
  // Writes the language's code into setting.ini for the next start.
  SelectLanguage(chosen->index);
  EndForNextStart();
}

// ---- Hidden mode ----

void CMainFrame::OnHiddenModeEnter() {
  if (g_bAccessDialogOpen) return;
  g_bAccessDialogOpen = true;
  const QPointer<QWidget> focus = QApplication::focusWidget();
  CDlgPass dlg(this);
  dlg.SetPrompt(GetLangText("IDS_CMainFrame_access1"), GetLangText("IDS_CMainFrame_access2"));
  // After a wrong code OK waits out the same delay as the login.
  HoldOkForLoginDelay(dlg.findChild<QPushButton*>("buttonOk"));
  if (dlg.exec() == QDialog::Accepted) {
    switch (CheckHiddenModeAccessCode(dlg.GetPassword(), m_nAccessCodeIterations)) {
      case enAccessCheck::Granted:
        LoginThrottle().OnSuccess();
        SetHiddenMode(true);
        break;
      case enAccessCheck::Refused:
        LoginThrottle().OnFailure();
        ShowMessage(this, GetLangText("IDS_CMainFrame_str15"));
        break;
      case enAccessCheck::Missing:
        ShowMessage(this, GetLangText("IDS_CMainFrame_cmd3"));
        break;
      case enAccessCheck::Damaged:
        ShowMessage(this, GetLangText("IDS_CMainFrame_cmd3_damaged"));
        break;
    }
  }
  GiveFocusBack(this, focus);
  g_bAccessDialogOpen = false;
}

void CMainFrame::OnHiddenModeLeave() {
  if (g_bHiddenMode) SetHiddenMode(false);
}

// ---- Help ----

void CMainFrame::OnHelpContext() {
  if (!g_pAllParaTabPane || !g_pFormviewModifyPara || !g_pFormviewParaEdit || !g_pFormViewRunParam ||
      !g_pFormviewAlarm || !g_pFormViewSelectPara)
    return;
  IFormViewMould* page = g_pAllParaTabPane->GetCurrentGroupPage();
  if (page && HasFocus(page)) return page->OnHelp();
  if (HasFocus(g_pFormviewModifyPara)) return g_pFormviewModifyPara->OnHelp();
  if (HasFocus(g_pFormviewParaEdit)) return g_pFormviewParaEdit->OnHelp();
  if (HasFocus(g_pFormViewRunParam)) return g_pFormViewRunParam->OnHelp();
  if (HasFocus(g_pFormviewAlarm)) return g_pFormviewAlarm->OnHelp();
  if (HasFocus(g_pFormViewSelectPara)) return g_pFormViewSelectPara->OnHelp();
  // A desktop viewer takes no context number: the file opens at its start.
  if (m_pCurMachine && g_pKeloVantixApp)
    OpenHelpFile(this, g_pKeloVantixApp->BuildHelpFilePath(m_pCurMachine->GetModelName()));
}

void CMainFrame::OnHelpUserManual() {
  const std::string name = GetLangText("IDS_CDlghelp");
  // Only a plain file name inside Help/: a language text cannot point anywhere else.
  if (!IsPlainName(name) || !EndsWith(name, ".html")) {
    ShowMessage(this, FormatLangText("IDS_CMainFrame_cmd2", name));
    return;
  }
  const std::string dir = g_pKeloVantixApp ? g_pKeloVantixApp->GetAppDir() : g_strAppDir;
  OpenHelpFile(this, dir + "Help/" + name);
}

// ---- Exit ----

void CMainFrame::OnProjectExit() { close(); }

void CMainFrame::closeEvent(QCloseEvent* e) {
  if (!m_bEndingProgram && !g_strProjectPath.empty()) {
    if (!AskYesNo(this, GetLangText("IDS_CMainFrame_str18"))) {
      e->ignore();
      return;
    }
  }
  // Every sampling drive is told to stop before the view's own local stop.
  if (g_pOsciView) {
    g_pOsciView->StopAll();
    g_pOsciView->StopForExit();
  }
  m_bEndingProgram = true;
  WinMessageHost<QMainWindow>::closeEvent(e);
}
