/*
 * Turns two constant tables into one DriveModel: a profile that tells the drive which register
 * plays which part, and a register map with names, limits and start values. The status table is
 * walked twice, once to tie its registers to live quantities in the profile and once to define
 * them in the map, so both sides use the same numbers. The parameter table feeds the map alone.
 * Program registers come last, from the filled-in profile.
 */
#include "tools/drivesim/drive_model.h"

#include "tools/drivesim/program_registers.h"

namespace drivesim {
namespace {

// Defaults and limits are raw register words. The scale divides them into units, so 5000 with
// scale 100 is 50.00, and its sign doubles as the signed flag, so -10 means a signed word with one
// decimal.
struct ParamRow {
  std::uint16_t reg;
  const char* name;
  std::uint16_t def;
  std::int32_t min;
  std::int32_t max;
  int scale;  // negative: signed
  int attribute;  // 0 any time, 1 only at rest, 2 read-only
  int maxRef;
};

constexpr ParamRow kParams[] = {
    {0x0000, "Control mode", 0, 0, 2, 1, 1, -1},
    {0x0001, "Run command channel", 2, 0, 2, 1, 0, -1},
    {0x0002, "Frequency source", 0, 0, 3, 1, 0, -1},
    {0x0003, "Digital frequency reference", 5000, 0, 0, 100, 0, 0x0004},
    {0x0004, "Maximum frequency", 5000, 1000, 60000, 100, 1, -1},
    {0x0005, "Acceleration time", 50, 1, 36000, 10, 0, -1},
    {0x0006, "Deceleration time", 50, 1, 36000, 10, 0, -1},
    {0x0007, "Motor rated current", 200, 1, 60000, 10, 1, -1},
    {0x0008, "Motor rated voltage", 380, 1, 1000, 1, 1, -1},
    {0x0009, "Carrier frequency", 40, 10, 150, 10, 0, -1},
    {0x0100, "Start mode", 0, 0, 2, 1, 1, -1},
    {0x0101, "Start frequency", 50, 0, 1000, 100, 0, -1},
    {0x0102, "Stop mode", 0, 0, 1, 1, 0, -1},
    {0x0103, "Jog frequency", 500, 0, 5000, 100, 0, -1},
    {0x0104, "Terminal function mask", 0x00FF, 0, 0xFFFF, 1, 0, -1},
    {0x0105, "Analog offset", 0, -1000, 1000, -10, 0, -1},
    {0x0900, "Current fault", 0, 0, 0xFFFF, 1, 2, -1},
    {0x0901, "Frequency at fault", 0, 0, 0xFFFF, 100, 2, -1},
    {0x0902, "Current at fault", 0, 0, 0xFFFF, 10, 2, -1},
    {0x0903, "Voltage at fault", 0, 0, 0xFFFF, 1, 2, -1},
    {0x0904, "Bus voltage at fault", 0, 0, 0xFFFF, 1, 2, -1},
    {0x0905, "Temperature at fault", 0, 0, 0xFFFF, 1, 2, -1},
};

// Has no default or limits because Drive computes these values itself and publishes them from its
// constructor onwards.
struct StatusRow {
  std::uint16_t reg;
  const char* name;
  int scale;
  LiveValue value;
};

constexpr StatusRow kStatus[] = {
    {0x3001, "Output frequency", -100, LiveValue::OutputFrequency},
    {0x3002, "Reference frequency", -100, LiveValue::ReferenceFrequency},
    {0x3003, "Output current", 10, LiveValue::OutputCurrent},
    {0x3004, "Output voltage", 1, LiveValue::OutputVoltage},
    {0x3005, "DC bus voltage", 1, LiveValue::BusVoltage},
    {0x3006, "Motor speed", -1, LiveValue::Speed},
    {0x3007, "Output torque", -10, LiveValue::Torque},
    {0x3008, "Output power", 10, LiveValue::Power},
    {0x3009, "Heatsink temperature", 1, LiveValue::Temperature},
};

}  // namespace

DriveModel BuiltinModel() {
  DriveModel m;
  DriveProfile& p = m.profile;
  p.model = "ZQ150";
  p.identity = 267;
  p.identityRegister = 0x2103;
  p.controlCommand = 0x2000;
  p.faultCode = 0x0900;
  // Starts one past the fault code, so the five words are exactly the snapshot values, in the
  // order of the rows 0x0901 to 0x0905.
  p.faultRecord = 0x0901;
  p.faultRecordLength = 5;
  p.faultCount = 20;
  p.referenceParameter = 0x0003;
  p.maxFrequencyParameter = 0x0004;
  p.accelTimeParameter = 0x0005;
  p.decelTimeParameter = 0x0006;
  p.status.state = 0x3000;
  for (const StatusRow& row : kStatus) AddLive(p, row.reg, row.value);
  p.signals = {{0x3001, 0x3220, 0, "Output frequency"},
               {0x3003, 0x3221, 0, "Output current"},
               {0x3004, 0x3222, 0, "Output voltage"},
               {0x3005, 0x3223, 0, "DC bus voltage"},
               {0x3006, 0x3224, 0, "Motor speed"}};
  // The signal list is an argument here, so it has to be filled first.
  p.osc = OscilloRegistersFor(false, p.signals);

  for (const ParamRow& row : kParams) {
    Register r;
    r.role = RegisterRole::Parameter;
    r.name = row.name;
    r.value = row.def;
    r.min = row.min;
    r.max = row.max;
    r.maxRef = row.maxRef;
    // The sign of the scale is split off into its own flag, and the map keeps a positive divisor:
    // -10 becomes signed with scale 10.
    r.isSigned = row.scale < 0;
    r.scale = row.scale < 0 ? -row.scale : row.scale;
    r.writable = row.attribute != 2;
    // Drive::Write refuses such a register while the motor is moving.
    r.stopOnly = row.attribute == 1;
    if (r.isSigned) r.value = static_cast<std::uint16_t>(static_cast<std::int16_t>(row.def));
    m.map.Define(row.reg, r);
  }
  Register state;
  state.role = RegisterRole::Status;
  state.writable = false;
  state.name = "Drive state";
  m.map.Define(0x3000, state);
  for (const StatusRow& row : kStatus) {
    Register r;
    r.role = RegisterRole::Status;
    r.writable = false;
    r.name = row.name;
    r.isSigned = row.scale < 0;
    r.scale = row.scale < 0 ? -row.scale : row.scale;
    m.map.Define(row.reg, r);
  }
  // Runs after the profile is set and the table registers are defined, since it receives both.
  AddProgramRegisters(p, m.map);
  return m;
}

}  // namespace drivesim
