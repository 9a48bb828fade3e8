/*
 * Binds the parameter transfer flow to its dialogs: TransferDialogs packs one callback per prompt,
 * and InstallParamTransfer publishes the object that holds them. The parent is a function called
 * when a prompt runs, so the control panel may be created or replaced after installation. A
 * transfer blocks in RunTransferProgress, whose modal dialog is advanced by the drive's answers
 * until it completes or is cancelled.
 */
#include "app/views/control/param_transfer_dlgs.h"

#include "app/model/language_text.h"
#include "app/model/machine.h"
#include "app/model/settings.h"
#include "app/model/transfer_progress.h"
#include "app/model/view_services.h"
#include "app/shell/DlgFileType.h"
#include "app/shell/DlgProgress.h"
#include "app/shell/DlgUpDownResult.h"
#include "app/shell/transfer_commands.h"
#include "app/shell/shell_message.h"
#include "app/views/control/DlgCompareCode.h"
#include "app/views/control/DownloadDlg.h"

#include <QFileDialog>

#include <memory>

namespace {

TransferFileChooser& FileChooser() {
  static TransferFileChooser chooser;
  return chooser;
}

std::string ChooseTransferFile(QWidget* parent, bool save, int fileType) {
  if (FileChooser()) return FileChooser()(parent, save, fileType);
  // Only saving a report selects csv; opening ignores the type and filters for dat.
  const bool report = save && fileType == kExportReport;
  const QString filter = report ? "ZEK File (*.csv)" : "ZEK File (*.dat)";
  QFileDialog dialog(parent, QString(), QString(), filter);
  dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
  dialog.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
  dialog.setDefaultSuffix(report ? "csv" : "dat");
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
  return dialog.selectedFiles().front().toStdString();
}

}  // namespace

void SetTransferFileChooserForTest(TransferFileChooser chooser) { FileChooser() = std::move(chooser); }

bool RunTransferProgress(QWidget* parent, CMachine* drive, int total) {
  // dlg is declared before route, so the route and its reference to dlg are destroyed first.
  CDlgProgress dlg(parent);
  dlg.m_total = total;
  dlg.m_bCancellable = true;
  dlg.SetTimeOut(TransferProgressTimeOut(g_nComTimeOut.load()));
  CTransferProgressRoute route(drive, [&dlg](LPARAM answered) {
    // A negative count ends the dialog as a cancel.
    if (answered < 0) {
      dlg.OnCancel();
    } else {
      dlg.SetProgress(static_cast<int>(answered));
    }
  });
  dlg.exec();
  // The result comes from the completion flag, not from how exec ended.
  return dlg.m_bCompleted.load();
}

bool DownloadAllWithProgress(QWidget* parent, CMachine* drive) {
  // A null drive counts as nothing queued and gets the same message as a refused read.
  const int queued = drive ? drive->DownloadAll() : 0;
  if (queued <= 0) {
    ShowMessage(parent, GetLangText("IDS_CFormViewMould_str12"));
    return false;
  }
  return RunTransferProgress(parent, drive, queued);
}

tagTransferPrompts TransferDialogs(std::function<QWidget*()> parent) {
  // The result dialog between collecting the failures and showing them.
  auto results = std::make_shared<std::unique_ptr<CDlgUpDownResult>>();
  tagTransferPrompts p;
  p.chooseFileType = [parent] {
    CDlgFileType dlg(parent());
    // Returned unchanged when the dialog sets no type, since the exec result is not looked at.
    dlg.m_nFileType = 0;
    dlg.exec();
    return dlg.m_nFileType;
  };
  p.savePath = [parent](int fileType) { return ChooseTransferFile(parent(), true, fileType); };
  p.openPath = [parent] { return ChooseTransferFile(parent(), false, kExportParamFile); };
  p.runProgress = [parent](CMachine* drive, int total) { return RunTransferProgress(parent(), drive, total); };
  p.message = [parent](const std::string& text) { ShowMessage(parent(), text); };
  p.chooseCodes = [parent](CMachine* drive, CValueList& records) {
    CDownloadDlg dlg(parent());
    dlg.m_pMachine = drive;
    dlg.m_pValueList = &records;
    return dlg.exec() == QDialog::Accepted;
  };
  p.collectFailures = [parent, results](CMachine* drive) {
    *results = std::make_unique<CDlgUpDownResult>(parent());
    return (*results)->CollectFailures(drive);
  };
  p.showFailures = [results] {
    if (*results) (*results)->exec();
    // Dropping the dialog makes a further call do nothing until failures are collected again.
    results->reset();
  };
  p.showCachedCode = [](CMachine*, int group, int index) {
    // Group 2, index 5 packs to 0x02050001 here and to 0x0205 for the page below; an index above
    // 255 would spill into the group bits.
    if (g_pFormviewParaEdit) g_pFormviewParaEdit->UpdateParamValues(static_cast<LPARAM>(group) << 24 | index << 16 | 1);
    if (g_pAllParaTabPane) {
      if (IFormViewMould* page = g_pAllParaTabPane->GetGroupPage(group)) page->UpdateValues(group << 8 | index, 1);
    }
  };
  p.showEditView = [](CMachine* drive) { ShowParameterEditView(drive); };
  return p;
}

void InstallParamTransfer() {
  // Static, because g_pParamTransfer keeps its address. The cast gives a null parent while no
  // panel exists.
  static CParamTransfer transfer(TransferDialogs([] { return dynamic_cast<QWidget*>(g_pViewControl); }));
  g_pParamTransfer = &transfer;
  SetCompareDefaultsCommand([](QWidget* parent, CMachine* drive) { RunCompareDefaults(parent, drive); });
}
