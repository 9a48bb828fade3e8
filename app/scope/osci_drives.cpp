#include "app/scope/osci_drives.h"

#include <atomic>

#include "app/model/machine.h"
#include "app/model/machine_list.h"
#include "app/scope/osci_store.h"
#include "filebase/ConverterFile.h"

namespace {

std::atomic<std::shared_ptr<const OsciDriveSnapshot>> g_snapshot{std::make_shared<const OsciDriveSnapshot>()};
std::function<bool(const CMachine&)> g_streaming;  // user-interface thread

const tagOsciDriveState* StateOf(const OsciDriveSnapshot& s, int driveNo) {
  if (!IsOsciDriveNo(driveNo) || static_cast<std::size_t>(driveNo) > s.size()) return nullptr;
  return &s[static_cast<std::size_t>(driveNo - 1)];
}

class CProjectOsciDrives final : public IOsciDrives {
 public:
  bool IsDriveOnline(int driveNo) const override {
    const auto s = GetOsciDriveSnapshot();
    const tagOsciDriveState* d = StateOf(*s, driveNo);
    return d && d->online;
  }
  std::string DriveName(int driveNo) const override {
    const auto s = GetOsciDriveSnapshot();
    const tagOsciDriveState* d = StateOf(*s, driveNo);
    return d ? d->name : std::string();
  }
  void ClearChannelCounts() override {
    for (CMachine* drive : g_DriveList) drive->m_osciChannelCount = 0;
  }
};

}  // namespace

IOsciDrives& ProjectOsciDrives() {
  static CProjectOsciDrives drives;
  return drives;
}

std::shared_ptr<const OsciDriveSnapshot> GetOsciDriveSnapshot() { return g_snapshot.load(); }

void RefreshOsciDriveSnapshot() {
  auto s = std::make_shared<OsciDriveSnapshot>();
  s->reserve(g_DriveList.size());
  for (const CMachine* drive : g_DriveList) {
    tagOsciDriveState d;
    d.online = drive->m_connState.load() == kConnOnline;
    d.streaming = g_streaming && g_streaming(*drive);
    d.address = static_cast<std::uint32_t>(drive->m_deviceAddress.load());
    d.manager = drive->m_pManager.load();
    CConverterFile* store = drive->m_pRecordStore.load();
    if (store) d.name = store->GetInfo().name;
    s->push_back(std::move(d));
  }
  g_snapshot.store(std::move(s));
}

void SetOsciStreamingQuery(std::function<bool(const CMachine&)> query) { g_streaming = std::move(query); }
