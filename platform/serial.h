#pragma once
// A serial port on termios: raw mode, line settings, reads with a time-out, purge, and a way
// to wake a blocked read from another thread for shut-down.
#include <cstddef>
#include <cstdint>
#include <string>

namespace platform {

enum class Parity { None, Even, Odd };

struct SerialSettings {
  int baud = 9600;        // 1200 .. 115200
  int dataBits = 8;       // 7 or 8
  Parity parity = Parity::None;
  int stopBits = 1;       // 1 or 2
};

class SerialPort {
 public:
  static constexpr int kTimeout = 0;
  static constexpr int kError = -1;
  static constexpr int kUnblocked = -3;

  SerialPort();
  ~SerialPort();
  SerialPort(const SerialPort&) = delete;
  SerialPort& operator=(const SerialPort&) = delete;

  // False with LastError() saying why (missing device, permission and the owning group, ...).
  bool Open(const std::string& devicePath, const SerialSettings& settings);
  void Close();
  bool IsOpen() const;

  // Waits at most timeoutMs for bytes, then returns what is there (up to n): the count, or
  // kTimeout, kError, kUnblocked.
  int Read(std::uint8_t* buf, std::size_t n, int timeoutMs);
  // Writes all n bytes (or fails): n, or kError.
  int Write(const std::uint8_t* buf, std::size_t n);
  // Drops pending input and output.
  bool Purge();
  // Wakes a Read blocked on another thread; it returns kUnblocked. Stays set until Close.
  void Unblock();

  const std::string& LastError() const { return m_error; }

 private:
  int m_fd = -1;
  int m_wake[2] = {-1, -1};
  int m_baud = 9600;
  std::string m_error;
};

// The device of COM number n: key "COM<n>" of section "SerialPorts" in the settings file,
// else /dev/ttyS<n-1>.
std::string ComPortDevice(int comNumber, const std::string& settingIniPath);

}  // namespace platform
