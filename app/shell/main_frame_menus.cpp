// The main frame's actions (one per command id), the menu bar built from its structure and
// relabelled from the language texts, the language popup, and the one update function that
// applies every enabling and check rule.
#include "app/model/language_text.h"
#include "app/model/machine_list.h"
#include "app/model/settings.h"
#include "app/shell/AboutDlg.h"
#include "app/shell/FormViewPane.h"
#include "app/shell/MFCToolBarToolTip.h"
#include "app/shell/MainFrm.h"
#include "app/shell/PaneRunParam.h"
#include "app/shell/ProjectView.h"
#include "app/shell/command_ids.h"
#include "app/shell/menu_text.h"

#include <QAction>
#include <QActionGroup>
#include <QMenu>
#include <QMenuBar>
#include <QStatusBar>

namespace {

QString Lang(const char* key) { return QString::fromStdString(GetLangText(key)); }

struct tagCommandHandler {
  int id;
  void (CMainFrame::*handler)();
};

// CreateActions makes one action for each row. A null handler leaves the action unconnected, so
// triggering it does nothing, but it still stands in m_actions and takes part in relabelling and
// updating.
constexpr tagCommandHandler kHandlers[] = {
    {ID_PROJECT_NEW, &CMainFrame::OnProjectNew},
    {ID_PROJECT_OPEN, &CMainFrame::OnProjectOpen},
    {ID_PROJECT_CLOSE, &CMainFrame::OnProjectClose},
    {ID_PROJECT_SAVE_AS, &CMainFrame::OnProjectSaveAs},
    {ID_PROJECT_EXIT, &CMainFrame::OnProjectExit},
    {ID_MACHINE_ADD, &CMainFrame::OnMachineAdd},
    {ID_MACHINE_DELETE, &CMainFrame::OnMachineDelete},
    {ID_MACHINE_CONNECT_ALL, &CMainFrame::OnConnectAll},
    {ID_MACHINE_DISCONNECT_ALL, &CMainFrame::OnDisconnectAll},
    {ID_FUNCCODE_COMPARE, &CMainFrame::OnCompareDefaults},
    {ID_FUNCCODE_FIND, &CMainFrame::OnFindFunctionCode},
    {ID_SOFT_SET, &CMainFrame::OnSoftwareSettings},
    {ID_LOGIN_PASSWORD, &CMainFrame::OnLoginPassword},
    {ID_OPERATOR_RESETVIEW, &CMainFrame::OnResetLayout},
    {ID_VIEW_PROJECT_PANE, &CMainFrame::OnViewProjectPane},
    {ID_VIEW_RUNPARA_PANE, &CMainFrame::OnViewRunParaPane},
    {ID_VIEW_STATUS_PANE, &CMainFrame::OnViewStatusPane},
    {ID_VIEW_TAB_ALARM, &CMainFrame::OnViewTabAlarm},
    {ID_VIEW_TAB_SELECTPARA, &CMainFrame::OnViewTabSelectPara},
    {ID_VIEW_TAB_STATUS, &CMainFrame::OnViewTabStatus},
    {ID_VIEW_TAB_HISTORYSTATUS, &CMainFrame::OnViewTabHistoryStatus},
    {ID_VIEW_TAB_HISTORYALARM, &CMainFrame::OnViewTabHistoryAlarm},
    {ID_VIEW_TAB_ALARMHANDLE, &CMainFrame::OnViewTabAlarmHandle},
    {ID_VIEW_TAB_UNIT, &CMainFrame::OnViewTabUnit},
    {ID_HIDDEN_MODE_ENTER, &CMainFrame::OnHiddenModeEnter},
    {ID_HIDDEN_MODE_LEAVE, &CMainFrame::OnHiddenModeLeave},
    {ID_HELP_CONTEXT, &CMainFrame::OnHelpContext},
    {ID_HELP_USER_MANUAL, &CMainFrame::OnHelpUserManual},
    {ID_OSC_FULLSCREEN, &CMainFrame::OnOscFullScreen},
    {ID_VIEW_CUSTOMIZE, &CMainFrame::OnViewCustomize},
    // The indicator of the message pane and 32782 have empty handlers; 221 has none.
    {ID_INDICATOR_MESSAGE, nullptr},
    {ID_COMMAND_32782, nullptr},
    {ID_COMMAND_221, nullptr},
};

struct tagShortcut {
  int id;
  Qt::Key key;
};
// Each id here needs a row in kHandlers too: CreateActions looks the action up in m_actions and
// uses it without a null test.
constexpr tagShortcut kShortcuts[] = {
    {ID_HIDDEN_MODE_ENTER, Qt::Key_F3},
    {ID_HIDDEN_MODE_LEAVE, Qt::Key_F4},
    {ID_HELP_CONTEXT, Qt::Key_F1},
    {ID_OSC_FULLSCREEN, Qt::Key_F11},
};

}  // namespace

