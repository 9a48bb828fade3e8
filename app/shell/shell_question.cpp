/*
 * Turns a question into a yes or no, taken from the installed hook, from the fixed No of an
 * unattended run, or from a modal box, in that order.
 */
#include "app/shell/shell_question.h"

#include "app/shell/shell_message.h"

#include <QMessageBox>

#include <cstdio>

namespace {

QuestionHook& Hook() {
  static QuestionHook hook;
  return hook;
}

}  // namespace

void SetQuestionHook(QuestionHook hook) { Hook() = std::move(hook); }

bool AskYesNo(QWidget* parent, const std::string& text) {
  const QString question = QString::fromStdString(text);
  if (Hook()) return Hook()(question);
  if (ExitAfterStartup()) {
    std::fprintf(stderr, "question (answered No): [%s] %s\n", ProgramTitle().toUtf8().constData(),
                 question.toUtf8().constData());
    return false;
  }
  QMessageBox box(QMessageBox::Question, ProgramTitle(), question, QMessageBox::Yes | QMessageBox::No, parent);
  // Enter on an untouched box picks No, the same answer the unattended branch gives.
  box.setDefaultButton(QMessageBox::No);
  return box.exec() == QMessageBox::Yes;
}
