/*
 * Builds the main window, keeps its bars and panes in step with the saved workspace, and takes
 * everything down again in a safe order. Construction runs from settings and style through
 * actions, bars and docks to the workspace, and only then opens the frame to drive messages and
 * queued work; destruction saves the workspace first, closes those entrances and then frees the
 * drives. The action map is the shared base: toolbars, the customise dialog and the saved layouts
 * all refer to commands by id and look the actions up there. Status messages run on their own
 * one-second timer.
 */
#include "app/shell/MainFrm.h"

#include "app/model/drive_list.h"
#include "app/model/drive_messages.h"
#include "app/model/language_text.h"
#include "app/model/machine.h"
#include "app/model/machine_list.h"
#include "app/model/settings.h"
#include "app/model/view_services.h"
#include "app/shell/AutoHidePanes.h"
#include "app/shell/drive_message_sink.h"
#include "app/shell/DlgToolbarCustomize.h"
#include "app/shell/FormViewPane.h"
#include "app/shell/KeloVantixApp.h"
#include "app/shell/MFCToolBarToolTip.h"
#include "app/shell/menu_text.h"
#include "app/shell/PaneRunParam.h"
#include "app/views/status/FormViewRunParam.h"
#include "app/shell/ProjectView.h"
#include "app/shell/command_ids.h"
#include "app/views/history/FormViewHistoryAlarm.h"
#include "app/shell/shell_message.h"
#include "app/shell/transfer_commands.h"
#include "filebase/ProjectAllFile.h"
#include "platform/message.h"

#include <QAction>
#include <QApplication>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QSettings>
#include <QStatusBar>
#include <QStyleFactory>
#include <QTimer>

#include <algorithm>

// Resources of a static library are registered by hand.
static void InitShellResources() { Q_INIT_RESOURCE(shell_icons); }

namespace {

constexpr int kDefaultAppLook = 208;
constexpr int kFaultHistoryTab = 4;
constexpr int kMessageTimeoutTicks = 10;  // cleared at the 11th tick
constexpr int kUpdateIntervalMs = 200;
constexpr const char* kWorkspaceGroup = "Workspace";

QString Lang(const char* key) { return QString::fromStdString(GetLangText(key)); }

// The message pane keeps the width it had at creation, shrinking only when the frame is
// narrower than that.
class CMessagePaneLabel : public QLabel {
 public:
  CMessagePaneLabel(int width, QWidget* parent) : QLabel(parent), m_width(width) {}
  QSize sizeHint() const override { return {m_width, QLabel::sizeHint().height()}; }
  // QLabel's own minimum width follows its text, so without the zero a long message would keep the
  // frame from being narrowed.
  QSize minimumSizeHint() const override { return {0, QLabel::minimumSizeHint().height()}; }

 private:
  int m_width;
};

}  // namespace

