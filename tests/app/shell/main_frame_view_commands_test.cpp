// The main frame's view, layout, language, hidden-mode, help and exit commands on a frame in a
// scratch program folder.
#include "app/controls/ViewTree.h"
#include "app/model/machine.h"
#include "app/scope/osci_services.h"
#include "app/scope/osci_store.h"
#include "app/shell/DlgPass.h"
#include "app/shell/FormViewPane.h"
#include "app/shell/KeloVantixApp.h"
#include "app/shell/MainFrm.h"
#include "app/shell/PaneRunParam.h"
#include "app/shell/ProjectView.h"
#include "app/shell/access_code.h"
#include "app/shell/main_frame_commands.h"
#include "app/shell/password_store.h"
#include "dialog_controls.h"
#include "platform/profile.h"
#include "shell_fixture.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QTest>

#include <memory>

namespace {

// Hashing is made slow on purpose by its iteration count; a small count keeps the many code checks
// in these tests quick.
constexpr int kFewIterations = 1000;

// Runs each test on a visible frame with two languages, without a project and without an access
// code. Tests that need other settings drop the frame and call Use() again. Dialogs, message boxes
// and questions are answered by prepared handlers and logged, so no test waits for a user.
class FrameViewCommandsTest : public ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    QSettings(WORKSPACE_MAKER, "Test Title").clear();
    Use("");
  }
  void TearDown() override {
    // The frame is destroyed while the settings it ran with still stand. The globals after it
    // would otherwise leak into the next test, above all the login throttle, whose delay after a
    // wrong code would keep the next dialog's OK disabled.
    frame.reset();
    g_strProjectPath.clear();
    g_bHiddenMode = false;
    g_bOsciRunning = 0;
    theApp.m_bResetLayout = false;
    LoginThrottle().OnSuccess();
    SetDesktopOpenerForTest({});
    QSettings(WORKSPACE_MAKER, "Test Title").clear();
    ShellTest::TearDown();
  }
  // Two languages; settingLines go into [Setting].
  void Use(const std::string& settingLines) {
    // The extra lines land in [Setting] because it is the last section written, so each must end
    // with its own line break.
    Write("setting.ini", "[Setting]\nLanguage=EN\nSoftTitle=Test Title\nSoftVersion=V9\n" + settingLines);
    Write("Language/language.ini",
          "[LNAGUAGE]\nCOUNT=2\nLAN_1_NAME=English\nLAN_1_FILE=en.ini\nLAN_1_INDEX=EN\n"
          "LAN_2_NAME=Deutsch\nLAN_2_FILE=de.ini\nLAN_2_INDEX=DE\n");
    // KeyTexts opens the section, and the lines added behind it belong to the same one. They are
    // real texts because they carry a %s for the file name or, for the help key, the file name
    // itself.
    const std::string texts = KeyTexts({"IDS_CMainFrame_str15", "IDS_CMainFrame_str18", "IDS_CMainFrame_str33",
                                        "IDS_CMainFrame_str34", "IDS_CMainFrame_str37", "IDS_CMainFrame_cmd3",
                                        "IDS_CMainFrame_cmd3_damaged"}) +
                              "IDS_CMainFrame_cmd2=missing %s\nIDS_CMainFrame_help1=no viewer for %s\n"
                              "IDS_CDlghelp=Manual.html\n";
    Write("Language/en.ini", texts);
    // Both languages get identical texts, so a switch shows in the setting and in the current
    // language, not in captions.
    Write("Language/de.ini", texts);
    LoadLanguageList();
    SelectLanguage("");
    // The new frame is built before the assignment releases an old one. Callers reset the frame
    // first, as otherwise two would exist for a moment and the old one's end would come after the
    // new one's start.
    frame = std::make_unique<CMainFrame>();
    frame->m_nAccessCodeIterations = kFewIterations;
    frame->show();
  }
  std::string Setting(const std::string& key) {
    // The default cannot be mistaken for a stored value, so an absent key differs from an empty
    // one.
    return platform::GetProfileString(g_strSettingFile, SETTING_SECTION, key, "<missing>");
  }
  // F3 with the code typed into the access dialog.
  void EnterCode(const std::string& code) {
    // The handler must be in place before the command runs: the dialog is modal, and
    // OnHiddenModeEnter() returns only after it has closed.
    modals.Expect<CDlgPass>([code](CDlgPass* d) {
      for (QLineEdit* e : d->findChildren<QLineEdit*>()) e->setText(QString::fromStdString(code));
      d->accept();
    });
    frame->OnHiddenModeEnter();
    LoginThrottle().OnSuccess();  // the next try without the delay
  }

  std::unique_ptr<CMainFrame> frame;
  QuestionLog questions;
};

