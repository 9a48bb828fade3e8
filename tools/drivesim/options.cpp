/*
 * Turns the argument words into an Options value in one left-to-right pass, then checks the
 * combination and fills in defaults that depend on what was given. Small parsers handle numbers,
 * station lists and address ranges and report only success or failure; ParseOptions supplies the
 * message. Stations and addresses are appended, so repeating --station or --udp extends the list.
 * After a failure the output may be partly filled.
 */
#include "tools/drivesim/options.h"

#include <cerrno>
#include <cstdlib>
#include <sstream>

#include "tools/drivesim/simulator.h"

namespace drivesim {
namespace {

// Accepts decimal text only as a whole and within lo..hi, and leaves *out untouched otherwise.
// strtol skips leading blanks and takes a sign, so "+5" passes, while "5x" stops at the x and
// fails.
bool ToInt(const std::string& text, long lo, long hi, long* out) {
  if (text.empty()) return false;
  // strtol sets errno on overflow but does not clear it, so an older error would reject a good
  // number.
  errno = 0;
  char* end = nullptr;
  const long v = std::strtol(text.c_str(), &end, 10);
  if (errno != 0 || *end != '\0' || v < lo || v > hi) return false;
  *out = v;
  return true;
}

// A final comma adds no part, so "1,2," gives two; "1,,2" gives an empty middle part, which ToInt
// refuses.
std::vector<std::string> SplitCommas(const std::string& text) {
  std::vector<std::string> parts;
  std::istringstream in(text);
  for (std::string p; std::getline(in, p, ',');) parts.push_back(p);
  return parts;
}

// "1,2,5" or "1-3" or a mix.
bool ParseStations(const std::string& text, std::vector<int>* out) {
  for (const std::string& part : SplitCommas(text)) {
    // The upper number is parsed with the lower one as its minimum, so "1-3" gives 1, 2, 3 and
    // "3-1" fails. A leading dash leaves an empty left half, which fails too.
    const std::size_t dash = part.find('-');
    long a = 0, b = 0;
    if (dash == std::string::npos) {
      if (!ToInt(part, 1, 247, &a)) return false;
      b = a;
    } else if (!ToInt(part.substr(0, dash), 1, 247, &a) || !ToInt(part.substr(dash + 1), a, 247, &b)) {
      return false;
    }
    for (long s = a; s <= b; ++s) out->push_back(static_cast<int>(s));
  }
  return !out->empty();
}

// "127.0.0.2,127.0.0.3" or "127.0.0.2-127.0.0.4".
bool ParseAddresses(const std::string& text, std::vector<std::uint32_t>* out) {
  for (const std::string& part : SplitCommas(text)) {
    const std::size_t dash = part.find('-');
    std::uint32_t a = 0, b = 0;
    if (dash == std::string::npos) {
      if (!ParseIPv4Address(part, &a)) return false;
      b = a;
    } else if (!ParseIPv4Address(part.substr(0, dash), &a) || !ParseIPv4Address(part.substr(dash + 1), &b) || b < a ||
               b - a > 253) {
      // b < a is tested before the unsigned subtraction, which would wrap. A difference of 253
      // still passes, so one range holds at most 254 addresses.
      return false;
    }
    for (std::uint32_t ip = a; ip <= b; ++ip) out->push_back(ip);
  }
  return !out->empty();
}

bool Refuse(std::string* error, const std::string& why) {
  *error = why;
  return false;
}

}  // namespace

// Ends with the heading for the control lines, not their list. The defaults are written out by
// hand and have to follow those in Options.
const char* UsageText() {
  return "usage: drivesim [options]\n"
         "Simulates drives on Modbus RTU and on the UDP request protocol, for tests and demonstrations.\n"
         "\n"
         "Model:\n"
         "  --model NAME          model from the tables in the database folder (default: a built-in\n"
         "                        ZQ150-like map)\n"
         "  --version V           variant parameter table of the model\n"
         "  --database DIR        folder with MACHINE_LIST.db (default: Database beside drivesim)\n"
         "  --language CODE       language of the tables (default EN)\n"
         "Modbus RTU:\n"
         "  --rtu                 serve a new pseudo-terminal; its slave path is the first output line\n"
         "  --serial DEVICE       serve a serial device instead\n"
         "  --baud N              baud rate (default 19200)\n"
         "  --parity n|e|o        parity (default e)\n"
         "  --data-bits N         7 or 8 (default 8)\n"
         "  --stop-bits N         1 or 2 (default 1)\n"
         "  --station LIST        station addresses on the line, e.g. 1,2,5 or 1-3 (default 1)\n"
         "  --no-timing           no pacing at the baud rate and no 3.5-character silence\n"
         "UDP:\n"
         "  --udp ADDRESSES       one drive per IPv4 address, e.g. 127.0.0.2 or 127.0.0.2-127.0.0.4\n"
         "  --port N              request port (default 100)\n"
         "  --osc-port N          the program's oscilloscope port (default port + 1)\n"
         "Faults and control:\n"
         "  --fault 'LINE'        a control line applied at start, e.g. --fault '2 exception 3'\n"
         "  --control PATH        also take control lines on a local socket at PATH\n"
         "  --no-stdin            do not read control lines from standard input\n"
         "  --help                this text\n"
         "Client:\n"
         "  drivesim --control PATH COMMAND...\n"
         "                        send one control line to the drivesim listening at PATH and print its\n"
         "                        answer, e.g. drivesim --control /tmp/sim.sock all trip 5 (exit status 0\n"
         "                        for \"ok\", 1 otherwise)\n"
         "\n"
         "Output: with --rtu the first line is the pseudo-terminal's slave path; \"ready\" follows\n"
         "when every line and port is served. Control lines (stdin or socket), each answered with\n"
         "\"ok\" or \"error: ...\":\n";
}

// The loop only records and checks single values; rules between options wait until after it, so
// the order of the options does not matter to them.
bool ParseOptions(const std::vector<std::string>& args, Options* out, std::string* error) {
  *out = Options{};
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    // Moves i past the value so that the loop does not read it as an option. The next word is
    // taken whatever it looks like: "--model --rtu" sets the model to "--rtu".
    auto value = [&](std::string* v) {
      if (i + 1 >= args.size()) {
        *error = a + " needs a value";
        return false;
      }
      *v = args[++i];
      return true;
    };
    std::string v;
    long n = 0;
    if (a == "--help" || a == "-h") {
      out->help = true;
    } else if (a == "--rtu") {
      out->rtuPty = true;
    } else if (a == "--no-timing") {
      out->timing = false;
    } else if (a == "--no-stdin") {
      out->readStdin = false;
    } else if (a == "--model" || a == "--version" || a == "--database" || a == "--language" || a == "--serial" ||
               a == "--control" || a == "--fault") {
      if (!value(&v)) return false;
      // One of these seven tests matches; --fault collects its values, the others keep the last
      // one given.
      if (a == "--model") out->model = v;
      if (a == "--version") out->version = v;
      if (a == "--database") out->database = v;
      if (a == "--language") out->language = v;
      if (a == "--serial") out->serialDevice = v;
      if (a == "--control") out->controlSocket = v;
      if (a == "--fault") out->faults.push_back(v);
    } else if (a == "--baud") {
      if (!value(&v)) return false;
      if (!ToInt(v, 1200, 115200, &n)) return Refuse(error, "--baud needs a rate from 1200 to 115200");
      out->serial.baud = static_cast<int>(n);
    } else if (a == "--parity") {
      if (!value(&v)) return false;
      if (v != "n" && v != "e" && v != "o") return Refuse(error, "--parity needs n, e or o");
      out->serial.parity = v == "n" ? platform::Parity::None : v == "e" ? platform::Parity::Even : platform::Parity::Odd;
    } else if (a == "--data-bits") {
      if (!value(&v)) return false;
      if (!ToInt(v, 7, 8, &n)) return Refuse(error, "--data-bits needs 7 or 8");
      out->serial.dataBits = static_cast<int>(n);
    } else if (a == "--stop-bits") {
      if (!value(&v)) return false;
      if (!ToInt(v, 1, 2, &n)) return Refuse(error, "--stop-bits needs 1 or 2");
      out->serial.stopBits = static_cast<int>(n);
    } else if (a == "--station") {
      if (!value(&v)) return false;
      if (!ParseStations(v, &out->stations)) {
        return Refuse(error, "--station needs station numbers from 1 to 247, e.g. 1,2,5 or 1-3");
      }
    } else if (a == "--udp") {
      if (!value(&v)) return false;
      if (!ParseAddresses(v, &out->udpAddresses)) {
        return Refuse(error, "--udp needs IPv4 addresses, e.g. 127.0.0.2 or 127.0.0.2-127.0.0.4");
      }
    } else if (a == "--port" || a == "--osc-port") {
      if (!value(&v)) return false;
      if (!ToInt(v, 1, 65535, &n)) return Refuse(error, a + " needs a port from 1 to 65535");
      // The range check makes the narrowing to 16 bits lossless; oscPort is an int so that -1 can
      // mean not given.
      if (a == "--port") out->port = static_cast<std::uint16_t>(n);
      else out->oscPort = static_cast<int>(n);
    } else if (a.empty() || a[0] != '-') {
      // The rest is taken unread, so options must come before the command: "--control
      // /tmp/sim.sock all trip 5" leaves all, trip and 5 here.
      out->command.assign(args.begin() + static_cast<std::ptrdiff_t>(i), args.end());
      break;
    } else {
      *error = "unknown option " + a + " (try --help)";
      return false;
    }
  }
  // Help skips the combination checks, so --help alone does not fail for having nothing to serve.
  if (out->help) return true;
  if (!out->command.empty()) {
    if (out->controlSocket.empty()) return Refuse(error, "a control command needs --control PATH of a running drivesim");
    if (out->rtuPty || !out->serialDevice.empty() || !out->udpAddresses.empty() || !out->faults.empty()) {
      return Refuse(error, "a control command goes to a running drivesim: give only --control PATH and the command");
    }
    // The client form returns before the serving defaults, so stations can still be empty and
    // oscPort -1.
    return true;
  }
  // At most one serial line is served, but UDP addresses may go with it or stand alone.
  if (out->rtuPty && !out->serialDevice.empty()) return Refuse(error, "--rtu and --serial exclude each other");
  if (!out->rtuPty && out->serialDevice.empty() && out->udpAddresses.empty()) {
    return Refuse(error, "nothing to serve: give --rtu, --serial or --udp (try --help)");
  }
  // Added only now because ParseStations appends: a preset 1 would stay beside the stations asked
  // for.
  if (out->stations.empty()) out->stations.push_back(1);
  // Worked out after the loop so that --port counts wherever it stands: port 100 gives 101. Port
  // 65535 has no successor and is used for both.
  if (out->oscPort < 0) out->oscPort = out->port == 65535 ? 65535 : out->port + 1;
  return true;
}

}  // namespace drivesim
