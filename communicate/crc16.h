#pragma once
// The Modbus RTU CRC-16 (initial 0xFFFF, reflected polynomial 0xA001, no final XOR) used by
// both protocols; stored low byte first on the wire.
#include <cstddef>
#include <cstdint>

namespace kvcomm {
std::uint16_t Crc16(const std::uint8_t* bytes, std::size_t length);
}
