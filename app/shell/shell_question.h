#pragma once
// A Yes/No question in a box titled with the program title. Unattended runs (the start-up check)
// answer No without waiting, so that nothing is changed on a question nobody saw.
#include <QString>

#include <functional>
#include <string>

class QWidget;

// True when the user answers Yes.
bool AskYesNo(QWidget* parent, const std::string& text);

// Replaces the boxes by a call that answers them (tests); an empty function restores them.
using QuestionHook = std::function<bool(const QString& text)>;
void SetQuestionHook(QuestionHook hook);
