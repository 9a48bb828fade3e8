#pragma once
// One request through the real communication library, waited for: what the end-to-end tests
// send to drivesim.
#include <cstdint>
#include <vector>

#include "communicate/commu_manage.h"

namespace drivesim_test {

struct Outcome {
  int result = -1;  // -1: the library refused the task or no callback came within the wait
  std::vector<std::uint16_t> data;
};

// Function 3 reads `count` registers; 6, 7 and 16 write `values`.
Outcome Call(CCommuManage& m, std::uint32_t device, std::uint8_t function, std::uint32_t reg,
             std::vector<std::uint16_t> values, std::uint32_t count = 1, int timeOutMs = 250, int attempts = 1);

// The keep-alive the program queues for a sampling drive (it also makes the drive's address
// one the library takes oscilloscope datagrams from).
bool AddKeepAlive(CCommuManage& m, std::uint32_t device);
void RemoveDeviceTasks(CCommuManage& m, std::uint32_t device);

}  // namespace drivesim_test
