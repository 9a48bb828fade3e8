/*
 * Collects digits and keeps them for GetPassword. The constructor sets default texts from the
 * language table, which SetPrompt can replace before the dialog runs.
 */
#include "app/shell/DlgPass.h"

#include "app/controls/translate_dialog.h"
#include "app/model/language_text.h"
#include "ui_CDlgPass.h"

#include <QRegularExpressionValidator>

CDlgPass::CDlgPass(QWidget* parent) : QDialog(parent), ui(std::make_unique<Ui::CDlgPass>()) {
  ui->setupUi(this);
  connect(ui->buttonOk, &QPushButton::clicked, this, &CDlgPass::accept);
  connect(ui->buttonCancel, &QPushButton::clicked, this, &CDlgPass::reject);
  // The pattern also matches an empty text, so OK can hand over an empty string.
  ui->editPassword->setValidator(new QRegularExpressionValidator(QRegularExpression("[0-9]*"), ui->editPassword));
  TranslateDialog(this, IDD);
  setWindowTitle(QString::fromStdString(GetLangText("IDD413_Title")));
  ui->labelPrompt->setText(QString::fromStdString(GetLangText("IDD413_1194")));
  ui->buttonOk->setText(QString::fromStdString(GetLangText("IDD413_1")));
  ui->buttonCancel->setText(QString::fromStdString(GetLangText("IDD413_2")));
}

CDlgPass::~CDlgPass() = default;

void CDlgPass::SetPrompt(const std::string& caption, const std::string& label) {
  setWindowTitle(QString::fromStdString(caption));
  ui->labelPrompt->setText(QString::fromStdString(label));
}

void CDlgPass::accept() {
  // Copied only on OK: after a cancel GetPassword still returns what it held before, at first an
  // empty string.
  m_strPassword = ui->editPassword->text().toStdString();
  QDialog::accept();
}
