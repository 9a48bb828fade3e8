/*
 * Asks the user through modal Qt dialogs and hands back plain results. Files are chosen in dialogs
 * built here, messages and yes/no questions go to the shell's functions, and every question comes
 * back as a bool.
 */
#include "app/views/scope/osci_qt_prompts.h"

#include <QFileDialog>
#include <QMessageBox>

#include "app/shell/shell_message.h"
#include "app/shell/shell_question.h"

namespace {

// The design's filters are "text|pattern|...|"; Qt wants "text (pattern);;...".
QString QtFilter(const std::string& filter) {
  const QStringList parts = QString::fromStdString(filter).split('|', Qt::SkipEmptyParts);
  QStringList out;
  // Texts and patterns are taken in pairs: "Text|*.txt;*.dat|All|*.*|" becomes "Text (*.txt
  // *.dat);;All (*.*)". A last text without a pattern is dropped.
  for (int i = 0; i + 1 < parts.size(); i += 2) out << parts[i] + " (" + QString(parts[i + 1]).replace(';', ' ') + ")";
  return out.join(";;");
}

}  // namespace

bool COsciQtPrompts::AskOpenFile(const std::string& folder, const std::string& filter, std::string& path) {
  const QString chosen =
      QFileDialog::getOpenFileName(m_pParent, QString(), QString::fromStdString(folder), QtFilter(filter));
  // Cancelling yields an empty name; path then keeps the caller's value.
  if (chosen.isEmpty()) return false;
  path = chosen.toStdString();
  return true;
}

bool COsciQtPrompts::AskSaveFile(const std::string& folder, const std::string& defaultExt, const std::string& filter,
                                 std::string& path) {
  // A dialog object is used because the default suffix, added to a name typed without one, has to
  // be set on it.
  QFileDialog dlg(m_pParent, QString(), QString::fromStdString(folder), QtFilter(filter));
  dlg.setAcceptMode(QFileDialog::AcceptSave);
  dlg.setDefaultSuffix(QString::fromStdString(defaultExt));
  if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty()) return false;
  path = dlg.selectedFiles().front().toStdString();
  return true;
}

// The leading :: is needed: a plain ShowMessage would find this member instead of the shell's
// function.
void COsciQtPrompts::ShowMessage(const std::string&, const std::string& text) { ::ShowMessage(m_pParent, text); }

bool COsciQtPrompts::AskYesNo(const std::string&, const std::string& text) { return ::AskYesNo(m_pParent, text); }

bool COsciQtPrompts::AskOkCancel(const std::string&, const std::string& text) {
  // In this mode no box opens, and the answer counts as Cancel.
  if (ExitAfterStartup()) return false;
  QMessageBox box(QMessageBox::Question, ProgramTitle(), QString::fromStdString(text),
                  QMessageBox::Ok | QMessageBox::Cancel, m_pParent);
  return box.exec() == QMessageBox::Ok;
}
