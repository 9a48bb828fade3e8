/*
 * Takes a password and, once it verifies, marks the session as logged in through the global
 * g_bLoggedIn. Each earlier return in accept leaves the dialog open and the flag untouched.
 */
#include "app/shell/DlgLoading.h"

#include "app/controls/translate_dialog.h"
#include "app/model/language_text.h"
#include "app/shell/login_delay.h"
#include "app/shell/password_store.h"
#include "app/shell/shell_message.h"
#include "ui_CDlgLoading.h"

CDlgLoading::CDlgLoading(QWidget* parent) : QDialog(parent), ui(std::make_unique<Ui::CDlgLoading>()) {
  ui->setupUi(this);
  connect(ui->buttonOk, &QPushButton::clicked, this, &CDlgLoading::accept);
  connect(ui->buttonCancel, &QPushButton::clicked, this, &CDlgLoading::reject);
  TranslateDialog(this, IDD);
  HoldOkForLoginDelay(ui->buttonOk);
  ui->editPassword->setFocus();
}

CDlgLoading::~CDlgLoading() = default;

void CDlgLoading::accept() {
  m_strPassword = ui->editPassword->text().toStdString();
  if (WaitingForLoginDelay(ui->buttonOk)) return;
  // An empty entry and a locked store both return before RefuseWrongPassword, so neither is
  // treated as a wrong password.
  if (m_strPassword.empty()) {
    ShowMessage(this, GetLangText("IDS_CDlgLoading_str1"));
    return;
  }
  // PALO missing: no entry can verify; say what to do instead of "wrong password".
  if (ClassifyStoredPassword(ReadStoredPassword()) == enStoredPassword::Locked) {
    ShowMessage(this, GetLangText("IDS_CDlgLoading_str4"));
    return;
  }
  if (!VerifyPassword(m_strPassword)) {
    RefuseWrongPassword(this, ui->buttonOk, "IDS_CDlgLoading_str2");
    return;
  }
  LoginThrottle().OnSuccess();
  // Set before the dialog ends, so whoever ran it finds the flag in place when exec() returns.
  g_bLoggedIn = true;
  QDialog::accept();
}
