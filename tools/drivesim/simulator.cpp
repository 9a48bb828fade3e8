/*
 * Owns the drives in one list and finds them by link and address, or by the text id that Add
 * derives from these. The IPv4 helpers convert between that text and a number with the first octet
 * in the highest byte.
 */
#include "tools/drivesim/simulator.h"

#include <cstdio>

namespace drivesim {

SimDrive& Simulator::Add(LinkKind link, std::uint32_t address, DriveModel model, std::int64_t nowMs) {
  auto d = std::make_unique<SimDrive>();
  d->link = link;
  d->address = address;
  d->id = link == LinkKind::Serial ? std::to_string(address) : FormatIPv4Address(address);
  d->drive = std::make_unique<Drive>(std::move(model.profile), std::move(model.map), nowMs);
  m_drives.push_back(std::move(d));
  // The list holds pointers, so this reference survives later additions.
  return *m_drives.back();
}

SimDrive* Simulator::Find(LinkKind link, std::uint32_t address) {
  for (auto& d : m_drives) {
    if (d->link == link && d->address == address) return d.get();
  }
  return nullptr;
}

std::vector<SimDrive*> Simulator::Select(const std::string& target) {
  std::vector<SimDrive*> out;
  for (auto& d : m_drives) {
    // The id is compared as text: "05" does not select station 5.
    if (target == "all" || target == d->id) out.push_back(d.get());
  }
  return out;
}

std::string FormatIPv4Address(std::uint32_t ip) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%u.%u.%u.%u", ip >> 24, (ip >> 16) & 0xFF, (ip >> 8) & 0xFF, ip & 0xFF);
  return buf;
}

bool ParseIPv4Address(const std::string& text, std::uint32_t* ip) {
  unsigned a, b, c, d;
  char tail;
  // A character after the fourth number raises the result to 5, so trailing text is refused.
  if (std::sscanf(text.c_str(), "%u.%u.%u.%u%c", &a, &b, &c, &d, &tail) != 4) return false;
  if (a > 255 || b > 255 || c > 255 || d > 255) return false;
  *ip = a << 24 | b << 16 | c << 8 | d;
  return true;
}

}  // namespace drivesim
