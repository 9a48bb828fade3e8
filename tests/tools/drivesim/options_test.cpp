// The command line: what each option sets, and the clear error for what does not parse.
#include <gtest/gtest.h>

#include "tools/drivesim/options.h"

namespace drivesim {
namespace {

// One Options object goes through two parses, so the second half shows that ParseOptions starts
// again from the defaults: port 5000 falls back to 100, and stations 1, 3 and 4 to station 1.
TEST(Options, ValuesAndDefaults) {
  Options o;
  std::string err;
  ASSERT_TRUE(ParseOptions({"--rtu", "--station", "1,3-4", "--udp", "127.0.0.2-127.0.0.4", "--port", "5000",
                            "--baud", "9600", "--parity", "n", "--no-timing", "--fault", "all delay 5"},
                           &o, &err))
      << err;
  EXPECT_TRUE(o.rtuPty);
  // A list may mix single numbers and ranges, and a range includes both its ends: "1,3-4" gives 1,
  // 3 and 4.
  EXPECT_EQ(o.stations, (std::vector<int>{1, 3, 4}));
  EXPECT_EQ(o.udpAddresses, (std::vector<std::uint32_t>{0x7F000002, 0x7F000003, 0x7F000004}));
  EXPECT_EQ(o.port, 5000);
  // No --osc-port was given, so the oscilloscope port follows --port by one: 5000 gives 5001.
  EXPECT_EQ(o.oscPort, 5001);
  EXPECT_EQ(o.serial.baud, 9600);
  EXPECT_EQ(o.serial.parity, platform::Parity::None);
  EXPECT_FALSE(o.timing);
  EXPECT_EQ(o.faults, (std::vector<std::string>{"all delay 5"}));

  ASSERT_TRUE(ParseOptions({"--udp", "127.0.0.2"}, &o, &err));
  EXPECT_EQ(o.port, 100);  // the program's default port pair
  EXPECT_EQ(o.oscPort, 101);
  EXPECT_EQ(o.stations, (std::vector<int>{1}));
  EXPECT_EQ(o.serial.parity, platform::Parity::Even);
  EXPECT_EQ(o.serial.baud, 19200);
}

// The client form: everything from the first word that is no option is the control line.
TEST(Options, AControlCommandForARunningSimulator) {
  Options o;
  std::string err;
  ASSERT_TRUE(ParseOptions({"--control", "/tmp/s.sock", "all", "set", "0x3000", "-5"}, &o, &err)) << err;
  EXPECT_EQ(o.controlSocket, "/tmp/s.sock");
  // "-5" stays a word of the command although it starts with a dash, because option parsing has
  // already ended at "all". Without that rule no negative value could be sent.
  EXPECT_EQ(o.command, (std::vector<std::string>{"all", "set", "0x3000", "-5"}));
  ASSERT_TRUE(ParseOptions({"--control", "/tmp/s.sock", "--no-stdin", "help"}, &o, &err)) << err;
  EXPECT_EQ(o.command, (std::vector<std::string>{"help"}));
  ASSERT_TRUE(ParseOptions({"--udp", "127.0.0.2"}, &o, &err));
  // The previous parse left "help" in this same object, so an empty command here means that it was
  // cleared.
  EXPECT_TRUE(o.command.empty());
}

TEST(Options, Refusals) {
  const struct {
    std::vector<std::string> args;
    const char* error;
  } cases[] = {
      {{}, "nothing to serve: give --rtu, --serial or --udp (try --help)"},
      {{"--rtu", "--serial", "/dev/ttyS0"}, "--rtu and --serial exclude each other"},
      {{"--rtu", "--station", "0"}, "--station needs station numbers from 1 to 247, e.g. 1,2,5 or 1-3"},
      {{"--rtu", "--station", "5-2"}, "--station needs station numbers from 1 to 247, e.g. 1,2,5 or 1-3"},
      {{"--udp", "127.0.0"}, "--udp needs IPv4 addresses, e.g. 127.0.0.2 or 127.0.0.2-127.0.0.4"},
      {{"--udp", "127.0.0.2", "--port", "70000"}, "--port needs a port from 1 to 65535"},
      {{"--rtu", "--baud"}, "--baud needs a value"},
      {{"--rtu", "--parity", "x"}, "--parity needs n, e or o"},
      {{"--rtu", "--frobnicate"}, "unknown option --frobnicate (try --help)"},
      {{"all", "trip", "5"}, "a control command needs --control PATH of a running drivesim"},
      {{"--rtu", "--control", "/tmp/s", "all", "trip", "5"},
       "a control command goes to a running drivesim: give only --control PATH and the command"},
      {{"--control", "/tmp/s", "--fault", "all crc", "drives"},
       "a control command goes to a running drivesim: give only --control PATH and the command"},
  };
  // The whole message is compared, so a change of wording in the parser must be made here too.
  // Options and err are fresh for each case, which keeps a message left by one case from
  // satisfying the next.
  for (const auto& c : cases) {
    Options o;
    std::string err;
    EXPECT_FALSE(ParseOptions(c.args, &o, &err));
    EXPECT_EQ(err, c.error);
  }
  Options o;
  std::string err;
  // Help parses successfully with nothing to serve, although the empty command line in the first
  // case above is refused for just that.
  EXPECT_TRUE(ParseOptions({"--help"}, &o, &err));
  EXPECT_TRUE(o.help);
}

}  // namespace
}  // namespace drivesim
