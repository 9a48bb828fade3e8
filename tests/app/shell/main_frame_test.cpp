// The main frame's bars, menus and commands: toolbar order, menu structure and captions, the
// language popup, enabling and check rules, prompts, the message pane, the visual style and
// the toolbar customisation kept in the workspace.
#include "app/model/drive_messages.h"
#include "app/shell/AutoHidePanes.h"
#include "app/shell/DlgToolbarCustomize.h"
#include "app/shell/FormViewPane.h"
#include "app/shell/MFCToolBarToolTip.h"
#include "app/shell/PaneRunParam.h"
#include "app/shell/ProjectView.h"
#include "app/shell/NewMachineDlg.h"
#include "app/shell/command_ids.h"
#include "app/shell/menu_text.h"
#include "main_frame_fixture.h"
#include "platform/message.h"

#include <QAction>
#include <QLabel>
#include <QMdiArea>
#include <QMenu>
#include <QMenuBar>
#include <QStatusBar>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>

#include <sstream>

namespace {

// A menu as text: "caption[id,id,|,sub[...]]" with the ids of the items.
std::string Describe(QMenu* menu) {
  // Submenus are described by recursion, so nesting shows as nested brackets. The title stands
  // before the bracket, and a submenu's own action adds no id. A menu "M" with items 1 and 2, a
  // separator and item 3 gives "M[1,2,|,3]".
  std::ostringstream out;
  out << menu->title().toStdString() << "[";
  bool first = true;
  for (QAction* a : menu->actions()) {
    if (!first) out << ",";
    first = false;
    if (a->isSeparator()) out << "|";
    else if (a->menu()) out << Describe(a->menu());
    else out << a->data().toInt();
  }
  out << "]";
  return out.str();
}

TEST_F(MainFrameTest, ToolbarHoldsTheButtonsInOrderAndTheCustomiseButton) {
  // The numbers are command ids in display order, with 0 for the gaps between groups. The last
  // pair, 0 and 126, is the customise button behind its gap; user toolbars end with the same pair.
  const std::vector<int> expected = {32841, 32840, 32784, 32783, 0,     32813, 32814, 32815, 32838, 0,
                                     134,   149,   220,   222,   0,     225,   150,   223,   0,     32816,
                                     32812, 0,     32785, 32839, 0,     126};
  EXPECT_EQ(Frame().MainToolBar()->ShownButtons(), expected);
  EXPECT_EQ(Frame().MainToolBar()->windowTitle(), "IDS_CMainFrame_res124");
  EXPECT_EQ(Frame().Action(ID_VIEW_CUSTOMIZE)->text(), "IDS_CMainFrame_res125");
}

TEST_F(MainFrameTest, MenuBarFollowsTheMenuStructureWithItsCaptions) {
  QList<QAction*> popups = Frame().menuBar()->actions();
  // An ASSERT, because the loop below indexes exactly five popups and would read past the list if
  // one were absent.
  ASSERT_EQ(popups.size(), 5);
  const char* expected[] = {
      "IDS_MENU_FILE[32813,32814,32815,32838,|,32839]",
      "IDS_MENU_VIEW[134,225,IDS_MENU_VIEW_TOTAL[32885,222,220,149,150,223,32879,32881],|,59392,59393,"
      "IDS_MENU_VIEW_LAN[291]]",
      "IDS_MENU_OPERATE[32816,32812,32854,32890,|,32837]",
      "IDS_MENU_CON[32841,32840,|,32784,32783]",
      "IDS_MENU_HELP[57664,32900,32785]",
  };
  for (int p = 0; p < 5; ++p) EXPECT_EQ(Describe(popups[p]->menu()), expected[p]);

  // Captions are the bare keys, except for exit, whose menu text gains a "(&X)" behind the key's
  // text. Its tooltip, checked in another test, comes without that suffix.
  struct Caption {
    int id;
    const char* text;
  } captions[] = {
      {32813, "IDS_Pro_NEW"}, {32814, "IDS_Pro_OPEN"}, {32815, "IDS_Pro_CLOSE"}, {32838, "IDS_FILE_SAVE_AS"},
      {32839, "IDS_APP_EXIT(&X)"}, {134, "IDS_VIEW_CLASSVIEW"}, {149, "IDS_VIEW_OUTPUTWND"},
      {220, "IDS_VIEW_OUTPUTALARM"}, {222, "IDS_VIEW_OUTPUTSELECTPARA"}, {225, "IDS_VIEW_RUNPARA"},
      {150, "IDS_VIEW_PROPERTIESWND"}, {223, "IDS_VIEW_HistoryAlarm"}, {32879, "IDS_VIEW_OUTPUTALARMHANDLE"},
      {32881, "IDS_VIEW_OUTPUTUNIT"}, {59392, "IDS_VIEW_TOOLBAR"}, {59393, "IDS_VIEW_STATUS_BAR"},
      {32885, "IDS_MENU_VIEW_TOTAL"}, {32816, "IDS_FUNCCODE_COMPARE"}, {32812, "IDS_FUNCCODE_FIND"},
      {32837, "IDS_OPERATOR_RESETVIEW"}, {32854, "IDS_SOFT_SET"}, {32890, "IDS_PASSWORD"},
      {32841, "IDS_MENU_OPERATE_ADD"}, {32840, "IDS_MENU_OPERATE_DEL"}, {32783, "IDS_MENU_OPERATE_OFFLINE"},
      {32784, "IDS_MENU_OPERATE_ONLINE"}, {57664, "IDS_MENU_HELP_ABOUT"}, {32900, "IDS_MENU_HELP_USER"},
      {32785, "IDS_MENU_HELP_HELP"},
  };
  for (const Caption& c : captions) EXPECT_EQ(Frame().Action(c.id)->text().toStdString(), c.text) << c.id;
}

TEST_F(MainFrameTest, LanguagePopupListsTheLanguagesWithTheCurrentOneChecked) {
  // The list is loaded before the first Frame() call, because the language popup is filled from
  // it. All three entries share one text file, so the current language can only be told by its
  // index, here "DE", and not by its texts.
  Write("Language/language.ini",
        "[LNAGUAGE]\nCOUNT=3\nLAN_1_NAME=English\nLAN_1_FILE=en.ini\nLAN_1_INDEX=EN\n"
        "LAN_2_NAME=Deutsch\nLAN_2_FILE=en.ini\nLAN_2_INDEX=DE\nLAN_3_NAME=Third\nLAN_3_FILE=en.ini\nLAN_3_INDEX=XX\n");
  LoadLanguageList();
  SelectLanguage("DE");
  QMenu* view = Frame().menuBar()->actions()[1]->menu();
  // Position 6 follows from the View menu's structure: 134, 225, the totals submenu, a separator,
  // 59392 and 59393 take positions 0 to 5. An item inserted before the language popup shifts this
  // number.
  QMenu* languages = view->actions()[6]->menu();
  ASSERT_NE(languages, nullptr);
  std::vector<std::pair<int, std::string>> items;
  for (QAction* a : languages->actions()) items.emplace_back(a->data().toInt(), a->text().toStdString());
  EXPECT_EQ(items, (std::vector<std::pair<int, std::string>>{{291, "English"}, {292, "Deutsch"}, {293, "Third"}}));
  // Menu ids count up from 291 in list order, so the third language, at position 2, gets 293. The
  // same number is kept in the list entry, where the language command finds it.
  EXPECT_EQ(g_LanguageList[2]->menuId, 293);
  EXPECT_FALSE(Frame().Action(291)->isChecked());
  EXPECT_TRUE(Frame().Action(292)->isChecked());
  EXPECT_FALSE(Frame().Action(293)->isChecked());
}

TEST_F(MainFrameTest, EnabledStatesWithNoProjectOneDriveAndTwo) {
  // Commands that need an open project, and delete, which needs a second drive.
  const std::vector<int> open = {32815, 32838, 32841, 32784, 32783, 32816, 32812, 32785};
  // These stay enabled in all three cases. An id that gains a condition has to move to the other
  // list or get its own check.
  const std::vector<int> always = {32813, 32814, 32854, 32890, 32837, 32839, 134, 225, 32885, 220, 222, 149,
                                   150,   223,   32770, 32843, 32900, 32904, 126, 131, 59392, 59393, 57664,
                                   207,   219,   102,   32782};
  struct Case {
    const char* name;
    bool project;
    int drives;
  } cases[] = {{"no project", false, 0}, {"one drive", true, 1}, {"two drives", true, 2}};
  // The cases must be ordered by rising drive count: drives are only added inside the loop, so a
  // later case with fewer drives would still see the earlier ones.
  for (const Case& c : cases) {
    // A non-empty path alone makes a project count as open here; the file itself is not created.
    g_strProjectPath = c.project ? (dir / "p.zek").string() : std::string();
    while (static_cast<int>(g_DriveList.size()) < c.drives) g_DriveList.push_back(new CMachine("NONE", "", false));
    Frame().UpdateCommandUI();
    for (int id : open) EXPECT_EQ(Frame().Action(id)->isEnabled(), c.project) << c.name << " " << id;
    for (int id : always) EXPECT_TRUE(Frame().Action(id)->isEnabled()) << c.name << " " << id;
    // Delete stays disabled with 0 and 1 drives and becomes enabled with 2, although a project is
    // open in the one-drive case as well.
    EXPECT_EQ(Frame().Action(ID_MACHINE_DELETE)->isEnabled(), c.drives > 1) << c.name;
  }
  // The tab toggles of tabs 5 and 6 follow their allowed flags.
  Frame().m_bAlarmHandleTabAllowed = false;
  // Changing a flag does nothing to the actions by itself; they take the new state at the next
  // UpdateCommandUI(). Only the first flag is off at this point, so the unit toggle must still be
  // enabled, which shows that the two flags work independently.
  Frame().UpdateCommandUI();
  EXPECT_FALSE(Frame().Action(ID_VIEW_TAB_ALARMHANDLE)->isEnabled());
  EXPECT_TRUE(Frame().Action(ID_VIEW_TAB_UNIT)->isEnabled());
  Frame().m_bUnitTabAllowed = false;
  Frame().UpdateCommandUI();
  EXPECT_FALSE(Frame().Action(ID_VIEW_TAB_UNIT)->isEnabled());
}

TEST_F(MainFrameTest, CheckMarksFollowPanesTabsAndBars) {
  CMainFrame& f = Frame();
  f.show();
  f.UpdateCommandUI();
  // With a cleared workspace every pane, status tab and bar starts out shown, so every toggle
  // starts out checked.
  for (int id : {134, 225, 32885, 220, 222, 149, 150, 223, 32879, 32881, 59392, 59393})
    EXPECT_TRUE(f.Action(id)->isChecked()) << id;
  // The pane and the tab are hidden directly, past their commands. The marks must therefore come
  // from the real state of the widgets and not from a count of how often a command ran.
  f.RunPane()->hide();
  g_pFormViewPane->HideStatusTab(2);
  f.Action(ID_VIEW_TOOLBAR)->trigger();
  f.UpdateCommandUI();
  EXPECT_FALSE(f.Action(ID_VIEW_RUNPARA_PANE)->isChecked());
  EXPECT_FALSE(f.Action(ID_VIEW_TAB_STATUS)->isChecked());
  EXPECT_FALSE(f.Action(ID_VIEW_TOOLBAR)->isChecked());
  EXPECT_TRUE(f.MainToolBar()->isHidden());
  EXPECT_TRUE(f.Action(ID_VIEW_PROJECT_PANE)->isChecked());
}

TEST(MenuText, MnemonicsAreStrippedWhereALabelIsShownAsItStands) {
  // A doubled "&" stands for one literal "&", and a single one is dropped even at the end of the
  // text. A bracketed mnemonic is removed whole, with the space before it, only when it ends the
  // label: "Beenden (&B)" becomes "Beenden", while "(&X) first" keeps its bracket and loses just
  // the "&".
  const struct {
    const char* label;
    const char* shown;
  } cases[] = {
      {"&New project...", "New project..."}, {"D&isconnect all drives", "Disconnect all drives"},
      {"Save &&exit", "Save &exit"},         {"Exit(&X)", "Exit"},
      {"Beenden (&B)", "Beenden"},           {"Tom && &Jerry", "Tom & Jerry"},
      {"No mark", "No mark"},                {"Trailing &", "Trailing "},
      {"(&X) first", "(X) first"},           {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(StripMnemonics(c.label).toStdString(), c.shown) << c.label;
}

// Menu items keep their mnemonics; the tooltips, prompts and the add-drive dialog's title made
// from the same texts show none.
TEST_F(MainFrameTest, TooltipsPromptsAndTitlesShowNoMnemonics) {
  // The "[String]" header is cut from KeyTexts so that the three real labels and the echoed keys
  // form one section. Those three keys then occur twice, and the expectations hold only if the
  // first occurrence wins, so the overrides must stay in front.
  UseLanguage("", "[String]\nIDS_Pro_NEW=&New project...\nIDS_MENU_OPERATE_OFFLINE=D&isconnect all drives\n"
                  "IDS_MENU_OPERATE_ADD=&Add drives...\n" +
                      KeyTexts(kFrameKeys).substr(std::string("[String]\n").size()));
  CMainFrame& f = Restart();
  EXPECT_EQ(f.Action(ID_PROJECT_NEW)->text(), "&New project...");
  EXPECT_EQ(f.Action(ID_PROJECT_NEW)->toolTip(), "New project...");
  EXPECT_EQ(f.Action(ID_PROJECT_NEW)->statusTip(), "New project...");
  EXPECT_EQ(f.Action(ID_MACHINE_DISCONNECT_ALL)->text(), "D&isconnect all drives");
  EXPECT_EQ(f.Action(ID_MACHINE_DISCONNECT_ALL)->toolTip(), "Disconnect all drives");
  EXPECT_EQ(f.Action(ID_MACHINE_ADD)->toolTip(), "Add drives...");
  // The dialog takes its title from the same text as the add command, which carries a mnemonic
  // here, so it needs the same stripping.
  CNewMachineDlg addDrives;
  EXPECT_EQ(addDrives.windowTitle(), "Add drives...");
}

TEST_F(MainFrameTest, TooltipsAndPromptsComeFromTheCommandKeys) {
  CMainFrame& f = Frame();
  EXPECT_EQ(f.Action(ID_MACHINE_ADD)->toolTip(), "IDS_MENU_OPERATE_ADD");
  EXPECT_EQ(f.Action(ID_MACHINE_ADD)->statusTip(), "IDS_MENU_OPERATE_ADD");
  // Exit has a tooltip but no prompt.
  EXPECT_EQ(f.Action(ID_PROJECT_EXIT)->toolTip(), "IDS_APP_EXIT");
  EXPECT_EQ(f.Action(ID_PROJECT_EXIT)->statusTip(), "");
  EXPECT_EQ(f.Action(ID_VIEW_TAB_HISTORYSTATUS)->statusTip(), "IDS_VIEW_PROPERTIESWND");

  // Hovering a button shows its prompt; the exit button and leaving the toolbar clear it.
  f.resize(1600, 900);
  f.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&f));
  // Looks the button widget up at each call by its command id, so the test does not depend on
  // button positions.
  auto button = [&f](int id) { return f.MainToolBar()->widgetForAction(f.Action(id)); };
  QTest::mouseMove(button(ID_MACHINE_ADD));
  EXPECT_EQ(f.statusBar()->currentMessage(), "IDS_MENU_OPERATE_ADD");
  QTest::mouseMove(button(ID_PROJECT_EXIT));
  EXPECT_EQ(f.statusBar()->currentMessage(), "");
  QTest::mouseMove(button(ID_FUNCCODE_FIND));
  EXPECT_EQ(f.statusBar()->currentMessage(), "IDS_FUNCCODE_FIND");
  QTest::mouseMove(f.MdiArea());
  EXPECT_EQ(f.statusBar()->currentMessage(), "");
}

TEST(CommandKeys, OscilloscopeToolbarKeysFollowTheirRule) {
  struct Case {
    int id;
    const char* key;
  } cases[] = {{32797, "IDS_OSC_TOOL_START_Str"}, {32811, "IDS_OSC_TOOL_FAULT_Str"},
               {32804, "IDS_OSC_TOOL_SELECT_Str"}, {32844, "IDS_OSC_TOOL_OPEN_Str"},
               {32846, "IDS_OSC_TOOL_FULL_Str"},  {32906, "IDS_OSC_TOOL_PRINT_Str"},
               {32908, "IDS_OSC_TOOL_COLORSET_Str"}};
  for (const Case& c : cases) {
    ASSERT_NE(ToolTipKeyOf(c.id), nullptr) << c.id;
    EXPECT_STREQ(ToolTipKeyOf(c.id), c.key);
  }
  // These ids lie just outside the ranges or in their gaps: 32796 is one below the first button,
  // 32905 and 32909 enclose the last group, and 32812 + 100 is 32912. A rule that simply accepted
  // everything between the lowest and highest id would fail on 32847 and 32905.
  for (int id : {32796, 32812 + 100, 32847, 32905, 32909, 0}) EXPECT_EQ(ToolTipKeyOf(id), nullptr) << id;
}

TEST_F(MainFrameTest, MessagePaneClearsAtTheEleventhTick) {
  CMainFrame& f = Frame();
  f.ShowPaneMessage("first");
  EXPECT_EQ(f.MessagePane()->text(), "first");
  EXPECT_TRUE(f.MessageTimerRunning());
  // OnTimer() is called directly, so the test waits for no real time. After these 5 ticks the
  // second message must set the count back to 0; if it did not, the sixth of the following ticks
  // would already be the eleventh and clear the new text too early.
  for (int i = 0; i < 5; ++i) f.OnTimer();
  f.ShowPaneMessage("second");  // restarts the count only
  EXPECT_EQ(f.MessageTicks(), 0);
  for (int i = 0; i < 10; ++i) f.OnTimer();
  EXPECT_EQ(f.MessagePane()->text(), "second");
  // The eleventh tick empties the pane and stops the timer, but the tooltip keeps the last message
  // so that it can still be read.
  f.OnTimer();
  EXPECT_EQ(f.MessagePane()->text(), "");
  EXPECT_EQ(f.MessagePane()->toolTip(), "second");
  EXPECT_FALSE(f.MessageTimerRunning());
}

TEST_F(MainFrameTest, StatusMessagePaneIsTwoThirdsOfTheWidthAndRed) {
  CMainFrame& f = Frame();
  f.showMaximized();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&f));
  // The multiplication comes before the integer division, as the other order could lose up to a
  // pixel or two: a width of 1000 gives 666 this way and 2 * 333 = 666 or less otherwise.
  const int expected = QGuiApplication::primaryScreen()->availableGeometry().width() * 2 / 3;
  EXPECT_EQ(f.MessagePane()->sizeHint().width(), expected);
  EXPECT_NE(f.MessagePane()->styleSheet().indexOf("#FF0000"), -1);
}