TEST_F(FrameViewCommandsTest, APlainAccessCodeIsHashedAndOnlyTheExactCodeOpensTheHiddenMode) {
  frame.reset();
  Use("HiddenModeAccessCode=83956\n");
  // The codes are compared exactly, so a trailing space or a missing last digit is refused. The
  // right code comes last and twice: the second entry finds the mode already on and must leave it
  // on without a message.
  const struct {
    const char* typed;
    bool on;
  } cases[] = {{"83956 ", false}, {"8395", false}, {"", false}, {"83956", true}, {"83956", true}};
  for (const auto& c : cases) {
    // Messages pile up over the loop, so they are cleared to compare just those of one attempt.
    messages.clear();
    EnterCode(c.typed);
    EXPECT_EQ(g_bHiddenMode.load(), c.on) << c.typed;
    EXPECT_EQ(MessageTexts(), c.on ? std::vector<std::string>{} : std::vector<std::string>{"IDS_CMainFrame_str15"})
        << c.typed;
    // The plain value was replaced by its hash at the first check.
    EXPECT_EQ(ClassifyStoredPassword(Setting(ACCESS_CODE_KEY)), enStoredPassword::Hash);
  }
  frame->OnHiddenModeLeave();
  EXPECT_FALSE(g_bHiddenMode.load());
  frame->OnHiddenModeLeave();  // already off: nothing
  EXPECT_FALSE(g_bHiddenMode.load());
}

TEST_F(FrameViewCommandsTest, AWrongCodeHoldsOkForTheLoginDelay) {
  frame.reset();
  Use("HiddenModeAccessCode=12345\n");
  // EnterCode() is not used here, since it resets the throttle after each try and would remove the
  // very delay this test looks for.
  modals.Expect<CDlgPass>([](CDlgPass* d) {
    for (QLineEdit* e : d->findChildren<QLineEdit*>()) e->setText("1");
    d->accept();
  });
  frame->OnHiddenModeEnter();
  // Starts as true so that the test also fails if the second dialog never opens and the handler
  // does not run.
  bool okEnabled = true;
  modals.Expect<CDlgPass>([&](CDlgPass* d) {
    okEnabled = d->findChild<QPushButton*>("buttonOk")->isEnabled();
    d->reject();
  });
  frame->OnHiddenModeEnter();
  EXPECT_FALSE(okEnabled);
}

TEST_F(FrameViewCommandsTest, F3WhileTheAccessDialogIsOpenOpensNoSecondOne) {
  frame.reset();
  Use("HiddenModeAccessCode=12345\n");
  int dialogs = 0;
  modals.Expect<CDlgPass>([&](CDlgPass* d) {
    ++dialogs;
    // Called from inside the dialog's own event loop, which is where a second F3 would arrive. A
    // second dialog would stack on the first one.
    frame->OnHiddenModeEnter();  // returns at once: the guard is set
    d->reject();
  });
  frame->OnHiddenModeEnter();
  EXPECT_EQ(dialogs, 1);
  EXPECT_FALSE(g_bHiddenMode.load());
}

