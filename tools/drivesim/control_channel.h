#pragma once
// Run-time control of the simulated drives: one command a line, answered with "ok" (or the
// value asked for) or "error: <why>". The same lines serve as command-line --fault flags.
//
//   <target> silent [off]         <target> delay <ms>          <target> crc [off]
//   <target> length [off]         <target> echo [off]          <target> exception <n>
//   <target> drop <k>             <target> address <addr|off>  <target> offline [<ms>]
//   <target> online               <target> trip <code>         <target> reset
//   <target> alarm <w0> [w1 w2 w3]  <target> clear            <target> get <reg> [count]
//   <target> set <reg> <value>    <target> state               drives     help     quit
//
// <target> is "all", a station number (serial) or an IPv4 address (UDP).
#include <cstdint>
#include <string>

#include "tools/drivesim/simulator.h"

namespace drivesim {

// Takes the simulator's lock itself.
std::string ExecuteControl(Simulator& sim, const std::string& line, std::int64_t nowMs);
// The command summary printed by "help" and by --help.
const char* ControlHelp();

}  // namespace drivesim
