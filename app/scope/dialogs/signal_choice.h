#pragma once
// What the signal-selection dialog offers and takes: the tree of the project's drives with the
// signals of their oscilloscope tables not selected yet (a status word as a node over its 16
// bits), the refusal of a further drive while sampling runs, the channel count of every drive
// after OK, and the value reads queued for the drives that now carry channels. No Qt: the
// dialog draws the nodes and ticks them through the option tree.
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "app/scope/osci_store.h"

struct tagSignalTable;

// A selection table of 20 entries: g_OsciSelect or the option tree's copy.
using OsciSelectSpan = std::span<const tagOsciSelect, kOsciChannelSlots>;

// One drive of the project as the dialog sees it, in project order.
struct tagOsciChoiceDrive {
  std::string name;  // the drive's unique name in the project
  std::string model;
  int linkKind = -1;      // 1 Ethernet, 0 serial, other: none
  int connState = -1;     // kConnOnline, kConnOffline, ...
  const tagSignalTable* table = nullptr;  // the model's signal table for the link kind
  int channelCount = 0;   // oscilloscope channels it carries
  bool sampling = false;  // its oscilloscope sampling flag
};

enum class enChoiceNode { Root, Drive, Word, Signal };

struct tagOsciChoiceNode {
  enChoiceNode kind;
  std::string text;
  std::uint32_t key = 0;  // the selection key (signals and status words)
  int parent = -1;        // index of the parent node; -1 for the root
  bool chosen = false;    // a signal the tree's own slots already hold
};

// The tree, root first, each node after its parent. Drives at positions beyond the selection
// key's drive numbers are not offered. selected is g_OsciSelect (rows with a key there are not
// offered); chosen the option tree's copy (an offered signal it holds shows ticked).
std::vector<tagOsciChoiceNode> BuildSignalChoice(const std::vector<tagOsciChoiceDrive>& drives,
                                                 OsciSelectSpan selected,
                                                 OsciSelectSpan chosen,
                                                 const std::string& rootText);

// Keys of drives that are off line and whose table's second row is a kind-1 bit signal are
// cleared (their flag stays), so those signals are offered again.
void ReleaseOfflineKeys(const std::vector<tagOsciChoiceDrive>& drives, std::span<tagOsciSelect, kOsciChannelSlots> selected);

// While some drive samples, a chosen signal of a drive that carries no channel yet is refused.
bool SignalChoiceRefused(const std::vector<tagOsciChoiceDrive>& drives,
                         OsciSelectSpan chosen);

// The channel count of each drive position for a selection.
std::vector<int> CountChosenChannels(std::size_t driveCount, OsciSelectSpan selected);

// The registers of the 10-register value reads queued for a drive that now carries channels.
std::vector<int> OsciValueReadRegisters(const std::string& model);

// The drives of g_DriveList.
std::vector<tagOsciChoiceDrive> ProjectChoiceDrives();
