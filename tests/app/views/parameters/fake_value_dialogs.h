#pragma once
// The radix and password dialogs of the parameter views, answered without a window: each call
// is logged, and the radix dialog gives the answer set beforehand.
#include "app/model/machine.h"
#include "app/model/modify_records.h"
#include "app/model/para_edit_commands.h"

#include <cstdint>
#include <string>
#include <vector>

class FakeValueDialogs : public IParaValueDialogs {
 public:
  bool RunRadixDialog(CMachine&, int group, int index, std::uint16_t raw, std::uint16_t& newRaw) override {
    log.push_back("radix " + FormatParaCode(group, index) + " " + std::to_string(raw));
    newRaw = answer;
    return ok;
  }
  void RunPasswordDialog(CMachine& drive) override { log.push_back("password " + drive.GetModelName()); }
  std::vector<std::string> log;
  std::uint16_t answer = 0;
  bool ok = true;
};
