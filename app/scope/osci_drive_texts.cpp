/*
 * Answers questions about a drive and its signals by reading the project's live drive objects on
 * each call, without keeping a copy. DriveOf turns the drive number into an object and SignalRow
 * turns a row number into a table entry; both give null when there is none, and the methods turn
 * that into an empty text, false or the offline state.
 */
#include "app/scope/osci_drive_texts.h"

#include "app/model/machine.h"
#include "app/model/machine_list.h"
#include "app/scope/osci_store.h"
#include "filebase/ConverterFile.h"

#include <algorithm>

namespace {

// With 5 drives, number 5 gives position 4 and number 6 gives null.
const CMachine* DriveOf(int driveNo) {
  if (!IsOsciDriveNo(driveNo) || driveNo > static_cast<int>(g_DriveList.size())) return nullptr;
  return GetMachineAt(driveNo - 1);
}

// The oscilloscope's signal table of the drive: the one the oscilloscope bound, else the one of
// its link kind.
const tagSignalEntry* SignalRow(const CMachine* drive, int row) {
  if (!drive) return nullptr;
  const tagSignalTable* table = drive->m_pSignalTable;
  if (!table && drive->m_pTables) {
    const int kind = drive->GetLinkKind();
    // A link kind that is neither Ethernet nor serial has no table, so its rows are reported as
    // missing.
    table = kind == kLinkEthernet ? drive->m_pTables->ethSignals : kind == kLinkSerial ? drive->m_pTables->comSignals : nullptr;
  }
  if (!table || row < 0 || row >= std::min(table->count, MAX_SIGNALS)) return nullptr;
  return &table->entries[static_cast<std::size_t>(row)];
}

class CProjectOsciDriveTexts final : public IOsciDriveTexts {
 public:
  bool HasDrive(int driveNo) const override { return DriveOf(driveNo) != nullptr; }
  std::string DriveName(int driveNo) const override {
    const CMachine* drive = DriveOf(driveNo);
    CConverterFile* store = drive ? drive->m_pRecordStore.load() : nullptr;
    return store ? store->GetInfo().name : std::string{};
  }
  int ConnState(int driveNo) const override {
    const CMachine* drive = DriveOf(driveNo);
    return drive ? drive->m_connState.load() : kConnOffline;
  }
  std::string RunStateText(int driveNo) const override {
    const CMachine* drive = DriveOf(driveNo);
    return drive ? drive->GetRunStateText() : std::string{};
  }
  bool SignalName(int driveNo, int row, std::string* name) const override {
    const tagSignalEntry* s = SignalRow(DriveOf(driveNo), row);
    // On failure *name keeps what the caller put there.
    if (!s) return false;
    *name = s->name;
    return true;
  }
  std::string SignalOptionText(int driveNo, int row) const override {
    const CMachine* drive = DriveOf(driveNo);
    const tagSignalEntry* s = SignalRow(drive, row);
    // A null drive also yields a null row, so this test must come before drive is used below.
    if (!s || s->paraCode < 0 || !drive->m_pTables) return {};
    // The code packs two numbers: 0x00030005 means group 3, index 5. Negative codes were turned
    // away above.
    const int group = (s->paraCode >> 16) & 0xFFFF;
    const int index = s->paraCode & 0xFFFF;
    if (group >= kDriveGroups || index >= drive->m_pTables->groups[static_cast<std::size_t>(group)].count) return {};
    // By the option's value, not its place in the list: option values need not run 0, 1, 2.
    const tagFunCode& code = drive->m_pTables->groups[static_cast<std::size_t>(group)].entries[static_cast<std::size_t>(index)];
    const int value = drive->m_paraValue[group][index].load();
    for (const tagFunOption* o = code.options; o; o = o->next)
      if (o->value == value) return o->text;
    // With no option for the current value the text is empty, and CreateChannel then leaves the
    // channel name without a third part.
    return {};
  }
};

}  // namespace

const IOsciDriveTexts& ProjectOsciDriveTexts() {
  static const CProjectOsciDriveTexts texts;
  return texts;
}
