/*
 * Turns the messages posted by drives into view refreshes and keeps views, document windows and
 * status tabs in step with the current drive. An event filter drops stale messages first; the
 * others go through the message map to handlers that check the drive and then call the views
 * through global pointers. SelectMachine stores the new current drive, creates missing windows and
 * then binds the views, so that views made along with those windows are bound too. The current
 * drive is held in the frame's field and in g_pCurMachine, which SelectMachine and ForgetMachine
 * write together.
 */
#include "app/shell/drive_dispatch.h"

#include "app/controls/treelist/TreeListTypes.h"
#include "app/model/drive_messages.h"
#include "app/model/language_text.h"
#include "app/model/machine.h"
#include "app/model/machine_list.h"
#include "app/model/transfer_progress.h"
#include "app/model/view_services.h"
#include "app/scope/osci_drives.h"
#include "app/scope/osci_services.h"
#include "app/shell/ChildFrm.h"
#include "app/shell/DlgTypeError.h"
#include "app/shell/drive_message_sink.h"
#include "app/shell/drive_message_text.h"
#include "filebase/ConverterFile.h"

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTabWidget>

#include <algorithm>
#include <array>

namespace {

constexpr int kParaReadPeriodMs = 5000;
// These indexes must agree with StatusTabOfCommand, which gives 5 for the alarm-handling toggle
// and 6 for the unit toggle.
constexpr int kAlarmHandleTab = 5;
constexpr int kUnitTab = 6;
// The two m_modelIdState values tested here. A drive holding some other value neither asks for the
// mismatch report nor delays it.
constexpr int kMismatchReported = 1;
constexpr int kUndecided = 0;

// A function-local static is built on first use, so a subsystem can register its factory during
// static initialisation, whatever the order. An empty entry means that nobody registered that
// window.
std::array<DocViewFactory, 3>& Factories() {
  static std::array<DocViewFactory, 3> factories;
  return factories;
}

// Casts without dereferencing. The pointer may be out of date, so a handler checks it with
// IsMachineListed or IsCurrent before it reads the drive.
CMachine* DriveOf(WPARAM wParam) { return reinterpret_cast<CMachine*>(wParam); }

// A null drive matches no model, which lets the binding code below pass null to unbind.
bool IsModel(const CMachine* drive, const char* model) { return drive && drive->GetModelName() == model; }
bool IsZQ850Family(const CMachine* drive) { return IsModel(drive, "ZQ850") || IsModel(drive, "ZQ850RECTIFIER"); }
bool HasUnitView(const CMachine* drive) { return IsModel(drive, "ZQ5500") || IsZQ850Family(drive); }

QString Text(const char* key) { return QString::fromStdString(GetLangText(key)); }

// Gives an empty name when there is no drive or no record store. The store pointer is loaded once,
// so the test and the use see the same value.
std::string DriveName(const CMachine* drive) {
  CConverterFile* store = drive ? drive->m_pRecordStore.load() : nullptr;
  return store ? store->GetInfo().name : std::string();
}

// The parameter tab pane is a tab view of its pages; its group pages are the widgets that
// implement IFormViewMould.
QTabWidget* ParaTabs() { return dynamic_cast<QTabWidget*>(g_pAllParaTabPane); }

}  // namespace

// Replaces an earlier factory for the same window. The index is not range-checked, so which must
// be one of the three enumerators.
void SetDocViewFactory(enDocWindow which, DocViewFactory factory) {
  Factories()[static_cast<std::size_t>(which)] = std::move(factory);
}

// Compares addresses only and does not read through the pointer, so it can be asked about a drive
// that no longer exists.
bool IsMachineListed(const CMachine* drive) {
  return drive && std::find(g_DriveList.begin(), g_DriveList.end(), drive) != g_DriveList.end();
}

// The hooks curMachine, paramFrame, controlFrame and osciFrame are dereferenced without a test and
// must be set; the function hooks may be left empty, as each is tested before its call. Without a
// window the messages are still mapped, but neither the filter nor the tree-list sink is
// installed.
CDriveMessageDispatch::CDriveMessageDispatch(tagDriveFrameHooks hooks) : m_hooks(std::move(hooks)) {
  MapMessages();
  if (!m_hooks.window) return;
  m_hooks.window->installEventFilter(this);
  if (m_hooks.receiveTreeListSelection) {
    m_hTreeListSink = platform::RegisterMessageSink(std::make_shared<DriveMessageSink>(m_hooks.window));
    g_hTreeListNotifyWnd = m_hTreeListSink;
  }
}

