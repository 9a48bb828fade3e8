#pragma once
// Serial oscilloscope sampling: a drive on a serial link has no stream, so its chosen signals
// are polled through the drive's task queue, and each set of polled values becomes 64-sample
// packets on the stream's 32 ms grid. Per drive position (0..127) it keeps the selection block,
// the time of the first poll, the last polled values and the step count. User-interface thread.
#include <array>
#include <cstdint>

#include "app/scope/sampling/osci_select_block.h"

class CMachine;

constexpr int kOsciSerialDrives = 128;

class CSerialSampling {
 public:
  // Builds the drive's poll list from the block's positions and starts polling.
  void Start(CMachine& drive, int position, const tagOsciSelectBlock& block);
  // The drive's step count back to 0: its next poll only stores the values.
  void ResetSteps(int position);
  void ResetAll();
  // The drive at position was deleted: the entries of the serial drives after it move up.
  void RemoveSlot(int position);
  int Steps(int position) const;
  const tagOsciSelectBlock& Block(int position) const;
  bool IsPollSetup() const { return m_bPollSetup; }

 private:
  static bool Valid(int position) { return position >= 0 && position < kOsciSerialDrives; }

  bool m_bPollSetup = false;
  std::array<tagOsciSelectBlock, kOsciSerialDrives> m_slotChannel{};
  std::array<std::int32_t, kOsciSerialDrives> m_lastPollTime{};
  std::array<std::array<std::int16_t, kOsciSelectWords>, kOsciSerialDrives> m_lastValue{};
  std::array<std::int32_t, kOsciSerialDrives> m_pollSteps{};
};
