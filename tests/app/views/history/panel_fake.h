#pragma once
// The control panel as the alarm-handling view sees it: the drive it shows, and the texts its
// alarm label was given (with " red" while the alarm flag was set).
#include "app/model/view_services.h"

#include <string>
#include <vector>

namespace views_test {

class PanelFake : public IViewControl {
 public:
  PanelFake() { g_pViewControl = this; }
  ~PanelFake() override { g_pViewControl = nullptr; }
  CMachine* GetMachine() override { return drive; }
  bool HasOpenProgressDialog() override { return false; }
  void AdvanceProgress(LPARAM) override {}
  void SetRunStateText(const std::string&) override {}
  void SetAlarmStateText(const std::string& text, bool alarm) override { labels.push_back(text + (alarm ? " red" : "")); }
  void SetControlChannelIndex(int) override {}
  void SetMachine(CMachine*) override {}
  void RebuildMachineTree() override {}
  void UpdateCabinetList() override {}

  CMachine* drive = nullptr;
  std::vector<std::string> labels;
};

}  // namespace views_test
