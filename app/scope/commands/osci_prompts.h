#pragma once
// The file dialogs and message boxes the oscilloscope's commands show. The program answers with
// its Qt dialogs; tests answer from a script. Every message carries its language key beside the
// text already formatted, so a test can tell which one came.
#include <string>

class IOsciPrompts {
 public:
  virtual ~IOsciPrompts() = default;
  // An open dialog starting in folder; false when the user cancelled.
  virtual bool AskOpenFile(const std::string& folder, const std::string& filter, std::string& path) = 0;
  // A save dialog starting in folder that adds defaultExt to a name typed without one.
  virtual bool AskSaveFile(const std::string& folder, const std::string& defaultExt, const std::string& filter,
                           std::string& path) = 0;
  // An OK box.
  virtual void ShowMessage(const std::string& key, const std::string& text) = 0;
  // Yes/No; true for Yes.
  virtual bool AskYesNo(const std::string& key, const std::string& text) = 0;
  // OK/Cancel; true for OK.
  virtual bool AskOkCancel(const std::string& key, const std::string& text) = 0;
};