CMainFrame::CMainFrame(QWidget* parent) : WinMessageHost<QMainWindow>(parent) {
  InitShellResources();
  setObjectName("MainFrame");
  {
    // The scope ends this settings object before OnApplicationLook opens another one and writes
    // the same key.
    QSettings workspace(WORKSPACE_MAKER, WorkspaceName(g_strSoftTitle));
    m_nAppLook = workspace.value(QString(kWorkspaceGroup) + "/ApplicationLook", kDefaultAppLook).toInt();
  }
  if (!g_pProjectFile) g_pProjectFile = new CProjectAllFile();
  LoadSettings();

  std::string title = g_strSoftTitle;
  if (!g_strSoftVersion.empty()) title += " " + g_strSoftVersion;
  setWindowTitle(QString::fromStdString(title));

  // m_pLookGroup is still null at this point, so the call sets the style and leaves out
  // UpdateCommandUI, whose actions do not exist yet.
  OnApplicationLook(m_nAppLook);

  m_pMdiArea = new QMdiArea(this);
  m_pMdiArea->setObjectName("MdiArea");
  m_pMdiArea->setViewMode(QMdiArea::TabbedView);
  m_pMdiArea->setTabPosition(QTabWidget::North);
  m_pMdiArea->setTabShape(QTabWidget::Rounded);
  m_pMdiArea->setTabsClosable(false);
  m_pMdiArea->setTabsMovable(false);
  m_pMdiArea->setDocumentMode(true);
  setCentralWidget(m_pMdiArea);

  // The actions come before the bars: a toolbar drops, without a message, each command it finds no
  // action for.
  CreateActions();
  CreateMenuBar();
  CreateToolBar();
  CreateStatusBar();
  setDockOptions(QMainWindow::AnimatedDocks | QMainWindow::AllowTabbedDocks);
  CreateDockingPanes();
  RelabelMenus();
  // Restoring needs the toolbars and docks in place, because restoreState only arranges widgets
  // that already exist and carry the saved object names.
  LoadWorkspace();

  // Published only now, when the panes a drive message may touch have been built.
  m_hSink = platform::RegisterMessageSink(std::make_shared<DriveMessageSink>(this));
  g_hMainWnd = m_hSink;
  // The queued connection makes the work run later from the frame's own event loop, whichever
  // thread posts it, so posting never runs it inside the caller.
  SetUiPoster([this](std::function<void()> work) {
    QMetaObject::invokeMethod(this, std::move(work), Qt::QueuedConnection);
  });
  SetMessageBoxHook([this](const std::string& text) { ShowMessage(this, text); });
  SetEditViewShower([this](CMachine* drive) {
    if (m_pProjectPane) m_pProjectPane->SelectParameterListNode();
    m_driveMessages.ShowEditView(drive);
  });

  // Comes after LoadWorkspace, since the restored state may show or hide the status pane without
  // regard to which of its tabs are visible.
  UpdateStatusPaneVisibility();

  m_pUpdateTimer = new QTimer(this);
  connect(m_pUpdateTimer, &QTimer::timeout, this, &CMainFrame::UpdateCommandUI);
  m_pUpdateTimer->start(kUpdateIntervalMs);
  // Called once directly so that the commands are right before the first timer tick, 200 ms later.
  UpdateCommandUI();
}

CMainFrame::~CMainFrame() {
  m_bDestroying = true;
  m_pUpdateTimer->stop();
  // The base destructor hides the children, and the panes would report it to a frame that
  // is no longer one.
  for (QDockWidget* pane : {static_cast<QDockWidget*>(m_pProjectPane), static_cast<QDockWidget*>(m_pStatusPane),
                            static_cast<QDockWidget*>(m_pRunPane)})
    disconnect(pane, nullptr, this, nullptr);
  for (QMenu* menu : findChildren<QMenu*>()) disconnect(menu, nullptr, this, nullptr);
  // Must run while m_pAutoHide still exists; with a null pointer SaveWorkspace would leave the
  // list of auto-hidden panes unwritten.
  SaveWorkspace();
  delete m_pAutoHide;  // it follows the focus, which moves while the children go
  m_pAutoHide = nullptr;
  // Nothing may reach the frame any more once it goes: no drive message, no queued work.
  SetMessageBoxHook({});
  SetEditViewShower({});
  SetUiPoster({});
  // The global is cleared only if it still holds this frame's sink, so a handle published by
  // someone else stays.
  if (g_hMainWnd.load() == m_hSink) g_hMainWnd = nullptr;
  platform::UnregisterMessageSink(m_hSink);
  // The views and document windows are child widgets that live on until the base destructor, after
  // the drives are freed below, so they have to let go of the current drive first.
  ForgetMachine(m_pCurMachine);
  g_pCurMachine = nullptr;
  m_pCurMachine = nullptr;
  FreeAllMachines();
  delete g_pProjectFile;
  g_pProjectFile = nullptr;
}

QAction* CMainFrame::Action(int id) const {
  auto it = m_actions.find(id);
  return it == m_actions.end() ? nullptr : it->second;
}

// ---- Status bar ----

void CMainFrame::CreateStatusBar() {
  QStatusBar* bar = statusBar();
  bar->setObjectName("StatusBar");
  // The frame's own width is only the fallback. With a primary screen the message pane gets two
  // thirds of the available screen width, for example 1280 pixels of 1920.
  int clientWidth = width();
  if (QScreen* screen = QGuiApplication::primaryScreen()) clientWidth = screen->availableGeometry().width();
  auto* pane = new QWidget(bar);
  pane->setObjectName("MessagePaneBox");
  auto* layout = new QHBoxLayout(pane);
  layout->setContentsMargins(2, 0, 2, 0);
  layout->setSpacing(4);
  m_pMessageIcon = new QLabel(pane);
  m_pMessageIcon->setPixmap(QPixmap(":/shell/status_message.png"));
  m_pMessagePane = new CMessagePaneLabel(clientWidth * 2 / 3, pane);
  m_pMessagePane->setObjectName("MessagePane");
  m_pMessagePane->setStyleSheet("color: #FF0000;");
  layout->addWidget(m_pMessageIcon);
  layout->addWidget(m_pMessagePane, 1);
  bar->addPermanentWidget(pane);

  m_pMessageTimer = new QTimer(this);
  m_pMessageTimer->setInterval(1000);
  connect(m_pMessageTimer, &QTimer::timeout, this, &CMainFrame::OnTimer);
}

