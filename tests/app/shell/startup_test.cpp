// Start-up in its fixed order, in this process against program folders of our own, and the
// real program started as child processes.
#include "app/model/table_loading.h"
#include "app/model/table_parsers.h"
#include "app/shell/DlgLoadResult.h"
#include "app/shell/DlgLoading.h"
#include "app/shell/KeloVantixApp.h"
#include "app/shell/MainFrm.h"
#include "app/shell/access_code.h"
#include "app/shell/command_ids.h"
#include "app/shell/password_store.h"
#include "app/shell/qt_translations.h"
#include "platform/profile.h"
#include "shell_fixture.h"

#include <unistd.h>

#include <QLockFile>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QSettings>
#include <QTest>

#include <chrono>
#include <fstream>
#include <functional>
#include <thread>

namespace {

namespace fs = std::filesystem;

// Runs start-up inside the test process. Each test prepares the program folder, announces the
// dialogs it expects and then calls InitInstance, which reports by its return value, the caught
// messages and the main frame pointer.
class StartupTest : public ShellTest {
 protected:
  void TearDown() override {
    // The application ends before the base class frees the languages and tables and deletes the
    // folder. This also runs after a start that failed.
    app.ExitInstance();
    ShellTest::TearDown();
  }
  // The shipped run-time folder (tables, languages, setting.ini) copied into the test folder.
  void CopyShippedData() {
    // Unlike LoadShippedTables, this only copies; loading is left to InitInstance, so a test can
    // damage a file in between.
    for (const char* part : {"Database", "Language"})
      fs::copy(BinDir() / part, dir / part, fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    fs::copy_file(BinDir() / "setting.ini", dir / "setting.ini", fs::copy_options::overwrite_existing);
  }
  // The failure list is answered with the button; shown must be false when it only appears
  // if some shipped table fails.
  void ClickOnModal(const char* button, bool shown = true) {
    // The dialog is modal and blocks InitInstance, so the click has to be registered beforehand.
    // Only the pointer to the button name is kept; callers pass literals, which live long enough.
    auto click = [button](CDlgLoadResult* dlg) {
      QTest::mouseClick(dlg->findChild<QPushButton*>(button), Qt::LeftButton);
    };
    if (shown) {
      modals.Expect<CDlgLoadResult>(click);
    } else {
      modals.ExpectMaybe<CDlgLoadResult>(click);
    }
  }

  CKeloVantixApp app;
};

// Each case breaks start-up before any translated text is available, so the message and the title
// "Error" are fixed English. The last case lists one language but gives it no LAN_1_FILE, which
// counts as no language at all.
TEST_F(StartupTest, FailuresBeforeTheLanguageIsKnown) {
  struct Case {
    const char* name;
    const char* setting;      // null: no setting.ini
    const char* languageList;
    const char* text;
  } cases[] = {
      {"no setting.ini", nullptr, "[LNAGUAGE]\nCOUNT=1\nLAN_1_NAME=E\nLAN_1_FILE=en.ini\nLAN_1_INDEX=EN\n",
       "[setting.ini] not found!"},
      {"no language listed", "[Setting]\nLanguage=EN\n", "[LNAGUAGE]\nCOUNT=0\n", "Load language file failed!"},
      {"only incomplete entries", "[Setting]\n", "[LNAGUAGE]\nCOUNT=1\nLAN_1_NAME=E\nLAN_1_INDEX=EN\n",
       "Load language file failed!"},
  };
  for (const Case& c : cases) {
    // The previous case may have written a setting.ini; without the removal the case with a null
    // setting would find it.
    fs::remove(dir / "setting.ini");
    if (c.setting) Write("setting.ini", c.setting);
    Write("Language/language.ini", c.languageList);
    // The hook collects messages for the whole test, so the count of one below holds only if each
    // case starts empty.
    messages.clear();
    // A new application per case, so that nothing kept by one failed start reaches the next.
    CKeloVantixApp local;
    EXPECT_FALSE(local.InitInstance(dir.string())) << c.name;
    ASSERT_EQ(messages.size(), 1u) << c.name;
    EXPECT_EQ(messages[0].text.toStdString(), c.text) << c.name;
    EXPECT_EQ(messages[0].title, "Error") << c.name;
    EXPECT_EQ(messages[0].icon, QMessageBox::Critical) << c.name;
    EXPECT_EQ(local.GetMainFrame(), nullptr);
    local.ExitInstance();
  }
}

TEST_F(StartupTest, SecondInstanceEndsWithItsMessage) {
  UseLanguage("PALO=\n", KeyTexts({"IDS_CKeloVantixApp_str1", FUNCODE_GROUP_MARKER_KEY, FUNCODE_SPECIAL_MARKER_KEY}));
  // The test plays the first instance by holding the lock itself. The path is made from the title,
  // and "Test Title" is the SoftTitle that UseLanguage writes into setting.ini, so both sides name
  // the same file.
  QLockFile first(SingleInstanceLockPath("Test Title"));
  // A timeout of 0 tries once without waiting; if the lock cannot be had, the rest of the test
  // would prove nothing.
  ASSERT_TRUE(first.tryLock(0));
  EXPECT_FALSE(app.InitInstance(dir.string()));
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0].text, "IDS_CKeloVantixApp_str1");
  EXPECT_EQ(messages[0].title, "Test Title");
  EXPECT_EQ(messages[0].icon, QMessageBox::Warning);
  // The refused start must leave the first instance's lock in place.
  EXPECT_TRUE(first.isLocked());
}

