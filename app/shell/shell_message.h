#pragma once
// The program's message boxes: one OK (or Yes/No) box with the program title, or the caption the
// caller names before the title is known. Start-up runs unattended in tests and in the start-up
// check (KV_EXIT_AFTER_STARTUP): then each box is written to the standard error stream and
// answered with its default button instead of waiting for a user.
#include <QMessageBox>
#include <QString>

#include <functional>
#include <string>

struct tagShownMessage {
  QString title;
  QString text;
  QMessageBox::Icon icon;
};

// The program title as every message box shows it (g_strSoftTitle).
QString ProgramTitle();

// Shows a box with an OK button; parent may be null (before the main window exists).
void ShowMessage(QWidget* parent, const std::string& text, QMessageBox::Icon icon = QMessageBox::NoIcon,
                 const QString& title = ProgramTitle());

// Replaces the boxes by a call (tests); an empty function restores them.
using MessageHook = std::function<void(const tagShownMessage&)>;
void SetMessageHook(MessageHook hook);

// True when start-up runs unattended: the program ends once it is up, and boxes do not wait.
bool ExitAfterStartup();
