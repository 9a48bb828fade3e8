#pragma once
// The client side of the control socket: one control line to a drivesim that is running, for
// scripts and for a user steering a demonstration from another terminal.
#include <string>

namespace drivesim {

// Sends `line` to the drivesim listening at `path` and gives its whole answer (one line, or
// several for "help"); false with the reason when it cannot connect or no answer comes within
// `timeoutMs`.
bool SendControlLine(const std::string& path, const std::string& line, std::string* answer, std::string* error,
                     int timeoutMs = 5000);

}  // namespace drivesim
