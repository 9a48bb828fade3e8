/*
 * Answers from g_DriveList, looking the drive up again on each call and keeping no state, so a
 * position holds only until the list changes. A position without a drive gives default values
 * instead of an error.
 */
#include "app/scope/commands/osci_project_drives.h"

#include "app/model/machine.h"
#include "app/model/machine_list.h"
#include "app/model/model_tables.h"
#include "filebase/ConverterFile.h"

namespace {

class CProjectOsciFileDrives final : public IOsciProjectDrives {
 public:
  int DriveCount() const override { return static_cast<int>(g_DriveList.size()); }
  tagOsciDriveIdentity Identity(int position) const override {
    tagOsciDriveIdentity id;
    const CMachine* drive = At(position);
    if (!drive) return id;
    // The pointer is loaded once, so the null test and the use see the same store; a drive without
    // one reports an empty name.
    CConverterFile* store = drive->m_pRecordStore.load();
    id.name = store ? store->GetInfo().name : std::string();
    id.linkKind = drive->GetLinkKind();
    id.model = drive->GetModelName();
    id.version = drive->GetVersion();
    return id;
  }
  void AddChannel(int position) override {
    if (CMachine* drive = At(position)) ++drive->m_osciChannelCount;
  }
  tagSignalTable* SignalTable(int position) override {
    const CMachine* drive = At(position);
    tagModelTables* tables = drive ? FindModelTables(drive->GetModelName(), drive->GetVersion()) : nullptr;
    if (!tables) return nullptr;
    const int kind = drive->GetLinkKind();
    // A link kind that is neither Ethernet nor serial has no table, so callers must expect null
    // here too.
    return kind == kLinkEthernet ? tables->ethSignals : kind == kLinkSerial ? tables->comSignals : nullptr;
  }

 private:
  static CMachine* At(int position) { return GetMachineAt(position); }
};

}  // namespace

IOsciProjectDrives& ProjectOsciFileDrives() {
  static CProjectOsciFileDrives drives;
  return drives;
}
