#include "tools/drivesim/program_registers.h"

#include <algorithm>

#include "tools/drivesim/zq5500_registers.h"

namespace drivesim {
namespace {

// The three registers the drive search reads besides the probe (0x3016 on serial, 0x1002 on
// Ethernet); those the model does not use read as 0, which names no model.
constexpr std::uint16_t kSearchRegisters[] = {0x2103, 0x1002, 0x3016, 0x1006};

Register Handshake(const char* name) {
  Register r;
  r.role = RegisterRole::Command;
  r.name = name;
  return r;
}

}  // namespace

int LinkCheckRegister(const DriveProfile& profile) { return profile.zq5500 ? 0x3202 : 0x3200; }

OscilloRegisters OscilloRegistersFor(bool zq5500, const std::vector<SignalSpec>& signals) {
  OscilloRegisters o;
  if (zq5500) {
    o.start = 0x3202;
    o.stop = 0x3203;
    o.run = 0x3200;
    o.halt = 0x3201;
    o.fault = 0x2004;
    o.selectFirst = 0x4100;
  }
  if (!signals.empty()) {
    // The program writes the block from the first row's slot over last - first + 1 words; a
    // table in slot order makes that the span of all slots.
    auto [lo, hi] = std::minmax_element(signals.begin(), signals.end(),
                                        [](const SignalSpec& a, const SignalSpec& b) { return a.selectSlot < b.selectSlot; });
    o.selectFirst = lo->selectSlot;
    o.selectCount = hi->selectSlot - lo->selectSlot + 1;
  }
  return o;
}

void AddProgramRegisters(const DriveProfile& profile, RegisterMap& map) {
  for (std::uint16_t r : kSearchRegisters) {
    if (!map.Has(r)) {
      Register zero;
      zero.writable = false;
      zero.name = "not used";
      map.Define(r, zero);
    }
  }
  if (profile.identityRegister >= 0) {
    Register id;
    id.role = RegisterRole::Identity;
    id.writable = false;
    id.value = profile.identity;
    id.name = "model identity";
    map.Define(static_cast<std::uint16_t>(profile.identityRegister), id);
  }
  const OscilloRegisters& o = profile.osc;
  map.Define(static_cast<std::uint16_t>(LinkCheckRegister(profile)), Handshake("link check"));
  map.Define(static_cast<std::uint16_t>(o.start), Handshake("oscilloscope start"));
  map.Define(static_cast<std::uint16_t>(o.stop), Handshake("oscilloscope stop"));
  map.Define(static_cast<std::uint16_t>(o.run), Handshake("oscilloscope run"));
  map.Define(static_cast<std::uint16_t>(o.halt), Handshake("oscilloscope halt"));
  map.Define(static_cast<std::uint16_t>(o.fault), Handshake("fault waveform"));
  for (int i = 0; i < o.selectCount; ++i) {
    const std::uint16_t reg = static_cast<std::uint16_t>(o.selectFirst + i);
    if (map.Has(reg)) continue;  // never over a register of the tables
    Register sel;
    sel.name = "oscilloscope selection";
    map.Define(reg, sel);
  }
  if (profile.controlCommand >= 0) {
    Register cmd = Handshake("control command");
    cmd.min = 1;
    cmd.max = 9;
    map.Define(static_cast<std::uint16_t>(profile.controlCommand), cmd);
  }
  if (profile.zq5500) DefineZq5500Registers(map);
}

}  // namespace drivesim