// The fixture creates only the Language folder, so there is no Database folder and the model list
// cannot be found. The message is the quoted file name followed by the text of the key.
TEST_F(StartupTest, ModelListMissingEndsStartUp) {
  UseLanguage("PALO=\n", KeyTexts({"IDS_KVLoadData_str2", FUNCODE_GROUP_MARKER_KEY, FUNCODE_SPECIAL_MARKER_KEY}));
  EXPECT_FALSE(app.InitInstance(dir.string()));
  EXPECT_EQ(MessageTexts(), std::vector<std::string>{"\"MACHINE_LIST.db\": IDS_KVLoadData_str2"});
  EXPECT_EQ(app.GetMainFrame(), nullptr);
}

TEST_F(StartupTest, ContinueGoesOnWithoutTheBrokenModel) {
  CopyShippedData();
  // The opening quote is never closed, so this one alarm table of ZQ850 cannot be parsed while the
  // other files stay as shipped.
  Write("Database/EN_ZQ850_ALARM.db", "\"an unterminated cell\n");
  ClickOnModal("buttonContinue");
  ASSERT_TRUE(app.InitInstance(dir.string()));
  // One bad file takes the whole model out, not just its alarm table.
  EXPECT_EQ(FindModelTables("ZQ850", ""), nullptr);
  // Taken as a copy and required to be non-empty, because the checks below excuse the models named
  // in it.
  std::vector<tagLoadResult> failed = g_pConfigReader->GetFailedFiles();
  ASSERT_FALSE(failed.empty());
  // Derives the model from the file name of each failed path, so a failure in any table of a model
  // counts for that model.
  auto failedModel = [&](const std::string& model) {
    for (const auto& r : failed)
      if (LoadResultModel(LoadResultFileName(r.path)) == model) return true;
    return false;
  };
  EXPECT_TRUE(failedModel("ZQ850"));
  for (const tagMachineListItem* item : g_MachineList) {
    // Three kinds of row are excused: null rows, models with a failed file, and models listed as
    // having no tables in English. The language entries end in a comma, hence the search for
    // "EN,".
    if (!item || failedModel(item->model) || item->noTableLanguages.find("EN,") != std::string::npos) continue;
    EXPECT_NE(FindModelTables(item->model, ""), nullptr) << item->model;
  }
  ASSERT_NE(app.GetMainFrame(), nullptr);
  EXPECT_TRUE(app.GetMainFrame()->windowState() & Qt::WindowMaximized);
  EXPECT_TRUE(g_bLoggedIn);  // PALO is present and empty in the shipped settings
  ASSERT_EQ(g_pKeloVantixApp, &app);
  // The application folder carries a trailing slash, whereas the test's own path has none.
  EXPECT_EQ(g_pKeloVantixApp->GetAppDir(), dir.string() + "/");
  // The help file name is the language index, an underscore and the model, so EN and ZQ850 give
  // Help/EN_ZQ850.chm.
  EXPECT_EQ(g_pKeloVantixApp->BuildHelpFilePath("ZQ850"), dir.string() + "/Help/EN_ZQ850.chm");
}

