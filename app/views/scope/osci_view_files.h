#pragma once
// The oscilloscope view's file commands as the window wires them: the file state, the commands
// over the chart, and the view's side of IOsciFileHooks (the project, the plot, the list bar).
#include <memory>

#include "app/scope/commands/osci_file_commands.h"
#include "app/scope/commands/osci_file_state.h"
#include "app/views/scope/osci_view_hooks.h"

class CFormviewOsciView;
class CFormviewOsciListBar;

class COsciViewFiles final : public IOsciFileHooks, public IOsciViewFiles {
 public:
  COsciViewFiles(CFormviewOsciView& view, IOsciPrompts& prompts);

  void SetListBar(CFormviewOsciListBar* bar) { m_pBar = bar; }
  void SetPrompts(IOsciPrompts& prompts);
  COsciFileCommands& Commands() { return *m_commands; }
  tagOsciFileState& State() { return m_state; }

  // ---- IOsciViewFiles ----
  void SaveChannelFile() override { m_commands->SaveChannelFile(); }
  void SaveReplaySegment() override { m_commands->SaveReplaySegment(); }

  // ---- IOsciFileHooks ----
  std::string ProjectPath() const override;
  std::string DefaultTrendFolder() const override;
  void RenumberOrder() override;
  void RebuildRows() override;
  void RemoveOrphanChannels() override;
  void InvalidatePlot() override;
  void ClearAll() override;
  std::string ChannelName(int record) const override;

 private:
  CFormviewOsciView& m_view;
  CFormviewOsciListBar* m_pBar = nullptr;
  tagOsciFileState m_state;
  std::unique_ptr<COsciFileCommands> m_commands;
};
