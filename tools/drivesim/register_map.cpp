/*
 * Keeps registers in an ordered map and answers reads and write checks with exception codes, where
 * 0 means success. CheckWrite only judges a value; storing it takes a separate Set. Limits may be
 * taken from other registers, so a verdict holds only for what the map contains at that moment.
 */
#include "tools/drivesim/register_map.h"

namespace drivesim {

Register* RegisterMap::Find(std::uint16_t reg) {
  auto it = m_regs.find(reg);
  return it == m_regs.end() ? nullptr : &it->second;
}

const Register* RegisterMap::Find(std::uint16_t reg) const {
  auto it = m_regs.find(reg);
  return it == m_regs.end() ? nullptr : &it->second;
}

std::uint16_t RegisterMap::Value(std::uint16_t reg) const {
  const Register* r = Find(reg);
  return r ? r->value : 0;
}

void RegisterMap::Set(std::uint16_t reg, std::uint16_t value) {
  if (Register* r = Find(reg)) r->value = value;
}

std::uint8_t RegisterMap::Read(std::uint32_t reg, std::uint32_t count, std::vector<std::uint16_t>* out) const {
  out->clear();
  if (count == 0) return kIllegalValue;
  // The end is exclusive: register 0xFFFE with count 2 reaches exactly 0x10000 and passes, count 3
  // does not.
  if (reg > 0xFFFF || reg + count > 0x10000 || !Has(static_cast<std::uint16_t>(reg))) return kIllegalAddress;
  for (std::uint32_t i = 0; i < count; ++i) out->push_back(Value(static_cast<std::uint16_t>(reg + i)));
  return 0;
}

std::int32_t RegisterMap::Limit(const Register& r, int ref, std::int32_t fixed) const {
  if (ref < 0) return fixed;
  const std::uint16_t v = Value(static_cast<std::uint16_t>(ref));
  // The sign rule is that of the register being checked, not of the one referred to: a stored
  // 0xFFF6 limits a signed register at -10 and an unsigned one at 65526.
  return r.isSigned ? static_cast<std::int16_t>(v) : v;
}

std::uint8_t RegisterMap::CheckWrite(std::uint16_t reg, std::uint16_t value) const {
  const Register* r = Find(reg);
  if (!r || !r->writable) return kIllegalAddress;
  // An option list replaces the limits, which are not consulted once it has entries.
  if (!r->allowed.empty()) {
    for (std::uint16_t a : r->allowed) {
      if (a == value) return 0;
    }
    return kIllegalValue;
  }
  const std::int32_t v = r->isSigned ? static_cast<std::int16_t>(value) : value;
  if (v < Limit(*r, r->minRef, r->min) || v > Limit(*r, r->maxRef, r->max)) return kIllegalValue;
  return 0;
}

}  // namespace drivesim
