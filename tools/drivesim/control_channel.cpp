/*
 * Parses a control line, applies it to the chosen drives and builds the answer. ExecuteControl
 * splits the line, takes the simulator's lock, handles the commands without a target and then
 * calls Apply once per selected drive. Apply reports through a single string: empty for success, a
 * leading '=' for a value, other text for a refusal. Most fault commands just change the drive's
 * FaultPlan, while trips, resets and register access go to the Drive itself.
 */
#include "tools/drivesim/control_channel.h"

#include <cerrno>
#include <cstdlib>
#include <sstream>
#include <vector>

namespace drivesim {
namespace {

std::vector<std::string> Split(const std::string& line) {
  std::istringstream in(line);
  std::vector<std::string> words;
  for (std::string w; in >> w;) words.push_back(w);
  return words;
}

// A whole number within [lo, hi], decimal or 0x hexadecimal.
bool ToNumber(const std::string& text, long lo, long hi, long* out) {
  // Without this test strtol would accept an empty text as 0.
  if (text.empty()) return false;
  // strtol reports overflow through errno but does not clear it on success, so an older error
  // would be mistaken for one of its own.
  errno = 0;
  char* end = nullptr;
  const long v = std::strtol(text.c_str(), &end, 0);
  // The end pointer must have reached the terminator, so "12x" is refused while "0x10" gives 16.
  if (errno != 0 || *end != '\0' || v < lo || v > hi) return false;
  *out = v;
  return true;
}

std::string Error(const std::string& why) { return "error: " + why; }

// Holds a reference to the argument list, so the list must outlive it; ExecuteControl keeps both
// in the same scope.
struct Command {
  const std::vector<std::string>& args;  // after the command word
  std::int64_t nowMs;
};

// A switch that is on without an argument and off with "off".
bool OnOff(const Command& c, bool* on, std::string* err) {
  if (c.args.empty()) {
    *on = true;
    return true;
  }
  // Other words are refused, \"on\" included, since the bare command already switches on.
  if (c.args.size() == 1 && c.args[0] == "off") {
    *on = false;
    return true;
  }
  *err = "expected nothing or \"off\"";
  return false;
}

// Requires exactly one argument and leaves *v alone when it is refused, so callers can return
// before changing the plan.
bool OneNumber(const Command& c, long lo, long hi, long* v, std::string* err) {
  if (c.args.size() != 1 || !ToNumber(c.args[0], lo, hi, v)) {
    *err = "expected a number from " + std::to_string(lo) + " to " + std::to_string(hi);
    return false;
  }
  return true;
}

std::string DescribeDrive(const SimDrive& d) {
  std::ostringstream o;
  const Drive& drive = *d.drive;
  o << d.id << ' ' << (d.link == LinkKind::Serial ? "serial" : "udp") << ' ' << drive.Profile().model << " state "
    << drive.StateWord() << " frequency " << drive.Frequency() << " fault " << drive.FaultCode();
  // Drives whose profile has no scope selection registers leave the scope part out of the line.
  if (drive.Profile().osc.selectCount > 0) {
    const OscilloStream& osc = drive.Oscillo();
    o << " scope " << (osc.Streaming() ? "streaming" : "idle") << " sequence " << osc.Sequence();
  }
  return o.str();
}

// Applies one command to one drive; empty on success, else the reason, or the value text for
// queries (prefixed with '=').
std::string Apply(SimDrive& d, const std::string& word, const Command& c) {
  FaultPlan& p = d.plan;
  std::string err;
  long v = 0;
  bool on = false;
  if (word == "silent") {
    if (!OnOff(c, &on, &err)) return err;
    p.silent = on;
  } else if (word == "delay") {
    if (!OneNumber(c, 0, 600000, &v, &err)) return err;
    p.delayMs = static_cast<int>(v);
  } else if (word == "crc") {
    if (!OnOff(c, &on, &err)) return err;
    p.badCrc = on;
  } else if (word == "length") {
    if (!OnOff(c, &on, &err)) return err;
    p.wrongLength = on;
  } else if (word == "echo") {
    if (!OnOff(c, &on, &err)) return err;
    p.wrongEcho = on;
  } else if (word == "exception") {
    // The range keeps the number within the one byte it is stored in.
    if (!OneNumber(c, 0, 99, &v, &err)) return err;
    p.exception = static_cast<std::uint8_t>(v);
  } else if (word == "drop") {
    if (!OneNumber(c, 0, 1000000, &v, &err)) return err;
    p.dropEvery = static_cast<int>(v);
  } else if (word == "address") {
    if (c.args.size() != 1) return "expected a station, an IPv4 address or \"off\"";
    // Clears the flag alone; the old address value stays but is switched off with it.
    if (c.args[0] == "off") {
      p.otherAddress = false;
      return {};
    }
    std::uint32_t a = 0;
    // The link decides how the word is read: an IPv4 address for UDP, a station number for serial.
    if (d.link == LinkKind::Udp) {
      if (!ParseIPv4Address(c.args[0], &a)) return "expected an IPv4 address";
    } else {
      if (!ToNumber(c.args[0], 0, 255, &v)) return "expected a station from 0 to 255";
      a = static_cast<std::uint32_t>(v);
    }
    // Set only after the address has been parsed, so a bad one leaves the plan as it was.
    p.otherAddress = true;
    p.otherAddressValue = a;
  } else if (word == "offline") {
    if (c.args.empty()) {
      p.offlineUntilMs = FaultPlan::kForever;
    } else {
      if (!OneNumber(c, 1, 86400000, &v, &err)) return err;
      // Stored as a point in time, not a duration: 5000 given at 10000 ms ends at 15000.
      p.offlineUntilMs = c.nowMs + v;
    }
  } else if (word == "online") {
    if (!c.args.empty()) return "expected nothing";
    p.offlineUntilMs = 0;
  } else if (word == "trip") {
    // Starts at 1 because the drive reports 0 when it has no fault.
    if (!OneNumber(c, 1, 0xFFFF, &v, &err)) return err;
    d.drive->Trip(static_cast<std::uint16_t>(v), c.nowMs);
  } else if (word == "reset") {
    if (!c.args.empty()) return "expected nothing";
    d.drive->ResetFault();
  } else if (word == "alarm") {
    if (!d.drive->Profile().zq5500) return "alarm handling exists on the ZQ5500 only";
    if (c.args.empty() || c.args.size() > 4) return "expected one to four words";
    // Words not given are sent as zero: \"alarm 5\" stores 5, 0, 0, 0.
    std::uint16_t words[4] = {};
    for (std::size_t i = 0; i < c.args.size(); ++i) {
      // The words are collected first and handed over together, so a bad third word changes
      // nothing.
      if (!ToNumber(c.args[i], 0, 0xFFFF, &v)) return "expected words from 0 to 65535";
      words[i] = static_cast<std::uint16_t>(v);
    }
    d.drive->SetAlarmHandle(words);
  } else if (word == "unitfault") {
    if (!d.drive->Profile().zq5500) return "unit faults are set on the ZQ5500 only";
    long unit = 0;
    if (c.args.size() != 2 || !ToNumber(c.args[0], 1, kZq5500Units, &unit) || !ToNumber(c.args[1], 0, 0xFFFF, &v)) {
      return "expected a unit from 1 to 36 and a word from 0 to 65535";
    }
    // Users count units from 1, the drive from 0: unit 1 becomes index 0.
    d.drive->SetUnitFault(static_cast<int>(unit - 1), static_cast<std::uint16_t>(v));
  } else if (word == "clear") {
    if (!c.args.empty()) return "expected nothing";
    // The request count is carried over the reset of the plan, so clearing the faults does not
    // restart it.
    const std::uint64_t seen = p.requests;
    p = FaultPlan{};
    p.requests = seen;
  } else if (word == "get") {
    long reg = 0, count = 1;
    if (c.args.empty() || c.args.size() > 2 || !ToNumber(c.args[0], 0, 0xFFFF, &reg) ||
        (c.args.size() == 2 && !ToNumber(c.args[1], 1, 100, &count))) {
      return "expected a register and an optional count from 1 to 100";
    }
    // Brings the drive up to the present first, so that live registers show this moment and not
    // the last time the drive was advanced.
    d.drive->Advance(c.nowMs);
    std::vector<std::uint16_t> values;
    if (d.drive->Read(static_cast<std::uint32_t>(reg), static_cast<std::uint32_t>(count), &values) != 0) {
      return "no such register";
    }
    // The '=' marks the text as a value for ExecuteControl, which strips it. Two registers give
    // \"=5000 50\".
    std::string text = "=";
    for (std::size_t i = 0; i < values.size(); ++i) text += (i ? " " : "") + std::to_string(values[i]);
    return text;
  } else if (word == "set") {
    long reg = 0, value = 0;
    if (c.args.size() != 2 || !ToNumber(c.args[0], 0, 0xFFFF, &reg) || !ToNumber(c.args[1], 0, 0xFFFF, &value)) {
      return "expected a register and a value from 0 to 65535";
    }
    // Set bypasses the drive's write checks and command effects, so the existence of the register
    // is tested here. A value stored in a live register lasts until the drive next publishes its
    // status.
    if (!d.drive->Map().Has(static_cast<std::uint16_t>(reg))) return "no such register";
    d.drive->Map().Set(static_cast<std::uint16_t>(reg), static_cast<std::uint16_t>(value));
  } else if (word == "state") {
    if (!c.args.empty()) return "expected nothing";
    d.drive->Advance(c.nowMs);
    return "=" + DescribeDrive(d);
  } else {
    return "unknown command \"" + word + "\" (try help)";
  }
  // Empty means the command was applied and has no value to show.
  return {};
}

}  // namespace

const char* ControlHelp() {
  return "  <target> silent [off]          no reply at all\n"
         "  <target> delay <ms>            reply late (0: on time)\n"
         "  <target> crc [off]             corrupt the CRC of every reply\n"
         "  <target> length [off]          reply with a length or count that does not fit\n"
         "  <target> echo [off]            echo another value, register, count or tag\n"
         "  <target> exception <n>         answer every request with exception n (0: off)\n"
         "  <target> drop <k>              no reply to every k-th request (0: off)\n"
         "  <target> address <a|off>       reply from another station or IPv4 address\n"
         "  <target> offline [<ms>]        quiet until \"online\" (or for ms)\n"
         "  <target> online                answer again\n"
         "  <target> trip <code>           the drive trips with fault code (state 4)\n"
         "  <target> reset                 clear the drive's fault\n"
         "  <target> alarm <w0> [w1 w2 w3] ZQ5500 alarm-handling words\n"
         "  <target> unitfault <k> <word>  ZQ5500 unit k (1-36: A1..A12, B1.., C12) reports fault bits\n"
         "  <target> clear                 every injected fault off\n"
         "  <target> get <reg> [count]     print register values\n"
         "  <target> set <reg> <value>     store a value without any check\n"
         "  <target> state                 print the drive's state\n"
         "  drives                         list the drives\n"
         "  quit                           end drivesim\n"
         "  <target>: all, a station number (serial) or an IPv4 address (UDP); registers and\n"
         "  values in decimal or 0x hexadecimal. Each line is answered with one line: \"ok\" (with the\n"
         "  values asked for) or \"error: <why>\"; only help answers with several lines.\n";
}

// The caller must not hold the simulator's lock, as a std::mutex cannot be taken twice by one
// thread. \"quit\" is not known here; ControlServer answers it before calling.
std::string ExecuteControl(Simulator& sim, const std::string& line, std::int64_t nowMs) {
  const std::vector<std::string> words = Split(line);
  if (words.empty()) return Error("empty command");
  // Held until the answer is built, so another holder of the lock sees either none or all of the
  // command's changes.
  std::lock_guard<std::mutex> hold(sim.Lock());
  if (words[0] == "help") return std::string("ok\n") + ControlHelp();
  if (words[0] == "drives") {
    std::string out = "ok";
    for (std::size_t i = 0; i < sim.Drives().size(); ++i) out += (i ? "; " : " ") + DescribeDrive(*sim.Drives()[i]);
    return out;
  }
  // The one-word commands are dealt with above, so a single word left over here lacks its command.
  if (words.size() < 2) return Error("expected a target and a command (try help)");
  std::vector<SimDrive*> targets = sim.Select(words[0]);
  if (targets.empty()) return Error("no drive \"" + words[0] + "\"");
  const std::vector<std::string> args(words.begin() + 2, words.end());
  const Command c{args, nowMs};
  // Every answer is one line starting with "ok" or "error"; queries add their values
  // ("ok 5000"), "<drive>: <values>" separated by "; " when several drives answer.
  std::vector<std::pair<std::string, std::string>> values;
  // Drives are handled in turn and the first refusal ends the command; drives before it keep what
  // was applied to them.
  for (SimDrive* d : targets) {
    const std::string r = Apply(*d, words[1], c);
    // Refusal texts do not begin with '=', which is what keeps them apart from values.
    if (!r.empty() && r[0] == '=') {
      values.emplace_back(d->id, r.substr(1));
    } else if (!r.empty()) {
      return Error(r);
    }
  }
  std::string answer = "ok";
  // With a single target the value stands alone, as in \"ok 5000\". With several, each is
  // labelled: \"ok 1: 5000; 2: 4000\".
  if (values.size() == 1 && targets.size() == 1) answer += " " + values[0].second;
  if (values.size() > 1 || (values.size() == 1 && targets.size() > 1)) {
    for (std::size_t i = 0; i < values.size(); ++i) answer += (i ? "; " : " ") + values[i].first + ": " + values[i].second;
  }
  return answer;
}

}  // namespace drivesim
