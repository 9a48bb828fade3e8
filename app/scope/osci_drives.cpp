#include "app/scope/osci_drives.h"

#include "app/model/machine.h"
#include "app/model/machine_list.h"
#include "app/scope/osci_store.h"

namespace {

class CProjectOsciDrives final : public IOsciDrives {
 public:
  bool IsDriveOnline(int driveNo) const override {
    if (!IsOsciDriveNo(driveNo)) return false;
    const CMachine* drive = GetMachineAt(driveNo - 1);
    return drive && drive->m_connState.load() == kConnOnline;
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
