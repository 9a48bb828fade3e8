#pragma once
// The dialogs of the parameter export and import: the export type, the file dialogs, the
// progress of a transfer, the download selection, the result list and message boxes, handed to
// the transfer flow of the model (param_transfer.h). Installed at start-up as the control
// panel's export and import and the main frame's comparison command.
#include "app/model/param_transfer.h"

#include <functional>
#include <string>

class CMachine;
class QWidget;

// The progress dialog of the drive's transfer of total tasks, advanced by the drive's progress
// messages; true when it completed (every task answered), false on cancel, time-out or a given
// up transfer.
bool RunTransferProgress(QWidget* parent, CMachine* drive, int total);

// Reads every parameter of the drive under the progress dialog; true when it completed. A drive
// whose link takes no read says so (IDS_CFormViewMould_str12).
bool DownloadAllWithProgress(QWidget* parent, CMachine* drive);

// The prompts of the real dialogs, owned by parent (the control panel when it exists).
tagTransferPrompts TransferDialogs(std::function<QWidget*()> parent);

// The file dialogs: the chosen path, empty when cancelled; fileType is kExportParamFile or
// kExportReport, save false for the import's open dialog. An empty function restores them.
using TransferFileChooser = std::function<std::string(QWidget* parent, bool save, int fileType)>;
void SetTransferFileChooserForTest(TransferFileChooser chooser);

// Installs the transfers as g_pParamTransfer and the comparison as the main frame's command.
void InstallParamTransfer();