CDriveMessageDispatch::~CDriveMessageDispatch() {
  if (m_hTreeListSink) {
    // Clears the global only while it still holds this object's handle, so a handle stored there
    // later by someone else survives. This happens before unregistering, so the global does not go
    // on naming a removed sink.
    if (g_hTreeListNotifyWnd == m_hTreeListSink) g_hTreeListNotifyWnd = nullptr;
    platform::UnregisterMessageSink(m_hTreeListSink);
  }
  if (m_hooks.window) m_hooks.window->removeEventFilter(this);
}

void CDriveMessageDispatch::MapMessages() {
  if (!m_hooks.map) return;
  using Handler = LRESULT (CDriveMessageDispatch::*)(WPARAM, LPARAM);
  const std::pair<UINT, Handler> table[] = {
      {WM_DRIVE_STATUS, &CDriveMessageDispatch::OnDriveStatus},
      {WM_DRIVE_STATE_RECORD, &CDriveMessageDispatch::OnDriveStateRecord},
      {WM_DRIVE_PARAM, &CDriveMessageDispatch::OnDriveParam},
      {WM_DRIVE_FAULT, &CDriveMessageDispatch::OnDriveFault},
      {WM_DRIVE_LINK_STATE, &CDriveMessageDispatch::OnDriveLinkState},
      {WM_DRIVE_LINK_LOST, &CDriveMessageDispatch::OnDriveLinkLost},
      {WM_HIDDEN_MODE, &CDriveMessageDispatch::OnHiddenMode},
      {WM_DOWNLOAD_PROGRESS, &CDriveMessageDispatch::OnDownloadProgress},
      {WM_DRIVE_MESSAGE, &CDriveMessageDispatch::OnDriveMessage},
      {WM_UNIT_INFO, &CDriveMessageDispatch::OnUnitInfo},
      {WM_ALARM_HANDLE, &CDriveMessageDispatch::OnAlarmHandle},
      {WM_UNIT_STATE, &CDriveMessageDispatch::OnUnitState},
      {WM_UNIT_STATE2, &CDriveMessageDispatch::OnUnitState2},
      {WM_WRITE_RESULT, &CDriveMessageDispatch::OnWriteResult},
      {WM_TREELIST_SELECTION, &CDriveMessageDispatch::OnTreeListSelection},
  };
  for (const auto& [msg, handler] : table) {
    // The lambda captures this, so the dispatcher must be alive whenever the map delivers one of
    // these messages.
    m_hooks.map->OnMessage(msg, [this, handler](WPARAM w, LPARAM l) { return (this->*handler)(w, l); });
  }
}

bool CDriveMessageDispatch::eventFilter(QObject* watched, QEvent* e) {
  // Returning true ends the delivery, so a stale drive message does not reach the map and its
  // handler.
  if (watched == m_hooks.window && !DriveMessageStillValid(e)) return true;
  return QObject::eventFilter(watched, e);
}

bool CDriveMessageDispatch::IsCurrent(const CMachine* drive) const {
  // Without the null test a null drive would count as current whenever no drive is selected.
  return drive && drive == *m_hooks.curMachine;
}

// ---- Handlers ----

LRESULT CDriveMessageDispatch::OnDriveStatus(WPARAM wParam, LPARAM lParam) {
  CMachine* drive = DriveOf(wParam);
  // Nothing is refreshed while no drive is current. After that the run-parameter and alarm views
  // follow the current drive only, while the status view, the project tree and the oscilloscope
  // list take values from every listed drive.
  if (!*m_hooks.curMachine || !IsMachineListed(drive)) return 0;
  if (IsCurrent(drive)) {
    if (g_pFormViewRunParam) g_pFormViewRunParam->UpdateValues(lParam);
    if (g_pFormviewAlarm) g_pFormviewAlarm->UpdateFaults();
  }
  ShowZQ5500RunState(drive);
  if (g_pFormviewStatus) g_pFormviewStatus->UpdateRunState(drive);
  if (m_hooks.updateMachineStateText) m_hooks.updateMachineStateText(drive, LParamLow16(lParam));
  if (g_pOsciListBar) g_pOsciListBar->OnMachineValues(drive, lParam);
  return 0;
}

