#pragma once
// Loading the configuration tables at start-up: the model list first, then the five base
// tables of every model and the variant parameter tables, each parsed in the loader's
// callback as soon as the loader has it. The two windows (the splash and the list of failed
// files) belong to the user interface and come in through tagLoadUi; without them the loading
// runs headless (tests, the drive simulator).
#include "app/model/model_tables.h"
#include "loaddata/load_data.h"
#include "platform/wintypes.h"

#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

// The splash window of the second run.
class CLoadSplash {
 public:
  virtual ~CLoadSplash() = default;
  // Where WM_PROGRESS_DONE is posted; valid from construction, so a completion that arrives
  // before the window shows is kept in its queue.
  virtual HWND GetSafeHwnd() const = 0;
  // Worker thread: the bar's position, 0 to 100.
  virtual void SetProgress(int percent) = 0;
  // UI thread: shows the splash until WM_PROGRESS_DONE arrives.
  virtual void RunModal() = 0;
};

struct tagLoadUi {
  // A message box with this text (the program title as caption): the model list failed, or no
  // model was loaded.
  std::function<void(const std::string& text)> showError;
  // The splash; none runs the second run headless.
  std::function<std::unique_ptr<CLoadSplash>()> createSplash;
  // The failure list: true to go on without the failed models (Continue), false to end
  // start-up (Exit). None goes on.
  std::function<bool(const std::vector<tagLoadResult>& failed)> chooseContinue;
};

class CReadExcelConfigure {
 public:
  CReadExcelConfigure();
  ~CReadExcelConfigure();

  // 0 to go on with start-up, -1 to end it. appDir with its trailing '/'; languageCode the
  // current language's code.
  int LoadConfigTables(const std::string& appDir, const std::string& languageCode, const tagLoadUi& ui = {});

  static void OnLoaderEvent(void* context, int event, int fileIndex, int value);
  void DispatchLoadedFile(int fileIndex);

  // The files of the second run that failed, in file order (after LoadConfigTables).
  const std::vector<tagLoadResult>& GetFailedFiles() const { return m_failed; }
  CKVLoadData& GetLoader() { return m_loader; }

 private:
  void StartRunAndWait(CLoadSplash* splash);

  std::atomic<bool> m_bDone{false};
  std::mutex m_doneMutex;
  std::condition_variable m_doneCv;
  CKVLoadData m_loader;
  std::atomic<CLoadSplash*> m_pSplash{nullptr};
  // The splash's counters: work done and the total announced.
  long long m_splashDone = 0;
  long long m_splashTotal = 0;
  std::vector<tagLoadResult> m_failed;
};

extern CReadExcelConfigure* g_pConfigReader;
// Work announced before the splash exists.
extern long long g_nPendingLoadTotal;

struct tagTableFileName {
  std::string model;
  std::string kind;
  std::string version;
};
tagTableFileName SplitTableFileName(const std::string& path);
bool IsVariantFunCodeFile(const std::string& path, const std::string& languageCode);

// The file names of one model's base tables, in load order.
std::vector<std::string> BaseTableFiles(const std::string& appDir, const std::string& languageCode,
                                        const std::string& model);
