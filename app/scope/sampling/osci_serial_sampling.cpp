#include "app/scope/sampling/osci_serial_sampling.h"

#include <algorithm>

#include "app/model/machine.h"
#include "app/model/machine_list.h"

void CSerialSampling::Start(CMachine& drive, int position, const tagOsciSelectBlock& block) {
  if (!Valid(position)) return;
  m_bPollSetup = true;
  m_slotChannel[static_cast<std::size_t>(position)] = block;
  m_pollSteps[static_cast<std::size_t>(position)] = 0;
  // Block position i is the drive's polled STATUS position i + 1, within its status values.
  for (int i = 0; i < kOsciSelectWords && i + 1 < kDriveStatusValues; ++i) {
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

namespace {

constexpr std::int64_t kDayMs = 86'400'000;

// The selection slot a body names: the serial table's row whose slot is the first row's plus
// i, else the first row's.
int BodySignal(const tagSignalTable* table, int i) {
  if (!table || table->count <= 0) return 0;
  const int first = table->entries[0].value1;
  const int rows = std::min<int>(table->count, static_cast<int>(table->entries.size()));
  for (int r = 0; r < rows; ++r)
    if (table->entries[static_cast<std::size_t>(r)].value1 == first + i) return first + i;
  return first;
}

bool IsSigned(const tagSignalTable* table, int i) {
  if (!table || table->count <= 0) return false;
  const int first = table->entries[0].value1;
  const int rows = std::min<int>(table->count, static_cast<int>(table->entries.size()));
  for (int r = 0; r < rows; ++r) {
    const tagSignalEntry& e = table->entries[static_cast<std::size_t>(r)];
    if (e.value1 == first + i) return static_cast<std::int16_t>(e.sign) < 0;
  }
  return static_cast<std::int16_t>(table->entries[0].sign) < 0;
}

// Step k of n (1..n) from last towards next, the change divided with truncation so that no
// step passes the new value.
std::int32_t StepValue(std::int32_t last, std::int32_t next, std::int64_t k, std::int64_t n) {
  const std::int64_t delta = static_cast<std::int64_t>(next) - last;
  const std::int64_t part = (delta < 0 ? -delta : delta) * k / n;
  return static_cast<std::int32_t>(last + (delta < 0 ? -part : part));
}

}  // namespace

void CSerialSampling::AddSerialSample(const CMachine& drive, int /*firstRow*/, int position, int prevSteps,
                                      int /*endRow*/, std::int64_t nowMs, bool running, const PacketStore& store) {
  if (!Valid(position)) return;
  const auto d = static_cast<std::size_t>(position);
  const tagOsciSelectBlock& block = m_slotChannel[d];
  auto& last = m_lastValue[d];
  // Block position i is the drive's polled value i + 1, within the drive's status values.
  const int positions = std::min(kOsciSelectWords, kDriveStatusValues - 1);
  if (prevSteps == 0) {
    m_pollSteps[d] += 1;
    m_lastPollTime[d] = static_cast<std::int32_t>(nowMs);
    for (int i = 0; i < kOsciSelectWords; ++i) {
      const bool polled = i < positions && block.words[static_cast<std::size_t>(i)] != 0;
      last[static_cast<std::size_t>(i)] =
          polled ? static_cast<std::int16_t>(drive.m_statusValue[i + 1].load()) : std::int16_t{0};
    }
    return;
  }
  if (nowMs == m_lastPollTime[d]) return;
  std::int64_t elapsed = nowMs - m_lastPollTime[d];
  if (elapsed < 0) elapsed += kDayMs;
  // Polls come every few milliseconds: until the first 32 ms step has passed the drive stays
  // started (a step count of 0 would make the next poll start it again, and no packet would
  // ever be made).
  if (prevSteps == 1 && elapsed < 32) return;
  m_pollSteps[d] = static_cast<std::int32_t>(elapsed / 32);
  const std::int32_t first = prevSteps == 1 ? 0 : prevSteps;
  const std::int32_t steps = m_pollSteps[d];
  if (m_bPollSetup || steps < first) return;
  const std::int64_t count = (static_cast<std::int64_t>(steps) - first + 1) % 65536;
  const tagSignalTable* table = drive.m_pSignalTable;
  for (std::int32_t s = first; s <= steps; ++s) {
    if (!running && s > 5) break;
    const std::int64_t k = (static_cast<std::int64_t>(s) - first + 1) % 65536;
    for (int i = 0; i < positions; ++i) {
      const std::uint16_t channel = block.words[static_cast<std::size_t>(i)];
      if (channel == 0) continue;
      const std::uint16_t raw = drive.m_statusValue[i + 1].load();
      const std::int16_t stored = last[static_cast<std::size_t>(i)];
      const bool isSigned = IsSigned(table, i);
      // Unsigned signals run between the 16-bit values, signed ones between the int16 values.
      const std::int32_t from = isSigned ? stored : static_cast<std::uint16_t>(stored);
      const std::int32_t to = isSigned ? static_cast<std::int16_t>(raw) : raw;
      const std::int32_t v = count == 0 ? to : StepValue(from, to, k, count);
      tagEthernetOscilloBody body{};
      body.channel = channel;
      body.signalIndex = static_cast<std::uint16_t>(BodySignal(table, i));
      for (std::uint16_t& sample : body.samples) sample = static_cast<std::uint16_t>(v);
      store(body, static_cast<std::uint32_t>(s));
    }
  }
  // The next poll starts from the new values, also when the steps above 5 were not built.
  for (int i = 0; i < positions; ++i)
    if (block.words[static_cast<std::size_t>(i)] != 0)
      last[static_cast<std::size_t>(i)] = static_cast<std::int16_t>(drive.m_statusValue[i + 1].load());
}