// The control panel's run-state label of a ZQ5500 drive shown in the panel.
void CDriveMessageDispatch::ShowZQ5500RunState(CMachine* drive) {
  // The panel is asked for its own drive, so the label changes only if the sender is the one it
  // shows.
  if (!IsModel(drive, "ZQ5500") || !g_pViewControl || g_pViewControl->GetMachine() != drive) return;
  g_pViewControl->SetRunStateText(GetLangText("IDS_CMainFrame_str32") + drive->GetRunStateText());
}

LRESULT CDriveMessageDispatch::OnDriveStateRecord(WPARAM wParam, LPARAM) {
  if (IsCurrent(DriveOf(wParam)) && g_pFormViewHistoryStatus) g_pFormViewHistoryStatus->UpdateToday();
  return 0;
}

LRESULT CDriveMessageDispatch::OnDriveParam(WPARAM wParam, LPARAM lParam) {
  if (!IsCurrent(DriveOf(wParam))) return 0;
  if (g_pFormviewParaEdit) g_pFormviewParaEdit->UpdateParamValues(lParam);
  const int group = DriveParamGroup(lParam);
  // A group without a page yields null and is skipped; the views before and after it are still
  // updated.
  if (IFormViewMould* page = g_pAllParaTabPane ? g_pAllParaTabPane->GetGroupPage(group) : nullptr) {
    // Packs the group into the bits above the low byte and the index below: group 2, index 5 gives
    // 0x205 (517). The shift binds tighter than the bitwise or, so no parentheses are needed.
    page->UpdateValues(group << 8 | DriveParamIndex(lParam), DriveParamCount(lParam));
  }
  if (g_pFormViewSelectPara) g_pFormViewSelectPara->UpdateValues(lParam);
  return 0;
}

LRESULT CDriveMessageDispatch::OnDriveFault(WPARAM wParam, LPARAM) {
  CMachine* drive = DriveOf(wParam);
  // The fault overview is updated for any listed drive, the two alarm views only for the current
  // one.
  if (!IsMachineListed(drive)) return 0;
  if (IsCurrent(drive)) {
    if (g_pFormViewHistoryAlarm) g_pFormViewHistoryAlarm->UpdateToday();
    if (g_pFormviewAlarm) g_pFormviewAlarm->UpdateFaults();
  }
  if (g_pFormviewStatus) g_pFormviewStatus->UpdateFaults(drive);
  return 0;
}

LRESULT CDriveMessageDispatch::OnDriveLinkState(WPARAM wParam, LPARAM lParam) {
  // The identity reset and the snapshot refresh run even when no drive is current; the views need
  // one. The reset must come before CheckModelMismatches, so that a drive going offline withdraws
  // its own reported mismatch first.
  CMachine* drive = DriveOf(wParam);
  if (!IsMachineListed(drive)) return 0;
  const int state = static_cast<int>(lParam);
  // A drive that lost its link has its identity checked again when it comes back, so a drive
  // that reconnects with a wrong model is reported again.
  if (state == kConnOffline) drive->m_modelIdState = kUndecided;
  // The oscilloscope's receive thread reads link states from the snapshot only.
  RefreshOsciDriveSnapshot();
  if (*m_hooks.curMachine) {
    if (IsCurrent(drive)) {
      if (g_pFormviewAlarm) g_pFormviewAlarm->UpdateLinkState(state);
      if (g_pFormViewRunParam) g_pFormViewRunParam->UpdateLinkState(state);
    }
    if (g_pFormviewStatus) g_pFormviewStatus->UpdateLinkState(drive, state);
    if (m_hooks.setMachineLinkState) m_hooks.setMachineLinkState(drive, state);
    if (g_pOsciListBar) g_pOsciListBar->OnMachineLinkState(drive, state);
  }
  // A drive going offline, or coming online with a fitting model, may be the last one the
  // mismatch report waited for.
  CheckModelMismatches();
  return 0;
}

LRESULT CDriveMessageDispatch::OnDriveLinkLost(WPARAM wParam, LPARAM lParam) {
  CMachine* drive = DriveOf(wParam);
  // Only an lParam of 0 leads to Disconnect. The list test comes first because Disconnect works on
  // the drive itself.
  if (IsMachineListed(drive) && lParam == 0) drive->Disconnect();
  return 0;
}

