#pragma once
// What the drive model and the main frame call in the drive views. The views are Qt widgets
// that implement these interfaces and publish themselves in the global pointers when they are
// constructed (a caller tests the pointer first); tests fill the pointers with fakes. The model
// itself only ever reaches a view from the user-interface thread: work that arises on a library
// thread is handed over with PostToUiThread and runs later, never waited for.
#include "platform/wintypes.h"

#include <functional>
#include <string>
#include <vector>

class CMachine;
struct tagValueCommit;
struct tagModifyTexts;

// ---- The user-interface thread ----

// Installed by the main frame (a queued call into its event loop) and by tests (a queue they
// drain). The function must not run the work before it returns.
using UiPoster = std::function<void(std::function<void()>)>;
void SetUiPoster(UiPoster poster);
// Queues work for the user-interface thread; false (and the work is dropped) without a poster.
bool PostToUiThread(std::function<void()> work);

// An OK-only message box titled with the program title; shown on the user-interface thread.
using MessageBoxHook = std::function<void(const std::string& text)>;
void SetMessageBoxHook(MessageBoxHook hook);
// Queues the message box for the user-interface thread and returns at once.
void PostMessageBoxText(const std::string& text);

// ---- Application folder and help files ----

class IKeloVantixApp {
 public:
  virtual ~IKeloVantixApp() = default;
  // The executable's folder with its trailing separator.
  virtual std::string GetAppDir() const = 0;
  // Application folder, "Help/", the current language's index text, "_", the model, ".chm".
  virtual std::string BuildHelpFilePath(const std::string& model) const = 0;
};
extern IKeloVantixApp* g_pKeloVantixApp;

// ---- Parameter views ----

// A group page of the parameter tab pane (one per group 0..49).
class IFormViewMould {
 public:
  virtual ~IFormViewMould() = default;
  // group << 8 | first index and count; nothing for -1, a group above 50 or an index above 100.
  virtual void UpdateValues(int groupIndex, int count) = 0;
  virtual void ShowCodeInfo() = 0;
  virtual void OnHelp() = 0;
  // The value commit of a checked text for a code of the page's group (the model's
  // ApplyValueText does the work); a page bound to another drive by now ignores the call.
  virtual void ApplyValueText(const tagValueCommit& commit) = 0;
  // The committed-value colour on the value cell of the code at index of the page's group.
  virtual void MarkValueModified(int /*index*/) {}
  // The check box of the code at index (a mark set or cleared in another view).
  virtual void CheckCode(int /*index*/) {}
  virtual void UncheckCode(int /*index*/) {}
};

class IFormviewParaEdit {
 public:
  virtual ~IFormviewParaEdit() = default;
  // The WM_DRIVE_PARAM lParam (group << 24 | first index << 16 | count).
  virtual void UpdateParamValues(LPARAM lParam) = 0;
  virtual void OnHelp() = 0;
  // The committed-value colour on the code's value cell.
  virtual void MarkValueModified(int /*group*/, int /*index*/) {}
  // Binds the view to a drive (null empties it) and rebuilds every row; nothing when the drive
  // is bound already and force is false.
  virtual void FillParamTree(CMachine* /*drive*/, bool /*force*/) {}
  // Rebuilds the rows of the bound drive (hidden mode switched, tables replaced).
  virtual void RefreshAllRows() {}
  virtual void OnExpandAll() {}
  // The mark image of the code's row (a mark set or cleared in another view).
  virtual void MarkCode(int /*group*/, int /*index*/) {}
  virtual void UnmarkCode(int /*group*/, int /*index*/) {}
};

class IAllParaTabPane {
 public:
  virtual ~IAllParaTabPane() = default;
  virtual void SetMachine(CMachine* drive) = 0;
  // Logical page (0 editing view, 1 modified parameters, n >= 2 the (n-2)-th group page) to its
  // tab index; -1 when absent.
  virtual int GetPageTabIndex(int page) = 0;
  virtual void UpdateGroupTabs() = 0;
  // The page of a group (null when the model has no such group).
  virtual IFormViewMould* GetGroupPage(int group) = 0;
  // The current group page, set by the main frame on WM_TREELIST_SELECTION.
  virtual IFormViewMould* GetCurrentGroupPage() = 0;
  virtual void SetCurrentGroupPage(IFormViewMould* page) = 0;
};

class IFormviewModifyPara {
 public:
  virtual ~IFormviewModifyPara() = default;
  virtual void SetMachine(CMachine* drive) = 0;
  virtual void OnHelp() = 0;
  // A change of drive was recorded: a row at the top when the view shows that drive, and as many
  // of the oldest rows go as the store gave up oldest records for it.
  virtual void AddRecordRow(CMachine* drive, const tagModifyTexts& texts, int droppedOldest) = 0;
};

