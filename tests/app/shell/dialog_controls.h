#pragma once
// Reaching a dialog's widgets by the control ids of its template, as the user sees them, and
// answering its Yes/No questions in order.
#include "app/controls/translate_dialog.h"
#include "app/shell/shell_question.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QWidget>

#include <deque>
#include <string>
#include <vector>

template <class T>
T* Ctrl(QWidget* dialog, int id) {
  for (T* w : dialog->findChildren<T*>())
    if (w->property(kCtrlIdProperty).toInt() == id) return w;
  return nullptr;
}

// Questions asked are recorded; each is answered by the next planned answer (No when none is left).
class QuestionLog {
 public:
  QuestionLog() {
    SetQuestionHook([this](const QString& text) {
      asked.push_back(text.toStdString());
      if (answers.empty()) return false;
      const bool yes = answers.front();
      answers.pop_front();
      return yes;
    });
  }
  ~QuestionLog() { SetQuestionHook({}); }
  QuestionLog(const QuestionLog&) = delete;
  QuestionLog& operator=(const QuestionLog&) = delete;

  std::deque<bool> answers;
  std::vector<std::string> asked;
};
