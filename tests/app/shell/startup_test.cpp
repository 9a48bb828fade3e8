// Start-up in its fixed order, in this process against program folders of our own, and the
// real program started as child processes.
#include "app/model/table_loading.h"
#include "app/shell/DlgLoadResult.h"
#include "app/shell/DlgLoading.h"
#include "app/shell/KeloVantixApp.h"
#include "app/shell/MainFrm.h"
#include "app/shell/access_code.h"
#include "app/shell/password_store.h"
#include "platform/profile.h"
#include "shell_fixture.h"

#include <unistd.h>

#include <QLockFile>
#include <QProcess>
#include <QPushButton>
#include <QSettings>
#include <QTest>

#include <chrono>
#include <thread>

namespace {

namespace fs = std::filesystem;

class StartupTest : public ShellTest {
 protected:
  void TearDown() override {
    app.ExitInstance();
    ShellTest::TearDown();
  }
  // The shipped run-time folder (tables, languages, setting.ini) copied into the test folder.
  void CopyShippedData() {
    for (const char* part : {"Database", "Language"})
      fs::copy(BinDir() / part, dir / part, fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    fs::copy_file(BinDir() / "setting.ini", dir / "setting.ini", fs::copy_options::overwrite_existing);
  }
  // The failure list is answered with the button; shown must be false when it only appears
  // if some shipped table fails.
  void ClickOnModal(const char* button, bool shown = true) {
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
    fs::remove(dir / "setting.ini");
    if (c.setting) Write("setting.ini", c.setting);
    Write("Language/language.ini", c.languageList);
    messages.clear();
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
  UseLanguage("PALO=\n", KeyTexts({"IDS_CKeloVantixApp_str1"}));
  QLockFile first(SingleInstanceLockPath("Test Title"));
  ASSERT_TRUE(first.tryLock(0));
  EXPECT_FALSE(app.InitInstance(dir.string()));
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0].text, "IDS_CKeloVantixApp_str1");
  EXPECT_EQ(messages[0].title, "Test Title");
  EXPECT_EQ(messages[0].icon, QMessageBox::Warning);
  EXPECT_TRUE(first.isLocked());
}

TEST_F(StartupTest, ModelListMissingEndsStartUp) {
  UseLanguage("PALO=\n", KeyTexts({"IDS_KVLoadData_str2"}));
  EXPECT_FALSE(app.InitInstance(dir.string()));
  EXPECT_EQ(MessageTexts(), std::vector<std::string>{"\"MACHINE_LIST.db\"IDS_KVLoadData_str2"});
  EXPECT_EQ(app.GetMainFrame(), nullptr);
}

TEST_F(StartupTest, ContinueGoesOnWithoutTheBrokenModel) {
  CopyShippedData();
  Write("Database/EN_ZQ850_ALARM.db", "\"an unterminated cell\n");
  ClickOnModal("buttonContinue");
  ASSERT_TRUE(app.InitInstance(dir.string()));
  EXPECT_EQ(FindModelTables("ZQ850", ""), nullptr);
  std::vector<tagLoadResult> failed = g_pConfigReader->GetFailedFiles();
  ASSERT_FALSE(failed.empty());
  auto failedModel = [&](const std::string& model) {
    for (const auto& r : failed)
      if (LoadResultModel(LoadResultFileName(r.path)) == model) return true;
    return false;
  };
  EXPECT_TRUE(failedModel("ZQ850"));
  for (const tagMachineListItem* item : g_MachineList) {
    if (!item || failedModel(item->model) || item->noTableLanguages.find("EN,") != std::string::npos) continue;
    EXPECT_NE(FindModelTables(item->model, ""), nullptr) << item->model;
  }
  ASSERT_NE(app.GetMainFrame(), nullptr);
  EXPECT_TRUE(app.GetMainFrame()->windowState() & Qt::WindowMaximized);
  EXPECT_TRUE(g_bLoggedIn);  // PALO is present and empty in the shipped settings
  ASSERT_EQ(g_pKeloVantixApp, &app);
  EXPECT_EQ(g_pKeloVantixApp->GetAppDir(), dir.string() + "/");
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
  platform::WriteProfileString(g_strSettingFile, "Setting", "PALO", MakePasswordHash("pw", {1, 2, 3, 4}, 1000));
  ClickOnModal("buttonContinue", false);
  bool asked = false;
  modals.Expect<CDlgLoading>([&](CDlgLoading* dlg) {
    asked = dlg->parentWidget() != nullptr;
    dlg->reject();
  });
  ASSERT_TRUE(app.InitInstance(dir.string()));
  EXPECT_TRUE(asked);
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
  const std::string stored = platform::GetProfileString(ini, "Setting", ACCESS_CODE_KEY, "");
  EXPECT_EQ(ClassifyStoredPassword(stored), enStoredPassword::Hash) << stored;
  EXPECT_EQ(CheckHiddenModeAccessCode("24680"), enAccessCheck::Granted);
}

TEST(Workspace, LayoutResetRemovesTheGroupsOfItsTitle) {
  const std::string title = "Reset Test Title";
  {
    QSettings s(WORKSPACE_MAKER, QString::fromStdString(title));
    s.setValue("ApplicationLook", 3);
    s.setValue("Workspace/State", QByteArray("xyz"));
    s.setValue("Workspace/Bars/Tool", 1);
    QSettings other(WORKSPACE_MAKER, "Another Title");
    other.setValue("Workspace/State", 1);
  }
  // What the layout-reset command leaves for the end of the run.
  g_strSoftTitle = title;
  CKeloVantixApp app;
  app.m_bResetLayout = true;
  app.ExitInstance();
  QSettings s(WORKSPACE_MAKER, QString::fromStdString(title));
  EXPECT_TRUE(s.childGroups().isEmpty());
  EXPECT_EQ(s.value("ApplicationLook").toInt(), 3);
  EXPECT_TRUE(QSettings(WORKSPACE_MAKER, "Another Title").contains("Workspace/State"));
}

// The real program, copied with the shipped data into a folder of its own, with its own
// runtime and settings folders.
class ProgramTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = fs::temp_directory_path() /
          (std::string("kv_program_") + ::testing::UnitTest::GetInstance()->current_test_info()->name() + "_" +
           std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir / "run");
    fs::permissions(dir / "run", fs::perms::owner_all, fs::perm_options::replace);
    ASSERT_TRUE(fs::exists(BinDir() / "kelo-vantix"));
    fs::copy_file(BinDir() / "kelo-vantix", dir / "kelo-vantix");
    for (const char* part : {"Database", "Language"}) fs::copy(BinDir() / part, dir / part, fs::copy_options::recursive);
    fs::copy_file(BinDir() / "setting.ini", dir / "setting.ini");
    if (fs::exists(BinDir() / "splash.bmp")) fs::copy_file(BinDir() / "splash.bmp", dir / "splash.bmp");
  }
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
  QProcess* Start(bool exitAfterStartup) {
    auto p = std::make_unique<QProcess>();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("XDG_RUNTIME_DIR", QString::fromStdString((dir / "run").string()));
    env.insert("XDG_CONFIG_HOME", QString::fromStdString((dir / "config").string()));
    env.insert("QT_QPA_PLATFORM", "offscreen");
    if (exitAfterStartup) env.insert("KV_EXIT_AFTER_STARTUP", "1");
    else env.remove("KV_EXIT_AFTER_STARTUP");
    p->setProcessEnvironment(env);
    p->start(QString::fromStdString((dir / "kelo-vantix").string()), {});
    EXPECT_TRUE(p->waitForStarted(10000));
    processes.push_back(std::move(p));
    return processes.back().get();
  }
  // Waits for the end of a program that runs unattended; its standard error stream.
  std::string Finish(QProcess* p, int& exitCode) {
    EXPECT_TRUE(p->waitForFinished(120000));
    EXPECT_EQ(p->exitStatus(), QProcess::NormalExit);
    exitCode = p->exitCode();
    return p->readAllStandardError().toStdString();
  }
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