TEST_F(StartupTest, ExitInTheFailureListEndsStartUp) {
  CopyShippedData();
  Write("Database/EN_ZQ850_ALARM.db", "\"an unterminated cell\n");
  ClickOnModal("buttonExit");
  EXPECT_FALSE(app.InitInstance(dir.string()));
  EXPECT_EQ(app.GetMainFrame(), nullptr);
}

TEST_F(StartupTest, CancelledLoginStillOpensTheMainWindow) {
  CopyShippedData();
  // A non-empty PALO entry is what makes start-up ask for the password; it is written after the
  // copy, which would otherwise overwrite it.
  platform::WriteProfileString(g_strSettingFile, "Setting", "PALO", MakePasswordHash("pw", {1, 2, 3, 4}, 1000));
  // The shipped tables may all load, so the failure list is allowed but not required here.
  ClickOnModal("buttonContinue", false);
  bool asked = false;
  modals.Expect<CDlgLoading>([&](CDlgLoading* dlg) {
    // Records more than the fact that the dialog appeared: it must also have a parent widget. A
    // login shown without one leaves this false and fails the test.
    asked = dlg->parentWidget() != nullptr;
    dlg->reject();
  });
  ASSERT_TRUE(app.InitInstance(dir.string()));
  EXPECT_TRUE(asked);
  // Cancelling leaves the user logged out but does not end the program.
  EXPECT_FALSE(g_bLoggedIn);
  EXPECT_NE(app.GetMainFrame(), nullptr);
}

// An access code typed into setting.ini as plain text is stored hashed by the next start.
TEST_F(StartupTest, PlainAccessCodeIsHashedAtStartUp) {
  CopyShippedData();
  const std::string ini = (dir / "setting.ini").string();
  ASSERT_TRUE(platform::WriteProfileString(ini, "Setting", ACCESS_CODE_KEY, "24680"));
  ClickOnModal("buttonContinue", false);
  ASSERT_TRUE(app.InitInstance(dir.string()));
  // Read back from the file, not from memory, because the point is what stays on disk after the
  // start.
  const std::string stored = platform::GetProfileString(ini, "Setting", ACCESS_CODE_KEY, "");
  EXPECT_EQ(ClassifyStoredPassword(stored), enStoredPassword::Hash) << stored;
  // The code as typed must still be accepted once only its hash is stored.
  EXPECT_EQ(CheckHiddenModeAccessCode("24680"), enAccessCheck::Granted);
}

// The standard buttons follow the chosen language: Qt's own translation is loaded with it.
TEST_F(StartupTest, QtsOwnTextsFollowTheChosenLanguage) {
  CopyShippedData();
  ClickOnModal("buttonContinue", false);  // only if some shipped table fails
  // The language has to be changed before InitInstance, which reads the setting and loads the
  // matching Qt translation.
  ASSERT_TRUE(platform::WriteProfileString((dir / "setting.ini").string(), "Setting", "Language", "DE"));
  ASSERT_TRUE(app.InitInstance(dir.string()));
  // The box is never shown; Qt translates the standard button texts when the buttons are created,
  // which is enough to read them.
  QMessageBox box(QMessageBox::Question, "t", "q", QMessageBox::Yes | QMessageBox::No);
  // Qt may put an ampersand before the shortcut letter, so it is removed before the comparison.
  EXPECT_EQ(box.button(QMessageBox::Yes)->text().remove('&').toStdString(), "Ja");
  EXPECT_EQ(box.button(QMessageBox::No)->text().remove('&').toStdString(), "Nein");

  // Translators belong to the whole process and would outlast this test. An empty language
  // installs none, hence the false that is expected.
  EXPECT_FALSE(InstallQtTranslations(""));  // back to Qt's English for the tests that follow
  QMessageBox english(QMessageBox::Question, "t", "q", QMessageBox::Yes | QMessageBox::No);
  EXPECT_EQ(english.button(QMessageBox::Yes)->text().remove('&').toStdString(), "Yes");
}