// The dialog asks for the access code, as the manual and the refusal call it; once it closes,
// the frame is active again with the focus where it was, so F4 works at once.
TEST_F(FrameViewCommandsTest, TheAccessDialogAsksForTheCodeAndF4WorksRightAfterF3) {
  frame.reset();
  Use("HiddenModeAccessCode=12345\n");
  // Appended after the frame was built and the language selected, so the dialog has to look its
  // texts up when it opens. The lines fall into [String], the file's last section.
  std::ofstream(dir / "Language/en.ini", std::ios::app) << "IDS_CMainFrame_access1=Hidden mode\nIDS_CMainFrame_access2=Access code:\n";
  frame->activateWindow();
  QApplication::setActiveWindow(frame.get());
  QWidget* tree = frame->ProjectPane()->Tree();
  // F3 goes to a child widget, not the frame, so the test also shows that the shortcut works from
  // wherever the focus is.
  tree->setFocus();
  std::string caption, label;
  modals.Expect<CDlgPass>([&](CDlgPass* d) {
    caption = d->windowTitle().toStdString();
    label = Ctrl<QLabel>(d, CDlgPass::IDC_LABEL)->text().toStdString();
    for (QLineEdit* e : d->findChildren<QLineEdit*>()) e->setText("12345");
    d->accept();
  });
  QTest::keyClick(tree, Qt::Key_F3);
  EXPECT_EQ(caption, "Hidden mode");
  EXPECT_EQ(label, "Access code:");
  ASSERT_TRUE(g_bHiddenMode.load());
  EXPECT_TRUE(QTest::qWaitForWindowActive(frame.get(), 2000));  // the activation arrives as an event
  ASSERT_EQ(QApplication::focusWidget(), tree);
  // The key is sent to whatever holds the focus now, as a real key press would be; sending it to
  // the frame would hide a lost focus.
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_F4);
  EXPECT_FALSE(g_bHiddenMode.load());
}

TEST_F(FrameViewCommandsTest, WithoutAnAccessCodeTheHiddenModeCannotBeEntered) {
  // SetUp wrote no access code. That gets a message of its own, different from the one for a wrong
  // code.
  EnterCode("83956");
  EXPECT_FALSE(g_bHiddenMode.load());
  EXPECT_EQ(MessageTexts(), (std::vector<std::string>{"IDS_CMainFrame_cmd3"}));
}

// A stored code cut off inside its hash, or a hash form that does not parse, is no plain code:
// it opens nothing, says so, and stays as it is for the administrator to set anew.
TEST_F(FrameViewCommandsTest, ADamagedAccessCodeKeepsTheHiddenModeClosed) {
  // The list mixes mere beginnings of the hash form, down to its first letter, with forms that
  // lack fields, hold no hex digits, have a count of 0 or use other letter case. A one-letter
  // plain code "p" is thus treated as damaged too.
  for (const char* stored : {"pbkdf2-sh", "p", "pbkdf2-sha256$", "pbkdf2-sha256$600000$zz$zz",
                             "pbkdf2-sha256$0$00$00", "PBKDF2-SHA256$1000$0011$2233", "Pbkdf2"}) {
    frame.reset();
    Use(std::string("HiddenModeAccessCode=") + stored + "\n");
    // Typing the stored text itself would succeed if a damaged value were compared as a plain
    // code, so it is tried beside an ordinary code.
    for (const char* typed : {stored, "83956"}) {
      messages.clear();
      EnterCode(typed);
      EXPECT_FALSE(g_bHiddenMode.load()) << stored;
      EXPECT_EQ(MessageTexts(), std::vector<std::string>{"IDS_CMainFrame_cmd3_damaged"}) << stored;
    }
    EXPECT_EQ(Setting(ACCESS_CODE_KEY), stored);
    // The migration reports false and leaves the value untouched. Hashing it would turn the
    // damaged text into a valid code.
    EXPECT_FALSE(MigrateHiddenModeAccessCode(kFewIterations)) << stored;
    EXPECT_EQ(Setting(ACCESS_CODE_KEY), stored);
  }
}

