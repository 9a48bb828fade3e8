#pragma once
// What the behaviour of a simulated drive needs to know about its model: which registers carry
// the values that move, which ones take commands, and the oscilloscope's registers and signals.
// Built from the model's tables (model_map) or by the small built-in model.
#include <cstdint>
#include <string>
#include <vector>

namespace drivesim {

// Registers of the live values the behaviour moves; -1 where the model has none.
struct StatusRegisters {
  int state = -1;
  int outputFrequency = -1;
  int referenceFrequency = -1;
  int outputCurrent = -1;
  int outputVoltage = -1;
  int busVoltage = -1;
  int speed = -1;
  int torque = -1;
  int power = -1;
  int temperature = -1;
};

// The oscilloscope's handshake registers and its selection block.
struct OscilloRegisters {
  int start = 0x3200;
  int stop = 0x3201;
  int run = 0x3212;
  int halt = 0x3213;
  int fault = 0x3214;
  int selectFirst = 0x3220;  // first word of the selection block
  int selectCount = 0;       // words of the selection block
};

// What a live register shows.
enum class LiveValue : std::uint8_t {
  OutputFrequency,
  ReferenceFrequency,
  OutputCurrent,
  OutputVoltage,
  BusVoltage,
  Speed,
  Torque,
  Power,
  Temperature,
  InputVoltage,
  InputCurrent,
  PowerFactor,
  FaultCode,
  StatusBits,
  Hours,
};

struct LiveRow {
  int reg = -1;
  LiveValue value = LiveValue::OutputFrequency;
};

// The meaning of one bit of the status words (LiveValue::StatusBits).
enum class StatusFlag : std::uint8_t {
  Running,
  Reverse,
  Ready,
  Fault,
  Accelerating,
  Decelerating,
  AtSpeed,
  Jogging,
  PreExcitation,
  Remote,
  FanOn,
};

struct StatusBit {
  int reg = -1;  // the status word
  int bit = 0;
  StatusFlag flag = StatusFlag::Running;
};

// One row of the model's oscilloscope signal table (for the link in use).
struct SignalSpec {
  std::uint16_t reg = 0;   // what the stream's bodies carry
  int selectSlot = 0;      // its word in the selection block (an absolute register)
  int kind = 0;            // 1 and 2: bit signals
  std::string name;
  int source = -1;         // the live register whose value it samples (-1: a test pattern)
};

// What a power-unit parameter of a ZQ850 or ZQ850RECTIFIER (group 18) reports, from its name.
enum class UnitQuantity : std::uint8_t { Current, Voltage, Temperature, State, FaultWord, Fan, FanSpeed };

// Values of a UnitQuantity::State parameter.
enum UnitStateValue : std::uint16_t { kUnitReady = 0, kUnitRunning = 1, kUnitFault = 2 };

struct UnitParameter {
  int reg = -1;
  UnitQuantity what = UnitQuantity::Current;
  int unit = 0;  // the unit's number in its name (0 when it has none)
};

struct DriveProfile {
  std::string model;
  bool zq5500 = false;
  std::uint16_t identity = 0;
  int identityRegister = -1;
  int controlCommand = -1;
  int faultCode = -1;           // register; four registers on the ZQ5500
  int faultRecord = -1;         // first register of the fault record
  int faultRecordLength = 0;
  int faultCount = 0;           // rows of the fault table: codes 1..faultCount are known
  // Parameters the behaviour reads live (-1: fixed values below).
  int referenceParameter = -1;
  int maxFrequencyParameter = -1;
  int jogFrequencyParameter = -1;
  int accelTimeParameter = -1;
  int decelTimeParameter = -1;
  StatusRegisters status;         // the first row of each value the behaviour needs
  std::vector<LiveRow> live;      // every live register that moves
  std::vector<StatusBit> statusBits;
  OscilloRegisters osc;
  std::vector<SignalSpec> signals;
  std::vector<UnitParameter> unitParameters;  // ZQ850 and ZQ850RECTIFIER group 18

  double maxFrequency = 50.0;     // Hz
  double rampSeconds = 5.0;       // 0 to maximum frequency and back
  double jogFrequency = 5.0;
  double ratedCurrent = 20.0;     // A
  double ratedVoltage = 380.0;    // V
  double dcBusVoltage = 540.0;    // V
};

// Adds a live register; the first of each kind also becomes the one the behaviour reads.
void AddLive(DriveProfile& profile, int reg, LiveValue value);

}  // namespace drivesim
