// The main frame's project and drive commands: new, open, close and save the project under
// another name; add, delete, connect and disconnect drives; the software settings and the login
// password. Each command that changes the project first passes the login check.
#include "app/model/drive_list.h"
#include "app/model/language_text.h"
#include "app/model/machine.h"
#include "app/model/machine_list.h"
#include "app/model/model_tables.h"
#include "app/model/settings.h"
#include "app/model/view_services.h"
#include "app/scope/osci_services.h"
#include "app/scope/osci_store.h"
#include "app/shell/DlgLoadPass.h"
#include "app/shell/DlgSet.h"
#include "app/shell/MainFrm.h"
#include "app/shell/find_dialog.h"
#include "app/shell/login_check.h"
#include "app/shell/NewMachineDlg.h"
#include "app/shell/NewProjectDlg.h"
#include "app/shell/ProjectView.h"
#include "app/shell/SelectDelDlg.h"
#include "app/shell/main_frame_commands.h"
#include "app/shell/shell_message.h"
#include "app/shell/shell_question.h"
#include "app/shell/transfer_commands.h"
#include "app/shell/password_store.h"
#include "filebase/ConverterFile.h"
#include "filebase/ProjectAllFile.h"

#include <QDesktopServices>
#include <QFileDialog>
#include <QFileInfo>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QUrl>

#include <cstdlib>
#include <span>

namespace {

// This holder and the two after it are empty by default, and an empty function means that the real
// dialog or the desktop is used.
ProjectFileChooser& FileChooser() {
  static ProjectFileChooser chooser;
  return chooser;
}

AddDriveDialog& DriveDialog() {
  static AddDriveDialog dialog;
  return dialog;
}

DesktopOpener& Opener() {
  static DesktopOpener opener;
  return opener;
}

void Tell(QWidget* parent, const std::string& key) { ShowMessage(parent, GetLangText(key)); }

// Accepts a null drive as well as a drive without a record store; both give a default entry.
tagConverterInfo EntryOf(const CMachine* drive) {
  CConverterFile* store = drive ? drive->m_pRecordStore.load() : nullptr;
  return store ? store->GetInfo() : tagConverterInfo{};
}

// Without a project file the count starts at 1. The project keeps the counter as text, and text
// that does not start with a number reads as 0.
std::int32_t ProjectNameCounter() {
  if (!g_pProjectFile) return 1;
  return static_cast<std::int32_t>(std::strtol(g_pProjectFile->GetInfo().maxNum.c_str(), nullptr, 10));
}

void StoreNameCounter(std::int32_t counter) {
  if (g_pProjectFile) g_pProjectFile->setMaxNum(std::to_string(counter));
}

// The project's entries whose model tables are not loaded: the drives an open could not add.
std::vector<std::string> EntriesWithoutTables() {
  std::vector<std::string> names;
  if (!g_pProjectFile) return names;
  const tagProjectSaveInfo info = g_pProjectFile->GetInfo();
  // Both limits matter: the count comes from the project's data, while kMaxEntries bounds the
  // items that may be indexed.
  for (int i = 0; i < info.count && i < tagProjectSaveInfo::kMaxEntries; ++i) {
    const tagConverterInfo* e = info.items[static_cast<std::size_t>(i)];
    if (!e) continue;
    const tagModelTables* tables = FindModelTables(e->model, e->version);
    if (!tables || !tables->loaded) names.push_back(e->name);
  }
  return names;
}

// Why a project file or a drive's records could not be opened, naming the file or folder.
std::string OpenFaultText(const tagOpenFault& fault) {
  // Each fault kind must either set the key or return, because FormatLangText is called with
  // whatever the key holds. A new kind needs its own case here.
  const char* key = nullptr;
  switch (fault.kind) {
    case tagOpenFault::FAULT_UNREADABLE: key = "IDS_CMainFrame_open1"; break;
    case tagOpenFault::FAULT_BUSY: key = "IDS_CMainFrame_open2"; break;
    case tagOpenFault::FAULT_NOT_CONTAINER: key = "IDS_CMainFrame_open3"; break;
    case tagOpenFault::FAULT_DAMAGED: key = "IDS_CMainFrame_open4"; break;
    case tagOpenFault::FAULT_LINKED_FOLDER: key = "IDS_CMainFrame_open5"; break;
    case tagOpenFault::FAULT_NOT_CREATABLE: key = "IDS_CMainFrame_open6"; break;
    case tagOpenFault::FAULT_NONE: return {};
  }
  return FormatLangText(key, fault.path);
}

// The damaged record files the open moved aside, one a line, for the user to look into.
std::string MovedAsideText() {
  if (!g_pProjectFile || g_pProjectFile->GetMovedAside().empty()) return {};
  std::string list;
  for (const std::string& path : g_pProjectFile->GetMovedAside()) list += (list.empty() ? "" : "\n") + path;
  return FormatLangText("IDS_CMainFrame_open7", list);
}

std::string WithReason(const std::string& text, const std::string& reason) {
  return reason.empty() ? text : text + "\n" + reason;
}

}  // namespace

