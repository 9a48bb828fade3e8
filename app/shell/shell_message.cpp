/*
 * Sends a message to the first outlet that applies: the installed hook, the standard error stream
 * in an unattended run, or a modal box.
 */
#include "app/shell/shell_message.h"

#include "app/model/language_text.h"

#include <cstdio>
#include <cstdlib>

namespace {

MessageHook& Hook() {
  static MessageHook hook;
  return hook;
}

}  // namespace

QString ProgramTitle() { return QString::fromStdString(g_strSoftTitle); }

void SetMessageHook(MessageHook hook) { Hook() = std::move(hook); }

bool ExitAfterStartup() {
  const char* v = std::getenv("KV_EXIT_AFTER_STARTUP");
  // Unset, empty and "0" mean an attended run; anything else, even "no", counts as unattended.
  return v && *v && std::string(v) != "0";
}

void ShowMessage(QWidget* parent, const std::string& text, QMessageBox::Icon icon, const QString& title) {
  tagShownMessage m{title, QString::fromStdString(text), icon};
  // The hook comes before the unattended check, so a test receives its messages in either mode.
  if (Hook()) {
    Hook()(m);
    return;
  }
  if (ExitAfterStartup()) {
    std::fprintf(stderr, "message: [%s] %s\n", m.title.toUtf8().constData(), m.text.toUtf8().constData());
    return;
  }
  QMessageBox box(icon, m.title, m.text, QMessageBox::Ok, parent);
  box.exec();
}
