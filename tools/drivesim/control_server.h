#pragma once
// Carries control lines to the simulator: from standard input, and from clients of a local
// (Unix-domain) socket. One answer line per command line, on the same stream.
#include <atomic>
#include <functional>
#include <string>
#include <thread>

#include "tools/drivesim/simulator.h"

namespace drivesim {

class ControlServer {
 public:
  explicit ControlServer(Simulator* sim) : m_sim(sim) {}
  ~ControlServer();  // stops and joins

  // Read commands from standard input until it ends.
  void StartStdin();
  // Listen on a socket at `path` (a stale socket file there is replaced); false with the reason.
  bool StartSocket(const std::string& path, std::string* error);
  void Stop();
  // Called for "quit" from any source.
  void OnQuit(std::function<void()> f) { m_onQuit = std::move(f); }

 private:
  std::string Answer(const std::string& line);
  void RunStdin();
  void RunSocket();

  Simulator* m_sim;
  std::function<void()> m_onQuit;
  std::atomic<bool> m_stop{false};
  int m_wake[2] = {-1, -1};
  int m_listen = -1;
  std::string m_path;
  std::thread m_stdin;
  std::thread m_socket;
};

}  // namespace drivesim
