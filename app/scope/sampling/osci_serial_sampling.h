#pragma once
// Serial oscilloscope sampling: a drive on a serial link has no stream, so its chosen signals
// are polled through the drive's task queue, and each set of polled values becomes 64-sample
// packets on the stream's 32 ms grid. Per drive position (0..127) it keeps the selection block,
// the time of the first poll, the last polled values and the step count. User-interface thread.
#include <array>
#include <cstdint>
#include <functional>

#include "communicate/commu_types.h"

#include "app/scope/sampling/osci_select_block.h"

class CMachine;

constexpr int kOsciSerialDrives = 128;

class CSerialSampling {
 public:
  // Builds the drive's poll list from the block's positions and starts polling.
  void Start(CMachine& drive, int position, const tagOsciSelectBlock& block);
  // Hands one packet (channel from 1, as on the wire) to be stored with its sequence number.
  using PacketStore = std::function<void(tagEthernetOscilloBody& body, std::uint32_t seq)>;
  // The drive's newly polled values as packets, one per 32 ms step since the last poll, each
  // running from the last value towards the new one; nowMs is the time since local midnight.
  // The first poll after the start only keeps the values. While the view does not run, steps
  // above 5 make no packet. firstRow and endRow name the polled rows (kept for the caller).
  void AddSerialSample(const CMachine& drive, int firstRow, int position, int prevSteps, int endRow,
                       std::int64_t nowMs, bool running, const PacketStore& store);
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