TEST(Workspace, LayoutResetRemovesTheGroupsOfItsTitle) {
  const std::string title = "Reset Test Title";
  {
    // The inner block matters: QSettings writes its values out when it is destroyed, so they are
    // stored before ExitInstance runs. The settings folder is the temporary one of the test
    // environment.
    QSettings s(WORKSPACE_MAKER, QString::fromStdString(title));
    // A plain key outside any group; the reset must keep it, while Workspace and its nested Bars
    // group must go.
    s.setValue("ApplicationLook", 3);
    s.setValue("Workspace/State", QByteArray("xyz"));
    s.setValue("Workspace/Bars/Tool", 1);
    // A second title under the same maker shows that the reset reaches only the workspace of its
    // own title.
    QSettings other(WORKSPACE_MAKER, "Another Title");
    other.setValue("Workspace/State", 1);
  }
  // What the layout-reset command leaves for the end of the run.
  g_strSoftTitle = title;
  CKeloVantixApp app;
  app.m_bResetLayout = true;
  app.ExitInstance();
  QSettings s(WORKSPACE_MAKER, QString::fromStdString(title));
  // No child groups means that Workspace went with everything nested in it.
  EXPECT_TRUE(s.childGroups().isEmpty());
  EXPECT_EQ(s.value("ApplicationLook").toInt(), 3);
  EXPECT_TRUE(QSettings(WORKSPACE_MAKER, "Another Title").contains("Workspace/State"));
}

