/*
 * Switches the channel record first; if that is refused, no drive is touched. The value then goes
 * into the signal table of each matching drive, which is saved to that drive's file. A drive that
 * fails a step is passed over and the loop goes on, so one result can report both a changed table
 * and a failed file.
 */
#include "app/scope/channels/osci_channel_format.h"

#include "app/scope/osci_store.h"
#include "app/scope/settings/channel_format.h"
#include "app/scope/settings/osci_paths.h"
#include "app/scope/settings/signal_row_file.h"

tagOsciFormatResult OsciApplyChannelFormat(int slot, int direction, int column, IOsciProjectDrives& drives,
                                          const std::string& projectPath) {
  tagOsciFormatResult result;
  if (slot < 0 || slot >= kOsciChannelSlots) return result;
  tagOsciChannel& c = g_OsciStore.Channel[slot];
  if (!SetChannelFormat(c, direction, column)) return result;
  const std::string name = OsciTextGet(c.szName);
  const std::string key = name.substr(0, name.find('\\'));
  for (int i = 0; i < drives.DriveCount(); ++i) {
    const tagOsciDriveIdentity d = drives.Identity(i);
    if (d.name != key || d.linkKind != c.nLinkType || d.model != OsciTextGet(c.szModel) ||
        d.version != OsciTextGet(c.szVersion))
      continue;
    tagSignalTable* table = drives.SignalTable(i);
    if (!table || !CopyChannelFormat(c, column, *table)) continue;
    result.changedTable = true;
    std::string path;
    if (osci_settings::DriveFilePath(projectPath, key, osci_settings::kScaleHexFileName, path) !=
        osci_settings::enPathResult::Ok)
      continue;
    // The save stands first in the condition, so it still runs for later drives once a failure has
    // been noted.
    if (!osci_settings::SaveScaleHexFile(path, *table) && !result.fileFailed) {
      result.fileFailed = true;
      result.failedPath = path;
    }
  }
  return result;
}