LRESULT CDriveMessageDispatch::OnHiddenMode(WPARAM, LPARAM) {
  // Both parameters are ignored. Tree nodes and group tabs are refreshed in the same pass because
  // OpenNode leads from a node to its tab.
  if (g_pFormViewSelectPara) g_pFormViewSelectPara->RefreshRows();
  if (m_hooks.rebuildGroupNodes) m_hooks.rebuildGroupNodes();
  if (g_pAllParaTabPane) g_pAllParaTabPane->UpdateGroupTabs();
  return 0;
}

LRESULT CDriveMessageDispatch::OnDownloadProgress(WPARAM wParam, LPARAM lParam) {
  // To the progress of the transfer that drive runs, whichever window shows it.
  RouteTransferProgress(DriveOf(wParam), lParam);
  return 0;
}

LRESULT CDriveMessageDispatch::OnDriveMessage(WPARAM wParam, LPARAM lParam) {
  CMachine* drive = DriveOf(wParam);
  if (!IsMachineListed(drive)) return 0;
  // A mismatch is recorded on the drive and left to the dialog; it does not appear in the status
  // bar. The other kinds are shown as text.
  if (DecodeDriveMessage(lParam).kind == DriveMessageKind::ModelMismatch) {
    drive->m_modelIdState = kMismatchReported;
    CheckModelMismatches();
    return 0;
  }
  if (m_hooks.showPaneMessage) m_hooks.showPaneMessage(FormatDriveMessage(*drive, lParam));
  if (DecodeDriveMessage(lParam).kind == DriveMessageKind::Online) CheckModelMismatches();
  return 0;
}

// Drives that are not connected (never connected, or offline) wait for no identity. The report
// waits while any other connected drive is undecided; it is shown as soon as none is, also when
// the last one decided by fitting.
void CDriveMessageDispatch::CheckModelMismatches() {
  // The dialog's exec runs a nested event loop, so drive messages keep arriving and can lead back
  // here. The flag prevents a second dialog on top of the first.
  if (m_bTypeErrorShowing) return;
  bool reported = false;
  for (CMachine* d : g_DriveList) {
    if (d->m_modelIdState.load() == kMismatchReported) reported = true;
  }
  if (!reported) return;
  // Example: drive A has reported a mismatch and drive B is connected but undecided, so the
  // function returns without a dialog. If B then goes offline, OnDriveLinkState calls again, B is
  // skipped here and the dialog opens for A.
  for (CMachine* d : g_DriveList) {
    const int conn = d->m_connState.load();
    if (conn == kConnOffline || conn == kConnInitial) continue;
    if (d->m_modelIdState.load() == kUndecided) return;
  }
  m_bTypeErrorShowing = true;
  CDlgTypeError dlg(m_hooks.window);
  dlg.m_pDriveList = &g_DriveList;
  dlg.exec();
  m_bTypeErrorShowing = false;
}

LRESULT CDriveMessageDispatch::OnUnitInfo(WPARAM wParam, LPARAM) {
  CMachine* drive = DriveOf(wParam);
  // The drive only decides whether to refresh and is not passed on; which drive the view shows was
  // settled by BindModelViews.
  if (IsMachineListed(drive) && HasUnitView(drive) && g_pFormviewUnit) g_pFormviewUnit->UpdateValues();
  return 0;
}

LRESULT CDriveMessageDispatch::OnAlarmHandle(WPARAM wParam, LPARAM) {
  CMachine* drive = DriveOf(wParam);
  if (IsMachineListed(drive) && IsModel(drive, "ZQ5500") && g_pFormviewAlarmHandle) g_pFormviewAlarmHandle->UpdateToday();
  return 0;
}

LRESULT CDriveMessageDispatch::OnUnitState(WPARAM wParam, LPARAM) {
  CMachine* drive = DriveOf(wParam);
  if (!IsCurrent(drive) || !IsModel(drive, "ZQ5500") || !g_pViewControl) return 0;
  // The channel is read from the drive the panel shows, not from the sender, so the selection fits
  // the panel even if the two differ.
  if (CMachine* shown = g_pViewControl->GetMachine()) g_pViewControl->SetControlChannelIndex(shown->m_controlChannel.load());
  return 0;
}

