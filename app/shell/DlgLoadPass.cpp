/*
 * Runs the checks of a password change in a fixed order: login delay, old password, equality of
 * the two new entries, storing. The first that fails returns with the dialog still open, so
 * nothing is stored unless the old password verified and the new entries agree.
 */
#include "app/shell/DlgLoadPass.h"

#include "app/controls/translate_dialog.h"
#include "app/model/language_text.h"
#include "app/shell/login_delay.h"
#include "app/shell/password_store.h"
#include "app/shell/shell_message.h"
#include "ui_CDlgLoadPass.h"

CDlgLoadPass::CDlgLoadPass(QWidget* parent) : QDialog(parent), ui(std::make_unique<Ui::CDlgLoadPass>()) {
  ui->setupUi(this);
  connect(ui->buttonOk, &QPushButton::clicked, this, &CDlgLoadPass::accept);
  connect(ui->buttonCancel, &QPushButton::clicked, this, &CDlgLoadPass::reject);
  TranslateDialog(this, IDD);
  HoldOkForLoginDelay(ui->buttonOk);
}

CDlgLoadPass::~CDlgLoadPass() = default;

void CDlgLoadPass::accept() {
  m_strOld = ui->editOld->text().toStdString();
  m_strNew = ui->editNew->text().toStdString();
  m_strRepeat = ui->editRepeat->text().toStdString();
  if (WaitingForLoginDelay(ui->buttonOk)) return;
  if (!VerifyPassword(m_strOld)) {
    RefuseWrongPassword(this, ui->buttonOk, "IDS_CDlgLoadPass_str1");
    return;
  }
  // Stands before the checks of the new password: a typing slip there, or a failed write, does not
  // count against the verified old one.
  LoginThrottle().OnSuccess();
  if (m_strNew != m_strRepeat) {
    ShowMessage(this, GetLangText("IDS_CDlgLoadPass_str2"));
    return;
  }
  if (!StorePassword(m_strNew)) {
    ShowMessage(this, GetLangText("IDS_CDlgLoadPass_str3"));
    return;
  }
  QDialog::accept();
}
