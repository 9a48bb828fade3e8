#pragma once
// Registers the program relies on beyond the model's tables: the model identity (and the other
// registers the drive search reads), the link check, the control command and the
// oscilloscope's handshake and selection block, plus the ZQ5500's own.
#include "tools/drivesim/drive_profile.h"
#include "tools/drivesim/register_map.h"

namespace drivesim {

// The link-check register the program writes 1 to (0x3202 on the ZQ5500).
int LinkCheckRegister(const DriveProfile& profile);
// The oscilloscope handshake registers of a model (selection block from its signal table).
OscilloRegisters OscilloRegistersFor(bool zq5500, const std::vector<SignalSpec>& signals);

void AddProgramRegisters(const DriveProfile& profile, RegisterMap& map);

}  // namespace drivesim
