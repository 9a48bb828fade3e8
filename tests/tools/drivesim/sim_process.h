#pragma once
// Runs drivesim as a child process for a test: its standard input carries control lines, its
// standard output the first lines (the pseudo-terminal path, "ready") and the answers.
#include <string>
#include <vector>

namespace drivesim_test {

class SimProcess {
 public:
  ~SimProcess();  // terminates and reaps the child
  // Starts KV_BIN_DIR/drivesim with the arguments; false with the reason.
  bool Start(const std::vector<std::string>& args, std::string* error);
  // The next output line, or false after the time-out or at the end of the output.
  bool ReadLine(std::string* line, int timeoutMs = 5000);
  // Reads lines until "ready"; the lines before it are kept in `lines`.
  bool WaitReady(std::vector<std::string>* lines, int timeoutMs = 5000);
  // Sends one control line and returns its first answer line ("timeout" when none came).
  std::string Control(const std::string& line);
  void Stop();

 private:
  int m_pid = -1;
  int m_in = -1;   // our end of its standard input
  int m_out = -1;  // our end of its standard output
  std::string m_buffer;
};

// A UDP port that was free a moment ago on 127.0.0.1 and, with the next one, on 127.0.0.2.
int FreeUdpPortPair();

}  // namespace drivesim_test
