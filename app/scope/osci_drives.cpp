/*
 * Keeps a copy of each drive's state in fixed cells, so that packet handling on another thread can
 * look up a sender without touching the drive objects. RefreshOsciDriveSnapshot fills the cells
 * and then publishes their count; readers load the count first and look only at cells below it.
 * Names are strings and cannot be atomic, so they travel separately under a mutex.
 */
#include "app/scope/osci_drives.h"

#include <algorithm>
#include <atomic>
#include <mutex>
#include <vector>

#include "app/model/machine.h"
#include "app/model/machine_list.h"
#include "app/scope/osci_store.h"
#include "filebase/ConverterFile.h"

namespace {

// One drive position. The fields are separate atomics: the receive thread asks for every
// packet, so it takes no lock; a refresh in progress may show one field new and another old,
// which at worst counts one packet against the state of 200 ms before.
struct tagDriveCell {
  std::atomic<std::uint8_t> online{0};
  std::atomic<std::uint8_t> streaming{0};
  std::atomic<std::uint32_t> address{0};
  std::atomic<const void*> manager{nullptr};
};

tagDriveCell g_cells[kOsciMaxDriveNo];
// Zero until the first refresh, so before that no drive is online and no sender is found.
std::atomic<int> g_cellCount{0};
std::mutex g_nameLock;
std::vector<std::string> g_names;  // under g_nameLock
std::function<bool(const CMachine&)> g_streaming;  // user-interface thread

class CProjectOsciDrives final : public IOsciDrives {
 public:
  bool IsDriveOnline(int driveNo) const override {
    // The acquire pairs with the release store in RefreshOsciDriveSnapshot: whoever sees a larger
    // count also sees the cells filled for it.
    if (!IsOsciDriveNo(driveNo) || driveNo > g_cellCount.load(std::memory_order_acquire)) return false;
    return g_cells[driveNo - 1].online.load(std::memory_order_relaxed) != 0;
  }
  std::string DriveName(int driveNo) const override {
    std::lock_guard lock(g_nameLock);
    // Bounded by the name list itself, not by g_cellCount, because the two are published one after
    // the other and may differ for a moment.
    if (!IsOsciDriveNo(driveNo) || static_cast<std::size_t>(driveNo) > g_names.size()) return {};
    return g_names[static_cast<std::size_t>(driveNo - 1)];
  }
  void ClearChannelCounts() override {
    // Walks the live list, not the snapshot.
    for (CMachine* drive : g_DriveList) drive->m_osciChannelCount = 0;
  }
};

}  // namespace

IOsciDrives& ProjectOsciDrives() {
  static CProjectOsciDrives drives;
  return drives;
}

void RefreshOsciDriveSnapshot() {
  // With 130 drives only the first 126 get a cell.
  const int count = std::min<int>(static_cast<int>(g_DriveList.size()), kOsciMaxDriveNo);
  std::vector<std::string> names;
  for (int p = 0; p < count; ++p) {
    const CMachine* drive = g_DriveList[static_cast<std::size_t>(p)];
    tagDriveCell& c = g_cells[p];
    c.online = drive->m_connState.load() == kConnOnline ? 1 : 0;
    c.streaming = g_streaming && g_streaming(*drive) ? 1 : 0;
    c.address = static_cast<std::uint32_t>(drive->m_deviceAddress.load());
    c.manager = drive->m_pManager.load();
    CConverterFile* store = drive->m_pRecordStore.load();
    names.push_back(store ? store->GetInfo().name : std::string());
  }
  // Must follow the loop; published earlier, a reader could look at a cell not yet filled.
  g_cellCount.store(count, std::memory_order_release);
  // The names were gathered without the lock, so a reader waits only for the move.
  std::lock_guard lock(g_nameLock);
  g_names = std::move(names);
}

// Returns the first cell where manager and address both match; *streaming is not written when none
// does.
bool FindOsciStreamSender(const void* manager, std::uint32_t address, bool* streaming) {
  const int count = g_cellCount.load(std::memory_order_acquire);
  for (int p = 0; p < count; ++p) {
    const tagDriveCell& c = g_cells[p];
    if (c.manager.load(std::memory_order_relaxed) != manager || c.address.load(std::memory_order_relaxed) != address)
      continue;
    *streaming = c.streaming.load(std::memory_order_relaxed) != 0;
    return true;
  }
  return false;
}

// The query takes effect at the next refresh; the cells keep their old streaming state until then.
void SetOsciStreamingQuery(std::function<bool(const CMachine&)> query) { g_streaming = std::move(query); }
