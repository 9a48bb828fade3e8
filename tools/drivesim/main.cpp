// drivesim: simulated drives on Modbus RTU (a pseudo-terminal or a serial device) and on the
// UDP request protocol, with fault injection, for the tests and the demonstration; with a
// command after --control PATH, a client that sends that command to a running one.
#include <signal.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "tools/drivesim/control_channel.h"
#include "tools/drivesim/control_client.h"
#include "tools/drivesim/control_server.h"
#include "tools/drivesim/model_source.h"
#include "tools/drivesim/options.h"
#include "tools/drivesim/serial_server.h"
#include "tools/drivesim/udp_server.h"

namespace drivesim {
namespace {

std::string ExecutableDir() {
  char path[PATH_MAX];
  // readlink writes no terminator, so one byte of the buffer is kept back for it.
  const ssize_t n = ::readlink("/proc/self/exe", path, sizeof path - 1);
  if (n <= 0) return "./";
  path[n] = '\0';
  return std::filesystem::path(path).parent_path().string() + "/";
}

std::string AppDirOf(const Options& o) {
  if (o.database.empty()) return ExecutableDir();
  // The tables live in <appDir>Database; the language files beside it in <appDir>Language.
  std::filesystem::path db = std::filesystem::absolute(o.database);
  // A trailing slash leaves an empty file name: "/opt/sim/Database/" is first cut to
  // "/opt/sim/Database", so that the parent taken next is "/opt/sim" and not the Database
  // directory itself.
  if (db.filename().empty()) db = db.parent_path();
  return db.parent_path().string() + "/";
}

void Say(const std::string& line) {
  std::fputs((line + "\n").c_str(), stdout);
  // Output to a pipe is buffered, so without the flush a program waiting for the terminal's path
  // or for "ready" could wait forever.
  std::fflush(stdout);
}

int Fail(const std::string& why) {
  std::fprintf(stderr, "drivesim: %s\n", why.c_str());
  return 1;
}

std::string StationList(const std::vector<int>& stations) {
  std::string s;
  for (int st : stations) s += (s.empty() ? "" : ",") + std::to_string(st);
  return s;
}

// The client form: one line to a running drivesim, its answer on standard output.
int RunClient(const Options& o) {
  std::string line;
  for (const std::string& word : o.command) line += (line.empty() ? "" : " ") + word;
  std::string answer, error;
  if (!SendControlLine(o.controlSocket, line, &answer, &error)) return Fail(error);
  if (answer.back() != '\n') answer += '\n';
  std::fputs(answer.c_str(), stdout);
  // The exit status is 0 when the answer begins with "ok" and 1 otherwise, as it is when the line
  // could not be sent.
  return answer.rfind("ok", 0) == 0 ? 0 : 1;
}

int Run(const Options& o) {
  // Signals are taken by sigwait on this thread only; every other thread inherits the mask.
  sigset_t stopSignals;
  sigemptyset(&stopSignals);
  sigaddset(&stopSignals, SIGINT);
  sigaddset(&stopSignals, SIGTERM);
  // Must stay ahead of the servers' start: a thread created before it would leave SIGTERM
  // unblocked, and the signal could then end the process without the stops below.
  pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
  signal(SIGPIPE, SIG_IGN);

  const ModelRequest request{o.model, o.version, AppDirOf(o), o.language};
  Simulator sim;
  const std::int64_t start = platform::MonotonicMs();
  std::unique_ptr<ByteLink> line;
  std::string slavePath, error;
  const bool rtu = o.rtuPty || !o.serialDevice.empty();
  if (rtu) {
    DriveModel model;
    if (!LoadDriveModel(request, LinkKind::Serial, &model, &error)) return Fail(error);
    std::lock_guard<std::mutex> hold(sim.Lock());
    for (int st : o.stations) {
      // A station listed twice gets one drive: 1,2,1 adds drives 1 and 2.
      if (!sim.Find(LinkKind::Serial, static_cast<std::uint32_t>(st))) {
        sim.Add(LinkKind::Serial, static_cast<std::uint32_t>(st), model, start);
      }
    }
  }
  if (!o.udpAddresses.empty()) {
    DriveModel model;
    // Loaded again for this link, because a model built from tables takes its registers from
    // another column for Ethernet than for serial.
    if (!LoadDriveModel(request, LinkKind::Udp, &model, &error)) return Fail(error);
    std::lock_guard<std::mutex> hold(sim.Lock());
    for (std::uint32_t ip : o.udpAddresses) {
      if (!sim.Find(LinkKind::Udp, ip)) sim.Add(LinkKind::Udp, ip, model, start);
    }
  }

  for (const std::string& f : o.faults) {
    // Faults are applied once the drives exist and before a server starts, so the first request
    // already meets them. An answer that does not begin with "ok" ends the program.
    const std::string answer = ExecuteControl(sim, f, start);
    if (answer.rfind("ok", 0) != 0) return Fail("--fault '" + f + "': " + answer);
  }

  if (o.rtuPty) {
    line = OpenPseudoTerminal(&slavePath, &error);
    if (!line) return Fail(error);
    Say(slavePath);  // the first line of output, for whoever started us
  } else if (rtu) {
    line = OpenSerialDevice(o.serialDevice, o.serial, &error);
    if (!line) return Fail(error);
    slavePath = o.serialDevice;
  }

  // The servers keep plain pointers to the simulator and its drives. The simulator is declared
  // earlier and so is destroyed after them.
  std::vector<std::unique_ptr<UdpServer>> udp;
  {
    std::lock_guard<std::mutex> hold(sim.Lock());
    for (auto& d : sim.Drives()) {
      if (d->link != LinkKind::Udp) continue;
      auto server = std::make_unique<UdpServer>(&sim, d.get(), o.port, static_cast<std::uint16_t>(o.oscPort));
      if (!server->Open(&error)) return Fail("cannot serve UDP on " + error);
      udp.push_back(std::move(server));
    }
  }

  std::unique_ptr<SerialServer> serial;
  if (line) {
    serial = std::make_unique<SerialServer>(&sim, std::move(line), LineTiming{o.timing, o.serial.baud});
    serial->Start();
  }
  for (auto& s : udp) s->Start();
  ControlServer control(&sim);
  // Quitting goes through SIGTERM so that it takes the same way out as a signal from outside. The
  // signal is blocked, so one sent before sigwait is reached stays pending and is not lost.
  control.OnQuit([] { kill(getpid(), SIGTERM); });
  if (!o.controlSocket.empty() && !control.StartSocket(o.controlSocket, &error)) return Fail(error);

  if (rtu) Say("serial " + slavePath + " stations " + StationList(o.stations) + " baud " + std::to_string(o.serial.baud));
  for (std::uint32_t ip : o.udpAddresses) {
    Say("udp " + FormatIPv4Address(ip) + ":" + std::to_string(o.port) + " oscilloscope port " + std::to_string(o.oscPort));
  }
  // Printed after the servers and the control socket have started, so a caller may wait for this
  // line before it sends requests.
  Say("ready");
  if (o.readStdin) control.StartStdin();

  int sig = 0;
  sigwait(&stopSignals, &sig);
  control.Stop();
  for (auto& s : udp) s->Stop();
  if (serial) serial->Stop();
  return 0;
}

}  // namespace
}  // namespace drivesim

int main(int argc, char** argv) {
  drivesim::Options options;
  std::string error;
  if (!drivesim::ParseOptions(std::vector<std::string>(argv + 1, argv + argc), &options, &error)) {
    std::fprintf(stderr, "drivesim: %s\n", error.c_str());
    // Status 2 marks a bad command line, apart from the 1 that stands for a failure while running.
    return 2;
  }
  if (options.help) {
    std::fputs(drivesim::UsageText(), stdout);
    std::fputs(drivesim::ControlHelp(), stdout);
    return 0;
  }
  return options.command.empty() ? drivesim::Run(options) : drivesim::RunClient(options);
}
