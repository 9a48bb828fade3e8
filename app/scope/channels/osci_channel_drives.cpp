/*
 * Answers the channel list's questions about drives from the project's drive list and keeps no
 * state of its own. Most calls turn a position into a drive with GetMachineAt and read one of its
 * fields; identities, substitute signal tables and option texts come from two helper objects.
 * Where GetMachineAt gives null, the answer is a neutral one such as null, 0, false or offline.
 */
#include "app/scope/channels/osci_channel_drives.h"

#include "app/model/machine.h"
#include "app/model/machine_list.h"
#include "app/model/model_tables.h"
#include "app/scope/osci_drive_texts.h"
#include "app/scope/osci_store.h"

namespace {

// The table entry of parameter group.index, or null. A null drive is accepted, so callers pass
// GetMachineAt's result untested. The index must lie below both the group's count and
// kDriveGroupSize.
const tagFunCode* CodeOf(const CMachine* drive, int group, int index) {
  if (!drive || !drive->m_pTables || group < 0 || group >= kDriveGroups || index < 0) return nullptr;
  const tagFunGroup& g = drive->m_pTables->groups[static_cast<std::size_t>(group)];
  if (index >= g.count || index >= kDriveGroupSize) return nullptr;
  return &g.entries[static_cast<std::size_t>(index)];
}

class CProjectOsciChannelDrives final : public IOsciChannelDrives {
 public:
  int DriveCount() const override { return static_cast<int>(g_DriveList.size()); }
  tagOsciDriveIdentity Identity(int position) const override {
    return ProjectOsciFileDrives().Identity(position);
  }
  const tagSignalTable* SignalTable(int position) const override {
    const CMachine* drive = GetMachineAt(position);
    if (!drive) return nullptr;
    // A table bound to the drive takes precedence over the one the file drives supply.
    if (drive->m_pSignalTable) return drive->m_pSignalTable;
    return ProjectOsciFileDrives().SignalTable(position);
  }
  std::string OptionText(int position, int row) const override {
    // The text helpers count drives from 1: position 0 is drive number 1.
    if (!IsOsciDriveNo(position + 1)) return {};
    return ProjectOsciDriveTexts().SignalOptionText(position + 1, row);
  }
  const std::atomic<std::uint16_t>* ParaValue(int position, int group, int index) const override {
    const CMachine* drive = GetMachineAt(position);
    if (!CodeOf(drive, group, index)) return nullptr;
    // CodeOf has already ruled out a null drive. The pointer leads into the drive object, so it is
    // valid only as long as that drive lives.
    return &drive->m_paraValue[group][index];
  }
  int ParaScale(int position, int group, int index) const override {
    const tagFunCode* code = CodeOf(GetMachineAt(position), group, index);
    return code ? code->scale : 0;
  }
  int ConnState(int position) const override {
    const CMachine* drive = GetMachineAt(position);
    return drive ? drive->m_connState.load() : kConnOffline;
  }
  bool Sampling(int position) const override {
    const CMachine* drive = GetMachineAt(position);
    return drive && drive->m_bOsciSampling.load() != 0;
  }
  int ChannelCount(int position) const override {
    const CMachine* drive = GetMachineAt(position);
    return drive ? drive->m_osciChannelCount : 0;
  }
  void SetChannelCount(int position, int count) override {
    if (CMachine* drive = GetMachineAt(position)) drive->m_osciChannelCount = count;
  }
  int StatusBlock(int position, int reg, int& count) const override {
    const CMachine* drive = GetMachineAt(position);
    count = 0;
    return drive ? drive->GetStatusBlock(reg, count) : kNoStatusRow;
  }

 private:
  static constexpr int kNoStatusRow = 1001;
};

}  // namespace

IOsciChannelDrives& ProjectOsciChannelDrives() {
  static CProjectOsciChannelDrives drives;
  return drives;
}
