#pragma once
// Serves one RTU line on its own thread: reads what the master sends, lets the line's drives
// answer, and writes the replies when they are due, paced like the wire when timing is on.
#include <atomic>
#include <cstdint>
#include <deque>
#include <memory>
#include <thread>

#include "tools/drivesim/byte_link.h"
#include "tools/drivesim/rtu_line.h"

namespace drivesim {

class SerialServer {
 public:
  SerialServer(Simulator* sim, std::unique_ptr<ByteLink> link, LineTiming timing);
  ~SerialServer();  // stops and joins
  void Start();
  void Stop();

 private:
  void Run();
  void SendPaced(const Bytes& bytes);
  // Sends every reply that is due, in order.
  void SendDue();

  Simulator* m_sim;
  std::unique_ptr<ByteLink> m_link;
  RtuLine m_line;
  std::deque<TimedReply> m_pending;
  std::atomic<bool> m_stop{false};
  std::thread m_thread;
};

}  // namespace drivesim