// Reads the setting.ini beside the built program, not the scratch one, so it checks the real
// stored value with its real iteration count.
TEST(ShippedAccessCode, IsTheHashOfTheDefaultCode) {
  const std::string stored = platform::GetProfileString((BinDir() / "setting.ini").string(), SETTING_SECTION,
                                                        ACCESS_CODE_KEY, "");
  EXPECT_EQ(ClassifyStoredPassword(stored), enStoredPassword::Hash);
  EXPECT_TRUE(VerifyStoredPassword(stored, "83956"));
  EXPECT_FALSE(VerifyStoredPassword(stored, "83957"));
}

TEST_F(FrameViewCommandsTest, LanguageSwitchWritesTheLanguageAndEndsTheProgram) {
  ASSERT_EQ(g_LanguageList.size(), 2u);
  const int english = g_LanguageList[0]->menuId;
  const int german = g_LanguageList[1]->menuId;
  frame->OnLanguage(english);  // the current one: nothing
  EXPECT_TRUE(questions.asked.empty());

  // While the oscilloscope runs the switch stops at a message, before any question and before the
  // setting is written.
  g_bOsciRunning = 1;
  frame->OnLanguage(german);
  EXPECT_EQ(MessageTexts(), (std::vector<std::string>{"IDS_CMainFrame_str37"}));
  EXPECT_EQ(Setting("Language"), "EN");
  g_bOsciRunning = 0;

  questions.answers = {false};
  frame->OnLanguage(german);
  EXPECT_EQ(Setting("Language"), "EN");
  EXPECT_TRUE(frame->isVisible());

  // Yes writes the new language and closes the frame. The count of 2 below is made up of the No
  // and this Yes; choosing the current language and the attempt during sampling asked nothing.
  questions.answers = {true};
  frame->OnLanguage(german);
  EXPECT_EQ(Setting("Language"), "DE");
  EXPECT_FALSE(frame->isVisible());
  EXPECT_EQ(questions.asked.size(), 2u);  // no exit question: no project is open any more

  // The next start takes the language from setting.ini.
  frame.reset();
  // Goes through the same steps as a start: the list is freed and read again, and the empty
  // argument leaves the choice to the setting.
  FreeLanguageList();
  LoadLanguageList();
  SelectLanguage("");
  ASSERT_NE(g_pCurLanguage, nullptr);
  EXPECT_EQ(g_pCurLanguage->index, "DE");
}

TEST_F(FrameViewCommandsTest, ResetLayoutSetsTheFlagAndEndsTheProgram) {
  // The flag may only be set once the user has agreed. Set earlier, it would still be there after
  // a refusal and act at a later exit.
  g_bOsciRunning = 1;
  frame->OnResetLayout();
  EXPECT_FALSE(theApp.m_bResetLayout);
  g_bOsciRunning = 0;
  questions.answers = {false};
  frame->OnResetLayout();
  EXPECT_FALSE(theApp.m_bResetLayout);
  EXPECT_TRUE(frame->isVisible());
  questions.answers = {true};
  frame->OnResetLayout();
  EXPECT_TRUE(theApp.m_bResetLayout);
  EXPECT_FALSE(frame->isVisible());
}

TEST_F(FrameViewCommandsTest, ExitAsksOnlyWhileAProjectIsOpen) {
  g_strProjectPath = (dir / "P.zek").string();
  questions.answers = {false};
  frame->OnProjectExit();
  EXPECT_TRUE(frame->isVisible());
  EXPECT_EQ(questions.asked, (std::vector<std::string>{"IDS_CMainFrame_str18"}));
  // Without a project the exit goes straight through, so the number of questions stays at 1.
  g_strProjectPath.clear();
  frame->OnProjectExit();
  EXPECT_FALSE(frame->isVisible());
  EXPECT_EQ(questions.asked.size(), 1u);
}

