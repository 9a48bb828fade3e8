#pragma once
// Every simulated drive with its fault plan, under one lock: the transports, the control channel
// and the clock all reach the drives through here.
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "tools/drivesim/drive.h"
#include "tools/drivesim/drive_model.h"
#include "tools/drivesim/fault_plan.h"

namespace drivesim {

enum class LinkKind { Serial, Udp };

struct SimDrive {
  std::string id;          // station number on serial, dotted IPv4 address on UDP
  LinkKind link = LinkKind::Serial;
  std::uint32_t address = 0;  // station, or IPv4 in host order
  std::unique_ptr<Drive> drive;
  FaultPlan plan;
};

class Simulator {
 public:
  std::mutex& Lock() { return m_lock; }

  // Caller holds the lock for all of the following.
  SimDrive& Add(LinkKind link, std::uint32_t address, DriveModel model, std::int64_t nowMs);
  SimDrive* Find(LinkKind link, std::uint32_t address);
  // "all", a station number or an IPv4 address; empty when nothing matches.
  std::vector<SimDrive*> Select(const std::string& target);
  std::vector<std::unique_ptr<SimDrive>>& Drives() { return m_drives; }

 private:
  std::mutex m_lock;
  std::vector<std::unique_ptr<SimDrive>> m_drives;
};

std::string FormatIPv4Address(std::uint32_t ip);
bool ParseIPv4Address(const std::string& text, std::uint32_t* ip);

}  // namespace drivesim
