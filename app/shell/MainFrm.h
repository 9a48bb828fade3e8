#pragma once
// The main window: the menu bar, the main toolbar (and the user toolbars), the status bar with
// its prompt pane and its red message pane, the three docking panes (project tree on the left,
// status tabs at the bottom, run parameters on the right) and the tabbed MDI area of the
// document windows. It receives the drive messages (g_hMainWnd) and owns one action per
// command id; one update function holds every enabling and check rule.
#include "app/controls/WinMessageEvent.h"
#include "app/shell/command_state.h"
#include "app/shell/drive_dispatch.h"
#include "app/shell/toolbar_layout.h"

#include <QMainWindow>
#include <QPointer>

#include <map>
#include <memory>
#include <string>
#include <vector>

class CAutoHidePanes;
class CFormViewPaneBack;
class CMachine;
class CMFCToolBarToolTip;
class CPaneRunParam;
class CProjectView;
class QAction;
class QActionGroup;
class QDockWidget;
class QLabel;
class QMdiArea;
class QMdiSubWindow;
class QMenu;
class QTimer;
struct tagMenuEntry;

class CMainFrame : public WinMessageHost<QMainWindow> {
  Q_OBJECT

 public:
  explicit CMainFrame(QWidget* parent = nullptr);
  ~CMainFrame() override;

  QMdiArea* MdiArea() const { return m_pMdiArea; }
  CProjectView* ProjectPane() const { return m_pProjectPane; }
  CFormViewPaneBack* StatusPane() const { return m_pStatusPane; }
  CPaneRunParam* RunPane() const { return m_pRunPane; }
  CMFCToolBarToolTip* MainToolBar() const { return m_pToolBar; }
  // The action of a command id; null for an id the frame does not have.
  QAction* Action(int id) const;
  QLabel* MessagePane() const { return m_pMessagePane; }
  CAutoHidePanes* AutoHide() const { return m_pAutoHide; }
  // A pane counts as shown while it is in its place or pinned away to its edge.
  bool IsPaneShown(const QDockWidget* pane) const;

  // ---- Bars, menus and commands ----
  // Relabels the menu bar from the language texts and refills the language popup.
  void RelabelMenus();
  // Applies every enabling and check rule to the actions; runs before a menu shows, on a
  // short timer, and whenever a caller changed the project or the drives.
  void UpdateCommandUI();
  tagCommandContext CommandContext() const;
  // Shows or hides the status pane: shown while any status tab is visible.
  void UpdateStatusPaneVisibility();

  // The message pane (status-bar pane 1): text and tooltip, cleared after 11 ticks of the
  // 1-second message timer; a new message only restarts the count.
  void ShowPaneMessage(const std::string& text);
  void OnTimer();
  int MessageTicks() const { return m_nMessageTicks; }
  bool MessageTimerRunning() const { return m_bMessageTimerRunning; }

  // Visual style, commands 207 to 219: every id gives the same look; the id is kept in the
  // workspace.
  void OnApplicationLook(int id);
  int ApplicationLook() const { return m_nAppLook; }
  // Toolbar customisation (command 126).
  void OnViewCustomize();
  // Takes the layouts of the customisation dialog: buttons of the main toolbar and the user
  // toolbars (made as needed), saved in the workspace.
  void ApplyToolbarLayouts(const std::vector<struct tagToolbarEdit>& toolbars);
  std::vector<CMFCToolBarToolTip*> UserToolBars() const;

  // ---- Command handlers (project and drive commands) ----
  void OnProjectNew();
  void OnProjectOpen();
  void OnProjectClose();
  void OnProjectSaveAs();
  void OnMachineAdd();
  void OnMachineDelete();
  void OnConnectAll();
  void OnDisconnectAll();
  void OnCompareDefaults();
  void OnFindFunctionCode();
  void OnSoftwareSettings();
  void OnLoginPassword();
  // ---- View, layout, language, hidden mode, help and exit ----
  void OnProjectExit();
  void OnResetLayout();
  void OnViewProjectPane();
  void OnViewRunParaPane();
  void OnViewStatusPane();
  void OnViewTabAlarm();
  void OnViewTabSelectPara();
  void OnViewTabStatus();
  void OnViewTabHistoryStatus();
  void OnViewTabHistoryAlarm();
  void OnViewTabAlarmHandle();
  void OnViewTabUnit();
  void OnLanguage(int id);
  void OnHiddenModeEnter();
  void OnHiddenModeLeave();
  void OnHelpContext();
  void OnHelpUserManual();
  void OnOscFullScreen();
  // ---- Drive selection ----
  // Opens what a project-tree node stands for (slot, drive position in g_DriveList).
  void OpenNode(int slot, int driveIndex);
  // Makes a drive current and binds every view and document window to it (nothing when it
  // already is); creates the current drive's missing document windows; before a drive is
  // freed, lets every view go of it when it is the current one.
  void SelectMachine(CMachine* drive);
  void CreateChildFrames(const std::string& model, const std::string& version);
  void ForgetMachine(CMachine* drive);
  CDriveMessageDispatch& DriveMessages() { return m_driveMessages; }

