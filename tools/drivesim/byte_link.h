#pragma once
// The byte stream under the simulated RTU line: a pseudo-terminal the simulator opens itself
// (the program opens its slave side) or a serial device.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/serial.h"

namespace drivesim {

class ByteLink {
 public:
  virtual ~ByteLink() = default;
  // Bytes read (up to n), 0 after the time-out, -1 on an error, -3 when unblocked.
  virtual int Read(std::uint8_t* buf, std::size_t n, int timeoutMs) = 0;
  virtual bool Write(const std::uint8_t* buf, std::size_t n) = 0;
  // Wakes a blocked Read for shut-down.
  virtual void Unblock() = 0;
};

// A new pseudo-terminal; empty with the reason in `error` when it cannot be made.
std::unique_ptr<ByteLink> OpenPseudoTerminal(std::string* slavePath, std::string* error);
// A serial device with its line settings.
std::unique_ptr<ByteLink> OpenSerialDevice(const std::string& path, const platform::SerialSettings& settings,
                                           std::string* error);

}  // namespace drivesim
