/*
 * Decides whether a protected command may go on: a login already made passes at once, otherwise
 * both dialogs must be accepted.
 */
#include "app/shell/login_check.h"

#include "app/model/language_text.h"
#include "app/shell/DlgLoading.h"
#include "app/shell/password_store.h"
#include "app/shell/shell_message.h"

#include <QMessageBox>

bool PassLoginCheck(QWidget* parent) {
  if (g_bLoggedIn) return true;
  // A run that ends after start-up is refused before a modal dialog could block it.
  if (ExitAfterStartup()) return false;
  QMessageBox box(QMessageBox::NoIcon, ProgramTitle(), QString::fromStdString(GetLangText("IDS_CDlgLoading_str3")),
                  QMessageBox::Ok | QMessageBox::Cancel, parent);
  if (box.exec() != QMessageBox::Ok) return false;
  CDlgLoading login(parent);
  return login.exec() == QDialog::Accepted;
}
