/*
 * Switches a channel's sign or radix between two values and copies either one to the channel's
 * signal table row.
 */
#include "app/scope/settings/channel_format.h"

bool SetChannelFormat(tagOsciChannel& c, int direction, int column) {
  if (column == kOsciSignColumn) {
    if ((direction == 0 && c.sScale > 0) || (direction == 1 && c.sScale < 0))
      c.sScale = static_cast<std::int16_t>(-c.sScale);
    // True means the column was a format column, even when the value stayed as it was.
    return true;
  }
  if (column == kOsciRadixColumn) {
    if (direction == 0 && c.sRadix == 16) c.sRadix = 10;
    else if (direction == 1 && c.sRadix == 10) c.sRadix = 16;
    return true;
  }
  return false;
}

bool CopyChannelFormat(const tagOsciChannel& c, int column, tagSignalTable& t) {
  if (c.nRow < 0 || c.nRow >= t.count || c.nRow >= static_cast<int>(t.entries.size())) return false;
  tagSignalEntry& e = t.entries[static_cast<std::size_t>(c.nRow)];
  // The cast keeps the bit pattern, so a scale of -1 is stored as 65535.
  if (column == kOsciSignColumn) e.sign = static_cast<std::uint16_t>(c.sScale);
  else if (column == kOsciRadixColumn) e.radix = static_cast<std::uint16_t>(c.sRadix);
  else return false;
  return true;
}
