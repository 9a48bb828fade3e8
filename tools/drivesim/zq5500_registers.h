#pragma once
// The ZQ5500's registers outside its tables: control channel, cabinet count and command, the
// power-unit block, alarm handling and the unit run state.
#include <cstdint>

#include "tools/drivesim/register_map.h"

namespace drivesim {

constexpr std::uint16_t kZq5500ControlChannel = 1;
constexpr std::uint16_t kZq5500CabinetCount = 710;
constexpr std::uint16_t kZq5500CabinetCommand = 0x2001;
constexpr std::uint16_t kZq5500UnitFirst = 4105;   // unit state; 4106..4108 group state masks
constexpr std::uint16_t kZq5500UnitLast = 4306;    // present-unit mask
constexpr std::uint16_t kZq5500AlarmHandle = 4328; // four words
constexpr std::uint16_t kZq5500RunState = 4332;    // two words
constexpr int kZq5500Units = 36;                   // 12 positions in each of three groups

void DefineZq5500Registers(RegisterMap& map);
// Unit data that follows the drive: units report running while the motor turns, and the fault
// bits each unit was given.
void UpdateZq5500Units(RegisterMap& map, bool running, double temperature, double tMs,
                       const std::uint16_t faults[kZq5500Units]);

}  // namespace drivesim
