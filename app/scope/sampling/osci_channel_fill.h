#pragma once
// Filling a channel record from a row of its drive's oscilloscope signal table: the fields every
// channel takes from the row and the drive, and the scaling of the row's kind (factor, or the
// live raw values of the referenced parameters). Shared by the channel list's new channels and
// the fault-waveform upload, and refreshed before each run.
#include "app/scope/osci_store.h"

class CMachine;
struct tagSignalEntry;
struct tagSignalTable;

// The drive's table of its link kind (Ethernet or serial), bound to the drive; null when its
// model has none.
const tagSignalTable* BindOsciSignalTable(CMachine& drive);
// Record c from row `row` of the drive's bound table, the drive at `position` (from 0); the
// name is drive name, a backslash and the signal's name. The record is not reset first.
void FillOsciChannelFromRow(tagOsciChannel& c, CMachine& drive, int position, int row);
// The scaling block of the row's scaling kind; kind 0 and unknown kinds leave it alone.
void FillOsciChannelScaling(tagOsciChannel& c, const CMachine& drive, const tagSignalEntry& row);
