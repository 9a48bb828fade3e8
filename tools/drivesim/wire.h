#pragma once
// Explicit byte packing for the two wire formats: Modbus fields are big-endian, the UDP header
// and its payload little-endian. Nothing here casts a struct to bytes.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace drivesim {

using Bytes = std::vector<std::uint8_t>;

inline void put_u16be(Bytes& b, std::uint16_t v) {
  b.push_back(static_cast<std::uint8_t>(v >> 8));
  b.push_back(static_cast<std::uint8_t>(v));
}
inline void put_u16le(Bytes& b, std::uint16_t v) {
  b.push_back(static_cast<std::uint8_t>(v));
  b.push_back(static_cast<std::uint8_t>(v >> 8));
}
inline void put_u32le(Bytes& b, std::uint32_t v) {
  put_u16le(b, static_cast<std::uint16_t>(v));
  put_u16le(b, static_cast<std::uint16_t>(v >> 16));
}
inline std::uint16_t get_u16be(const std::uint8_t* p) {
  return static_cast<std::uint16_t>(p[0] << 8 | p[1]);
}
inline std::uint16_t get_u16le(const std::uint8_t* p) {
  return static_cast<std::uint16_t>(p[1] << 8 | p[0]);
}
inline std::uint32_t get_u32le(const std::uint8_t* p) {
  return static_cast<std::uint32_t>(get_u16le(p)) | static_cast<std::uint32_t>(get_u16le(p + 2)) << 16;
}
inline void set_u16le(Bytes& b, std::size_t at, std::uint16_t v) {
  b[at] = static_cast<std::uint8_t>(v);
  b[at + 1] = static_cast<std::uint8_t>(v >> 8);
}
inline void set_u32le(Bytes& b, std::size_t at, std::uint32_t v) {
  set_u16le(b, at, static_cast<std::uint16_t>(v));
  set_u16le(b, at + 2, static_cast<std::uint16_t>(v >> 16));
}

}  // namespace drivesim
