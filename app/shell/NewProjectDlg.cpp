#include "app/shell/NewProjectDlg.h"

#include "app/controls/translate_dialog.h"
#include "app/model/file_name_rule.h"
#include "app/model/language_text.h"
#include "app/shell/shell_message.h"
#include "app/shell/shell_question.h"
#include "ui_CNewProjectDlg.h"

#include <QDir>
#include <QFileInfo>
#include <QFileDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardPaths>

#include <filesystem>
#include <system_error>

namespace {

CNewProjectDlg::FolderPicker& Picker() {
  static CNewProjectDlg::FolderPicker picker;
  return picker;
}

QString Lang(const char* key) { return QString::fromStdString(GetLangText(key)); }

// Where a new project goes unless the user picks another folder: the documents folder, or the
// home folder when there is none, so that the folder offered is one that exists.
QString DefaultFolder() {
  const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
  if (!documents.isEmpty() && QFileInfo(documents).isDir()) return documents;
  return QDir::homePath();
}

// The key of the refusal for a folder that cannot hold the project folder, null when it can.
const char* FolderRefusal(const std::string& folder) {
  const QFileInfo info(QString::fromStdString(folder));
  if (!info.isDir()) return "IDS_CNewProjectDlg_str6";
  if (!info.isWritable() || !info.isExecutable()) return "IDS_CNewProjectDlg_str7";
  return nullptr;
}

}  // namespace

void CNewProjectDlg::SetFolderPickerForTest(FolderPicker picker) { Picker() = std::move(picker); }

CNewProjectDlg::CNewProjectDlg(QWidget* parent) : QDialog(parent), ui(std::make_unique<Ui::CNewProjectDlg>()) {
  ui->setupUi(this);
  setProperty(kDialogIdProperty, IDD);
  connect(ui->buttonOk, &QPushButton::clicked, this, &CNewProjectDlg::accept);
  connect(ui->buttonCancel, &QPushButton::clicked, this, &CNewProjectDlg::reject);
  connect(ui->buttonBrowse, &QPushButton::clicked, this, &CNewProjectDlg::OnBrowse);
  TranslateDialog(this, IDD);
  ui->editName->setText("Demo");
  ui->editFolder->setText(DefaultFolder());
  setWindowTitle(Lang("IDD419_Title"));
  ui->labelName->setText(Lang("IDD419_1208"));
  ui->labelFolder->setText(Lang("IDD419_1209"));
  ui->buttonBrowse->setText(Lang("IDD419_1121"));
  ui->buttonOk->setText(Lang("IDD419_1"));
  ui->buttonCancel->setText(Lang("IDD419_2"));
}

CNewProjectDlg::~CNewProjectDlg() = default;

void CNewProjectDlg::OnBrowse() {
  const QString title = Lang("IDS_CNewProjectDlg_str1");
  const QString folder = Picker() ? Picker()(this, title)
                                  : QFileDialog::getExistingDirectory(this, title, QDir::rootPath(),
                                                                      QFileDialog::ShowDirsOnly);
  if (!folder.isEmpty()) ui->editFolder->setText(QDir::toNativeSeparators(folder));
}

void CNewProjectDlg::accept() {
  m_strName = TrimSpaces(ui->editName->text().toStdString());
  m_strPath = ui->editFolder->text().toStdString();
  if (m_strName.empty() || m_strPath.empty()) {
    ShowMessage(this, GetLangText("IDS_CNewProjectDlg_str4"));
    return;
  }
  if (!IsValidFileName(m_strName)) {
    ShowMessage(this, GetLangText("IDS_CNewProjectDlg_str3"));
    return;
  }
  // Checked here, before the drive step, so that a folder the project cannot be made in costs
  // the user none of the entries that follow.
  if (const char* refusal = FolderRefusal(m_strPath)) {
    ShowMessage(this, FormatLangText(refusal, m_strPath));
    return;
  }
  const std::filesystem::path projectFolder = std::filesystem::path(m_strPath) / m_strName;
  std::error_code ec;
  if (std::filesystem::exists(projectFolder / (m_strName + ".zek"), ec)) {
    if (!AskYesNo(this, GetLangText("IDS_CNewProjectDlg_str2"))) return;
    // The old channel set would name drives of the project being replaced.
    std::filesystem::remove(projectFolder / "OscChSave.ods", ec);
  }
  QDialog::accept();
}