  // Drive-dependent state the update rules read.
  bool m_bAlarmHandleTabAllowed = true;
  bool m_bUnitTabAllowed = true;
  CMachine* m_pCurMachine = nullptr;
  QPointer<QMdiSubWindow> m_pParamFrame;
  QPointer<QMdiSubWindow> m_pControlFrame;
  QPointer<QMdiSubWindow> m_pOsciFrame;
  // The modeless find dialog while it is open (it deletes itself when closed).
  QPointer<QWidget> m_pFindDialog;

  // ---- Project and window commands' steps ----
  // Closes the project: the document windows, the views' bindings, the tree, then the project
  // file and its drives.
  void CloseProjectSequence();
  // After a project was opened: the tree, the first drive selected, the views filled.
  void ShowOpenedProject();
  // Full-screen mode on or off: the menu bar, the toolbar and the panes hidden and given back.
  void ToggleFullScreen();
  bool IsFullScreen() const { return m_bFullScreen; }
  // PBKDF2 iterations of a hidden-mode access code rewritten in the hash form (tests lower it).
  int m_nAccessCodeIterations = 600000;

 protected:
  void closeEvent(QCloseEvent* e) override;

 private:
  void ShowProjectDrives();
  void TogglePane(QDockWidget* pane);
  void ToggleStatusTab(int tab);
  // Closes the project and the program without a question (layout reset, language switch).
  void EndForNextStart();
  bool m_bEndingProgram = false;
  bool m_bFullScreen = false;
  bool m_bToolBarWasVisible = false;
  bool m_bPaneWasVisible[3] = {false, false, false};  // run, project, status pane
  QByteArray m_savedGeometry;

 protected:
  void showEvent(QShowEvent* e) override;

 private:
  void CreateActions();
  void CreateMenuBar();
  void FillMenu(QMenu* menu, const tagMenuEntry* entries, std::size_t count);
  void FillLanguageMenu();
  void CreateToolBar();
  void CreateStatusBar();
  bool CreateDockingPanes();
  void RelabelActions();
  void LoadWorkspace();
  void SaveWorkspace() const;
  CMFCToolBarToolTip* MakeUserToolBar(int windowId, const std::string& name);
  std::map<int, QAction*> CommandActions() const;
  std::vector<int> UserToolbarCommands() const;
  void OnWindowManager();

  QMdiArea* m_pMdiArea = nullptr;
  CProjectView* m_pProjectPane = nullptr;
  CFormViewPaneBack* m_pStatusPane = nullptr;
  CPaneRunParam* m_pRunPane = nullptr;
  CMFCToolBarToolTip* m_pToolBar = nullptr;
  CAutoHidePanes* m_pAutoHide = nullptr;
  std::map<int, CMFCToolBarToolTip*> m_userToolBars;  // by window id
  std::map<int, std::string> m_userToolBarNames;
  std::map<int, QAction*> m_actions;
  std::vector<QAction*> m_languageActions;
  QActionGroup* m_pLookGroup = nullptr;
  QMenu* m_pLanguageMenu = nullptr;
  std::vector<QMenu*> m_popups;           // the menu bar's five popups
  QMenu* m_pStatusTabsMenu = nullptr;     // View's sub-popup of the status pane and its tabs
  QLabel* m_pMessagePane = nullptr;
  QLabel* m_pMessageIcon = nullptr;
  QTimer* m_pMessageTimer = nullptr;
  QTimer* m_pUpdateTimer = nullptr;
  std::string m_strMessageText;
  std::string m_strMessageTip;
  bool m_bMessageTimerRunning = false;
  int m_nMessageTicks = 0;
  int m_nAppLook = 0;
  HWND m_hSink = nullptr;
  bool m_bDestroying = false;  // no update runs while the children go
  bool m_bPaneSizesPending = true;  // the panes' first sizes, unless the workspace had a layout
  // The drive messages' handlers (MainFrm_DriveMessages.cpp), mapped into the message map as
  // the frame is constructed; the last field, so that everything it points at exists.
  static tagDriveFrameHooks DriveFrameHooks(CMainFrame& frame);
  CDriveMessageDispatch m_driveMessages{DriveFrameHooks(*this)};
};