class IFormViewRunParam {
 public:
  virtual ~IFormViewRunParam() = default;
  virtual void SetMachine(CMachine* drive) = 0;      // null empties the view
  virtual void UpdateValues(LPARAM lParam) = 0;      // WM_DRIVE_STATUS lParam
  virtual void UpdateLinkState(int state) = 0;       // blanks the values unless 0
  virtual void OnHelp() = 0;
};

class IFormViewSelectPara {
 public:
  virtual ~IFormViewSelectPara() = default;
  virtual void SetMachine(CMachine* drive) = 0;
  virtual void UpdateValues(LPARAM lParam) = 0;      // WM_DRIVE_PARAM lParam
  virtual void RefreshRows() = 0;
  virtual void OnHelp() = 0;
  // The committed-value colour on the value cell of the row whose mark is group << 16 | index.
  virtual void MarkValueModified(int /*group*/, int /*index*/) {}
  // A code marked (a row appended and its mark stored) or unmarked in another view.
  virtual void AddSelectedParam(int /*group*/, int /*index*/) {}
  virtual void RemoveSelectedParam(int /*group*/, int /*index*/) {}
};

// ---- Status views ----

class IFormviewAlarm {
 public:
  virtual ~IFormviewAlarm() = default;
  virtual void SetMachine(CMachine* drive) = 0;
  virtual void UpdateFaults() = 0;
  virtual void UpdateLinkState(int state) = 0;
  virtual void OnHelp() = 0;
};

class IFormviewAlarmHandle {
 public:
  virtual ~IFormviewAlarmHandle() = default;
  virtual void SetMachine(CMachine* drive) = 0;
  virtual void UpdateToday() = 0;
};

class IFormViewHistoryAlarm {
 public:
  virtual ~IFormViewHistoryAlarm() = default;
  virtual void SetMachine(CMachine* drive) = 0;
  virtual void UpdateToday() = 0;
};

class IFormViewHistoryStatus {
 public:
  virtual ~IFormViewHistoryStatus() = default;
  virtual void SetBoundMachine(CMachine* drive) = 0;  // the bound-drive field, written directly
  virtual void BuildColumns() = 0;
  virtual void ShowToday() = 0;
  virtual void SetMachine(CMachine* drive) = 0;       // null unbinds
  virtual void UpdateToday() = 0;
};

class IFormviewStatus {
 public:
  virtual ~IFormviewStatus() = default;
  // One row per drive in list order; null empties the view.
  virtual void SetMachineList(const std::vector<CMachine*>* drives) = 0;
  virtual void AddMachine(CMachine* drive) = 0;
  virtual void UpdateLinkState(CMachine* drive, int state) = 0;
  virtual void UpdateRunState(CMachine* drive) = 0;
  virtual void UpdateFaults(CMachine* drive) = 0;
};

class IFormviewUnit {
 public:
  virtual ~IFormviewUnit() = default;
  virtual void SetMachine(CMachine* drive) = 0;
  virtual void UpdateValues() = 0;
  // The last shown unit summary word and the first-fill mark back to 0 (project closed).
  virtual void ResetShownState() = 0;
  // Every row deleted (a ZQ5500 drive went offline or is being connected).
  virtual void DeleteAllRows() {}
};

// ---- Drive control panel ----

class IViewControl {
 public:
  virtual ~IViewControl() = default;
  virtual CMachine* GetMachine() = 0;          // the drive shown in the panel
  virtual bool HasOpenProgressDialog() = 0;    // a transfer's progress dialog is open
  virtual void AdvanceProgress(LPARAM answered) = 0;  // WM_DOWNLOAD_PROGRESS to that dialog
  virtual void SetRunStateText(const std::string& text) = 0;  // label 1216 (ZQ5500)
  virtual void SetUnitStateText(const std::string& /*text*/) {}  // label 1217 (ZQ5500)
  // Label 1218 (ZQ5500), drawn in red while alarm is set.
  virtual void SetAlarmStateText(const std::string& /*text*/, bool /*alarm*/) {}
  virtual void SetControlChannelIndex(int index) = 0;          // drop-down list 1089
  virtual void SetMachine(CMachine* drive) = 0;
  virtual void RebuildMachineTree() = 0;
  virtual void UpdateCabinetList() = 0;
};

// Single-view globals; each set by its view's constructor and cleared by its destructor.
extern IAllParaTabPane* g_pAllParaTabPane;
extern IFormviewParaEdit* g_pFormviewParaEdit;
extern IFormviewModifyPara* g_pFormviewModifyPara;
extern IFormViewRunParam* g_pFormViewRunParam;
extern IFormviewAlarm* g_pFormviewAlarm;
extern IFormviewAlarmHandle* g_pFormviewAlarmHandle;
extern IFormViewSelectPara* g_pFormViewSelectPara;
extern IFormViewHistoryAlarm* g_pFormViewHistoryAlarm;
extern IFormViewHistoryStatus* g_pFormViewHistoryStatus;
extern IFormviewStatus* g_pFormviewStatus;
extern IFormviewUnit* g_pFormviewUnit;
extern IViewControl* g_pViewControl;
