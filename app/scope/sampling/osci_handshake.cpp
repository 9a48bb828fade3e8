/*
 * Maps a drive model to its handshake registers, and a confirmed register back to the handshake
 * step it completes.
 */
#include "app/scope/sampling/osci_handshake.h"

tagOsciRegisters OsciRegistersFor(const std::string& model) {
  if (model == "ZQ5500") return {0x3202, 0x3203, 0x3200, 0x3201, 0x2004, 0x4100};
  return {0x3200, 0x3201, 0x3212, 0x3213, 0x3214, 0x3220};
}

// The fixed registers are compared first, so a selection block written at one of them would be
// taken for that step.
enOsciStep OsciStepOf(const tagOsciRegisters& regs, int reg, int selectRegister) {
  if (reg == regs.start) return enOsciStep::Start;
  if (reg == regs.stop) return enOsciStep::Stop;
  if (reg == regs.run) return enOsciStep::Run;
  if (reg == regs.halt) return enOsciStep::Halt;
  if (reg == regs.fault) return enOsciStep::Fault;
  if (reg == selectRegister) return enOsciStep::Select;
  return enOsciStep::None;
}

std::vector<int> OsciStatusPollRegisters(const std::string& model) {
  if (model == "ZQ5500" || model == "ZQ850RECTIFIER" || model == "ZQ3500RECTIFIER") return {2900};
  return {0, 200};
}
