#pragma once
// A drive's entry in the project, and the project's header with its entries.
#include <array>
#include <cstdint>
#include <string>

struct tagConverterInfo {
  std::string model;    // key into the model tables
  std::string version;  // parameter-table version of the model
  std::string name;     // unique in the project (case-sensitive); also its record folder's name
  std::int32_t linkKind = 3;  // 1 Ethernet (UDP), 0 serial port, 3 none yet
  std::int32_t ip = -1;       // IPv4, host order (first octet in the top byte)
  std::int32_t port = -1;
  std::int32_t oscPort = -1;
  std::int32_t comPort = -1;
  std::int32_t station = -1;
  std::int32_t baud = -1;
  std::int32_t dataBits = -1;
  char parity = '0';
  std::int32_t stopBits = -1;
};

struct tagProjectSaveInfo {
  static constexpr int kMaxEntries = 256;

  std::string name;
  std::string maxNum = "1";  // drive-name counter, a text
  std::int32_t count = 0;
  // Date of the last close: (years since 1900) * 65536 + month * 256 + day; 0 until closed once.
  std::int32_t date = 0;
  // The first count entries, in project order; owned by the project file object.
  std::array<tagConverterInfo*, kMaxEntries> items{};
};
