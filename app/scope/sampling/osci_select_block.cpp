/*
 * Maps one drive's channel records onto words indexed by selection slot, counted from the slot of
 * the table's first row.
 */
#include "app/scope/sampling/osci_select_block.h"

#include <algorithm>

#include "app/model/model_tables.h"
#include "app/scope/files/trend_signal_row.h"
#include "app/scope/osci_store.h"

bool BuildOsciSelectBlock(const tagSignalTable& table, int driveNo, int channelCount, tagOsciSelectBlock* block) {
  *block = tagOsciSelectBlock{};
  const int rows = std::min<int>(table.count, static_cast<int>(table.entries.size()));
  if (rows <= 0) return false;
  const int first = osci_files::SignalSelectSlot(table.entries[0]);
  const int last = osci_files::SignalSelectSlot(table.entries[static_cast<std::size_t>(rows - 1)]);
  block->firstRegister = first;
  // A last row whose slot lies below the first's still yields one word.
  block->wordCount = std::clamp(last - first + 1, 1, kOsciSelectWords);
  int placed = 0;
  for (int k = 0; k < kOsciChannelSlots && placed < channelCount; ++k) {
    const tagOsciChannel& c = g_OsciStore.Channel[k];
    if (c.nDriveNo != driveNo) continue;
    ++placed;
    const int word = c.nSelectAddr - first;
    if (word < 0 || word >= kOsciSelectWords) continue;
    // With first 100, record 4 at slot 103 gives words[3] = 5; a later record with the same slot
    // overwrites it.
    block->words[static_cast<std::size_t>(word)] = static_cast<std::uint16_t>(k + 1);
  }
  return true;
}