void CMainFrame::ShowPaneMessage(const std::string& text) {
  m_strMessageText = text;
  m_strMessageTip = text;
  m_pMessagePane->setText(QString::fromStdString(m_strMessageText));
  m_pMessagePane->setToolTip(QString::fromStdString(m_strMessageTip));
  m_nMessageTicks = 0;
  // A running timer is not restarted, only its count. The first tick after a replacing message can
  // therefore come at once, and the text stays for between 10 and 11 seconds instead of the full
  // 11.
  if (!m_bMessageTimerRunning) {
    m_pMessageTimer->start();
    m_bMessageTimerRunning = true;
  }
}

void CMainFrame::OnTimer() {
  if (++m_nMessageTicks <= kMessageTimeoutTicks) return;
  // The tooltip keeps the last message.
  m_strMessageText.clear();
  m_pMessagePane->clear();
  m_nMessageTicks = 0;
  m_bMessageTimerRunning = false;
  m_pMessageTimer->stop();
}

// ---- Panes ----

bool CMainFrame::CreateDockingPanes() {
  m_pProjectPane = new CProjectView(Lang("IDS_CMainFrame_str30"), this);
  m_pProjectPane->SetOpenNodeHandler([this](int slot, int driveIndex) { OpenNode(slot, driveIndex); });
  m_pStatusPane = new CFormViewPaneBack(Lang("IDS_CMainFrame_str31"), this);
  m_pStatusPane->View()->SetTabView(kFaultHistoryTab, new CFormViewHistoryAlarm);
  m_pRunPane = new CPaneRunParam(Lang("IDS_CMainFrame_str8"), this);
  m_pRunPane->SetView(new CFormViewRunParam);
  m_pProjectPane->resize(200, 200);
  m_pStatusPane->resize(200, 200);
  m_pRunPane->resize(260, 300);
  addDockWidget(Qt::LeftDockWidgetArea, m_pProjectPane);
  addDockWidget(Qt::BottomDockWidgetArea, m_pStatusPane);
  addDockWidget(Qt::RightDockWidgetArea, m_pRunPane);
  // Made after the three panes are docked, and before LoadWorkspace, which uses it to pin panes
  // away again.
  m_pAutoHide = new CAutoHidePanes(this);
  for (QDockWidget* pane : {static_cast<QDockWidget*>(m_pProjectPane), static_cast<QDockWidget*>(m_pStatusPane),
                            static_cast<QDockWidget*>(m_pRunPane)})
  {
    connect(pane, &QDockWidget::visibilityChanged, this, [this] { UpdateCommandUI(); });
    m_pAutoHide->AddPane(pane);
  }
  return true;
}

bool CMainFrame::IsPaneShown(const QDockWidget* pane) const {
  // Tests isHidden and not isVisible: while the frame itself is not on screen yet, a docked pane
  // is not visible, but it is not hidden either and must count as shown.
  return !pane->isHidden() || (m_pAutoHide && m_pAutoHide->IsAutoHidden(pane));
}

void CMainFrame::UpdateStatusPaneVisibility() {
  CFormViewPane* view = m_pStatusPane->View();
  if (view->AnyStatusTabVisible()) {
    if (!IsPaneShown(m_pStatusPane)) m_pStatusPane->show();
    return;
  }
  if (!IsPaneShown(m_pStatusPane)) return;
  // Auto-hide has to be switched off as well, because IsPaneShown still counts a pinned-away pane
  // as shown after a plain hide.
  m_pAutoHide->SetAutoHide(m_pStatusPane, false);
  m_pStatusPane->hide();
}

void CMainFrame::showEvent(QShowEvent* e) {
  WinMessageHost<QMainWindow>::showEvent(e);
  // The sizes are applied at most once, on the first show, and not at all when LoadWorkspace
  // restored a saved arrangement. Later shows keep what the user has set.
  if (!m_bPaneSizesPending) return;
  // The docks take their sizes once the frame has its own.
  m_bPaneSizesPending = false;
  resizeDocks({m_pProjectPane, m_pRunPane}, {200, 260}, Qt::Horizontal);
  resizeDocks({m_pStatusPane}, {200}, Qt::Vertical);
}