TEST_F(MainFrameTest, VisualStyleIsKeptInTheWorkspace) {
  // 208 is the style used when the workspace holds none, which SetUp made sure of by clearing it.
  EXPECT_EQ(Frame().ApplicationLook(), 208);
  EXPECT_TRUE(Frame().Action(208)->isChecked());
  Frame().Action(215)->trigger();
  EXPECT_EQ(Frame().ApplicationLook(), 215);
  // Nothing but the workspace links the two frames, so the style must have been stored by then and
  // read back while the new frame was built. The looks exclude each other: checking 215 has to
  // clear 208.
  CMainFrame& again = Restart();
  EXPECT_EQ(again.ApplicationLook(), 215);
  EXPECT_TRUE(again.Action(215)->isChecked());
  EXPECT_FALSE(again.Action(208)->isChecked());
}

TEST_F(MainFrameTest, ToolbarCustomisationIsKeptInTheWorkspace) {
  std::vector<tagToolbarEdit> edits = {{ID_VIEW_TOOLBAR, "main", DefaultMainToolbarLayout()}};
  CDlgToolbarCustomize dlg(edits, {32813, 32814, 32839}, [](int id) { return std::pair{QString::number(id), QIcon()}; });
  // Positions count hidden buttons too. The layout starts 32841, 32840, 32784, 32783; hiding
  // position 1 and moving position 0 down gives 32840 (hidden), 32841, 32784, 32783. The shown
  // order is then 32841, 32784, 32783, which the check below expects.
  dlg.SetShown(1, false);  // delete drives hidden
  dlg.Move(0, +1);         // add drives after connect... after the hidden delete button
  // The new toolbar becomes the one being edited, so the next SetShown() counts in the offered
  // commands 32813, 32814, 32839 and not in the main toolbar.
  ASSERT_TRUE(dlg.AddUserToolbar("Mine"));
  dlg.SetShown(2, true);  // exit on the user toolbar
  Frame().ApplyToolbarLayouts(dlg.Toolbars());

  // Used for the frame that was edited and again for its successor, so applying and storing are
  // held to the same result. A failed ASSERT leaves only the lambda, not the test.
  auto check = [](CMainFrame* f) {
    std::vector<int> shown = f->MainToolBar()->ShownButtons();
    ASSERT_GE(shown.size(), 3u);
    EXPECT_EQ((std::vector<int>{shown[0], shown[1], shown[2]}), (std::vector<int>{32841, 32784, 32783}));
    ASSERT_EQ(f->UserToolBars().size(), 1u);
    EXPECT_EQ(f->UserToolBars()[0]->WindowId(), ID_USER_TOOLBAR_FIRST);
    EXPECT_EQ(f->UserToolBars()[0]->windowTitle(), "Mine");
    EXPECT_EQ(f->UserToolBars()[0]->ShownButtons(), (std::vector<int>{32839, 0, 126}));
  };
  check(&Frame());
  check(&Restart());  // as at the next start
}

