/*
 * Gives the file commands a Qt implementation of IOsciPrompts, so that they ask for paths and
 * answers through the interface alone. The parent widget is held as a plain pointer and not owned,
 * so it must outlive its use here.
 */
#pragma once
// The oscilloscope commands' file dialogs and message boxes, as Qt shows them.
#include "app/scope/commands/osci_prompts.h"

class QWidget;

class COsciQtPrompts final : public IOsciPrompts {
 public:
  explicit COsciQtPrompts(QWidget* parent) : m_pParent(parent) {}
  bool AskOpenFile(const std::string& folder, const std::string& filter, std::string& path) override;
  bool AskSaveFile(const std::string& folder, const std::string& defaultExt, const std::string& filter,
                   std::string& path) override;
  void ShowMessage(const std::string& key, const std::string& text) override;
  bool AskYesNo(const std::string& key, const std::string& text) override;
  bool AskOkCancel(const std::string& key, const std::string& text) override;

 private:
  QWidget* m_pParent;
};