// The real program, copied with the shipped data into a folder of its own, with its own
// runtime and settings folders.
class ProgramTest : public ::testing::Test {
 protected:
  // Builds the folder from nothing every time, so it can be called again within one test, as the
  // damaged-files test does. Because the folder is new, the copies need no overwrite option.
  void SetUp() override {
    dir = fs::temp_directory_path() /
          (std::string("kv_program_") + ::testing::UnitTest::GetInstance()->current_test_info()->name() + "_" +
           std::to_string(::getpid()));
    // A folder left by an earlier run with the same process id would make the copies fail.
    fs::remove_all(dir);
    fs::create_directories(dir / "run");
    // The child uses this as XDG_RUNTIME_DIR, which Qt expects to be accessible to its owner only.
    fs::permissions(dir / "run", fs::perms::owner_all, fs::perm_options::replace);
    ASSERT_TRUE(fs::exists(BinDir() / "kelo-vantix"));
    fs::copy_file(BinDir() / "kelo-vantix", dir / "kelo-vantix");
    for (const char* part : {"Database", "Language"}) fs::copy(BinDir() / part, dir / part, fs::copy_options::recursive);
    fs::copy_file(BinDir() / "setting.ini", dir / "setting.ini");
    // The splash picture is optional, so a build without it can still be tested.
    if (fs::exists(BinDir() / "splash.bmp")) fs::copy_file(BinDir() / "splash.bmp", dir / "splash.bmp");
  }
  // Programs still running are killed and waited for before their folder is deleted. A second call
  // finds no processes and no folder, and does nothing.
  void TearDown() override {
    for (auto& p : processes) {
      if (p->state() != QProcess::NotRunning) {
        p->kill();
        p->waitForFinished(10000);
      }
    }
    processes.clear();
    fs::remove_all(dir);
  }
  // Starts the copied program with its runtime and settings folders inside the test folder. With
  // exitAfterStartup it runs unattended and ends by itself, as Finish needs; without it, it stays
  // up until it is killed.
  QProcess* Start(bool exitAfterStartup) {
    auto p = std::make_unique<QProcess>();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("XDG_RUNTIME_DIR", QString::fromStdString((dir / "run").string()));
    env.insert("XDG_CONFIG_HOME", QString::fromStdString((dir / "config").string()));
    env.insert("QT_QPA_PLATFORM", "offscreen");
    if (exitAfterStartup) env.insert("KV_EXIT_AFTER_STARTUP", "1");
    else env.remove("KV_EXIT_AFTER_STARTUP");
    // The variable is removed rather than left alone, since the test's own environment may carry
    // it and would end a program meant to keep running.
    p->setProcessEnvironment(env);
    p->start(QString::fromStdString((dir / "kelo-vantix").string()), {});
    EXPECT_TRUE(p->waitForStarted(10000));
    processes.push_back(std::move(p));
    // The pointer stays valid when more programs are started: the vector moves its unique_ptrs as
    // it grows, not the QProcess objects. It becomes invalid at TearDown.
    return processes.back().get();
  }
  // Waits for the end of a program that runs unattended; its standard error stream.
  std::string Finish(QProcess* p, int& exitCode) {
    // Allows two minutes, so a program that hangs fails the test instead of blocking it.
    EXPECT_TRUE(p->waitForFinished(120000));
    // The exit code means something only after a normal end; a crash is reported here.
    EXPECT_EQ(p->exitStatus(), QProcess::NormalExit);
    exitCode = p->exitCode();
    return p->readAllStandardError().toStdString();
  }
  // Reads the copy in the test folder, so the result depends on when it is called: before a test
  // damages English.ini it gives the shipped text. A key that is not there gives "<missing>".
  std::string ShippedText(const std::string& key) {
    return platform::GetProfileString((dir / "Language" / "English.ini").string(), "String", key, "<missing>");
  }

  fs::path dir;
  std::vector<std::unique_ptr<QProcess>> processes;
};

TEST_F(ProgramTest, StartsOnTheShippedDataAndExits) {
  int code = -1;
  std::string err = Finish(Start(true), code);
  EXPECT_EQ(code, 0) << err;
  // An unattended program writes its message boxes to standard error after "message:" and failed
  // tables after "table failed:", so a clean start contains neither.
  EXPECT_EQ(err.find("message:"), std::string::npos) << err;
  EXPECT_EQ(err.find("table failed:"), std::string::npos) << err;
}

TEST_F(ProgramTest, MissingSettingsFileEndsTheProgram) {
  fs::remove(dir / "setting.ini");
  int code = -1;
  std::string err = Finish(Start(true), code);
  EXPECT_EQ(code, 1);
  EXPECT_NE(err.find("message: [Error] [setting.ini] not found!"), std::string::npos) << err;
}

// A title that reads as a path names neither the lock file nor the workspace outside their
// folders.
TEST_F(ProgramTest, TitleWithAPathKeepsLockAndWorkspaceInTheirFolders) {
  ASSERT_TRUE(platform::WriteProfileString((dir / "setting.ini").string(), "Setting", "SoftTitle", "../../escaped"));
  int code = -1;
  std::string err = Finish(Start(true), code);
  EXPECT_EQ(code, 0) << err;
  std::vector<fs::path> written;
  // Searches the whole test folder, so a settings file written to the wrong place inside it is
  // found too and breaks the count of one.
  for (const auto& entry : fs::recursive_directory_iterator(dir))
    if (entry.path().extension() == ".conf") written.push_back(entry.path());
  ASSERT_EQ(written.size(), 1u);
  EXPECT_EQ(written[0].parent_path(), dir / "config" / WORKSPACE_MAKER);
  EXPECT_EQ(written[0].filename().string(), WorkspaceName("../../escaped").toStdString() + ".conf");
  EXPECT_FALSE(fs::exists(dir / "escaped.conf"));
  // This path is computed in the test process, whose runtime folder differs from the child's, so
  // only the file name is compared.
  EXPECT_EQ(fs::path(SingleInstanceLockPath("../../escaped").toStdString()).filename().string(),
            WorkspaceName("../../escaped").toStdString() + ".lock");
}