// Runs before the menus are filled and the texts are set: FillMenu leaves out an id that has no
// action, and RelabelActions uses some actions without testing them.
void CMainFrame::CreateActions() {
  auto make = [this](int id) {
    auto* action = new QAction(this);
    action->setData(id);
    action->setObjectName(QString("Command%1").arg(id));
    const QIcon icon(QString(":/shell/icons/cmd_%1.png").arg(id));
    // An icon made from a missing resource reports no sizes, so a command without a picture keeps
    // none.
    if (!icon.availableSizes().isEmpty()) action->setIcon(icon);
    // Commands outside the menus still answer their shortcuts.
    addAction(action);
    // m_actions is the one index by command id; relabelling and UpdateCommandUI both walk it, so
    // an action left out would get neither text nor state.
    m_actions[id] = action;
    return action;
  };
  for (const tagCommandHandler& h : kHandlers) {
    QAction* action = make(h.id);
    // The row is captured by value, so the connection does not depend on the loop variable.
    if (h.handler) connect(action, &QAction::triggered, this, [this, h] { (this->*h.handler)(); });
  }
  for (const tagShortcut& s : kShortcuts) {
    m_actions[s.id]->setShortcut(QKeySequence(s.key));
    m_actions[s.id]->setShortcutContext(Qt::WindowShortcut);
  }
  connect(make(ID_APP_ABOUT), &QAction::triggered, this, [this] {
    CAboutDlg about(this);
    about.exec();
  });
  connect(make(ID_WINDOW_MANAGER), &QAction::triggered, this, &CMainFrame::OnWindowManager);
  // isHidden tells whether the bar itself was hidden, whatever the state of the main window, so
  // passing it to setVisible flips the bar. CommandContext reads the same property, and the update
  // after it brings the menu's check mark into line.
  connect(make(ID_VIEW_TOOLBAR), &QAction::triggered, this,
          [this] { m_pToolBar->setVisible(m_pToolBar->isHidden()); UpdateCommandUI(); });
  connect(make(ID_VIEW_STATUS_BAR), &QAction::triggered, this,
          [this] { statusBar()->setVisible(statusBar()->isHidden()); UpdateCommandUI(); });
  m_pLookGroup = new QActionGroup(this);
  m_pLookGroup->setExclusive(true);
  // The ids must be consecutive, since the style number comes from the distance to the first:
  // ID_VIEW_APPLOOK_FIRST + 2 is shown as "Style 3".
  for (int id = ID_VIEW_APPLOOK_FIRST; id <= ID_VIEW_APPLOOK_LAST; ++id) {
    QAction* action = make(id);
    action->setText(QString("Style %1").arg(id - ID_VIEW_APPLOOK_FIRST + 1));
    m_pLookGroup->addAction(action);
    connect(action, &QAction::triggered, this, [this, id] { OnApplicationLook(id); });
  }
}

void CMainFrame::CreateMenuBar() {
  QMenuBar* bar = menuBar();
  bar->setObjectName("MenuBar");
  QFont font("Arial");
  font.setStyleHint(QFont::SansSerif);
  font.setPixelSize(15);
  bar->setFont(font);
  // Titles stay empty until RelabelMenus sets them. It pairs m_popups with kMenuBar by index, so
  // the popups must be stored in the order of the table.
  for (const tagMenuEntry& popup : kMenuBar) {
    QMenu* menu = bar->addMenu(QString());
    m_popups.push_back(menu);
    FillMenu(menu, popup.children.data(), popup.children.size());
  }
}

// Adds one level of the menu structure and calls itself for nested popups. An id that is neither a
// special entry nor a known action adds nothing.
void CMainFrame::FillMenu(QMenu* menu, const tagMenuEntry* entries, std::size_t count) {
  menu->setToolTipsVisible(false);
  // Each menu refreshes the command states just before it opens, so changes that did not call
  // UpdateCommandUI themselves still show correctly.
  connect(menu, &QMenu::aboutToShow, this, &CMainFrame::UpdateCommandUI);
  for (std::size_t i = 0; i < count; ++i) {
    const tagMenuEntry& e = entries[i];
    if (e.id == ID_SEPARATOR) {
      menu->addSeparator();
    } else if (e.id == kPopup) {
      QMenu* sub = menu->addMenu(QString());
      // The caption's key stays with the submenu as a property, so RelabelMenus can fetch its text
      // again after a language change.
      sub->setProperty("captionKey", e.key);
      // The language popup is recognised by its key; any other nested popup goes to
      // m_pStatusTabsMenu, where the last one wins. A further nested popup would need its own
      // pointer to be relabelled.
      if (std::string(e.key) == "IDS_MENU_VIEW_LAN") m_pLanguageMenu = sub;
      else m_pStatusTabsMenu = sub;
      FillMenu(sub, e.children.data(), e.children.size());
    } else if (e.id == ID_LANGUAGE_PLACEHOLDER) {
      // This entry is not put in m_actions. It holds the place until FillLanguageMenu clears the
      // menu and adds the real languages.
      menu->addAction(QStringLiteral("Language"))->setData(e.id);
    } else if (QAction* action = Action(e.id)) {
      menu->addAction(action);
    }
  }
}