// Records the oscilloscope view's stops in order.
class StopLog : public IFormviewOsciView {
 public:
  // Reports sampling at all times, so the exit has something to stop; the empty overrides are only
  // there to satisfy the interface.
  bool IsRunning() const override { return true; }
  void SetSavedEthSettings(int, int) override {}
  void OnMachineStopped(int) override {}
  void StopMachine(int) override {}
  void StopForExit() override { calls.push_back("local stop"); }
  void StopAll() override { calls.push_back("stop all drives"); }
  void RemoveMachineSlot(int) override {}
  std::vector<std::string> calls;
};

TEST_F(FrameViewCommandsTest, ExitTellsEverySamplingDriveToStopBeforeTheLocalStop) {
  StopLog view;
  g_pOsciView = &view;
  g_strProjectPath = (dir / "P.zek").string();
  questions.answers = {false};
  frame->OnProjectExit();
  EXPECT_TRUE(view.calls.empty());  // No: nothing stopped
  questions.answers = {true};
  frame->OnProjectExit();
  // The view is a local object, so the global pointer is cleared before it goes out of scope and
  // before the frame is destroyed in TearDown.
  g_pOsciView = nullptr;
  g_strProjectPath.clear();
  EXPECT_EQ(view.calls, (std::vector<std::string>{"stop all drives", "local stop"}));
  EXPECT_FALSE(frame->isVisible());
}

TEST_F(FrameViewCommandsTest, HidingEveryTabHidesTheStatusPaneAndOneTabShowsItAgain) {
  // The order matters: the entry at position t must toggle status tab t, because the loops use one
  // number for both.
  auto tabToggles = std::vector<void (CMainFrame::*)()>{
      &CMainFrame::OnViewTabAlarm,         &CMainFrame::OnViewTabSelectPara,  &CMainFrame::OnViewTabStatus,
      &CMainFrame::OnViewTabHistoryStatus, &CMainFrame::OnViewTabHistoryAlarm, &CMainFrame::OnViewTabAlarmHandle,
      &CMainFrame::OnViewTabUnit};
  CFormViewPane* view = frame->StatusPane()->View();
  // The toggles only flip a tab, so this brings all seven to visible first, whatever state they
  // start in.
  for (int t = 0; t < 7; ++t) {
    if (!view->IsStatusTabVisible(t)) (frame.get()->*tabToggles[static_cast<std::size_t>(t)])();
  }
  ASSERT_TRUE(frame->IsPaneShown(frame->StatusPane()));
  // The pane must still be shown before each toggle, so it disappears with the seventh tab and not
  // sooner.
  for (int t = 0; t < 7; ++t) {
    EXPECT_TRUE(frame->IsPaneShown(frame->StatusPane())) << t;
    (frame.get()->*tabToggles[static_cast<std::size_t>(t)])();
    EXPECT_FALSE(view->IsStatusTabVisible(t));
  }
  EXPECT_FALSE(frame->IsPaneShown(frame->StatusPane()));
  // The number in the key is the tab's position, so "pane_3" records the choice for the history
  // status tab.
  EXPECT_EQ(ReadWindowSetting("pane_3", ""), "false");
  frame->OnViewTabHistoryStatus();
  EXPECT_TRUE(frame->IsPaneShown(frame->StatusPane()));
  EXPECT_EQ(ReadWindowSetting("pane_3", ""), "true");

  // The pane command hides the pane and its tabs without changing the recorded choices.
  frame->OnViewStatusPane();
  EXPECT_FALSE(frame->IsPaneShown(frame->StatusPane()));
  EXPECT_EQ(ReadWindowSetting("pane_3", ""), "true");
  // Showing the pane again restores the tabs by their recorded choices: tab 3 was switched back
  // on, while tab 0 is still recorded as hidden.
  frame->OnViewStatusPane();
  EXPECT_TRUE(view->IsStatusTabVisible(3));
  EXPECT_FALSE(view->IsStatusTabVisible(0));
}