TEST(ToolbarLayout, SavedTextIsReadBackLeniently) {
  const std::vector<int> allowed = {1, 2, 3};
  const tagToolbarLayout fallback = {{{1, true}, {2, true}, {3, true}}};
  // The text holds "id:shown" pairs. In "9:1,2:1,2:0,x:1,1:7" the 9 is not allowed, the first
  // entry for 2 wins, x is no number and 7 does not count as shown, which leaves 2 shown and 1 and
  // 3 hidden. The id 0 is accepted without being in the allowed list and is not added when absent.
  // Only a text without a single usable entry yields the fallback.
  struct Case {
    const char* name;
    const char* text;
    std::vector<std::pair<int, bool>> expected;
  } cases[] = {
      {"round trip", "3:1,0:1,1:0,2:1", {{3, true}, {0, true}, {1, false}, {2, true}}},
      {"missing command appended hidden", "2:1", {{2, true}, {1, false}, {3, false}}},
      {"unknown and repeated ids dropped", "9:1,2:1,2:0,x:1,1:7", {{2, true}, {1, false}, {3, false}}},
      {"nothing usable", "garbage", {{1, true}, {2, true}, {3, true}}},
      {"empty", "", {{1, true}, {2, true}, {3, true}}},
  };
  for (const Case& c : cases) {
    tagToolbarLayout layout = LoadToolbarLayout(c.text, allowed, fallback);
    std::vector<std::pair<int, bool>> got;
    for (const auto& b : layout.buttons) got.emplace_back(b.id, b.shown);
    EXPECT_EQ(got, c.expected) << c.name;
  }
  tagToolbarLayout layout = LoadToolbarLayout("3:1,0:1,1:0,2:1", allowed, fallback);
  EXPECT_EQ(SaveToolbarLayout(layout), "3:1,0:1,1:0,2:1");
  // The layout has four entries, so position 0 cannot go up and position 3 cannot go down. Both
  // moves are refused with false instead of wrapping round.
  EXPECT_FALSE(MoveToolbarButton(layout, 0, -1));
  EXPECT_FALSE(MoveToolbarButton(layout, 3, +1));
}