void CMainFrame::RelabelActions() {
  for (const auto& [id, action] : m_actions) {
    // An action without a menu key keeps the text it has, as the numbered styles do.
    if (const char* key = MenuKeyOf(id)) action->setText(Lang(key));
    const char* tipKey = ToolTipKeyOf(id);
    const QString tip = tipKey ? StripMnemonics(Lang(tipKey)) : QString();
    // With an empty tip Qt shows the action's own text instead, so a command without a tip key
    // still has a tooltip.
    action->setToolTip(tip);
    action->setStatusTip(HasPrompt(id) ? tip : QString());
  }
  // Exit shows its key's text with the mnemonic X added.
  Action(ID_PROJECT_EXIT)->setText(Lang("IDS_APP_EXIT") + "(&X)");
  // Like the text of Exit, these are set after the loop, so they replace any text it gave the same
  // actions.
  Action(ID_VIEW_CUSTOMIZE)->setText(Lang("IDS_CMainFrame_res125"));
  Action(ID_WINDOW_MANAGER)->setText(Lang("IDS_CMainFrame_res131"));
  m_pToolBar->setWindowTitle(Lang("IDS_CMainFrame_res124"));
}

void CMainFrame::RelabelMenus() {
  for (std::size_t p = 0; p < m_popups.size(); ++p) m_popups[p]->setTitle(Lang(kMenuBar[p].key));
  for (QMenu* sub : {m_pStatusTabsMenu, m_pLanguageMenu})
    if (sub) sub->setTitle(Lang(sub->property("captionKey").toByteArray().constData()));
  RelabelActions();
  // This makes new language actions with no check state yet, so UpdateCommandUI has to come after
  // it.
  FillLanguageMenu();
  UpdateCommandUI();
}

void CMainFrame::FillLanguageMenu() {
  if (!m_pLanguageMenu) return;
  for (QAction* old : m_languageActions) {
    // The id is read from the action and its map entry removed before the delete; otherwise
    // UpdateCommandUI would later walk over a dangling pointer.
    m_actions.erase(old->data().toInt());
    delete old;
  }
  m_languageActions.clear();
  m_pLanguageMenu->clear();
  int i = 0;
  for (const auto& language : g_LanguageList) {
    // Ids follow the order of g_LanguageList: the third language gets ID_LANGUAGE_FIRST + 2.
    const int id = ID_LANGUAGE_FIRST + i++;
    auto* action = new QAction(QString::fromStdString(language->name), this);
    action->setData(id);
    action->setObjectName(QString("Command%1").arg(id));
    // CommandContext reports this id for the current language, which ties the language to its menu
    // entry.
    language->menuId = id;
    connect(action, &QAction::triggered, this, [this, id] { OnLanguage(id); });
    m_pLanguageMenu->addAction(action);
    m_languageActions.push_back(action);
    m_actions[id] = action;
  }
}

tagCommandContext CMainFrame::CommandContext() const {
  tagCommandContext c;
  // A project is open while its file path is known (cleared by every close).
  c.projectOpen = !g_strProjectPath.empty();
  c.driveCount = static_cast<int>(g_DriveList.size());
  c.projectPaneVisible = IsPaneShown(m_pProjectPane);
  c.runPaneVisible = IsPaneShown(m_pRunPane);
  c.statusPaneVisible = IsPaneShown(m_pStatusPane);
  // Without the form view pane every status tab counts as hidden.
  for (int t = 0; t < kStatusTabCount; ++t)
    c.tabVisible[static_cast<std::size_t>(t)] = g_pFormViewPane && g_pFormViewPane->IsStatusTabVisible(t);
  c.alarmHandleTabAllowed = m_bAlarmHandleTabAllowed;
  c.unitTabAllowed = m_bUnitTabAllowed;
  c.toolbarVisible = !m_pToolBar->isHidden();
  c.statusBarVisible = !statusBar()->isHidden();
  c.appLook = m_nAppLook;
  c.currentLanguageId = g_pCurLanguage ? g_pCurLanguage->menuId : 0;
  return c;
}

void CMainFrame::UpdateCommandUI() {
  // The update can be asked for while the frame is still being built or already being taken down.
  // CommandContext uses the toolbar without a null test, so it must exist by then.
  if (m_bDestroying || !m_pToolBar || !m_pProjectPane) return;
  // One snapshot serves the whole loop, so all commands are judged by the same state.
  const tagCommandContext context = CommandContext();
  for (const auto& [id, action] : m_actions) {
    const tagCommandUi ui = CommandUi(id, context);
    if (action->isEnabled() != ui.enabled) action->setEnabled(ui.enabled);
    if (ui.checkable) {
      if (!action->isCheckable()) action->setCheckable(true);
      // setChecked emits toggled but not triggered, so bringing a check mark into line here does
      // not run the command's handler.
      if (action->isChecked() != ui.checked) action->setChecked(ui.checked);
    }
  }
}
