/*
 * Lets the oscilloscope commands run with no dialogs, view or drives behind them. A test fills the
 * queues and result fields first, runs a command, then compares the logged keys and names with
 * what it expects. Questions, folders and view calls go into separate logs, so order can be
 * checked within one log but not between two.
 */
#pragma once
// Scripted stand-ins for the oscilloscope commands' dialogs, the view and list bar, and the
// project's drives. Every call is logged by name, so a test reads what happened in order.
#include <deque>
#include <string>
#include <vector>

#include "app/scope/commands/osci_file_hooks.h"
#include "app/scope/commands/osci_project_drives.h"
#include "app/scope/commands/osci_prompts.h"

// Open and save dialogs share Take, and the two kinds of question share Answer. A question that a
// command asks unexpectedly therefore gets No and still shows up in asked.
class ScriptedPrompts : public IOsciPrompts {
 public:
  std::deque<std::string> openPaths;  // the names chosen, in order; "" cancels
  std::deque<std::string> savePaths;
  std::deque<bool> answers;           // Yes/OK, in order; none left answers No
  std::vector<std::string> shown;     // keys of the OK boxes
  std::vector<std::string> asked;     // keys of the questions
  std::vector<std::string> folders;   // where the file dialogs started

  bool AskOpenFile(const std::string& folder, const std::string&, std::string& path) override {
    return Take(folder, openPaths, path);
  }
  bool AskSaveFile(const std::string& folder, const std::string&, const std::string&, std::string& path) override {
    return Take(folder, savePaths, path);
  }
  void ShowMessage(const std::string& key, const std::string&) override { shown.push_back(key); }
  bool AskYesNo(const std::string& key, const std::string&) override { return Answer(key); }
  bool AskOkCancel(const std::string& key, const std::string&) override { return Answer(key); }

 private:
  // The folder is logged before the queue is looked at, so a cancelled dialog still counts as
  // shown. An empty queue leaves path untouched, while a queued "" is used up and clears path;
  // both return false.
  bool Take(const std::string& folder, std::deque<std::string>& names, std::string& path) {
    folders.push_back(folder);
    if (names.empty()) return false;
    path = names.front();
    names.pop_front();
    return !path.empty();
  }
  bool Answer(const std::string& key) {
    asked.push_back(key);
    if (answers.empty()) return false;
    const bool a = answers.front();
    answers.pop_front();
    return a;
  }
};

class LoggingHooks : public IOsciFileHooks {
 public:
  std::string projectPath;
  std::string trendFolder = "/nonexistent-trend";
  std::vector<std::string> calls;

  std::string ProjectPath() const override { return projectPath; }
  std::string DefaultTrendFolder() const override { return trendFolder; }
  void RenumberOrder() override { calls.push_back("RenumberOrder"); }
  void RebuildRows() override { calls.push_back("RebuildRows"); }
  void RemoveOrphanChannels() override { calls.push_back("RemoveOrphanChannels"); }
  void InvalidatePlot() override { calls.push_back("InvalidatePlot"); }
  void ClearAll() override { calls.push_back("ClearAll"); }
  std::string ChannelName(int record) const override { return "channel " + std::to_string(record); }
  // Each comparison adds 0 or 1, so a name logged twice gives 2.
  int Count(const std::string& name) const {
    int n = 0;
    for (const std::string& c : calls) n += c == name;
    return n;
  }
};

// Keeps three parallel vectors indexed by position. A test that assigns drives directly must
// resize channelCounts as well, because at() throws for a position past the end.
class FakeProjectDrives : public IOsciProjectDrives {
 public:
  std::vector<tagOsciDriveIdentity> drives;
  std::vector<int> channelCounts;
  std::vector<tagSignalTable*> tables;

  void Add(const std::string& name, int linkKind, const std::string& model, const std::string& version,
           tagSignalTable* table = nullptr) {
    drives.push_back({name, linkKind, model, version});
    channelCounts.push_back(0);
    tables.push_back(table);
  }
  int DriveCount() const override { return static_cast<int>(drives.size()); }
  tagOsciDriveIdentity Identity(int position) const override { return drives.at(static_cast<std::size_t>(position)); }
  void AddChannel(int position) override { ++channelCounts.at(static_cast<std::size_t>(position)); }
  tagSignalTable* SignalTable(int position) override { return tables.at(static_cast<std::size_t>(position)); }
};