TEST_F(MainFrameTest, AtMostTenUserToolbars) {
  CDlgToolbarCustomize dlg({{ID_VIEW_TOOLBAR, "main", DefaultMainToolbarLayout()}}, {32813},
                           [](int id) { return std::pair{QString::number(id), QIcon()}; });
  // A toolbar without a name is refused and uses up none of the ten places, as the ten additions
  // that follow all succeed.
  EXPECT_FALSE(dlg.AddUserToolbar(""));
  for (int i = 0; i < 10; ++i) EXPECT_TRUE(dlg.AddUserToolbar("t" + std::to_string(i)));
  EXPECT_FALSE(dlg.AddUserToolbar("eleventh"));
  // The tenth toolbar gets the last id of the range, so the limit of ten and the id range have to
  // be changed together.
  EXPECT_EQ(dlg.Toolbars().back().windowId, ID_USER_TOOLBAR_LAST);
}

TEST_F(MainFrameTest, DriveMessagesAndUiWorkReachTheFrame) {
  CMainFrame& f = Frame();
  ASSERT_NE(g_hMainWnd.load(), nullptr);
  int seen = 0;
  f.OnMessage(WM_DRIVE_STATUS, [&seen](WPARAM, LPARAM l) -> LRESULT {
    seen = static_cast<int>(l);
    return 0;
  });
  // Both calls only queue their work and return true once it is accepted. The handler and the
  // function run in processEvents(), so checking the results before it would be too early.
  EXPECT_TRUE(PostMessage(g_hMainWnd.load(), WM_DRIVE_STATUS, 0, 77));
  bool ran = false;
  EXPECT_TRUE(PostToUiThread([&ran] { ran = true; }));
  QCoreApplication::processEvents();
  EXPECT_EQ(seen, 77);
  EXPECT_TRUE(ran);
  // Destroying the frame clears the global handle, and from then on work for the UI thread is
  // refused with false instead of being queued for a window that is gone. The reference f is dead
  // after this line.
  frame.reset();
  EXPECT_EQ(g_hMainWnd.load(), nullptr);
  EXPECT_FALSE(PostToUiThread([] {}));
}

