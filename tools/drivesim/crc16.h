#pragma once
// The Modbus CRC-16 (initial 0xFFFF, reflected polynomial 0xA001, no final XOR). Both protocols
// store it low byte first. Written here apart from the communication library on purpose: the
// simulator is the other end of the wire, and one shared mistake must not pass both sides.
#include <cstddef>
#include <cstdint>

namespace drivesim {

std::uint16_t Crc16(const std::uint8_t* data, std::size_t length);

}  // namespace drivesim
