#pragma once
// The main frame's handling of the drive messages and of the current drive: every message the
// drive objects post to g_hMainWnd is dispatched by number to a named handler that refreshes
// the views (through their entry points, which a caller reaches only while the view exists);
// communication and input errors go to the status bar; SelectMachine binds every view and
// document window to a drive; OpenNode opens what a project-tree node stands for.
//
// The frame's own parts that this needs (its fields, its status bar and panes, the project
// tree) come in through tagDriveFrameHooks, so the handling runs against fakes in tests.
// Everything here runs on the user-interface thread.
#include "app/controls/WinMessageEvent.h"

#include <QObject>
#include <QPointer>

#include <functional>
#include <string>

class CMachine;
class QMdiArea;
class QMdiSubWindow;
class QWidget;

// The three document windows of the current drive.
enum class enDocWindow { Osci = 0, Param = 1, Control = 2 };
// Makes the view of a document window for a drive's model and table version (its subsystem
// registers it at start-up); null when the view cannot be made.
using DocViewFactory = std::function<QWidget*(const std::string& model, const std::string& version)>;
void SetDocViewFactory(enDocWindow which, DocViewFactory factory);

struct tagDriveFrameHooks {
  QWidget* window = nullptr;     // receives the drive messages; parent of the dialogs
  WinMessageMap* map = nullptr;  // the window's message map
  bool receiveTreeListSelection = false;  // the window takes WM_TREELIST_SELECTION (g_hTreeListNotifyWnd)
  std::function<QMdiArea*()> mdiArea;  // where the document windows go
  // The frame's fields.
  CMachine** curMachine = nullptr;
  QPointer<QMdiSubWindow>* paramFrame = nullptr;
  QPointer<QMdiSubWindow>* controlFrame = nullptr;
  QPointer<QMdiSubWindow>* osciFrame = nullptr;
  bool* alarmHandleTabAllowed = nullptr;
  bool* unitTabAllowed = nullptr;
  // The frame's operations.
  std::function<void(const std::string&)> showPaneMessage;  // status-bar pane 1, timed
  std::function<void(int)> showStatusTab;
  std::function<void(int)> hideStatusTab;
  std::function<void(int)> activateStatusTab;
  std::function<void()> showStatusPane;  // the bottom pane shown and activated
  std::function<void()> showRunPane;     // the run pane shown, activated, slid into view
  std::function<void()> updateStatusPaneVisibility;
  std::function<void()> relabelMenus;
  // The project tree.
  std::function<void(CMachine*, int firstRegister)> updateMachineStateText;
  std::function<void(CMachine*, int state)> setMachineLinkState;
  std::function<void()> rebuildGroupNodes;
  // The oscilloscope's sampling handshake (a multi-register write was answered).
  std::function<void(CMachine*, LPARAM)> samplingWriteReply;
};

class CDriveMessageDispatch : public QObject {
 public:
  // Maps every drive message (and WM_HIDDEN_MODE, WM_TREELIST_SELECTION) into the window's
  // message map and drops, before any handler, a drive message whose drive was freed or
  // replaced since it was posted (stamped by DriveMessageSink).
  explicit CDriveMessageDispatch(tagDriveFrameHooks hooks);
  ~CDriveMessageDispatch() override;

  // ---- Handlers (wParam the drive, lParam as the message defines); each returns 0 ----
  LRESULT OnDriveStatus(WPARAM wParam, LPARAM lParam);
  LRESULT OnDriveStateRecord(WPARAM wParam, LPARAM lParam);
  LRESULT OnDriveParam(WPARAM wParam, LPARAM lParam);
  LRESULT OnDriveFault(WPARAM wParam, LPARAM lParam);
  LRESULT OnDriveLinkState(WPARAM wParam, LPARAM lParam);
  LRESULT OnDriveLinkLost(WPARAM wParam, LPARAM lParam);
  LRESULT OnHiddenMode(WPARAM wParam, LPARAM lParam);
  LRESULT OnDownloadProgress(WPARAM wParam, LPARAM lParam);
  LRESULT OnDriveMessage(WPARAM wParam, LPARAM lParam);
  LRESULT OnUnitInfo(WPARAM wParam, LPARAM lParam);
  LRESULT OnAlarmHandle(WPARAM wParam, LPARAM lParam);
  LRESULT OnUnitState(WPARAM wParam, LPARAM lParam);
  LRESULT OnUnitState2(WPARAM wParam, LPARAM lParam);
  LRESULT OnWriteResult(WPARAM wParam, LPARAM lParam);
  LRESULT OnTreeListSelection(WPARAM wParam, LPARAM lParam);

  // ---- Drive selection ----
  // Makes the drive current and binds every view and window to it; nothing when it already is.
  void SelectMachine(CMachine* drive);
  // Creates whichever document window is missing, for the current drive's model and version.
  void CreateChildFrames(const std::string& model, const std::string& version);
  // Opens what a project-tree node stands for: the drive at driveIndex becomes current, then
  // the slot's window, pane, tab or parameter page is shown.
  void OpenNode(int slot, int driveIndex);
  // The parameter window in front with its editing view; when that view exists, the drive is
  // made current and the view filled again for it with every group expanded.
  void ShowEditView(CMachine* drive);
  // Called before a drive is freed (deleted, project closed): when it is current, every view
  // is unbound and no drive is current any more.
  void ForgetMachine(CMachine* drive);

  CMachine* CurrentMachine() const { return *m_hooks.curMachine; }
  bool TypeErrorShowing() const { return m_bTypeErrorShowing; }

 protected:
  bool eventFilter(QObject* watched, QEvent* e) override;

 private:
  void MapMessages();
  bool IsCurrent(const CMachine* drive) const;
  void BindWindowViews(CMachine* drive);
  void BindModelViews(CMachine* drive);
  void ShowModelTabs(const CMachine* drive);
  void SetTitles(const CMachine* drive);
  void ShowZQ5500RunState(CMachine* drive);
  void UnbindViews();
  // Shows the type-error dialog once every connected drive has been through the identity
  // check and at least one reported a mismatch.
  void CheckModelMismatches();
  QMdiSubWindow* CreateDocWindow(enDocWindow which, const std::string& model, const std::string& version,
                                 const std::string& caption);
  QMdiArea* MdiArea() const;
  void ActivateFrame(QMdiSubWindow* frame);
  void ShowParamPage(int page);

  tagDriveFrameHooks m_hooks;
  HWND m_hTreeListSink = nullptr;
  bool m_bTypeErrorShowing = false;
};

// True when the drive is in g_DriveList.
bool IsMachineListed(const CMachine* drive);