// ---- Visual style ----

void CMainFrame::OnApplicationLook(int id) {
  QApplication::setOverrideCursor(Qt::WaitCursor);
  m_nAppLook = id;
  // Every id gives the one look the program has.
  if (QStyle* style = QStyleFactory::create("Fusion")) QApplication::setStyle(style);
  update();
  QSettings workspace(WORKSPACE_MAKER, WorkspaceName(g_strSoftTitle));
  workspace.setValue(QString(kWorkspaceGroup) + "/ApplicationLook", id);
  QApplication::restoreOverrideCursor();
  // Null during the constructor's early call, before the actions are made.
  if (m_pLookGroup) UpdateCommandUI();
}

// ---- Workspace ----

void CMainFrame::LoadWorkspace() {
  QSettings workspace(WORKSPACE_MAKER, WorkspaceName(g_strSoftTitle));
  workspace.beginGroup(kWorkspaceGroup);
  const std::map<int, QAction*> actions = CommandActions();
  QAction* customise = Action(ID_VIEW_CUSTOMIZE);
  std::vector<int> mainAllowed(kMainToolbarButtons.begin(), kMainToolbarButtons.end());
  const std::string mainText = workspace.value("Toolbars/Main").toString().toStdString();
  // Replaces the default layout that CreateToolBar set. The allowed ids and the default go along
  // with the stored text, which may be empty on a first start.
  m_pToolBar->SetLayout(LoadToolbarLayout(mainText, mainAllowed, DefaultMainToolbarLayout()), actions, customise);
  const std::vector<int> userCommands = UserToolbarCommands();
  // The user toolbars have to be made before restoreState below, which places each one by its
  // object name, such as "ToolBar" followed by the id.
  for (int id = ID_USER_TOOLBAR_FIRST; id <= ID_USER_TOOLBAR_LAST; ++id) {
    const QString key = QString("Toolbars/User%1").arg(id);
    // The Name key marks an id as in use. A name that is present but empty still makes the
    // toolbar, titled with its id.
    if (!workspace.contains(key + "/Name")) continue;
    const std::string name = workspace.value(key + "/Name").toString().toStdString();
    CMFCToolBarToolTip* bar = MakeUserToolBar(id, name.empty() ? std::to_string(id) : name);
    const std::string text = workspace.value(key + "/Layout").toString().toStdString();
    bar->SetLayout(LoadToolbarLayout(text, userCommands, EmptyUserToolbarLayout(userCommands)), actions, customise);
  }
  const QByteArray state = workspace.value("MainFrame/State").toByteArray();
  // If there is no saved state, or Qt rejects it, the flag stays set and showEvent gives the panes
  // their first sizes.
  if (!state.isEmpty() && restoreState(state)) m_bPaneSizesPending = false;
  m_pAutoHide->RestoreAutoHidden(workspace.value("AutoHidePanes").toStringList());
  workspace.endGroup();
}

void CMainFrame::SaveWorkspace() const {
  QSettings workspace(WORKSPACE_MAKER, WorkspaceName(g_strSoftTitle));
  workspace.beginGroup(kWorkspaceGroup);
  workspace.setValue("MainFrame/State", saveState());
  if (m_pAutoHide) workspace.setValue("AutoHidePanes", m_pAutoHide->AutoHiddenNames());
  workspace.setValue("Toolbars/Main", QString::fromStdString(SaveToolbarLayout(m_pToolBar->Layout())));
  for (const auto& [id, bar] : m_userToolBars) {
    const QString key = QString("Toolbars/User%1").arg(id);
    // at() throws on a missing id; MakeUserToolBar fills both maps together, so each toolbar here
    // has a name.
    workspace.setValue(key + "/Name", QString::fromStdString(m_userToolBarNames.at(id)));
    workspace.setValue(key + "/Layout", QString::fromStdString(SaveToolbarLayout(bar->Layout())));
  }
  workspace.endGroup();
}

// ---- Toolbars ----

void CMainFrame::CreateToolBar() {
  m_pToolBar = new CMFCToolBarToolTip(Lang("IDS_CMainFrame_res124"), ID_VIEW_TOOLBAR, this);
  addToolBar(Qt::TopToolBarArea, m_pToolBar);
  m_pToolBar->SetLayout(DefaultMainToolbarLayout(), CommandActions(), Action(ID_VIEW_CUSTOMIZE));
}

