#pragma once
// The simulator's command line.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/serial.h"

namespace drivesim {

struct Options {
  bool help = false;
  std::string model;      // empty: the built-in model
  std::string version;    // variant parameter table
  std::string database;   // folder of MACHINE_LIST.db; empty: Database beside the executable
  std::string language = "EN";
  bool rtuPty = false;
  std::string serialDevice;
  platform::SerialSettings serial{19200, 8, platform::Parity::Even, 1};
  std::vector<int> stations;           // default {1}
  std::vector<std::uint32_t> udpAddresses;
  std::uint16_t port = 100;
  int oscPort = -1;                    // -1: port + 1
  bool timing = true;
  std::vector<std::string> faults;     // control lines applied at start
  std::string controlSocket;
  bool readStdin = true;
  // The client form: words of one control line for the drivesim listening at controlSocket.
  std::vector<std::string> command;
};

// False with the reason in `error`. The first word that is no option starts a control command:
// it and every word after it form the line (so a value such as -5 stays part of it).
bool ParseOptions(const std::vector<std::string>& args, Options* out, std::string* error);
const char* UsageText();

}  // namespace drivesim
