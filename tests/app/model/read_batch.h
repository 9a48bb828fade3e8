#pragma once
// The first register of the drive's read batch that holds code (group, index), -1 when none.
#include "app/model/machine.h"

#include <cstdint>

inline int ReadBatchOf(const CMachine& drive, int group, int index) {
  const int reg = drive.GetParaAddress(group, index);
  for (const int item : drive.m_readPlan) {
    const int first = static_cast<int>(static_cast<std::uint32_t>(item) >> 16);
    if (reg >= first && reg < first + (item & 0xFFFF)) return first;
  }
  return -1;
}
