/*
 * Computes the checksum bit by bit, without a table: eight shifts for each byte, and 0xFFFF for
 * empty input.
 */
#include "tools/drivesim/crc16.h"

namespace drivesim {

std::uint16_t Crc16(const std::uint8_t* data, std::size_t length) {
  std::uint16_t crc = 0xFFFF;
  for (std::size_t i = 0; i < length; ++i) {
    crc ^= data[i];
    for (int bit = 0; bit < 8; ++bit) {
      crc = (crc & 1) ? static_cast<std::uint16_t>((crc >> 1) ^ 0xA001) : static_cast<std::uint16_t>(crc >> 1);
    }
  }
  return crc;
}

}  // namespace drivesim
