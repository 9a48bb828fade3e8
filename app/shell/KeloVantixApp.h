#pragma once
// The application object: start-up in its fixed order (folder, language list, setting.ini,
// language and title, single instance, configuration tables under the splash, fixed texts,
// main frame shown maximised, login) and shut-down (table reader, open project, single-instance
// lock, optional layout reset, language list, model tables).
#include "app/model/view_services.h"

#include <QLockFile>
#include <QString>

#include <memory>
#include <string>
#include <vector>

class CMainFrame;
struct tagLoadResult;

class CKeloVantixApp : public IKeloVantixApp {
 public:
  CKeloVantixApp();
  ~CKeloVantixApp() override;

  // Start-up from the program's folder; false ends the program (its message already shown).
  bool InitInstance(const std::string& appDir);
  // Shut-down after the main window has gone; returns the exit code.
  int ExitInstance();

  // The program's folder with its trailing '/'.
  std::string GetAppDir() const override;
  // The model's help file: program folder, "Help/", language code, "_", model, ".chm"; not
  // tested for existence.
  std::string BuildHelpFilePath(const std::string& model) const override;
  CMainFrame* GetMainFrame() const { return m_pMainWnd.get(); }
  // Destroys the main window (its destruction frees every drive object).
  void DestroyMainFrame();

  // The about box (template 100).
  void OnAppAbout();

  int m_nAppLook = 0;            // command id of the visual style, kept by the main frame
  bool m_bResetLayout = false;   // set by the layout-reset command; applied at exit

 private:
  bool TakeSingleInstanceLock();
  bool LoadTables();

  std::string m_strAppDir;
  std::unique_ptr<QLockFile> m_pInstanceLock;
  std::unique_ptr<CMainFrame> m_pMainWnd;
};

extern CKeloVantixApp theApp;

// The lock file that keeps one instance per program title, in the user's runtime folder.
QString SingleInstanceLockPath(const std::string& title);
// The name the workspace of the title is saved under (QSettings' application name): the title
// under the lock file's plain-name rule.
QString WorkspaceName(const std::string& title);
// Removes every group of the saved workspace of the title; the top-level values stay.
void DeleteWorkspaceTree(const std::string& title);
// The maker word under which the workspace is saved.
inline constexpr const char* WORKSPACE_MAKER = "KELO";
