/*
 * Runs the export and import dialogs around a drive's transfers. An export reads an online drive
 * first, then asks for a path and writes the file. An import decides once for all ticked drives
 * between writing over the link and filling the cache, then asks for a file for each drive in
 * turn. Unset prompts are tolerated: a missing question counts as cancelled and a missing display
 * is skipped.
 */
#include "app/model/param_transfer.h"

#include "app/model/language_text.h"
#include "app/model/machine.h"
#include "app/model/param_csv.h"
#include "app/model/param_file.h"

#include <algorithm>
#include <mutex>

namespace {

// Drive states in which a drive takes a parameter download: stopped or pre-excited.
bool AcceptsDownload(const CMachine& drive) {
  const int state = drive.m_statusValue[0].load();
  return state == 3 || state == 5;
}

bool IsOnline(const CMachine* drive) { return drive->m_connState.load() == kConnOnline; }

}  // namespace

bool CParamTransfer::OpenForImport(CParamFile& file, const std::string& path, const CMachine& drive) {
  const tagParamFileFault fault = file.Open(path, drive);
  if (fault.kind == enParamFileFault::None) return true;
  if (m_prompts.message) m_prompts.message(ParamFileFaultText(fault));
  return false;
}

void CParamTransfer::Message(const std::string& key) {
  if (m_prompts.message) m_prompts.message(GetLangText(key));
}

// The order matters: the failures are collected before the drive's results are cleared, and the
// dialog then shows what was collected.
void CParamTransfer::ShowResults(CMachine* drive) {
  const int failed = m_prompts.collectFailures ? m_prompts.collectFailures(drive) : 0;
  drive->ClearDownResults(true);
  if (failed > 0 && m_prompts.showFailures) m_prompts.showFailures();
}

void CParamTransfer::ExportParameters(const std::vector<CMachine*>& ticked) {
  if (ticked.empty() || !ticked.front()) return;
  // Without the prompt the type is 0, which matches neither constant and so cancels.
  const int fileType = m_prompts.chooseFileType ? m_prompts.chooseFileType() : 0;
  if (fileType != kExportParamFile && fileType != kExportReport) return;
  ExportFile(ticked.front(), fileType);
}

void CParamTransfer::ExportFile(CMachine* drive, int fileType) {
  // A drive whose link cannot take the reads right now is exported from its cached values, as
  // one that is not online.
  const int queued = IsOnline(drive) ? drive->DownloadAll() : 0;
  const bool read = queued > 0;
  const bool completed = read && m_prompts.runProgress && m_prompts.runProgress(drive, queued);
  // A read that was started but did not complete writes no file, since the cache may then mix new
  // and old values. Its results are still shown below.
  if (!read || completed) {
    const std::string path = m_prompts.savePath ? m_prompts.savePath(fileType) : std::string();
    if (!path.empty()) {
      if (fileType == kExportParamFile) {
        if (!drive->ExportParas(path)) Message("IDS_CViewControl_str30");
      } else if (!ExportParamCsv(*drive, path)) {
        Message("IDS_CViewControl_str16");
      }
    }
  }
  if (read) ShowResults(drive);
}

void CParamTransfer::ImportParameters(const std::vector<CMachine*>& ticked) {
  // One offline or null entry sends all drives down the cache path, so a single import never mixes
  // the two ways.
  const bool writes = std::all_of(ticked.begin(), ticked.end(), [](CMachine* d) { return d && IsOnline(d); });
  for (CMachine* drive : ticked) {
    if (!drive) continue;
    // A false result stops the remaining drives; a cancelled dialog returns true and moves on to
    // the next one.
    if (!(writes ? ImportByWrites(drive) : ImportIntoCache(drive))) return;
  }
}

bool CParamTransfer::ImportByWrites(CMachine* drive) {
  if (!AcceptsDownload(*drive)) {
    Message("IDS_CViewControl_str4");
    return false;
  }
  const std::string path = m_prompts.openPath ? m_prompts.openPath() : std::string();
  if (path.empty()) return true;
  CParamFile file;
  if (!OpenForImport(file, path, *drive)) return false;
  if (!m_prompts.chooseCodes || !m_prompts.chooseCodes(drive, file.Records())) {
    file.Close();
    return true;
  }
  // The choice is kept in the file before anything is sent, whatever the transfer then does.
  const CValueList records = file.Records();
  // A failed save is only reported; the transfer goes on from the copy.
  if (!file.SaveFlags()) Message("IDS_CViewControl_str31");
  const int queued = drive->WriteValueList(records);
  if (queued <= 0) {
    // Nothing chosen ends the import; writes the link refused are still listed.
    bool refused = false;
    {
      // The lock covers just the look at the results and is released before ShowResults calls the
      // drive and the prompts.
      std::lock_guard lock(drive->m_lock);
      refused = !drive->m_downResults.empty();
    }
    if (refused) ShowResults(drive);
    return false;
  }
  // The outcome of the progress is not used: failures are listed whether or not it completed.
  if (m_prompts.runProgress) m_prompts.runProgress(drive, queued);
  ShowResults(drive);
  return true;
}

bool CParamTransfer::ImportIntoCache(CMachine* drive) {
  const std::string path = m_prompts.openPath ? m_prompts.openPath() : std::string();
  if (path.empty()) return true;
  CParamFile file;
  if (!OpenForImport(file, path, *drive)) return false;
  // No state check comes before this, unlike ImportByWrites, because nothing is sent to the drive.
  if (m_prompts.chooseCodes && m_prompts.chooseCodes(drive, file.Records())) {
    const CValueList records = file.Records();
    if (!file.SaveFlags()) Message("IDS_CViewControl_str31");
    ApplyParamRecordsToCache(*drive, records, [&](int group, int index) {
      if (m_prompts.showCachedCode) m_prompts.showCachedCode(drive, group, index);
    });
  } else {
    file.Close();
  }
  // The view is also shown when the code selection was cancelled, but not when no file was chosen.
  if (m_prompts.showEditView) m_prompts.showEditView(drive);
  return true;
}
