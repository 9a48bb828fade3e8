#include "app/scope/osci_drives.h"

#include "app/model/machine.h"
#include "app/model/machine_list.h"
#include "app/scope/osci_store.h"
#include "filebase/ConverterFile.h"

namespace {

class CProjectOsciDrives final : public IOsciDrives {
 public:
  bool IsDriveOnline(int driveNo) const override {
    if (!IsOsciDriveNo(driveNo)) return false;
    const CMachine* drive = GetMachineAt(driveNo - 1);
    return drive && drive->m_connState.load() == kConnOnline;
  }
  std::string DriveName(int driveNo) const override {
    if (!IsOsciDriveNo(driveNo)) return {};
    const CMachine* drive = GetMachineAt(driveNo - 1);
    CConverterFile* store = drive ? drive->m_pRecordStore.load() : nullptr;
    return store ? store->GetInfo().name : std::string();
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