void SetProjectFileChooserForTest(ProjectFileChooser chooser) { FileChooser() = std::move(chooser); }

std::string ChooseProjectFile(QWidget* parent, bool save) {
  if (FileChooser()) return FileChooser()(parent, save);
  QFileDialog dialog(parent);
  dialog.setNameFilter("ZEK File (*.zek)");
  // A name typed without an extension gets this one, so saving as "line" gives "line.zek".
  dialog.setDefaultSuffix("zek");
  dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
  dialog.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
  return dialog.selectedFiles().front().toStdString();
}

void SetAddDriveDialogForTest(AddDriveDialog dialog) { DriveDialog() = std::move(dialog); }

// The counter goes in as the next number for drive names and comes back changed only when the
// dialog is accepted. The records are cleared first, so a cancelled dialog leaves none from an
// earlier call.
bool RunAddDriveDialog(QWidget* parent, std::int32_t& counter, std::vector<tagConverterInfo>& records) {
  records.clear();
  if (DriveDialog()) return DriveDialog()(parent, counter, records);
  CNewMachineDlg dlg(parent);
  dlg.SetNameCounter(counter);
  if (dlg.exec() != QDialog::Accepted) return false;
  // The dialog's count, not the length of its list, says how many records are wanted, and it is
  // held within the list: a count of -1 copies none, 2 of 8 copies the first two, and 5 of 3
  // copies three.
  const std::size_t count = static_cast<std::size_t>(std::max(0, dlg.GetRecordCount()));
  records.assign(dlg.GetRecords().begin(), dlg.GetRecords().begin() + static_cast<std::ptrdiff_t>(std::min(count, dlg.GetRecords().size())));
  counter = dlg.GetNameCounter();
  return true;
}

void SetDesktopOpenerForTest(DesktopOpener opener) { Opener() = std::move(opener); }

