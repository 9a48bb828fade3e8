#pragma once
// One simulated drive: its register map, a motor that ramps to its reference when commanded
// to run, live values that follow it, faults, and the oscilloscope's handshake. Callers pass
// the time in; the drive never reads a clock or sleeps, and takes no lock (the simulator
// serialises access).
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "tools/drivesim/drive_profile.h"
#include "tools/drivesim/oscilloscope.h"
#include "tools/drivesim/register_map.h"
#include "tools/drivesim/zq5500_registers.h"

namespace drivesim {

// Values of the drive state word.
enum DriveStateWord : std::uint16_t {
  kRunningForward = 1,
  kRunningReverse = 2,
  kStopped = 3,
  kFaulted = 4,
  kPreExcited = 5,  // magnetised, shaft at rest
};

// Codes written into the control-command register.
enum ControlCommand : std::uint16_t {
  kCmdForwardRun = 1,
  kCmdReverseRun = 2,
  kCmdForwardJog = 3,
  kCmdReverseJog = 4,
  kCmdDecelerateStop = 5,
  kCmdCoastStop = 6,
  kCmdFaultReset = 7,
  kCmdJogStop = 8,
  kCmdPreExcitation = 9,
};

class Drive {
 public:
  Drive(DriveProfile profile, RegisterMap map, std::int64_t nowMs);
  Drive(const Drive&) = delete;  // the oscilloscope keeps a pointer to the profile
  Drive& operator=(const Drive&) = delete;

  // A read of `count` registers; 0 or an exception code.
  std::uint8_t Read(std::uint32_t reg, std::uint32_t count, std::vector<std::uint16_t>* out);
  // Writes all values from `reg` on, or none (the first refusal's exception code).
  std::uint8_t Write(std::uint32_t reg, const std::vector<std::uint16_t>& values, std::int64_t nowMs);
  // Moves the motor and the live values up to `nowMs`.
  void Advance(std::int64_t nowMs);

  // Fault injection: the drive trips with `code` (state 4, fault code, fault record).
  void Trip(std::uint16_t code, std::int64_t nowMs);
  void ResetFault();
  // ZQ5500 alarm handling: the four alarm-handle words.
  void SetAlarmHandle(const std::uint16_t words[4]);
  // ZQ5500: the fault bits unit k (0-35) reports until they are set again.
  void SetUnitFault(int k, std::uint16_t word);

  std::uint16_t StateWord() const { return m_state; }
  double Frequency() const { return m_frequency; }  // signed: negative in reverse
  std::uint16_t FaultCode() const { return m_faultCode; }
  const DriveProfile& Profile() const { return m_profile; }
  RegisterMap& Map() { return m_map; }
  const RegisterMap& Map() const { return m_map; }
  OscilloStream& Oscillo() { return m_osc; }
  const OscilloStream& Oscillo() const { return m_osc; }

  // A signal's value at time `tMs` for the oscilloscope (status values with their ripple).
  std::uint16_t Sample(std::uint16_t reg, double tMs) const;
  // Oscilloscope datagrams due by `nowMs`.
  std::vector<Bytes> OscilloDue(std::int64_t nowMs);

 private:
  void Command(std::uint16_t code);
  void ApplyCommandEffects(std::uint16_t reg, std::uint16_t value, std::int64_t nowMs);
  bool Moving() const;
  double ParameterValue(int reg, double fallback) const;
  double TargetFrequency() const;
  double StatusValue(int reg, double tMs) const;
  double LiveValueAt(LiveValue value, double tMs) const;
  std::uint16_t StatusBitsWord(int reg) const;
  std::uint16_t Encode(int reg, double value) const;
  void PublishStatus(double tMs);
  void WriteFaultRecord();
  void PublishUnitParameters(double tMs);

  DriveProfile m_profile;
  RegisterMap m_map;
  OscilloStream m_osc;
  std::uint16_t m_state = kStopped;
  std::uint16_t m_faultCode = 0;
  bool m_jogging = false;
  bool m_stopping = false;
  int m_direction = 1;
  double m_frequency = 0;     // Hz, signed
  double m_temperature = 35;  // °C
  std::array<std::uint16_t, kZq5500Units> m_unitFaults{};
  std::int64_t m_lastMs;
};

}  // namespace drivesim
