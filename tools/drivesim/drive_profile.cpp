/*
 * Records a live register in a profile: each non-negative one adds a row to the live list, and the
 * first of a kind that has a field in StatusRegisters also fills that field.
 */
#include "tools/drivesim/drive_profile.h"

namespace drivesim {

void AddLive(DriveProfile& profile, int reg, LiveValue value) {
  if (reg < 0) return;
  StatusRegisters& s = profile.status;
  int* primary = nullptr;
  switch (value) {
    case LiveValue::OutputFrequency: primary = &s.outputFrequency; break;
    case LiveValue::ReferenceFrequency: primary = &s.referenceFrequency; break;
    case LiveValue::OutputCurrent: primary = &s.outputCurrent; break;
    case LiveValue::OutputVoltage: primary = &s.outputVoltage; break;
    case LiveValue::BusVoltage: primary = &s.busVoltage; break;
    case LiveValue::Speed: primary = &s.speed; break;
    case LiveValue::Torque: primary = &s.torque; break;
    case LiveValue::Power: primary = &s.power; break;
    case LiveValue::Temperature: primary = &s.temperature; break;
    // Input voltage and current, power factor, fault code, status bits and hours have no field
    // there and get a row only.
    default: break;
  }
  if (primary && *primary < 0) *primary = reg;
  profile.live.push_back({reg, value});
}

}  // namespace drivesim
