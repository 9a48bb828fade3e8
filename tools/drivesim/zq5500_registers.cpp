/*
 * Sets up the ZQ5500's registers outside its tables and refreshes the unit values that follow the
 * drive. DefineZq5500Registers creates the registers and fills the fixed values; UpdateZq5500Units
 * then overwrites the changing ones on each call. Both address a unit by group and position,
 * flattened to an index from 0 to 35.
 */
#include "tools/drivesim/zq5500_registers.h"

#include <cmath>

namespace drivesim {
namespace {

constexpr int kGroups = 3;
constexpr int kPositions = 12;
// The four blocks start 48 registers apart but use 36 each, so this one ends at 4147.
constexpr std::uint16_t kPositionWords = 4112;
constexpr std::uint16_t kTenthsValues = 4160;
constexpr std::uint16_t kWholeValues = 4208;
constexpr std::uint16_t kFaultWords = 4256;

Register ReadOnly(const char* name, std::uint16_t value = 0) {
  Register r;
  r.writable = false;
  r.value = value;
  r.name = name;
  return r;
}

}  // namespace

void DefineZq5500Registers(RegisterMap& map) {
  Register channel;
  channel.name = "control channel";
  channel.max = 2;
  map.Define(kZq5500ControlChannel, channel);
  map.Define(kZq5500CabinetCount, ReadOnly("cabinet count", 3));
  Register cabinet;
  cabinet.role = RegisterRole::Command;
  cabinet.name = "cabinet command";
  map.Define(kZq5500CabinetCommand, cabinet);
  for (std::uint16_t r = kZq5500UnitFirst; r <= kZq5500UnitLast; ++r) map.Define(r, ReadOnly("unit block"));
  for (std::uint16_t i = 0; i < 4; ++i) map.Define(static_cast<std::uint16_t>(kZq5500AlarmHandle + i), ReadOnly("alarm handling"));
  for (std::uint16_t i = 0; i < 4; ++i) map.Define(static_cast<std::uint16_t>(kZq5500RunState + i), ReadOnly("unit run state"));
  // Twelve set bits, 0x0FFF, one for each position.
  map.Set(kZq5500UnitLast, (1u << kPositions) - 1);
  for (int g = 0; g < kGroups; ++g) {
    for (int p = 0; p < kPositions; ++p) {
      // The group goes in the high byte and the position in the low byte, both from 1: g = 1, p =
      // 4 puts 0x0205 in register 4128.
      map.Set(static_cast<std::uint16_t>(kPositionWords + g * kPositions + p), static_cast<std::uint16_t>((g + 1) << 8 | (p + 1)));
    }
  }
}

void UpdateZq5500Units(RegisterMap& map, bool running, double temperature, double tMs,
                       const std::uint16_t faults[kZq5500Units]) {
  const std::uint16_t all = (1u << kPositions) - 1;
  map.Set(kZq5500UnitFirst, running ? 1 : 0);
  for (int g = 0; g < kGroups; ++g) map.Set(static_cast<std::uint16_t>(kZq5500UnitFirst + 1 + g), running ? all : 0);
  for (int i = 0; i < kGroups * kPositions; ++i) {
    // Each unit swings 4 V around 650, shifted by its index so the units differ; stored in tenths,
    // 646 to 654 V becomes 6460 to 6540.
    const double cellVolts = 650.0 + 4.0 * std::sin(tMs / 700.0 + i);
    map.Set(static_cast<std::uint16_t>(kTenthsValues + i), static_cast<std::uint16_t>(std::lround(cellVolts * 10)));
    // Adds 0, 1 or 2 by index: 40.4 gives 40, 41 and 42.
    map.Set(static_cast<std::uint16_t>(kWholeValues + i), static_cast<std::uint16_t>(std::lround(temperature + i % 3)));
    map.Set(static_cast<std::uint16_t>(kFaultWords + i), faults[i]);
  }
  map.Set(kZq5500RunState, running ? 1 : 0);
  map.Set(static_cast<std::uint16_t>(kZq5500RunState + 1), 0);
}

}  // namespace drivesim
