#pragma once
// A channel's sign and radix as the channel list toggles them, and their copy in the signal
// table row the channel was made from (which the scale/radix file keeps).
#include "app/model/model_tables.h"
#include "app/scope/osci_store.h"

// The list's sign and radix columns.
constexpr int kOsciSignColumn = 13;
constexpr int kOsciRadixColumn = 14;

// Column 13: direction 0 makes the samples signed (sScale negative), 1 unsigned; column 14:
// direction 0 turns radix 16 into 10, 1 turns 10 into 16. True for columns 13 and 14, whose value
// the drive's signal table then takes (CopyChannelFormat); other columns change nothing.
bool SetChannelFormat(tagOsciChannel& c, int direction, int column);
// Row nRow of the table takes the channel's sign/scale (column 13) or radix (column 14); false
// when the table has no such row.
bool CopyChannelFormat(const tagOsciChannel& c, int column, tagSignalTable& t);