LRESULT CDriveMessageDispatch::OnUnitState2(WPARAM wParam, LPARAM) {
  CMachine* drive = DriveOf(wParam);
  // Some drive must be current, but the sender need not be that one.
  if (!*m_hooks.curMachine || !IsMachineListed(drive)) return 0;
  if (IsModel(drive, "ZQ5500") && g_pViewControl) g_pViewControl->UpdateCabinetList();
  return 0;
}

LRESULT CDriveMessageDispatch::OnWriteResult(WPARAM wParam, LPARAM lParam) {
  CMachine* drive = DriveOf(wParam);
  if (IsMachineListed(drive) && m_hooks.samplingWriteReply) m_hooks.samplingWriteReply(drive, lParam);
  return 0;
}

LRESULT CDriveMessageDispatch::OnTreeListSelection(WPARAM, LPARAM) {
  if (!g_pAllParaTabPane) return 0;
  QTabWidget* tabs = ParaTabs();
  // A tab that does not implement IFormViewMould gives null. Null is still passed on as the
  // current group page, so the previous page does not stay current, and no code information is
  // shown.
  auto* page = tabs ? dynamic_cast<IFormViewMould*>(tabs->currentWidget()) : nullptr;
  g_pAllParaTabPane->SetCurrentGroupPage(page);
  if (page) page->ShowCodeInfo();
  return 0;
}

// ---- Drive selection ----

void CDriveMessageDispatch::SelectMachine(CMachine* drive) {
  // A reference to the frame's own field, so the assignment below changes what the frame and
  // IsCurrent see.
  CMachine*& current = *m_hooks.curMachine;
  if (!drive || drive == current) return;
  // The outgoing drive must be released before current is overwritten, since afterwards nothing
  // here points to it.
  if (current) {
    current->RearmCyclicReads();
    current->m_bSelected = 0;
  }
  // Must be set before CreateChildFrames, which returns at once when no drive is current and takes
  // the parameter window's caption from this field.
  current = drive;
  g_pCurMachine = drive;
  drive->m_bSelected = 1;
  drive->StartCyclicParaRead(kParaReadPeriodMs);

  if (g_pFormViewRunParam) g_pFormViewRunParam->SetMachine(drive);
  if (g_pFormViewHistoryStatus) {
    g_pFormViewHistoryStatus->SetBoundMachine(drive);
    g_pFormViewHistoryStatus->BuildColumns();
    // Without a record store the view keeps its new columns but is not asked for today's records.
    if (drive->m_pRecordStore.load()) g_pFormViewHistoryStatus->ShowToday();
  }
  CreateChildFrames(drive->GetModelName(), drive->GetVersion());
  // Has to follow CreateChildFrames: a view pointer that is still null here is skipped, and
  // selecting the same drive again returns early without binding it.
  BindWindowViews(drive);
  SetTitles(drive);
  ShowModelTabs(drive);
  if (m_hooks.updateStatusPaneVisibility) m_hooks.updateStatusPaneVisibility();
}

// The views bound after the document windows exist, in order; null unbinds them.
void CDriveMessageDispatch::BindWindowViews(CMachine* drive) {
  if (g_pAllParaTabPane) g_pAllParaTabPane->SetMachine(drive);
  if (g_pFormViewSelectPara) g_pFormViewSelectPara->SetMachine(drive);
  if (g_pFormviewModifyPara) g_pFormviewModifyPara->SetMachine(drive);
  if (g_pFormviewAlarm) g_pFormviewAlarm->SetMachine(drive);
  BindModelViews(drive);
  if (g_pOsciListBar) g_pOsciListBar->SetCurrentMachine(drive);
  if (g_pFormViewHistoryAlarm) g_pFormViewHistoryAlarm->SetMachine(drive);
  if (g_pViewControl) g_pViewControl->SetMachine(drive);
}

// The power-unit and alarm-handling views follow the current drive: a model without them
// leaves them bound to no drive, so that no later unit or alarm-handling message reaches a
// drive that is no longer current (and may be freed).
void CDriveMessageDispatch::BindModelViews(CMachine* drive) {
  // A ZQ5500 is bound to both views, a ZQ850 to the unit view only, and a null drive or another
  // model to neither.
  CMachine* unit = HasUnitView(drive) ? drive : nullptr;
  CMachine* alarmHandle = IsModel(drive, "ZQ5500") ? drive : nullptr;
  if (g_pFormviewUnit) g_pFormviewUnit->SetMachine(unit);
  if (g_pFormviewAlarmHandle) g_pFormviewAlarmHandle->SetMachine(alarmHandle);
}

