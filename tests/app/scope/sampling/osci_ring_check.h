#pragma once
// What a live run left in the oscilloscope rings, read packet by packet (the last sample of each
// 64-sample packet tells whether it was stored).
#include "app/scope/osci_store.h"
#include "app/scope/sampling/osci_sampling.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace osci_check {

// The 32-bit sequence of the newest packet of a channel.
inline std::uint32_t Newest(int channel) {
  return static_cast<std::uint32_t>(OsciStatLoad(g_OsciStore.Channel[channel].nLastSeq));
}

inline bool Stored(int channel, std::uint32_t seq) {
  return OsciCellLoad(g_OsciStore.Ring[channel][(static_cast<std::uint64_t>(seq) * 64 + 63) % kOsciRingLength]) !=
         kOsciNoSample;
}

// Before the select reply is handled only the first five packets are taken (a slow machine
// drops the next few): the recording runs from the first packet after them.
inline std::uint32_t RunStart(int channel) {
  std::uint32_t s = COsciSampling::kPendingStartSeq + 1;
  while (s < Newest(channel) && !Stored(channel, s)) ++s;
  return s;
}

// Packets of the channel after the run's start and before `last` that are missing; a run longer
// than the ring is checked over its last 19,000 packets.
inline std::uint32_t MissingPackets(int channel, std::uint32_t last) {
  constexpr std::uint32_t kChecked = 19'000;
  std::uint32_t s = RunStart(channel);
  if (last > kChecked && last - kChecked > s) s = last - kChecked;
  std::uint32_t missing = 0;
  for (; s < last; ++s) missing += Stored(channel, s) ? 0 : 1;
  return missing;
}

// The first n registers of the signal table, each once, in table order (fewer when it has fewer).
inline std::vector<int> DistinctSignalRegisters(const tagSignalTable& table, int n) {
  std::vector<int> registers;
  for (const auto& row : table.entries) {
    if (static_cast<int>(registers.size()) == n) break;
    if (std::find(registers.begin(), registers.end(), row.value0) == registers.end()) registers.push_back(row.value0);
  }
  return registers;
}

}  // namespace osci_check