TEST_F(MainFrameTest, DocumentAreaShowsTabsOnTopThatCannotBeClosed) {
  QMdiArea* area = Frame().MdiArea();
  EXPECT_EQ(area->viewMode(), QMdiArea::TabbedView);
  EXPECT_EQ(area->tabPosition(), QTabWidget::North);
  EXPECT_FALSE(area->tabsClosable());
  EXPECT_FALSE(area->tabsMovable());
  EXPECT_EQ(Frame().windowTitle(), "Test Title V9");
}

TEST_F(MainFrameTest, PanesAreClosableAndMovableButNeverFloat) {
  CMainFrame& f = Frame();
  struct Case {
    QDockWidget* pane;
    Qt::DockWidgetArea area;
    const char* caption;
  } cases[] = {{f.ProjectPane(), Qt::LeftDockWidgetArea, "IDS_CMainFrame_str30"},
               {f.StatusPane(), Qt::BottomDockWidgetArea, "IDS_CMainFrame_str31"},
               {f.RunPane(), Qt::RightDockWidgetArea, "IDS_CMainFrame_str8"}};
  for (const Case& c : cases) {
    EXPECT_EQ(f.dockWidgetArea(c.pane), c.area) << c.caption;
    EXPECT_EQ(c.pane->windowTitle(), c.caption);
    // The features are compared as a whole, so a floatable flag added to any pane fails here as
    // well.
    EXPECT_EQ(c.pane->features(), QDockWidget::DockWidgetClosable | QDockWidget::DockWidgetMovable);
  }
}