TEST_F(ProgramTest, SecondInstanceEndsWhileALeftLockDoesNot) {
  QProcess* first = Start(false);
  fs::path lock = dir / "run" / "KELO Vantix.lock";
  for (int i = 0; i < 600 && !fs::exists(lock) && first->state() == QProcess::Running; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  ASSERT_TRUE(fs::exists(lock));
  int code = -1;
  std::string err = Finish(Start(true), code);
  EXPECT_EQ(code, 1);
  EXPECT_NE(err.find("message: [KELO Vantix] " + ShippedText("IDS_CKeloVantixApp_str1")), std::string::npos) << err;
  EXPECT_EQ(first->state(), QProcess::Running);

  // A lock left behind by an instance that died does not keep the next start out.
  first->kill();
  ASSERT_TRUE(first->waitForFinished(10000));
  ASSERT_TRUE(fs::exists(lock));
  err = Finish(Start(true), code);
  EXPECT_EQ(code, 0) << err;
}

}  // namespace

namespace {

// Every text the shell asks for is in every shipped language file.
TEST(ShippedTexts, EveryShellKeyInEveryLanguage) {
  const fs::path language = BinDir() / "Language";
  const char* keys[] = {
      "IDS_CKeloVantixApp_str1", "IDS_CKeloVantixApp_str2", "IDS_CDlgLoading_str1", "IDS_CDlgLoading_str2",
      "IDS_CDlgLoading_str3", "IDS_CDlgLoadPass_str1", "IDS_CDlgLoadPass_str2", "IDS_CDlgLoadPass_str3",
      "IDD413_Title", "IDD413_1194", "IDD413_1", "IDD413_2", "IDD100_1232", "IDS_CDlgLoadResult_str1",
      "IDS_CDlgLoadResult_str2", "IDS_CDlgLoadResult_str3", "IDS_CDlgLoadResult_str4", "IDS_CDlgLoadResult_str5",
      "IDS_CDlgLoadResult_str6", "IDS_CDlgLoadResult_str7", "IDS_CDownloadDlg_str2"};
  const std::string list = (language / "language.ini").string();
  int count = platform::GetProfileInt(list, "LNAGUAGE", "COUNT", 0);
  ASSERT_GT(count, 0);
  for (int n = 1; n <= count; ++n) {
    std::string file = platform::GetProfileString(list, "LNAGUAGE", "LAN_" + std::to_string(n) + "_FILE", "");
    for (const char* key : keys)
      EXPECT_NE(platform::GetProfileString((language / file).string(), "String", key, "<missing>"), "<missing>")
          << file << ": " << key;
  }
}

}  // namespace