void CDriveMessageDispatch::SetTitles(const CMachine* drive) {
  // Windows left open from an earlier drive are not created again, so the parameter window would
  // keep that drive's name without this. The control window keeps the caption it was created with.
  if (QMdiSubWindow* osci = *m_hooks.osciFrame) osci->setWindowTitle(Text("IDS_CMainFrame_str9"));
  if (QMdiSubWindow* param = *m_hooks.paramFrame) {
    param->setWindowTitle(QString::fromStdString(DriveName(drive) + GetLangText("IDS_CMainFrame_str10")));
  }
}

void CDriveMessageDispatch::ShowModelTabs(const CMachine* drive) {
  const bool alarmHandle = IsModel(drive, "ZQ5500");
  const bool unit = HasUnitView(drive);
  // Each tab is explicitly shown or hidden on every selection, which undoes the previous drive's
  // choice. For a ZQ850, tab 5 is hidden and tab 6 shown, and the two flags become false and true.
  auto show = [this](int tab, bool shown) {
    const auto& hook = shown ? m_hooks.showStatusTab : m_hooks.hideStatusTab;
    if (hook) hook(tab);
  };
  show(kAlarmHandleTab, alarmHandle);
  show(kUnitTab, unit);
  if (m_hooks.alarmHandleTabAllowed) *m_hooks.alarmHandleTabAllowed = alarmHandle;
  if (m_hooks.unitTabAllowed) *m_hooks.unitTabAllowed = unit;
}

void CDriveMessageDispatch::CreateChildFrames(const std::string& model, const std::string& version) {
  if (!*m_hooks.curMachine || !MdiArea()) return;
  // A window whose view nobody registered (its subsystem is not in the program) is passed over,
  // so that it does not keep the windows after it from opening.
  auto registered = [](enDocWindow which) { return static_cast<bool>(Factories()[static_cast<std::size_t>(which)]); };
  // The frame fields are QPointers, which turn null when their window is destroyed, so a closed
  // window is found missing here and an open one is kept.
  if (!*m_hooks.osciFrame && registered(enDocWindow::Osci)) {
    QMdiSubWindow* frame = CreateDocWindow(enDocWindow::Osci, model, version, GetLangText("IDS_CMainFrame_str9"));
    if (!frame) return;
    *m_hooks.osciFrame = frame;
  }
  // A window counts as missing when it does not exist (closed with the project's documents).
  if (!*m_hooks.paramFrame && registered(enDocWindow::Param)) {
    if (m_hooks.relabelMenus) m_hooks.relabelMenus();
    const std::string title = DriveName(*m_hooks.curMachine) + GetLangText("IDS_CMainFrame_str10");
    QMdiSubWindow* frame = CreateDocWindow(enDocWindow::Param, model, version, title);
    if (!frame) return;
    *m_hooks.paramFrame = frame;
  }
  if (!*m_hooks.controlFrame && registered(enDocWindow::Control)) {
    QMdiSubWindow* frame = CreateDocWindow(enDocWindow::Control, model, version, GetLangText("IDS_CMainFrame_str11"));
    if (!frame) return;
    *m_hooks.controlFrame = frame;
  }
}

// A view that cannot be made leaves this window and the later ones uncreated; the next
// selection tries again.
QMdiSubWindow* CDriveMessageDispatch::CreateDocWindow(enDocWindow which, const std::string& model,
                                                      const std::string& version, const std::string& caption) {
  const DocViewFactory& factory = Factories()[static_cast<std::size_t>(which)];
  // The view is made before the frame, so a failure leaves no empty window behind. MdiArea() is
  // used below without a test because CreateChildFrames has already checked it.
  QWidget* view = factory ? factory(model, version) : nullptr;
  if (!view) return nullptr;
  auto* frame = new CChildFrame;
  frame->setWidget(view);
  MdiArea()->addSubWindow(frame);
  frame->setWindowTitle(QString::fromStdString(caption));
  frame->showMaximized();
  return frame;
}

