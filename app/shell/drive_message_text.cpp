/*
 * Turns the packed lParam of a drive message into one readable line. FormatDriveMessage puts the
 * model in front, EntryOf fetches the drive's stored link settings, and Detail decodes the message
 * and picks a text by its kind and by the link. Serial drives are named by station number,
 * Ethernet drives by the four parts of their IP address.
 */
#include "app/shell/drive_message_text.h"

#include "app/model/drive_messages.h"
#include "app/model/language_text.h"
#include "app/model/machine.h"
#include "filebase/ConverterFile.h"

namespace {

tagConverterInfo EntryOf(const CMachine& drive) {
  // The pointer is loaded once, so the null test and the call use the same store.
  CConverterFile* store = drive.m_pRecordStore.load();
  return store ? store->GetInfo() : tagConverterInfo{};
}

// An index must lie below both the group's own count and the array size; anything else gives an
// empty name.
std::string ParameterName(const CMachine& drive, int group, int index) {
  if (!drive.m_pTables || group < 0 || group >= kDriveGroups || index < 0) return {};
  const tagFunGroup& g = drive.m_pTables->groups[group];
  return index < g.count && index < kDriveGroupSize ? g.entries[index].name : std::string();
}

std::string Detail(const CMachine& drive, LPARAM lParam, const tagConverterInfo& entry) {
  const bool serial = entry.linkKind == kLinkSerial;
  if (!serial && entry.linkKind != kLinkEthernet) return {};
  // The highest byte comes first: 0x01020304 gives a = 1, b = 2, c = 3, d = 4.
  const auto ip = static_cast<std::uint32_t>(entry.ip);
  const int a = static_cast<int>(ip >> 24), b = static_cast<int>((ip >> 16) & 0xFF),
            c = static_cast<int>((ip >> 8) & 0xFF), d = static_cast<int>(ip & 0xFF);
  const int station = entry.station;
  const DriveMessageInfo info = DecodeDriveMessage(lParam);
  switch (info.kind) {
    case DriveMessageKind::Online:
      return serial ? FormatLangText("IDS_CMainFrame_str28", station) : FormatLangText("IDS_CMainFrame_str21", a, b, c, d);
    case DriveMessageKind::OpenFailed:
      return serial ? FormatLangText("IDS_CMainFrame_str23", station) : FormatLangText("IDS_CMainFrame_str24", a, b, c, d);
    case DriveMessageKind::Disconnected:
      return serial ? FormatLangText("IDS_CMainFrame_str35", station) : FormatLangText("IDS_CMainFrame_str36", a, b, c, d);
    case DriveMessageKind::InvalidValue: {
      // This text names the station for either link kind, and still shows the group and index
      // numbers when no name is found.
      const int group = DriveParamGroup(lParam), index = DriveParamIndex(lParam);
      return FormatLangText("IDS_CMainFrame_str27", station, group, index, ParameterName(drive, group, index));
    }
    case DriveMessageKind::ModelMismatch:
      return {};
    case DriveMessageKind::TaskFailed: {
      const std::string result = drive.GetResultText(info.result);
      return serial ? FormatLangText("IDS_CMainFrame_str25", station, result, info.value)
                    : FormatLangText("IDS_CMainFrame_str26", a, b, c, d, result, info.value);
    }
  }
  return {};
}

}  // namespace

std::string ModelWithVersion(const CMachine& drive) {
  std::string version = drive.GetVersion();
  return version.empty() ? drive.GetModelName() : drive.GetModelName() + "_" + version;
}

std::string FormatDriveMessage(const CMachine& drive, LPARAM lParam) {
  return FormatLangText("IDS_CMainFrame_str20", ModelWithVersion(drive)) + "  " + Detail(drive, lParam, EntryOf(drive));
}
