// Placeholder until the UDP socket lands.
#include "platform/udp.h"
namespace platform {
bool ParseIPv4(const std::string&, std::uint32_t*) { return false; }
std::string FormatIPv4(std::uint32_t) { return {}; }
UdpSocket::UdpSocket() = default;
UdpSocket::~UdpSocket() = default;
bool UdpSocket::Bind(const std::string&, std::uint16_t) { m_error = "not built yet"; return false; }
void UdpSocket::Close() {}
bool UdpSocket::IsOpen() const { return false; }
std::uint16_t UdpSocket::LocalPort() const { return 0; }
bool UdpSocket::SendTo(const std::uint8_t*, std::size_t, const UdpEndpoint&) { return false; }
int UdpSocket::Receive(std::uint8_t*, std::size_t, int, UdpEndpoint*) { return kError; }
void UdpSocket::Unblock() {}
}  // namespace platform
