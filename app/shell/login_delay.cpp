/*
 * Keeps OK disabled for as long as the login throttle reports time remaining, using a one-shot
 * timer that calls HoldOkForLoginDelay again.
 */
#include "app/shell/login_delay.h"

#include "app/model/language_text.h"
#include "app/shell/password_store.h"
#include "app/shell/shell_message.h"

#include <QPointer>
#include <QPushButton>
#include <QTimer>

void HoldOkForLoginDelay(QPushButton* ok) {
  std::int64_t remaining = LoginThrottle().RemainingMs();
  if (!ok || remaining <= 0) {
    if (ok) ok->setEnabled(true);
    return;
  }
  ok->setEnabled(false);
  QPointer<QPushButton> guard(ok);
  // When the timer fires the remaining time is read anew, so a delay that has grown meanwhile
  // holds OK for longer.
  QTimer::singleShot(static_cast<int>(remaining), ok, [guard] {
    if (guard) HoldOkForLoginDelay(guard);
  });
}

bool WaitingForLoginDelay(QPushButton* ok) {
  if (LoginThrottle().RemainingMs() <= 0) return false;
  HoldOkForLoginDelay(ok);
  return true;
}

void RefuseWrongPassword(QWidget* dialog, QPushButton* ok, const char* key) {
  // The failure is recorded first, so that HoldOkForLoginDelay below finds the new delay.
  LoginThrottle().OnFailure();
  ShowMessage(dialog, GetLangText(key));
  HoldOkForLoginDelay(ok);
}
