#include "tools/drivesim/drive.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "tools/drivesim/zq5500_registers.h"

namespace drivesim {
namespace {

double Ripple(double tMs, double hz, double amplitude) {
  return amplitude * std::sin(2 * std::numbers::pi * hz * tMs / 1000.0);
}

}  // namespace

Drive::Drive(DriveProfile profile, RegisterMap map, std::int64_t nowMs)
    : m_profile(std::move(profile)), m_map(std::move(map)), m_osc(&m_profile), m_lastMs(nowMs) {
  PublishStatus(static_cast<double>(nowMs));
}

std::uint8_t Drive::Read(std::uint32_t reg, std::uint32_t count, std::vector<std::uint16_t>* out) {
  return m_map.Read(reg, count, out);
}

bool Drive::Moving() const {
  return m_state == kRunningForward || m_state == kRunningReverse || m_frequency != 0;
}

std::uint8_t Drive::Write(std::uint32_t reg, const std::vector<std::uint16_t>& values, std::int64_t nowMs) {
  if (values.empty()) return kIllegalValue;
  if (reg > 0xFFFF || reg + values.size() > 0x10000) return kIllegalAddress;
  const OscilloRegisters& osc = m_profile.osc;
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
    const Register* def = m_map.Find(r);
    if (def->stopOnly && Moving()) return kDeviceFailure;
    if (static_cast<int>(r) == m_profile.controlCommand) {
      const std::uint16_t code = values[i];
      const bool runs = code == kCmdForwardRun || code == kCmdReverseRun || code == kCmdForwardJog ||
                        code == kCmdReverseJog || code == kCmdPreExcitation;
      if (runs && m_state == kFaulted) return kDeviceFailure;  // a tripped drive must be reset first
    }
  }
  for (std::size_t i = 0; i < values.size(); ++i) {
    const std::uint16_t r = static_cast<std::uint16_t>(reg + i);
    m_map.Set(r, values[i]);
    ApplyCommandEffects(r, values[i], nowMs);
  }
  PublishStatus(static_cast<double>(nowMs));
  return 0;
}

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

std::uint8_t Drive::Command(std::uint16_t code) {
  switch (code) {
    case kCmdForwardRun:
    case kCmdReverseRun:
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
      if (m_state == kRunningForward || m_state == kRunningReverse) m_stopping = true;
      if (m_state == kPreExcited) m_state = kStopped;
      break;
    case kCmdJogStop:
      if (m_jogging) m_stopping = true;
      break;
    case kCmdCoastStop:
      if (m_state != kFaulted) m_state = kStopped;
      m_frequency = 0;
      m_stopping = false;
      m_jogging = false;
      break;
    case kCmdFaultReset:
      ResetFault();
      break;
    case kCmdPreExcitation:
      if (m_state == kStopped) m_state = kPreExcited;
      break;
    default:
      break;
  }
  return 0;
}

double Drive::ParameterValue(int reg, double fallback) const {
  if (reg < 0) return fallback;
  const Register* r = m_map.Find(static_cast<std::uint16_t>(reg));
  if (!r) return fallback;
  const double raw = r->isSigned ? static_cast<std::int16_t>(r->value) : r->value;
  return raw / (r->scale == 0 ? 1 : r->scale);
}

double Drive::TargetFrequency() const {
  const bool running = m_state == kRunningForward || m_state == kRunningReverse;
  if (!running || m_stopping) return 0;
  const double fmax = ParameterValue(m_profile.maxFrequencyParameter, m_profile.maxFrequency);
  double f = m_jogging ? m_profile.jogFrequency : ParameterValue(m_profile.referenceParameter, fmax);
  f = std::clamp(std::fabs(f), 0.0, fmax > 0 ? fmax : m_profile.maxFrequency);
  return f * m_direction;
}

void Drive::Advance(std::int64_t nowMs) {
  const double dt = std::max<std::int64_t>(0, nowMs - m_lastMs) / 1000.0;
  m_lastMs = std::max(m_lastMs, nowMs);
  const double fmax = ParameterValue(m_profile.maxFrequencyParameter, m_profile.maxFrequency);
  const double target = TargetFrequency();
  const bool speedingUp = std::fabs(target) > std::fabs(m_frequency) && target * m_frequency >= 0;
  double seconds = ParameterValue(speedingUp ? m_profile.accelTimeParameter : m_profile.decelTimeParameter,
                                  m_profile.rampSeconds);
  if (seconds <= 0) seconds = 0.1;
  const double step = (fmax > 0 ? fmax : m_profile.maxFrequency) / seconds * dt;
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
  const double settled = 35 + 30 * load;
  m_temperature += (settled - m_temperature) * std::min(1.0, dt / 60.0);
  PublishStatus(static_cast<double>(nowMs));
}