// Damaged start-up files, each in a fresh copy of the program folder: the program either starts
// or ends with a message that names the damage; it never hangs.
TEST_F(ProgramTest, DamagedStartUpFiles) {
  const std::string setting = (dir / "setting.ini").string();
  auto set = [setting](const char* key, const std::string& value) {
    // Returns the step instead of running it, because the damage must wait until the folder has
    // been rebuilt. Everything is captured by value, since the step outlives this call. A failed
    // ASSERT leaves only the step, not the test.
    return [=] { ASSERT_TRUE(platform::WriteProfileString(setting, "Setting", key, value)); };
  };
  auto write = [this](const char* relative, const std::string& text) {
    return [=, this] { std::ofstream(dir / relative, std::ios::binary) << text; };
  };
  auto replaceText = [this](const char* key, const std::string& text) {
    return [=, this] {
      const fs::path file = dir / "Language/English.ini";
      std::ifstream in(file, std::ios::binary);
      std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
      // Finds the first "key=" and replaces everything up to the end of that line. If the line is
      // the last and has no newline, end is npos and the replacement runs to the end of the file.
      const std::size_t at = all.find(std::string(key) + "=");
      ASSERT_NE(at, std::string::npos) << key;
      const std::size_t end = all.find('\n', at);
      all.replace(at, end - at, std::string(key) + "=" + text);
      std::ofstream(file, std::ios::binary | std::ios::trunc) << all;
    };
  };
  // Messages are printed as the title in brackets followed by the text. Without a usable language
  // the title is "Error"; the next line expects the title from the settings, which is known by
  // then.
  const std::string noLanguage = "[Error] Load language file failed!\n\"Language/English.ini\" ";
  const std::string modelList = "[KELO Vantix] \"MACHINE_LIST.db\": ";
  // The last number of the second row, 99999999999, is larger than 2147483647, the largest int, so
  // it must be reported and not wrapped to some other value.
  const std::string listRows = "ZQ150\t1\t2\nZQ850\t1\t99999999999\n";
  struct Case {
    const char* name;
    std::function<void()> damage;
    int code;
    std::string message;  // the message box it ends with; empty: none
    // Runs after the program has ended and before the folder is deleted, so it can look at the
    // files left behind.
    std::function<void()> check = [] {};
  } cases[] = {
      {"language count at the top of the int range",
       [this] { ASSERT_TRUE(platform::WriteProfileString((dir / "Language/language.ini").string(), "LNAGUAGE", "COUNT",
                                                         "2147483647")); },
       0, ""},
      {"splash bar settings at the int limits",
       [&] {
         set("SPLASH-PROGRESS-X", "2147483647")();
         set("SPLASH-PROGRESS-Y", "-2147483648")();
         set("SPLASH-PROGRESS-WIDTH", "2147483647")();
       },
       0, ""},
      {"access code cut off inside its hash", set(ACCESS_CODE_KEY, "pbkdf2-sh"), 0, "",
       [setting] { EXPECT_EQ(platform::GetProfileString(setting, "Setting", ACCESS_CODE_KEY, ""), "pbkdf2-sh"); }},
      {"empty language file", write("Language/English.ini", ""), 1, noLanguage + "is empty."},
      {"missing language file", [this] { fs::remove(dir / "Language/English.ini"); }, 1,
       noLanguage + "is missing or cannot be read."},
      {"garbage language file", write("Language/English.ini", std::string("\x7F" "ELF\x02\x01\0\0\xFF junk", 13)), 1,
       noLanguage + "holds no text for IDS_CReadExcelConfigure_str12, IDS_CReadExcelConfigure_str16 in section [String]."},
      {"NUL byte in a message",
       [=, this] {
         // The explicit length of 21 takes in the 20 characters of the sentence and the NUL after
         // it; without it the string would stop before the NUL. The message has to end at the NUL,
         // so none of the 100000 letters may be printed.
         replaceText("IDS_KVLoadData_str2", std::string("The file is missing.\0", 21) + std::string(100000, 'x'))();
         // Removing the model list is what brings up the text just replaced.
         fs::remove(dir / "Database/MACHINE_LIST.db");
       },
       1, modelList + "The file is missing."},
      {"100 KB message",
       [=, this] {
         // Only the first 1000 of the 100000 letters are expected, directly followed by the line
         // end.
         replaceText("IDS_KVLoadData_str2", std::string(100000, 'x'))();
         fs::remove(dir / "Database/MACHINE_LIST.db");
       },
       1, modelList + std::string(1000, 'x')},
      {"empty model list", write("Database/MACHINE_LIST.db", ""), 1, modelList + ShippedText("IDS_CReadExcelConfigure_str35")},
      {"model list of headings", write("Database/MACHINE_LIST.db", "# model\tregister\n"), 1,
       modelList + ShippedText("IDS_CReadExcelConfigure_str35")},
      {"model list number beyond the int range", write("Database/MACHINE_LIST.db", listRows), 1,
       modelList + FormatText(ShippedText("IDS_CReadExcelConfigure_str34"), {2, 2})},
      {"no model with tables in the language",
       write("Database/MACHINE_LIST.db", "ZQ150\t1\t1\t1\t1\t1\t1\t1\t1\t1\t1\t1\t1\t1\t1\tEN,\n"), 0,
       "[KELO Vantix] " + FormatText(ShippedText("IDS_CReadExcelConfigure_str36"), {"EN"})},
  };
  for (const Case& c : cases) {
    // The framework has already called SetUp once; this call throws that folder away and makes a
    // new one, so no damage carries over. The expected texts were read from the first folder when
    // the table was built, before any damage.
    SetUp();
    c.damage();
    int code = -1;
    std::string err = Finish(Start(true), code);
    EXPECT_EQ(code, c.code) << c.name << "\n" << err;
    // The expected text includes the line end, so a message that goes on after it fails as well.
    // Cases without a message must print none at all.
    if (c.message.empty()) EXPECT_EQ(err.find("message:"), std::string::npos) << c.name << "\n" << err;
    else EXPECT_NE(err.find("message: " + c.message + "\n"), std::string::npos) << c.name << "\n" << err;
    c.check();
    TearDown();
  }
}

