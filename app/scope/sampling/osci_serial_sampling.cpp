#include "app/scope/sampling/osci_serial_sampling.h"

#include <algorithm>

#include "app/model/machine.h"
#include "app/model/machine_list.h"

void CSerialSampling::Start(CMachine& drive, int position, const tagOsciSelectBlock& block) {
  if (!Valid(position)) return;
  m_bPollSetup = true;
  m_slotChannel[static_cast<std::size_t>(position)] = block;
  m_pollSteps[static_cast<std::size_t>(position)] = 0;
  // Block position i is the drive's polled STATUS position i + 1.
  for (int i = 0; i < kOsciSelectWords; ++i) {
    if (block.words[static_cast<std::size_t>(i)] == 0) continue;
    if (std::find(drive.m_osciPollList.begin(), drive.m_osciPollList.end(), i + 1) == drive.m_osciPollList.end())
      drive.m_osciPollList.push_back(i + 1);
  }
  drive.StartOsciPolling();
  m_bPollSetup = false;
}

void CSerialSampling::ResetSteps(int position) {
  if (Valid(position)) m_pollSteps[static_cast<std::size_t>(position)] = 0;
}

void CSerialSampling::ResetAll() {
  m_slotChannel.fill({});
  m_lastPollTime.fill(0);
  for (auto& v : m_lastValue) v.fill(0);
  m_pollSteps.fill(0);
}

void CSerialSampling::RemoveSlot(int position) {
  if (!Valid(position)) return;
  const int drives = std::min<int>(static_cast<int>(g_DriveList.size()), kOsciSerialDrives);
  for (int p = position; p < kOsciSerialDrives - 1 && p < drives; ++p) {
    const CMachine* drive = GetMachineAt(p);
    if (drive && drive->GetLinkKind() != kLinkSerial) continue;
    const auto d = static_cast<std::size_t>(p);
    m_slotChannel[d] = m_slotChannel[d + 1];
    m_lastPollTime[d] = m_lastPollTime[d + 1];
    m_lastValue[d] = m_lastValue[d + 1];
    m_pollSteps[d] = m_pollSteps[d + 1];
  }
}

int CSerialSampling::Steps(int position) const {
  return Valid(position) ? m_pollSteps[static_cast<std::size_t>(position)] : 0;
}

const tagOsciSelectBlock& CSerialSampling::Block(int position) const {
  static const tagOsciSelectBlock kEmpty{};
  return Valid(position) ? m_slotChannel[static_cast<std::size_t>(position)] : kEmpty;
}