TEST_F(MainFrameTest, PaneAutoHidesToATabAndSlidesIn) {
  CMainFrame& f = Frame();
  f.resize(1200, 800);
  f.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&f));
  CAutoHidePanes* autoHide = f.AutoHide();
  QDockWidget* pane = f.ProjectPane();
  auto* pin = pane->findChild<QToolButton*>("PinButton");
  ASSERT_NE(pin, nullptr);
  QTest::mouseClick(pin, Qt::LeftButton);
  EXPECT_TRUE(autoHide->IsAutoHidden(pane));
  EXPECT_TRUE(pane->isHidden());
  QToolButton* tab = autoHide->TabOf(pane);
  ASSERT_NE(tab, nullptr);
  EXPECT_EQ(tab->text(), "IDS_CMainFrame_str30");
  // Pinned away still counts as shown for the pane command's check mark.
  f.UpdateCommandUI();
  EXPECT_TRUE(f.Action(ID_VIEW_PROJECT_PANE)->isChecked());

  QTest::mouseClick(tab, Qt::LeftButton);
  EXPECT_TRUE(autoHide->IsSlidIn(pane));
  EXPECT_FALSE(pane->isHidden());
  // A second click on the tab slides it out; so does the focus going elsewhere.
  QTest::mouseClick(tab, Qt::LeftButton);
  EXPECT_TRUE(pane->isHidden());
  // The focus only moves inside an active window. Without this the run pane would not become the
  // focus widget, and the project pane would have no focus change to react to.
  QApplication::setActiveWindow(&f);
  autoHide->SlideIn(pane);
  EXPECT_FALSE(pane->isHidden());
  f.RunPane()->widget()->setFocusPolicy(Qt::StrongFocus);
  f.RunPane()->widget()->setFocus();
  // Confirms that the focus really moved, so that the hidden pane below can be put down to it.
  ASSERT_EQ(QApplication::focusWidget(), f.RunPane()->widget());
  EXPECT_TRUE(pane->isHidden());
  EXPECT_FALSE(autoHide->IsSlidIn(pane));

  // Kept at the next start, and pinned back in place from there.
  CMainFrame& again = Restart();
  QDockWidget* restored = again.ProjectPane();
  EXPECT_TRUE(again.AutoHide()->IsAutoHidden(restored));
  EXPECT_TRUE(restored->isHidden());
  again.AutoHide()->SetAutoHide(restored, false);
  // Pinning back shows the pane at once and removes its tab, so TabOf() has none to return.
  EXPECT_FALSE(restored->isHidden());
  EXPECT_EQ(again.AutoHide()->TabOf(restored), nullptr);
}

}  // namespace