double Drive::StatusValue(int reg, double tMs) const {
  const StatusRegisters& s = m_profile.status;
  const double fmax = m_profile.maxFrequency > 0 ? m_profile.maxFrequency : 50;
  const double f = std::fabs(m_frequency);
  const bool energised = Moving() || m_state == kPreExcited;
  const double current = energised ? m_profile.ratedCurrent * (0.3 + 0.5 * f / fmax) + Ripple(tMs, 1.3, 0.05) : 0;
  const double voltage = m_profile.ratedVoltage * std::min(1.0, f / fmax);
  if (reg == s.outputFrequency) return f == 0 ? 0 : m_frequency + Ripple(tMs, 0.9, 0.01);
  if (reg == s.referenceFrequency) {
    const double ref = ParameterValue(m_profile.referenceParameter, fmax);
    return m_jogging ? m_profile.jogFrequency * m_direction : ref * m_direction;
  }
  if (reg == s.outputCurrent) return current;
  if (reg == s.outputVoltage) return voltage;
  if (reg == s.busVoltage) return m_profile.dcBusVoltage + Ripple(tMs, 0.7, 2.0) - 0.2 * current;
  if (reg == s.speed) return m_frequency * 30;  // four poles
  if (reg == s.torque) return energised ? 100 * current / m_profile.ratedCurrent - 30 : 0;
  if (reg == s.power) return std::sqrt(3.0) * voltage * current * 0.85 / 1000;
  if (reg == s.temperature) return m_temperature;
  return 0;
}

std::uint16_t Drive::Encode(int reg, double value) const {
  const Register* r = reg >= 0 ? m_map.Find(static_cast<std::uint16_t>(reg)) : nullptr;
  const int scale = r && r->scale != 0 ? r->scale : 1;
  const long long raw = std::llround(value * scale);
  if (r && r->isSigned) return static_cast<std::uint16_t>(static_cast<std::int16_t>(std::clamp<long long>(raw, -32768, 32767)));
  return static_cast<std::uint16_t>(std::clamp<long long>(raw, 0, 65535));
}

void Drive::PublishStatus(double tMs) {
  const StatusRegisters& s = m_profile.status;
  for (int reg : {s.outputFrequency, s.referenceFrequency, s.outputCurrent, s.outputVoltage, s.busVoltage, s.speed,
                  s.torque, s.power, s.temperature}) {
    if (reg >= 0) m_map.Set(static_cast<std::uint16_t>(reg), Encode(reg, StatusValue(reg, tMs)));
  }
  if (s.state >= 0) m_map.Set(static_cast<std::uint16_t>(s.state), m_state);
  if (m_profile.faultCode >= 0) {
    const std::uint16_t base = static_cast<std::uint16_t>(m_profile.faultCode);
    m_map.Set(base, m_state == kFaulted ? m_faultCode : 0);
    if (m_profile.zq5500) {
      for (std::uint16_t i = 1; i < 4; ++i) m_map.Set(static_cast<std::uint16_t>(base + i), 0);
    }
  }
  if (m_profile.zq5500) UpdateZq5500Units(m_map, Moving(), m_temperature, tMs);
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
  std::size_t next = 0;
  for (int i = 0; i < m_profile.faultRecordLength; ++i) {
    const int reg = m_profile.faultRecord + i;
    if (reg == m_profile.faultCode) {
      m_map.Set(static_cast<std::uint16_t>(reg), m_faultCode);
      continue;
    }
    const double v = next < std::size(snapshot) ? std::fabs(snapshot[next]) : 0;
    ++next;
    m_map.Set(static_cast<std::uint16_t>(reg), Encode(reg, v));
  }
}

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

void Drive::ResetFault() {
  if (m_state != kFaulted) return;
  m_state = kStopped;
  m_faultCode = 0;
  PublishStatus(static_cast<double>(m_lastMs));
}

void Drive::SetAlarmHandle(const std::uint16_t words[4]) {
  for (std::uint16_t i = 0; i < 4; ++i) m_map.Set(static_cast<std::uint16_t>(kZq5500AlarmHandle + i), words[i]);
}

std::uint16_t Drive::Sample(std::uint16_t reg, double tMs) const {
  const StatusRegisters& s = m_profile.status;
  for (int r : {s.outputFrequency, s.referenceFrequency, s.outputCurrent, s.outputVoltage, s.busVoltage, s.speed,
                s.torque, s.power, s.temperature}) {
    if (r == reg) return Encode(r, StatusValue(r, tMs));
  }
  if (m_map.Has(reg)) return m_map.Value(reg);
  return static_cast<std::uint16_t>(1000 + std::lround(Ripple(tMs, 2.0, 500)));
}

std::vector<Bytes> Drive::OscilloDue(std::int64_t nowMs) {
  return m_osc.Due(nowMs, [this](std::uint16_t signal, double t) { return Sample(signal, t); });
}

}  // namespace drivesim
