#pragma once
// The control panel's parameter export and import: export of one drive to a parameter file or a
// report (read from the drive first when it is online), import of a parameter file into the
// ticked drives through the chosen codes, written over the link when every ticked drive is
// online, else put into the drives' cached values. Dialogs, progress and boxes come in through
// the prompts, so the flow runs the same under the widgets and under tests.
#include "app/model/param_transfer_services.h"
#include "filebase/ValueInfo.h"

#include <functional>
#include <string>

inline constexpr int kExportParamFile = 1;
inline constexpr int kExportReport = 2;

class CParamFile;

struct tagTransferPrompts {
  // The export-type dialog: kExportParamFile, kExportReport, anything else cancels.
  std::function<int()> chooseFileType;
  // The save dialog for the type; the open dialog of a parameter file. Empty: cancelled.
  std::function<std::string(int fileType)> savePath;
  std::function<std::string()> openPath;
  // Runs the progress of the drive's transfer of total tasks; true when it completed.
  std::function<bool(CMachine* drive, int total)> runProgress;
  std::function<void(const std::string& text)> message;
  // The download selection dialog over the file's records; true on OK, with the records' flags
  // set to the choice.
  std::function<bool(CMachine* drive, CValueList& records)> chooseCodes;
  // The result dialog: copies the drive's failed results and says how many; shows them.
  std::function<int(CMachine* drive)> collectFailures;
  std::function<void()> showFailures;
  // The cache path: one code's new cached value to show; then the editing view of the drive.
  std::function<void(CMachine* drive, int group, int index)> showCachedCode;
  std::function<void(CMachine* drive)> showEditView;
};

class CParamTransfer : public IParamTransfer {
 public:
  explicit CParamTransfer(tagTransferPrompts prompts) : m_prompts(std::move(prompts)) {}

  // The first ticked drive.
  void ExportParameters(const std::vector<CMachine*>& ticked) override;
  // Every ticked drive in order.
  void ImportParameters(const std::vector<CMachine*>& ticked) override;

 private:
  void ExportFile(CMachine* drive, int fileType);
  // False when the import ends for the drives after this one too.
  bool ImportByWrites(CMachine* drive);
  bool ImportIntoCache(CMachine* drive);
  // The result dialog of a transfer: the failures collected, the results cleared, the dialog
  // shown when something failed.
  void ShowResults(CMachine* drive);
  void Message(const std::string& key);
  // Opens and checks the file for the drive; a refusal is shown (false).
  bool OpenForImport(CParamFile& file, const std::string& path, const CMachine& drive);

  tagTransferPrompts m_prompts;
};