TEST_F(ProgramTest, SecondInstanceEndsWhileALeftLockDoesNot) {
  QProcess* first = Start(false);
  // The lock file is named after the shipped title, in the runtime folder that both children
  // share.
  fs::path lock = dir / "run" / "KELO Vantix.lock";
  // Waits up to 600 times 100 ms, one minute, for the first program to take its lock, and gives up
  // early if that program ends.
  for (int i = 0; i < 600 && !fs::exists(lock) && first->state() == QProcess::Running; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  ASSERT_TRUE(fs::exists(lock));
  int code = -1;
  std::string err = Finish(Start(true), code);
  EXPECT_EQ(code, 1);
  EXPECT_NE(err.find("message: [KELO Vantix] " + ShippedText("IDS_CKeloVantixApp_str1")), std::string::npos) << err;
  // The refused start must not disturb the program that holds the lock.
  EXPECT_EQ(first->state(), QProcess::Running);

  // A lock left behind by an instance that died does not keep the next start out.
  first->kill();
  // A killed process gets no chance to delete its lock, and the next line makes sure the file is
  // really still there. QLockFile can tell that the process named in the file no longer runs and
  // takes the lock over.
  ASSERT_TRUE(first->waitForFinished(10000));
  ASSERT_TRUE(fs::exists(lock));
  err = Finish(Start(true), code);
  EXPECT_EQ(code, 0) << err;
}

}  // namespace

