// Placeholder until the serial port lands.
#include "platform/serial.h"
namespace platform {
SerialPort::SerialPort() = default;
SerialPort::~SerialPort() = default;
bool SerialPort::Open(const std::string&, const SerialSettings&) { m_error = "not built yet"; return false; }
void SerialPort::Close() {}
bool SerialPort::IsOpen() const { return false; }
int SerialPort::Read(std::uint8_t*, std::size_t, int) { return kError; }
int SerialPort::Write(const std::uint8_t*, std::size_t) { return kError; }
bool SerialPort::Purge() { return false; }
void SerialPort::Unblock() {}
std::string ComPortDevice(int n, const std::string&) { return "/dev/ttyS" + std::to_string(n - 1); }
}  // namespace platform
