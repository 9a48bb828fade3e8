/*
 * Simulates one drive behind its register map. Write checks a request, stores it and turns command
 * registers into state changes; Advance moves the frequency and temperature on to the given time.
 * PublishStatus then copies the state into the map, which is where Read looks, so a change shows
 * up only after a publish. Live quantities are computed from the state and the time by
 * LiveValueAt, which also serves fault records and scope samples. There is no lock in here, so
 * callers must keep calls from overlapping.
 */
#include "tools/drivesim/drive.h"

#include <algorithm>
#include <cmath>
#include <numbers>


namespace drivesim {
namespace {

// Depends on time alone, so equal times give equal values. With 2 Hz and amplitude 500 the peak of
// 500 comes at 125 ms.
double Ripple(double tMs, double hz, double amplitude) {
  return amplitude * std::sin(2 * std::numbers::pi * hz * tMs / 1000.0);
}

}  // namespace

// The scope stream is given the address of the drive's own profile copy, not of the argument.
// Publishing at once lets the first read find live values.
Drive::Drive(DriveProfile profile, RegisterMap map, std::int64_t nowMs)
    : m_profile(std::move(profile)), m_map(std::move(map)), m_osc(&m_profile), m_lastMs(nowMs) {
  PublishStatus(static_cast<double>(nowMs));
}

// Returns 0 or an exception code. It does not move time on, so the caller advances the drive first
// when it wants present values.
std::uint8_t Drive::Read(std::uint32_t reg, std::uint32_t count, std::vector<std::uint16_t>* out) {
  return m_map.Read(reg, count, out);
}

// Looks at the frequency as well as the state, so a running state counts even at standstill.
bool Drive::Moving() const {
  return m_state == kRunningForward || m_state == kRunningReverse || m_frequency != 0;
}

// Returns 0 when the block was stored, otherwise the exception code of the first check that
// failed.
std::uint8_t Drive::Write(std::uint32_t reg, const std::vector<std::uint16_t>& values, std::int64_t nowMs) {
  if (values.empty()) return kIllegalValue;
  // A block may end at the last register but not pass it: one word at 0xFFFF fits, two do not.
  if (reg > 0xFFFF || reg + values.size() > 0x10000) return kIllegalAddress;
  const OscilloRegisters& osc = m_profile.osc;
  // A block lying wholly in the scope selection area skips the checks and command effects below. A
  // block that only overlaps it takes the normal path.
  if (osc.selectCount > 0 && static_cast<int>(reg) >= osc.selectFirst &&
      static_cast<int>(reg + values.size()) <= osc.selectFirst + osc.selectCount) {
    for (std::size_t i = 0; i < values.size(); ++i) m_map.Set(static_cast<std::uint16_t>(reg + i), values[i]);
    m_osc.OnSelect(reg - static_cast<std::uint32_t>(osc.selectFirst), values, nowMs);
    return 0;
  }
  // All or nothing: every word is checked before any is stored.
  for (std::size_t i = 0; i < values.size(); ++i) {
    const std::uint16_t r = static_cast<std::uint16_t>(reg + i);
    if (const std::uint8_t e = m_map.CheckWrite(r, values[i])) return e;
    // CheckWrite has to refuse undefined registers, since the result of Find is used without a
    // null test.
    const Register* def = m_map.Find(r);
    // Judged by the state before the request; a command earlier in the same block has not taken
    // effect yet.
    if (def->stopOnly && Moving()) return kDeviceFailure;
    if (static_cast<int>(r) == m_profile.controlCommand) {
      const std::uint16_t code = values[i];
      // Just the codes that energise the motor are held back by a fault; stops and the fault reset
      // still pass.
      const bool runs = code == kCmdForwardRun || code == kCmdReverseRun || code == kCmdForwardJog ||
                        code == kCmdReverseJog || code == kCmdPreExcitation;
      if (runs && m_state == kFaulted) return kDeviceFailure;  // a tripped drive must be reset first
    }
  }
  for (std::size_t i = 0; i < values.size(); ++i) {
    const std::uint16_t r = static_cast<std::uint16_t>(reg + i);
    m_map.Set(r, values[i]);
    // Effects follow in register order, each after its own word is stored.
    ApplyCommandEffects(r, values[i], nowMs);
  }
  PublishStatus(static_cast<double>(nowMs));
  return 0;
}

// A negative register number in the profile matches nothing, because r runs from 0 to 65535. The
// scope registers are tested one by one, so one register may trigger several actions, and writing
// to it is enough whatever the value.
void Drive::ApplyCommandEffects(std::uint16_t reg, std::uint16_t value, std::int64_t nowMs) {
  const int r = reg;
  if (r == m_profile.controlCommand) {
    Command(value);
    return;
  }
  const OscilloRegisters& osc = m_profile.osc;
  if (r == osc.start) m_osc.OnStart();
  if (r == osc.run) m_osc.OnRun(nowMs);
  if (r == osc.halt) m_osc.OnHalt();
  if (r == osc.fault) m_osc.OnFaultUpload(nowMs);
}

// Changes the state and flags; apart from a coast stop, the frequency itself moves later, in
// Advance.
void Drive::Command(std::uint16_t code) {
  switch (code) {
    case kCmdForwardRun:
    case kCmdReverseRun:
      // Reversing a turning motor just flips the direction here; Advance then ramps down through
      // zero.
      m_direction = code == kCmdForwardRun ? 1 : -1;
      m_state = code == kCmdForwardRun ? kRunningForward : kRunningReverse;
      m_jogging = false;
      m_stopping = false;
      break;
    case kCmdForwardJog:
    case kCmdReverseJog:
      m_direction = code == kCmdForwardJog ? 1 : -1;
      m_state = code == kCmdForwardJog ? kRunningForward : kRunningReverse;
      m_jogging = true;
      m_stopping = false;
      break;
    case kCmdDecelerateStop:
      // The state stays running while the ramp goes down, and Advance turns it into stopped once
      // the frequency is 0.
      if (m_state == kRunningForward || m_state == kRunningReverse) m_stopping = true;
      if (m_state == kPreExcited) m_state = kStopped;
      break;
    case kCmdJogStop:
      if (m_jogging) m_stopping = true;
      break;
    case kCmdCoastStop:
      // A coasting stop does not clear a fault; that takes a reset.
      if (m_state != kFaulted) m_state = kStopped;
      m_frequency = 0;
      m_stopping = false;
      m_jogging = false;
      break;
    case kCmdFaultReset:
      ResetFault();
      break;
    case kCmdPreExcitation:
      // Ignored unless the drive is stopped, so it cannot disturb a run or hide a fault.
      if (m_state == kStopped) m_state = kPreExcited;
      break;
    default:
      break;
  }
}

// Converts a raw word into units: 0xFFF6 in a signed register with scale 10 is -10 raw and -1.0 as
// a result. The fallback, already in units, is used when the profile names no register or the map
// lacks it.
double Drive::ParameterValue(int reg, double fallback) const {
  if (reg < 0) return fallback;
  const Register* r = m_map.Find(static_cast<std::uint16_t>(reg));
  if (!r) return fallback;
  const double raw = r->isSigned ? static_cast<std::int16_t>(r->value) : r->value;
  return raw / (r->scale == 0 ? 1 : r->scale);
}

// Signed target of the ramp, negative in reverse, and 0 when not running or when a stop is under
// way.
double Drive::TargetFrequency() const {
  const bool running = m_state == kRunningForward || m_state == kRunningReverse;
  if (!running || m_stopping) return 0;
  const double fmax = ParameterValue(m_profile.maxFrequencyParameter, m_profile.maxFrequency);
  double f = m_jogging ? ParameterValue(m_profile.jogFrequencyParameter, m_profile.jogFrequency)
                       : ParameterValue(m_profile.referenceParameter, fmax);
  // The sign of the reference is dropped and only the run command decides the direction: a
  // reference of 60 with a maximum of 50 in reverse gives -50.
  f = std::clamp(std::fabs(f), 0.0, fmax > 0 ? fmax : m_profile.maxFrequency);
  return f * m_direction;
}

void Drive::Advance(std::int64_t nowMs) {
  // A time earlier than the last one counts as no time passed, so the simulation does not run
  // backwards.
  const double dt = std::max<std::int64_t>(0, nowMs - m_lastMs) / 1000.0;
  m_lastMs = std::max(m_lastMs, nowMs);
  const double fmax = ParameterValue(m_profile.maxFrequencyParameter, m_profile.maxFrequency);
  const double target = TargetFrequency();
  // Going from 20 to -50 counts as slowing down until zero, because the product is negative. From
  // zero on, the acceleration time applies.
  const bool speedingUp = std::fabs(target) > std::fabs(m_frequency) && target * m_frequency >= 0;
  double seconds = ParameterValue(speedingUp ? m_profile.accelTimeParameter : m_profile.decelTimeParameter,
                                  m_profile.rampSeconds);
  // Avoids a division by zero in the step.
  if (seconds <= 0) seconds = 0.1;
  // Ramp times are for the way from 0 to the maximum: with 50 Hz and 5 s, a tenth of a second
  // moves the frequency by 1 Hz.
  const double step = (fmax > 0 ? fmax : m_profile.maxFrequency) / seconds * dt;
  // Landing exactly on the target matters: the end of a stop and the at-speed flag compare for
  // equality.
  if (std::fabs(target - m_frequency) <= step) {
    m_frequency = target;
  } else {
    m_frequency += target > m_frequency ? step : -step;
  }
  if (m_stopping && m_frequency == 0) {
    m_state = kStopped;
    m_stopping = false;
    m_jogging = false;
  }
  const double load = m_profile.ratedCurrent > 0 ? StatusValue(m_profile.status.outputCurrent, static_cast<double>(nowMs)) /
                                                       m_profile.ratedCurrent
                                                 : 0;
  // The temperature the heatsink tends to: 35 without load, 59 at 80 percent of the rated current.
  const double settled = 35 + 30 * load;
  // Approaches that value with a time constant of 60 s. The cap at 1 keeps a long gap between
  // calls from overshooting it.
  m_temperature += (settled - m_temperature) * std::min(1.0, dt / 60.0);
  PublishStatus(static_cast<double>(nowMs));
}

// Gives the value in units, not as a register word, and 0 for a register that is absent or not
// live.
double Drive::StatusValue(int reg, double tMs) const {
  if (reg < 0) return 0;
  for (const LiveRow& row : m_profile.live) {
    if (row.reg != reg) continue;
    return row.value == LiveValue::StatusBits ? StatusBitsWord(reg) : LiveValueAt(row.value, tMs);
  }
  return 0;
}

double Drive::LiveValueAt(LiveValue value, double tMs) const {
  const double fmax = m_profile.maxFrequency > 0 ? m_profile.maxFrequency : 50;
  const double f = std::fabs(m_frequency);
  const bool energised = Moving() || m_state == kPreExcited;
  // Grows with the frequency from 30 percent of the rated current at standstill to 80 percent at
  // the maximum, plus a small ripple.
  const double current = energised ? m_profile.ratedCurrent * (0.3 + 0.5 * f / fmax) + Ripple(tMs, 1.3, 0.05) : 0;
  const double voltage = m_profile.ratedVoltage * std::min(1.0, f / fmax);
  switch (value) {
    case LiveValue::OutputFrequency:
      // No ripple at standstill, so a stopped drive reads exactly 0.
      return f == 0 ? 0 : m_frequency + Ripple(tMs, 0.9, 0.01);
    case LiveValue::ReferenceFrequency: {
      const double ref = ParameterValue(m_profile.referenceParameter, fmax);
      const double jog = ParameterValue(m_profile.jogFrequencyParameter, m_profile.jogFrequency);
      return m_jogging ? jog * m_direction : ref * m_direction;
    }
    case LiveValue::OutputCurrent:
      return current;
    case LiveValue::OutputVoltage:
      return voltage;
    case LiveValue::BusVoltage:
      // The bus sags under load: 10 A lowers it by 2 V.
      return m_profile.dcBusVoltage + Ripple(tMs, 0.7, 2.0) - 0.2 * current;
    case LiveValue::Speed:
      // 50 Hz gives 1500 turns a minute, negative in reverse.
      return m_frequency * 30;  // four poles
    case LiveValue::Torque:
      // Without ripple, 30 percent of the rated current reads as 0 and 80 percent as 50.
      return energised ? 100 * current / m_profile.ratedCurrent - 30 : 0;
    case LiveValue::Power:
      return std::sqrt(3.0) * voltage * current * 0.85 / 1000;
    case LiveValue::Temperature:
      return m_temperature;
    case LiveValue::InputVoltage:
      return m_profile.ratedVoltage + Ripple(tMs, 0.3, 1.5);
    case LiveValue::InputCurrent:
      return 0.95 * current * voltage / m_profile.ratedVoltage;
    case LiveValue::PowerFactor:
      return energised ? 0.95 : 0;
    case LiveValue::FaultCode:
      return m_state == kFaulted ? m_faultCode : 0;
    case LiveValue::StatusBits:
      return 0;  // per register: StatusBitsWord
    case LiveValue::Hours:
      // Integer division, so the count moves in whole hours.
      return 1200 + (m_lastMs / 3600000);
  }
  return 0;
}

// Collects the flags that the profile assigns to this register, so several entries build one word:
// bits 0 and 2 on give 5.
std::uint16_t Drive::StatusBitsWord(int reg) const {
  const bool running = m_state == kRunningForward || m_state == kRunningReverse;
  const double target = std::fabs(TargetFrequency());
  const double f = std::fabs(m_frequency);
  std::uint16_t word = 0;
  for (const StatusBit& b : m_profile.statusBits) {
    if (b.reg != reg) continue;
    bool on = false;
    switch (b.flag) {
      case StatusFlag::Running: on = running; break;
      case StatusFlag::Reverse: on = m_frequency < 0 || m_state == kRunningReverse; break;
      case StatusFlag::Ready: on = m_state != kFaulted; break;
      case StatusFlag::Fault: on = m_state == kFaulted; break;
      case StatusFlag::Accelerating: on = running && f < target; break;
      case StatusFlag::Decelerating: on = f > target; break;
      // The exact comparison works because Advance sets the frequency to the target itself at the
      // end of the ramp.
      case StatusFlag::AtSpeed: on = running && f == target && f > 0; break;
      case StatusFlag::Jogging: on = m_jogging; break;
      case StatusFlag::PreExcitation: on = m_state == kPreExcited; break;
      case StatusFlag::Remote: on = true; break;  // it is driven over its link
      case StatusFlag::FanOn: on = running || m_temperature > 45; break;
    }
    // Entries with a bit outside 0 to 15 are skipped, which keeps the shift within the word.
    if (on && b.bit >= 0 && b.bit < 16) word = static_cast<std::uint16_t>(word | 1u << b.bit);
  }
  return word;
}

// The reverse of ParameterValue: multiplies, rounds and clamps to what the register can hold. At
// scale 100, 49.987 becomes 4999, and -12.34 becomes 0xFB2E if signed but 0 if unsigned.
std::uint16_t Drive::Encode(int reg, double value) const {
  const Register* r = reg >= 0 ? m_map.Find(static_cast<std::uint16_t>(reg)) : nullptr;
  const int scale = r && r->scale != 0 ? r->scale : 1;
  const long long raw = std::llround(value * scale);
  if (r && r->isSigned) return static_cast<std::uint16_t>(static_cast<std::int16_t>(std::clamp<long long>(raw, -32768, 32767)));
  return static_cast<std::uint16_t>(std::clamp<long long>(raw, 0, 65535));
}

// Has to run after each change of state, since readers see the map and not the members. It stores
// with Set, as these registers may be read-only to the link.
void Drive::PublishStatus(double tMs) {
  for (const LiveRow& row : m_profile.live) {
    const std::uint16_t reg = static_cast<std::uint16_t>(row.reg);
    if (row.value == LiveValue::StatusBits) m_map.Set(reg, StatusBitsWord(row.reg));
    else if (row.value == LiveValue::FaultCode) m_map.Set(reg, m_state == kFaulted ? m_faultCode : 0);
    else m_map.Set(reg, Encode(row.reg, LiveValueAt(row.value, tMs)));
  }
  if (m_profile.status.state >= 0) m_map.Set(static_cast<std::uint16_t>(m_profile.status.state), m_state);
  if (m_profile.faultCode >= 0) {
    const std::uint16_t base = static_cast<std::uint16_t>(m_profile.faultCode);
    m_map.Set(base, m_state == kFaulted ? m_faultCode : 0);
    if (m_profile.zq5500) {
      for (std::uint16_t i = 1; i < 4; ++i) m_map.Set(static_cast<std::uint16_t>(base + i), 0);
    }
  }
  if (m_profile.zq5500) UpdateZq5500Units(m_map, Moving(), m_temperature, tMs, m_unitFaults.data());
  // Left out for profiles without unit parameters.
  if (!m_profile.unitParameters.empty()) PublishUnitParameters(tMs);
}

// The six power units of a ZQ850 share the drive's load: each reports the drive's current, its
// DC link, its heatsink a little warmer than the one before, and its state.
void Drive::PublishUnitParameters(double tMs) {
  const double current = LiveValueAt(LiveValue::OutputCurrent, tMs);
  const bool fanOn = Moving() || m_temperature > 45;
  for (const UnitParameter& u : m_profile.unitParameters) {
    double v = 0;
    switch (u.what) {
      case UnitQuantity::Current: v = current; break;
      // Adding the unit number makes the units tell apart: at 10 A, unit 3 reads 1 V above the
      // nominal bus voltage.
      case UnitQuantity::Voltage: v = m_profile.dcBusVoltage - 0.2 * current + u.unit; break;
      case UnitQuantity::Temperature: v = m_temperature + u.unit; break;
      case UnitQuantity::State: v = m_state == kFaulted ? kUnitFault : Moving() ? kUnitRunning : kUnitReady; break;
      case UnitQuantity::FaultWord: v = m_state == kFaulted ? 1 : 0; break;
      case UnitQuantity::Fan: v = fanOn ? 1 : 0; break;
      case UnitQuantity::FanSpeed: v = fanOn ? 2800 : 0; break;
    }
    m_map.Set(static_cast<std::uint16_t>(u.reg), Encode(u.reg, v));
  }
}

void Drive::WriteFaultRecord() {
  if (m_profile.faultRecord < 0) return;
  const StatusRegisters& s = m_profile.status;
  const double t = static_cast<double>(m_lastMs);
  // What the drive saw when it tripped, in the order drives keep it: frequency, current,
  // output voltage, bus voltage, temperature; a record that includes the fault code register
  // holds the code there.
  const double snapshot[] = {StatusValue(s.outputFrequency, t), StatusValue(s.outputCurrent, t),
                             StatusValue(s.outputVoltage, t), StatusValue(s.busVoltage, t), m_temperature};
  // Counts snapshot values, not registers, so a fault code register inside the record does not use
  // one up.
  std::size_t next = 0;
  for (int i = 0; i < m_profile.faultRecordLength; ++i) {
    const int reg = m_profile.faultRecord + i;
    if (reg == m_profile.faultCode) {
      m_map.Set(static_cast<std::uint16_t>(reg), m_faultCode);
      continue;
    }
    // Reverse running gives a negative frequency, which an unsigned register would clamp to 0,
    // hence the absolute value. Registers past the five values are filled with 0.
    const double v = next < std::size(snapshot) ? std::fabs(snapshot[next]) : 0;
    ++next;
    m_map.Set(static_cast<std::uint16_t>(reg), Encode(reg, v));
  }
}

// The order matters: first catch up to the present, then write the record while the frequency is
// still there, then shut off. Cleared earlier, the record would show a drive at rest.
void Drive::Trip(std::uint16_t code, std::int64_t nowMs) {
  Advance(nowMs);
  m_faultCode = code;
  WriteFaultRecord();
  m_state = kFaulted;
  m_frequency = 0;  // the output stage shuts off: the motor coasts
  m_stopping = false;
  m_jogging = false;
  PublishStatus(static_cast<double>(nowMs));
}

// Does nothing unless the drive is faulted, so a stray reset does not stop a running motor. The
// fault record is kept.
void Drive::ResetFault() {
  if (m_state != kFaulted) return;
  m_state = kStopped;
  m_faultCode = 0;
  PublishStatus(static_cast<double>(m_lastMs));
}

// Does not look at the profile; the control command checks for a ZQ5500 before calling.
void Drive::SetAlarmHandle(const std::uint16_t words[4]) {
  for (std::uint16_t i = 0; i < 4; ++i) m_map.Set(static_cast<std::uint16_t>(kZq5500AlarmHandle + i), words[i]);
}

// Takes a zero-based unit and ignores one out of range. The word stays until it is set again, and
// a fault reset does not clear it.
void Drive::SetUnitFault(int k, std::uint16_t word) {
  if (k < 0 || k >= kZq5500Units) return;
  m_unitFaults[static_cast<std::size_t>(k)] = word;
  PublishStatus(static_cast<double>(m_lastMs));
}

std::uint16_t Drive::Sample(std::uint16_t signal, double tMs) const {
  // A signal samples the live register it stands for; a signal of the map's own registers
  // (the built-in model streams status registers) samples that register.
  int source = -1;
  for (const SignalSpec& s : m_profile.signals) {
    if (s.reg == signal && s.source >= 0) {
      source = s.source;
      break;
    }
  }
  if (source < 0 && m_map.Has(signal)) source = signal;
  if (source >= 0) {
    for (const LiveRow& row : m_profile.live) {
      if (row.reg != source) continue;
      if (row.value == LiveValue::StatusBits) return StatusBitsWord(source);
      // Computed for the sample's own time instead of read from the map, so samples between two
      // publishes still show the ripple.
      return Encode(source, LiveValueAt(row.value, tMs));
    }
    // A register that is not live has no time course, so its stored value is used.
    return m_map.Value(static_cast<std::uint16_t>(source));
  }
  // A signal without a source gets a test wave between 500 and 1500 at 2 Hz.
  return static_cast<std::uint16_t>(1000 + std::lround(Ripple(tMs, 2.0, 500)));
}

// The stream asks for samples through the callback, passing a signal and a time, and Sample
// answers from the drive's present state.
std::vector<Bytes> Drive::OscilloDue(std::int64_t nowMs) {
  return m_osc.Due(nowMs, [this](std::uint16_t signal, double t) { return Sample(signal, t); });
}

}  // namespace drivesim