TEST_F(FrameViewCommandsTest, FullScreenGivesBackExactlyThePanesThatWereShown) {
  // One pane is hidden beforehand so that leaving full screen cannot pass by simply showing all of
  // them.
  frame->OnViewProjectPane();  // hidden
  ASSERT_FALSE(frame->IsPaneShown(frame->ProjectPane()));
  ASSERT_TRUE(frame->IsPaneShown(frame->RunPane()));
  frame->ToggleFullScreen();
  EXPECT_TRUE(frame->IsFullScreen());
  EXPECT_FALSE(frame->IsPaneShown(frame->RunPane()));
  frame->ToggleFullScreen();
  EXPECT_FALSE(frame->IsFullScreen());
  EXPECT_FALSE(frame->IsPaneShown(frame->ProjectPane()));
  EXPECT_TRUE(frame->IsPaneShown(frame->RunPane()));
}

TEST_F(FrameViewCommandsTest, TheUserManualOpensFromHelpAndAMissingOneIsNamed) {
  std::vector<std::string> opened;
  SetDesktopOpenerForTest([&](const QString& path) {
    opened.push_back(path.toStdString());
    return true;
  });
  frame->OnHelpUserManual();
  // The file is looked for before the desktop is asked, so the opener is not called for a manual
  // that does not exist.
  EXPECT_TRUE(opened.empty());
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_NE(MessageTexts()[0].find("missing "), std::string::npos);
  // The name matches the IDS_CDlghelp text of the test language, which decides what is opened.
  Write("Help/Manual.html", "<html></html>");
  frame->OnHelpUserManual();
  ASSERT_EQ(opened.size(), 1u);
  EXPECT_EQ(std::filesystem::path(opened[0]), std::filesystem::path(g_strAppDir) / "Help" / "Manual.html");
}

// No viewer could be started (no desktop handler, or it failed): said, naming the file, instead
// of nothing happening.
TEST_F(FrameViewCommandsTest, AManualThatNoViewerCanShowIsNamed) {
  Write("Help/Manual.html", "<html></html>");
  int tries = 0;
  // The comma expression counts the call and then returns false, the answer for a viewer that
  // could not be started.
  SetDesktopOpenerForTest([&](const QString&) { return ++tries, false; });
  frame->OnHelpUserManual();
  EXPECT_EQ(tries, 1);
  const std::string path = (std::filesystem::path(g_strAppDir) / "Help" / "Manual.html").lexically_normal().string();
  ASSERT_EQ(MessageTexts().size(), 1u);
  // "no viewer for " is 14 characters long, so the rest of the message is the path. Both sides are
  // compared as normalised paths, since separators may be written differently.
  EXPECT_EQ(std::filesystem::path(MessageTexts()[0].substr(14)).lexically_normal().string(), path);
  EXPECT_EQ(MessageTexts()[0].substr(0, 14), "no viewer for ");
}

}  // namespace

namespace {

// Every shipped language names a manual that is shipped.
TEST(ShippedUserManual, EachLanguageNamesAnHtmlFileInHelp) {
  for (const char* file : {"English.ini", "Deutsch.ini"}) {
    const std::string name =
        platform::GetProfileString((BinDir() / "Language" / file).string(), "String", "IDS_CDlghelp", "");
    // ".html" has 5 characters; requiring more than 5 keeps substr() within the text and rejects a
    // name that is nothing but the ending.
    EXPECT_TRUE(name.size() > 5 && name.substr(name.size() - 5) == ".html") << file << ": " << name;
    EXPECT_TRUE(std::filesystem::is_regular_file(BinDir() / "Help" / name)) << file << ": " << name;
  }
}

}  // namespace