QMdiArea* CDriveMessageDispatch::MdiArea() const { return m_hooks.mdiArea ? m_hooks.mdiArea() : nullptr; }

void CDriveMessageDispatch::ActivateFrame(QMdiSubWindow* frame) {
  if (frame && MdiArea()) MdiArea()->setActiveSubWindow(frame);
}

void CDriveMessageDispatch::ShowParamPage(int page) {
  ActivateFrame(*m_hooks.paramFrame);
  if (!g_pAllParaTabPane) return;
  // Logical page numbers differ from tab positions, so the pane translates them. A negative result
  // leaves the current tab as it is, with the window already in front.
  const int tab = g_pAllParaTabPane->GetPageTabIndex(page);
  if (QTabWidget* tabs = ParaTabs(); tabs && tab >= 0) tabs->setCurrentIndex(tab);
}

void CDriveMessageDispatch::ShowEditView(CMachine* drive) {
  ShowParamPage(0);
  if (!g_pFormviewParaEdit || !IsMachineListed(drive)) return;
  // Returns early if the drive is already current; the tree is filled in either case, so this also
  // works as a refresh.
  SelectMachine(drive);
  g_pFormviewParaEdit->FillParamTree(drive, true);
  g_pFormviewParaEdit->OnExpandAll();
}

void CDriveMessageDispatch::OpenNode(int slot, int driveIndex) {
  // An index that gives no drive leaves both the selection and the windows unchanged.
  CMachine* drive = GetMachineAt(driveIndex);
  if (!drive) return;
  SelectMachine(drive);
  // The pane is shown before its tab is activated, so that the chosen tab ends up visible.
  auto statusTab = [this](int tab) {
    if (m_hooks.showStatusPane) m_hooks.showStatusPane();
    if (m_hooks.activateStatusTab) m_hooks.activateStatusTab(tab);
  };
  auto updatePane = [this] {
    if (m_hooks.updateStatusPaneVisibility) m_hooks.updateStatusPaneVisibility();
  };
  // Slots 13 to 62 are the 50 group nodes: each shows its group's page (logical page slot - 11).
  if (slot >= 13 && slot <= 62) {
    ShowParamPage(slot - 11);
    return;
  }
  // Slots do not follow tab order: slot 4 opens tab 1, slot 7 tab 0 and slot 12 tab 6, with tabs
  // numbered as in StatusTabOfCommand.
  switch (slot) {
    case 0:
    case 1: updatePane(); break;
    case 2:
    case 3:
      // Slots 2 and 3 give pages 0 and 1. The group pages follow without a gap, from 2 (slot 13)
      // to 51 (slot 62).
      ShowParamPage(slot - 2);
      updatePane();
      break;
    case 4: statusTab(1); break;
    case 5:
      if (m_hooks.showRunPane) m_hooks.showRunPane();
      break;
    case 6: statusTab(2); break;
    case 7: statusTab(0); break;
    case 8: statusTab(3); break;
    case 9: statusTab(4); break;
    case 10: ActivateFrame(*m_hooks.controlFrame); break;
    case 11: statusTab(5); break;
    case 12: statusTab(6); break;
    default:
      // A slot past the group nodes just brings the parameter window forward; a negative slot does
      // nothing beyond selecting the drive.
      if (slot > 62) ActivateFrame(*m_hooks.paramFrame);
      break;
  }
}

void CDriveMessageDispatch::ForgetMachine(CMachine* drive) {
  if (!drive || !IsCurrent(drive)) return;
  // Writes to the drive, so it must still exist at this point. A drive that is not current was
  // turned away above, and the views keep their binding.
  drive->m_bSelected = 0;
  UnbindViews();
  *m_hooks.curMachine = nullptr;
  g_pCurMachine = nullptr;
}

void CDriveMessageDispatch::UnbindViews() {
  // SelectMachine binds these two views itself, outside BindWindowViews, so they have to be
  // unbound separately. The history view is given null through both of its setters.
  if (g_pFormViewRunParam) g_pFormViewRunParam->SetMachine(nullptr);
  if (g_pFormViewHistoryStatus) {
    g_pFormViewHistoryStatus->SetMachine(nullptr);
    g_pFormViewHistoryStatus->SetBoundMachine(nullptr);
  }
  BindWindowViews(nullptr);
}