CMFCToolBarToolTip* CMainFrame::MakeUserToolBar(int windowId, const std::string& name) {
  auto it = m_userToolBars.find(windowId);
  // An existing toolbar is renamed and reused, so its place in the frame and its object name, on
  // which the saved state depends, stay the same.
  if (it != m_userToolBars.end()) {
    it->second->setWindowTitle(QString::fromStdString(name));
    m_userToolBarNames[windowId] = name;
    return it->second;
  }
  auto* bar = new CMFCToolBarToolTip(QString::fromStdString(name), windowId, this);
  addToolBar(Qt::TopToolBarArea, bar);
  m_userToolBars[windowId] = bar;
  m_userToolBarNames[windowId] = name;
  return bar;
}

std::vector<CMFCToolBarToolTip*> CMainFrame::UserToolBars() const {
  std::vector<CMFCToolBarToolTip*> bars;
  for (const auto& [id, bar] : m_userToolBars) bars.push_back(bar);
  return bars;
}

std::vector<int> CMainFrame::UserToolbarCommands() const {
  // Every command of the menus, in menu order.
  std::vector<int> ids;
  // Held in a std::function so that it can call itself for the children of a popup. Separators,
  // the language placeholder and ids without an action are left out.
  std::function<void(std::span<const tagMenuEntry>)> walk = [&](std::span<const tagMenuEntry> entries) {
    for (const tagMenuEntry& e : entries) {
      if (e.id == kPopup) walk(e.children);
      else if (e.id != ID_SEPARATOR && e.id != ID_LANGUAGE_PLACEHOLDER && Action(e.id)) ids.push_back(e.id);
    }
  };
  walk(kMenuBar);
  return ids;
}

void CMainFrame::OnViewCustomize() {
  std::vector<tagToolbarEdit> edits;
  // The dialog works on copies of the layouts, so cancelling leaves the toolbars as they were.
  edits.push_back({ID_VIEW_TOOLBAR, m_pToolBar->windowTitle().toStdString(), m_pToolBar->Layout()});
  for (const auto& [id, bar] : m_userToolBars) edits.push_back({id, m_userToolBarNames[id], bar->Layout()});
  CDlgToolbarCustomize dlg(std::move(edits), UserToolbarCommands(),
                           [this](int id) -> std::pair<QString, QIcon> {
                             QAction* a = Action(id);
                             // A command without an action is listed by its number with an empty
                             // icon.
                             return a ? std::pair{StripMnemonics(a->text()), a->icon()} : std::pair{QString::number(id), QIcon()};
                           },
                           this);
  if (dlg.exec() == QDialog::Accepted) ApplyToolbarLayouts(dlg.Toolbars());
}

void CMainFrame::ApplyToolbarLayouts(const std::vector<tagToolbarEdit>& toolbars) {
  const std::map<int, QAction*> actions = CommandActions();
  QAction* customise = Action(ID_VIEW_CUSTOMIZE);
  for (const tagToolbarEdit& t : toolbars) {
    if (t.windowId == ID_VIEW_TOOLBAR) {
      m_pToolBar->SetLayout(t.layout, actions, customise);
    } else if (t.windowId >= ID_USER_TOOLBAR_FIRST && t.windowId <= ID_USER_TOOLBAR_LAST) {
      // Makes the toolbar if the id is new, otherwise renames it, then lays it out. Ids outside
      // the main and user toolbars are passed over.
      MakeUserToolBar(t.windowId, t.name)->SetLayout(t.layout, actions, customise);
    }
  }
  // Saved at once, so the new layouts do not depend on the frame being destroyed in the normal
  // way.
  SaveWorkspace();
}

std::map<int, QAction*> CMainFrame::CommandActions() const { return m_actions; }

void CMainFrame::OnWindowManager() {
  // The document windows by title; the chosen one is activated.
  const QList<QMdiSubWindow*> frames = m_pMdiArea->subWindowList();
  if (frames.isEmpty()) return;
  QMenu menu(this);
  for (QMdiSubWindow* frame : frames)
    menu.addAction(frame->windowTitle(), this, [this, frame] { m_pMdiArea->setActiveSubWindow(frame); });
  // exec blocks until the menu closes, so the menu can live on the stack. The area's geometry is
  // in the frame's coordinates, hence the frame's mapToGlobal.
  menu.exec(mapToGlobal(m_pMdiArea->geometry().center()));
}
