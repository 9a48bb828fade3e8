#include "app/shell/KeloVantixApp.h"

#include "app/model/language_text.h"
#include "app/model/machine.h"
#include "app/model/model_tables.h"
#include "app/model/settings.h"
#include "app/model/table_loading.h"
#include "app/model/table_parsers.h"
#include "app/shell/AboutDlg.h"
#include "app/shell/access_code.h"
#include "app/shell/DlgInitLoad.h"
#include "app/shell/DlgLoadResult.h"
#include "app/shell/DlgLoading.h"
#include "app/shell/MainFrm.h"
#include "app/shell/password_store.h"
#include "app/shell/qt_translations.h"
#include "app/shell/shell_message.h"
#include "filebase/ProjectAllFile.h"

#include <QDir>
#include <QSettings>
#include <QStandardPaths>

#include <cstdio>
#include <filesystem>

CKeloVantixApp theApp;

namespace {

// The two start-up failures before any language text can be read.
constexpr const char* kNoSettingFile = "[setting.ini] not found!";
constexpr const char* kNoLanguage = "Load language file failed!";
constexpr const char* kErrorTitle = "Error";

// The title as one file name: the lock file and the workspace are named after it, and a title
// such as "../x" must not place either outside its folder.
QString SafeFileName(const std::string& title) {
  QString name = QString::fromStdString(title);
  for (QChar& c : name)
    if (!(c.isLetterOrNumber() || c == ' ' || c == '-' || c == '_' || c == '.')) c = '_';
  if (name.isEmpty() || name.startsWith('.')) name.prepend("kelo-vantix");
  return name;
}

}  // namespace

QString SingleInstanceLockPath(const std::string& title) {
  QString dir = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
  if (dir.isEmpty()) dir = QDir::tempPath();
  return dir + "/" + SafeFileName(title) + ".lock";
}

QString WorkspaceName(const std::string& title) { return SafeFileName(title); }

void DeleteWorkspaceTree(const std::string& title) {
  QSettings workspace(WORKSPACE_MAKER, WorkspaceName(title));
  for (const QString& group : workspace.childGroups()) workspace.remove(group);
  workspace.sync();
}

CKeloVantixApp::CKeloVantixApp() = default;

CKeloVantixApp::~CKeloVantixApp() {
  if (g_pKeloVantixApp == this) g_pKeloVantixApp = nullptr;
}

std::string CKeloVantixApp::GetAppDir() const { return m_strAppDir; }

std::string CKeloVantixApp::BuildHelpFilePath(const std::string& model) const {
  std::string code = g_pCurLanguage ? g_pCurLanguage->index : std::string();
  return m_strAppDir + "Help/" + code + "_" + model + ".chm";
}

bool CKeloVantixApp::InitInstance(const std::string& appDir) {
  SetAppFolder(appDir);
  m_strAppDir = g_strAppDir;
  g_pKeloVantixApp = this;

  for (const std::string& refused : LoadLanguageList()) std::fprintf(stderr, "language list: %s\n", refused.c_str());

  if (!std::filesystem::is_regular_file(g_strSettingFile)) {
    ShowMessage(nullptr, kNoSettingFile, QMessageBox::Critical, kErrorTitle);
    return false;
  }
  SelectLanguage("");
  if (!g_pCurLanguage) {
    ShowMessage(nullptr, kNoLanguage, QMessageBox::Critical, kErrorTitle);
    return false;
  }
  // The table parser takes its header markers from the language file: without them every table
  // would fail with a "Not Found" that names no cause.
  if (const std::string problem = LanguageFileProblem({FUNCODE_GROUP_MARKER_KEY, FUNCODE_SPECIAL_MARKER_KEY});
      !problem.empty()) {
    ShowMessage(nullptr, std::string(kNoLanguage) + "\n" + problem, QMessageBox::Critical, kErrorTitle);
    return false;
  }
  InstallQtTranslations(g_pCurLanguage->index);

  if (!TakeSingleInstanceLock()) return false;
  if (!LoadTables()) return false;
  g_strNoValue = GetLangText("IDS_CKeloVantixApp_str2");
  CMachine::LoadResultTexts();
  // An administrator sets a new access code as plain text; it is stored hashed from now on.
  MigrateHiddenModeAccessCode();

  m_pMainWnd = std::make_unique<CMainFrame>();
  m_pMainWnd->showMaximized();

  m_bResetLayout = false;
  g_bLoggedIn = false;
  if (IsPasswordEmpty()) {
    g_bLoggedIn = true;
  } else if (ExitAfterStartup()) {
    std::fprintf(stderr, "login: not asked in an unattended start\n");
  } else {
    CDlgLoading login(m_pMainWnd.get());
    login.exec();
  }
  return true;
}

bool CKeloVantixApp::TakeSingleInstanceLock() {
  QString path = SingleInstanceLockPath(g_strSoftTitle);
  QDir().mkpath(QFileInfo(path).absolutePath());
  m_pInstanceLock = std::make_unique<QLockFile>(path);
  // Held for the whole run, however long: only a lock whose process is gone is stale.
  m_pInstanceLock->setStaleLockTime(0);
  if (m_pInstanceLock->tryLock(0)) return true;
  if (m_pInstanceLock->error() == QLockFile::LockFailedError) {
    m_pInstanceLock.reset();
    ShowMessage(nullptr, GetLangText("IDS_CKeloVantixApp_str1"), QMessageBox::Warning);
    return false;
  }
  // The runtime folder cannot hold the lock: run, but say that a second start is not caught.
  std::fprintf(stderr, "single instance: cannot create %s\n", path.toLocal8Bit().constData());
  m_pInstanceLock.reset();
  return true;
}

bool CKeloVantixApp::LoadTables() {
  g_pConfigReader = new CReadExcelConfigure();
  tagLoadUi ui;
  ui.showError = [](const std::string& text) { ShowMessage(nullptr, text); };
  ui.createSplash = []() -> std::unique_ptr<CLoadSplash> { return std::make_unique<CDlgInitLoad>(); };
  ui.chooseContinue = [](const std::vector<tagLoadResult>& failed) {
    if (ExitAfterStartup()) {
      // Unattended: list the files and go on, as Continue would.
      for (const tagLoadResult& r : failed) std::fprintf(stderr, "table failed: %s: %s\n", r.path.c_str(), r.message.c_str());
      return true;
    }
    CDlgLoadResult dlg(failed);
    return dlg.exec() == QDialog::Accepted;
  };
  return g_pConfigReader->LoadConfigTables(g_strAppDir, g_pCurLanguage->index, ui) == 0;
}

void CKeloVantixApp::DestroyMainFrame() { m_pMainWnd.reset(); }

void CKeloVantixApp::OnAppAbout() {
  CAboutDlg about(m_pMainWnd.get());
  about.exec();
}

int CKeloVantixApp::ExitInstance() {
  DestroyMainFrame();
  delete g_pConfigReader;
  g_pConfigReader = nullptr;
  // The project's close date is stamped before another instance may open it.
  if (g_pProjectFile) g_pProjectFile->CloseProject();
  m_pInstanceLock.reset();
  if (m_bResetLayout) DeleteWorkspaceTree(g_strSoftTitle);
  FreeLanguageList();
  FreeAllModelTables();
  if (g_pKeloVantixApp == this) g_pKeloVantixApp = nullptr;
  return 0;
}
