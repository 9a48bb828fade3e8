#include "app/shell/DlgFileType.h"

#include "app/controls/translate_dialog.h"
#include "ui_CDlgFileType.h"

CDlgFileType::CDlgFileType(QWidget* parent) : QDialog(parent), ui(std::make_unique<Ui::CDlgFileType>()) {
  ui->setupUi(this);
  connect(ui->buttonParaFile, &QPushButton::clicked, this, &CDlgFileType::OnBnClickedParaFile);
  connect(ui->buttonReport, &QPushButton::clicked, this, &CDlgFileType::OnBnClickedReport);
  TranslateDialog(this, IDD);
}

CDlgFileType::~CDlgFileType() = default;

// Both choices end the dialog the way its cancel does; the caller reads the choice.
void CDlgFileType::OnBnClickedParaFile() {
  m_nFileType = 1;
  reject();
}

void CDlgFileType::OnBnClickedReport() {
  m_nFileType = 2;
  reject();
}
