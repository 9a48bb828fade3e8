#pragma once
// The narrow seam between a link manager and its transport: connect, hand over one frame,
// aim it (UDP) or purge the line (serial). Received bytes and state changes come back through
// the FunCallback_Recv and FunCallback_State the link was built with. Tests put a fake link
// here and drive the manager without threads or sockets.
#include <cstdint>
#include <string>

class ICommuLink {
 public:
  virtual ~ICommuLink() = default;
  virtual bool Connect() = 0;
  virtual void Disconnect() = 0;
  // Hands one frame to the link; dropped when the link is not connected.
  virtual void SendData(const std::uint8_t* bytes, std::uint32_t length) = 0;
  // UDP: the address (host order) the next frame goes to, on the link's own request port.
  virtual void SetIPAddr(std::uint32_t ip) { (void)ip; }
  // Serial: drops everything queued in both directions.
  virtual bool ClearComBuf() { return true; }
  // Why the last Connect failed (empty when it did not).
  virtual std::string GetLastError() const { return {}; }
};
