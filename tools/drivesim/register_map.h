#pragma once
// The registers of one simulated drive: what each holds, whether it may be written and within
// which limits. The map knows nothing of transports or of drive behaviour.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace drivesim {

enum class RegisterRole : std::uint8_t {
  Parameter,   // a parameter of the model's tables
  Status,      // a live value, read-only
  Identity,    // model identity, read-only
  Command,     // control command, cabinet command, oscilloscope handshake
  Plain,       // anything else the program reads or writes (link check, selection, unit data)
};

// Exception codes, the same numbers in the UDP status byte.
constexpr std::uint8_t kIllegalFunction = 1;
constexpr std::uint8_t kIllegalAddress = 2;
constexpr std::uint8_t kIllegalValue = 3;
constexpr std::uint8_t kDeviceFailure = 4;

struct Register {
  std::uint16_t value = 0;
  RegisterRole role = RegisterRole::Plain;
  bool writable = true;
  bool stopOnly = false;   // may be changed only while the drive stands still
  bool isSigned = false;   // limits and values compare as signed 16-bit
  std::int32_t min = 0;
  std::int32_t max = 0xFFFF;
  int minRef = -1;         // register whose current value is the minimum (-1: `min`)
  int maxRef = -1;
  int scale = 1;           // power of ten between raw value and shown value
  std::vector<std::uint16_t> allowed;  // an option list: only these values (empty: any)
  std::string name;
};

class RegisterMap {
 public:
  void Define(std::uint16_t reg, const Register& r) { m_regs[reg] = r; }
  bool Has(std::uint16_t reg) const { return m_regs.count(reg) != 0; }
  Register* Find(std::uint16_t reg);
  const Register* Find(std::uint16_t reg) const;
  // The stored value, 0 for a register that does not exist.
  std::uint16_t Value(std::uint16_t reg) const;
  // Sets a value without any check (the drive's own updates).
  void Set(std::uint16_t reg, std::uint16_t value);

  // A read: exception 2 when the first register does not exist or the range leaves 16-bit
  // addresses; holes inside the range read as 0 (status runs span registers the model leaves
  // out). Count 0 is exception 3.
  std::uint8_t Read(std::uint32_t reg, std::uint32_t count, std::vector<std::uint16_t>* out) const;
  // Checks a write without applying it: 2 unknown or read-only register, 3 outside the limits
  // or not one of the options.
  std::uint8_t CheckWrite(std::uint16_t reg, std::uint16_t value) const;

  std::size_t Size() const { return m_regs.size(); }
  const std::map<std::uint16_t, Register>& All() const { return m_regs; }

 private:
  std::int32_t Limit(const Register& r, int ref, std::int32_t fixed) const;
  std::map<std::uint16_t, Register> m_regs;
};

}  // namespace drivesim
