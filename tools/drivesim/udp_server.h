#pragma once
// Serves one drive's UDP request port on its own thread, and sends its oscilloscope stream to
// the program's oscilloscope port at the address its requests come from.
#include <atomic>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <string>
#include <thread>

#include "platform/udp.h"
#include "tools/drivesim/simulator.h"

namespace drivesim {

class UdpServer {
 public:
  UdpServer(Simulator* sim, SimDrive* drive, std::uint16_t port, std::uint16_t oscPort);
  ~UdpServer();  // stops and joins
  // Binds the drive's address and port; false with the reason.
  bool Open(std::string* error);
  void Start();
  void Stop();

 private:
  struct Pending {
    Bytes bytes;
    std::int64_t dueMs;
    platform::UdpEndpoint to;
    bool fromOther;
    std::uint32_t otherIp;
  };
  void Run();
  void Handle(const std::uint8_t* data, std::size_t n, const platform::UdpEndpoint& from, std::int64_t nowMs);
  void SendDue(std::int64_t nowMs);
  void SendOscillo(std::int64_t nowMs);
  platform::UdpSocket* OtherSocket(std::uint32_t ip);

  Simulator* m_sim;
  SimDrive* m_drive;
  std::string m_ip;
  std::uint16_t m_port;
  std::uint16_t m_oscPort;
  platform::UdpSocket m_socket;
  platform::UdpSocket m_oscSocket;
  std::map<std::uint32_t, std::unique_ptr<platform::UdpSocket>> m_others;
  std::deque<Pending> m_pending;
  bool m_haveHost = false;
  std::uint32_t m_hostIp = 0;
  std::atomic<bool> m_stop{false};
  std::thread m_thread;
};

}  // namespace drivesim