namespace {

// The shipped language files, as language.ini lists them.
std::vector<std::string> ShippedLanguageFiles() {
  const fs::path language = BinDir() / "Language";
  const std::string list = (language / "language.ini").string();
  std::vector<std::string> files;
  // The section is spelled LNAGUAGE in the file, and the lookup has to match it. Without a
  // readable count the result is an empty list, which the caller checks for.
  const int count = platform::GetProfileInt(list, "LNAGUAGE", "COUNT", 0);
  // Entries are numbered from 1, so a count of 2 reads LAN_1_FILE and LAN_2_FILE.
  for (int n = 1; n <= count; ++n)
    files.push_back((language / platform::GetProfileString(list, "LNAGUAGE", "LAN_" + std::to_string(n) + "_FILE", "")).string());
  return files;
}

// Every menu caption and tooltip key of a command, the oscilloscope toolbar's built from its
// words included, is in every shipped language file.
TEST(ShippedTexts, EveryCommandKeyInEveryLanguage) {
  const std::vector<std::string> files = ShippedLanguageFiles();
  ASSERT_FALSE(files.empty());
  int keys = 0;
  // Tries every 16-bit command id instead of a list of commands, so a new command is covered
  // without a change here. Ids without a caption or tooltip give a null key and are skipped.
  for (int id = 0; id <= 0xFFFF; ++id) {
    for (const char* key : {MenuKeyOf(id), ToolTipKeyOf(id)}) {
      if (!key) continue;
      ++keys;
      for (const std::string& file : files)
        EXPECT_NE(platform::GetProfileString(file, "String", key, "<missing>"), "<missing>")
            << fs::path(file).filename().string() << ": " << key << " (command " << id << ")";
    }
  }
  // Guards against an empty pass: if the lookups returned null for every id, no text would have
  // been compared at all.
  EXPECT_GT(keys, 21);  // the oscilloscope toolbar's alone
}

// Every text the shell asks for is in every shipped language file.
TEST(ShippedTexts, EveryShellKeyInEveryLanguage) {
  const fs::path language = BinDir() / "Language";
  // Kept by hand: a new text of the shell is checked only after its key has been added here.
  const char* keys[] = {
      "IDS_CKeloVantixApp_str1", "IDS_CKeloVantixApp_str2", "IDS_CDlgLoading_str1", "IDS_CDlgLoading_str2",
      "IDS_CDlgLoading_str3", "IDS_CDlgLoading_str4", "IDS_CDlgLoadPass_str1", "IDS_CDlgLoadPass_str2", "IDS_CDlgLoadPass_str3",
      "IDD413_Title", "IDD413_1194", "IDD413_1", "IDD413_2", "IDD100_1232", "IDS_CDlgLoadResult_str1",
      "IDS_CDlgLoadResult_str2", "IDS_CDlgLoadResult_str3", "IDS_CDlgLoadResult_str4", "IDS_CDlgLoadResult_str5",
      "IDS_CDlgLoadResult_str6", "IDS_CDlgLoadResult_str7", "IDS_CDownloadDlg_str2", "IDS_CMainFrame_cmd3_damaged",
      "IDS_CReadExcelConfigure_str34", "IDS_CReadExcelConfigure_str35", "IDS_CReadExcelConfigure_str36",
      "IDS_CReadExcelConfigure_str37", FUNCODE_GROUP_MARKER_KEY, FUNCODE_SPECIAL_MARKER_KEY};
  const std::string list = (language / "language.ini").string();
  int count = platform::GetProfileInt(list, "LNAGUAGE", "COUNT", 0);
  // With a count of 0 the loop would not run and the test would pass without looking at a file.
  ASSERT_GT(count, 0);
  for (int n = 1; n <= count; ++n) {
    std::string file = platform::GetProfileString(list, "LNAGUAGE", "LAN_" + std::to_string(n) + "_FILE", "");
    for (const char* key : keys)
      EXPECT_NE(platform::GetProfileString((language / file).string(), "String", key, "<missing>"), "<missing>")
          << file << ": " << key;
  }
}

}  // namespace