bool OpenWithDesktop(const QString& path) {
  if (Opener()) return Opener()(path);
  return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

std::string NotAddedText(const std::vector<std::string>& names) {
  if (names.empty()) return {};
  std::string list;
  for (const std::string& n : names) list += (list.empty() ? "" : ", ") + n;
  return FormatLangText("IDS_CMainFrame_cmd1", list);
}

int RenumberOsciChannelsAfterDelete() {
  // Marks and positions count from 0, drive numbers from 1. With p = 1 the deleted drive is number
  // 2: its channels get kOsciDeletedDrive, a channel of drive 3 moves to drive 2, and those of
  // drive 1 stay as they are.
  int p = 0;
  while (p < kDeleteMarkCount && !g_DeleteMarks[p]) ++p;
  if (p == kDeleteMarkCount) return -1;
  g_DeleteMarks[p] = 0;
  // Records and keys are renumbered each by its own drive number: a key's entry in the
  // selection table is not its channel's slot.
  for (tagOsciChannel& channel : std::span(g_OsciStore.Channel, kOsciChannelSlots)) {
    if (!channel.bEnabled) continue;
    const int position = channel.nDriveNo - 1;
    if (position == p) channel.nDriveNo = kOsciDeletedDrive;
    else if (position > p && position < kDeleteMarkCount) channel.nDriveNo -= 1;
  }
  for (tagOsciSelect& select : g_OsciSelect) {
    if (!select.nKey) continue;
    // The key holds the drive number counted from 1, so the position is also the new number of a
    // drive that moves down: a key of drive 4 gives position 3 and is rebuilt for drive 3 with the
    // same bit and row.
    const int position = OsciKeyDrive(select.nKey) - 1;
    if (position == p) select = tagOsciSelect{};
    else if (position > p && position < kDeleteMarkCount)
      select.nKey = MakeOsciKey(position, OsciKeyBit(select.nKey), OsciKeyRow(select.nKey));
  }
  if (g_pOsciView) g_pOsciView->RemoveMachineSlot(p);
  // The marks move down with the drives, so those left match the new positions. With marks at 1
  // and 3, the first call returns 1 and the second returns 2.
  for (int i = p; i + 1 < kDeleteMarkCount; ++i) g_DeleteMarks[i] = g_DeleteMarks[i + 1];
  g_DeleteMarks[kDeleteMarkCount - 1] = 0;
  return p;
}

// ---- Closing and showing a project ----

void CMainFrame::CloseProjectSequence() {
  // The document windows go with their views.
  for (QMdiSubWindow* w : m_pMdiArea->subWindowList()) delete w;
  // The frames went with their windows above, so these pointers are cleared before anything below
  // could use them.
  m_pParamFrame = nullptr;
  m_pControlFrame = nullptr;
  m_pOsciFrame = nullptr;
  // The views that exist for certain models are released first, while the current drive can still
  // be asked for its model name.
  if (m_pCurMachine) {
    const std::string model = m_pCurMachine->GetModelName();
    if (model == "ZQ5500") {
      if (g_pFormviewUnit) g_pFormviewUnit->SetMachine(nullptr);
      if (g_pFormviewAlarmHandle) g_pFormviewAlarmHandle->SetMachine(nullptr);
    } else if (model == "ZQ850" || model == "ZQ850RECTIFIER") {
      if (g_pFormviewUnit) g_pFormviewUnit->SetMachine(nullptr);
    }
    ForgetMachine(m_pCurMachine);
  }
  m_pCurMachine = nullptr;
  g_pCurMachine = nullptr;
  m_pProjectPane->ClearTree();
  // Each view is tested before use, because the sequence also runs after a failed open or
  // creation, when not every view need exist.
  if (g_pFormViewHistoryStatus) {
    g_pFormViewHistoryStatus->SetBoundMachine(nullptr);
    g_pFormViewHistoryStatus->BuildColumns();
  }
  if (g_pFormViewRunParam) g_pFormViewRunParam->SetMachine(nullptr);
  if (g_pFormViewSelectPara) g_pFormViewSelectPara->SetMachine(nullptr);
  if (g_pFormviewAlarm) g_pFormviewAlarm->SetMachine(nullptr);
  if (g_pFormViewHistoryAlarm) g_pFormViewHistoryAlarm->SetMachine(nullptr);
  if (g_pFormviewStatus) g_pFormviewStatus->SetMachineList(nullptr);
  m_pProjectPane->ShowProject(nullptr, "");
  // The project file is closed only after the views above were unbound, so they do not keep drives
  // of a closed project. The command states come last, since they depend on the project path.
  CloseProjectFile();
  UpdateCommandUI();
}

void CMainFrame::ShowOpenedProject() {
  const std::string name = g_pProjectFile ? g_pProjectFile->GetInfo().name : std::string();
  m_pProjectPane->ShowProject(&g_DriveList, name);
  ShowProjectDrives();
}

// The last step shared by a new and an opened project, run once the drives are in g_DriveList. The
// first drive becomes the current one; with an empty list none is selected, but the views are
// still refreshed.
void CMainFrame::ShowProjectDrives() {
  if (!g_DriveList.empty()) SelectMachine(g_DriveList.front());
  if (g_pFormviewStatus) g_pFormviewStatus->SetMachineList(&g_DriveList);
  if (g_pViewControl) g_pViewControl->RebuildMachineTree();
  if (g_pFormViewSelectPara) g_pFormViewSelectPara->RefreshRows();
  m_pProjectPane->RebuildGroupNodes();
  if (g_pAllParaTabPane) g_pAllParaTabPane->UpdateGroupTabs();
  UpdateCommandUI();
}

// ---- Project commands ----

void CMainFrame::OnProjectNew() {
  if (!PassLoginCheck(this)) return;
  if (!g_strProjectPath.empty()) {
    if (!AskYesNo(this, GetLangText("IDS_CMainFrame_str14"))) return;
    CloseProjectSequence();
  }
  // By now any earlier project is closed, so cancelling this dialog or the next one leaves the
  // frame without a project.
  CNewProjectDlg projectDlg(this);
  if (projectDlg.exec() != QDialog::Accepted) return;
  std::int32_t counter = ProjectNameCounter();
  std::vector<tagConverterInfo> records;
  if (!RunAddDriveDialog(nullptr, counter, records) || records.empty()) return;
  const std::size_t count = records.size();
  // The first record is used to create the project and the loop below adds the rest: of three
  // records, AddMachine gets numbers 1 and 2 counted from 0. The test for empty records above
  // keeps records[0] valid.
  if (!CreateNewProject(projectDlg.GetProjectFolder(), projectDlg.GetProjectName(), &records[0])) {
    CloseProjectSequence();
    Tell(this, "IDS_CMainFrame_str38");
    return;
  }
  m_pProjectPane->ClearTree();
  m_pProjectPane->ShowProject(&g_DriveList, projectDlg.GetProjectName());
  for (std::size_t i = 1; i < count; ++i) {
    // One drive that cannot be added gives up the whole new project, whereas OnMachineAdd keeps
    // the drives that worked.
    if (AddMachine(&records[i])) continue;
    // The tree holds the drives made so far: it goes with them.
    CloseProjectSequence();
    ShowMessage(this, GetLangText("IDS_CMainFrame_str38") + "\n" + NotAddedText({records[i].name}));
    return;
  }
  ShowProjectDrives();
  // The counter is stored in the project file, so this has to wait until CreateNewProject has made
  // one.
  StoreNameCounter(counter);
}

// Everything that can refuse the open without harm comes first: the login, the choice of file, the
// same path again and the file check. Only then is the user asked to give up the open project.
void CMainFrame::OnProjectOpen() {
  if (!PassLoginCheck(this)) return;
  const std::string path = ChooseProjectFile(this, false);
  if (path.empty()) return;
  if (!g_strProjectPath.empty() && path == GetProjectPath()) {
    Tell(this, "IDS_CMainFrame_str13");
    return;
  }
  // The file is read and checked before anything is closed: a file that is no project, or one
  // that cannot be read, leaves the open project open.
  tagOpenFault why;
  if (!CheckProjectFile(path, why)) {
    ShowMessage(this, WithReason(GetLangText("IDS_CMainFrame_str38"), OpenFaultText(why)));
    return;
  }
  if (!g_strProjectPath.empty()) {
    if (!AskYesNo(this, GetLangText("IDS_CMainFrame_str14"))) return;
    CloseProjectSequence();
  }
  if (!OpenProjectFile(path)) {
    // Both reasons are read from the project file, so they are collected before
    // CloseProjectSequence closes it.
    const std::string notAdded = NotAddedText(EntriesWithoutTables());
    const tagOpenFault fault = g_pProjectFile ? g_pProjectFile->GetLastOpenFault() : tagOpenFault();
    // The views were told of the drives made so far: they let go of them with the project.
    CloseProjectSequence();
    // Drives without loaded model tables are the more exact reason, so their names are shown in
    // place of the file fault.
    ShowMessage(this, WithReason(GetLangText("IDS_CMainFrame_str38"), notAdded.empty() ? OpenFaultText(fault) : notAdded));
    return;
  }
  ShowOpenedProject();
  // Record files may have been moved aside although the open succeeded, so this is shown as a
  // warning over the opened project.
  const std::string moved = MovedAsideText();
  if (!moved.empty()) ShowMessage(this, moved, QMessageBox::Warning);
}

void CMainFrame::OnProjectClose() {
  if (g_strProjectPath.empty()) return;
  if (!AskYesNo(this, GetLangText("IDS_CChildFrame_str1"))) return;
  CloseProjectSequence();
  // Only this command resets the unit view's shown state; the shared closing sequence just unbinds
  // its drive.
  if (g_pFormviewUnit) g_pFormviewUnit->ResetShownState();
}

void CMainFrame::OnProjectSaveAs() {
  if (g_strProjectPath.empty() || !g_pProjectFile) return;
  const std::string path = ChooseProjectFile(this, true);
  if (path.empty()) return;
  // Only the last extension is cut off, so "plant.v2.zek" gives the title "plant.v2".
  const std::string title = QFileInfo(QString::fromStdString(path)).completeBaseName().toStdString();
  Tell(this, g_pProjectFile->SaveAs(path, title) ? "IDS_CMainFrame_str16" : "IDS_CMainFrame_str17");
}

// ---- Drive commands ----

void CMainFrame::OnMachineAdd() {
  if (g_strProjectPath.empty()) return;
  std::int32_t counter = ProjectNameCounter();
  std::vector<tagConverterInfo> records;
  if (!RunAddDriveDialog(this, counter, records)) return;
  std::vector<std::string> refused;
  // A refused drive does not stop the others; its name is collected and all refused names are
  // shown in one message at the end.
  for (const tagConverterInfo& record : records)
    if (!AddMachine(&record)) refused.push_back(record.name);
  // The counter is stored even when drives were refused, but a cancelled dialog has returned
  // before this and leaves it unchanged.
  StoreNameCounter(counter);
  if (g_pFormViewSelectPara) g_pFormViewSelectPara->RefreshRows();
  UpdateCommandUI();
  if (!refused.empty()) ShowMessage(this, NotAddedText(refused));
}

void CMainFrame::OnMachineDelete() {
  if (g_strProjectPath.empty()) return;
  CSelectDelDlg dlg(this);
  if (dlg.exec() != QDialog::Accepted) {
    // The flag is put back to 0 on both ways out, cancelling included, and stays 1 during the
    // whole deletion.
    g_bMachineListChanging = 0;
    return;
  }
  g_bMachineListChanging = 1;
  const std::vector<CMachine*> doomed = dlg.GetDelList();
  for (CMachine* drive : doomed) {
    // The selection moves to a drive that stays before the current one is deleted, so the views
    // are bound to a living drive.
    if (drive == m_pCurMachine) {
      SelectMachine(dlg.GetKeepMachine());
      // No drive to keep: the views must not hold the drive that goes.
      if (drive == m_pCurMachine) ForgetMachine(drive);
    }
    DeleteMachine(drive);
    // Called once for each deleted drive, because each call takes one mark and closes its gap.
    RenumberOsciChannelsAfterDelete();
  }
  // The remaining drives get their signal table set again from their model tables, by the stored
  // link kind. A drive without tables, or with another link kind, keeps the table it has.
  for (CMachine* drive : g_DriveList) {
    const tagModelTables* tables = FindModelTables(drive->GetModelName(), drive->GetVersion());
    if (!tables) continue;
    const int kind = EntryOf(drive).linkKind;
    if (kind == kLinkEthernet) drive->m_pSignalTable = tables->ethSignals;
    else if (kind == kLinkSerial) drive->m_pSignalTable = tables->comSignals;
  }
  // This waits until all renumbering is done, when the enabled channels of deleted drives carry
  // kOsciDeletedDrive and the others have their final numbers.
  if (g_pOsciListBar) g_pOsciListBar->RemoveOrphanChannels();
  g_bMachineListChanging = 0;
  UpdateCommandUI();
}

void CMainFrame::OnConnectAll() {
  // Each drive is connected with the link settings from its own record store, or with a default
  // entry when it has none.
  for (CMachine* drive : g_DriveList) ConnectMachine(drive, EntryOf(drive));
}

void CMainFrame::OnDisconnectAll() {
  for (CMachine* drive : g_DriveList) drive->Disconnect();
}

void CMainFrame::OnCompareDefaults() { RunCompareDefaultsCommand(this, m_pCurMachine); }

// The frame is the dialog's one owner: the dialog is its child, a closed dialog deletes itself
// and the guarded pointer then reads null, so the next find makes a new one.
void CMainFrame::OnFindFunctionCode() {
  if (!g_pFormviewParaEdit) return;
  if (!m_pFindDialog) {
    m_pFindDialog = MakeFindDialog(this);
    if (!m_pFindDialog) return;
    // The size is settled before the move, because centring uses it: with the frame's centre at
    // 800, 450 and a dialog of 400 by 300, the dialog's centre is 199, 149 and it goes to 601,
    // 301.
    m_pFindDialog->adjustSize();
    m_pFindDialog->move(geometry().center() - m_pFindDialog->rect().center());
  }
  // A dialog that is already open skips the placing above, so it stays where the user moved it and
  // is only brought to the front.
  m_pFindDialog->show();
  m_pFindDialog->raise();
  m_pFindDialog->activateWindow();
}

void CMainFrame::OnSoftwareSettings() {
  if (!PassLoginCheck(this)) return;
  // The dialog itself re-queues the current drive's periodic reads when the refresh changed.
  CDlgSet dlg(this);
  dlg.exec();
}

void CMainFrame::OnLoginPassword() {
  if (!PassLoginCheck(this)) return;
  CDlgLoadPass dlg(this);
  dlg.exec();
}

// ---- Drive selection ----
void CMainFrame::OpenNode(int slot, int driveIndex) { m_driveMessages.OpenNode(slot, driveIndex); }
