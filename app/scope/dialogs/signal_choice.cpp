/*
 * Turns the project's drives into the tree of selectable signals and checks the user's choice
 * against them. ProjectChoiceDrives takes a snapshot of the drives, and the other functions work
 * on that snapshot and on selection tables, without touching the drives. A selection key ties them
 * together: it holds a drive number, which counts from 1, so drive n is element n - 1 of the
 * snapshot. A key of 0 marks an empty slot, and keys whose drive number lies outside the project
 * are passed over.
 */
#include "app/scope/dialogs/signal_choice.h"

#include "app/model/machine.h"
#include "app/model/machine_list.h"
#include "app/model/model_tables.h"
#include "app/scope/files/trend_signal_row.h"
#include "filebase/ConverterFile.h"

namespace {

constexpr int kWordBits = 16;

bool HasKey(OsciSelectSpan table, std::uint32_t key) {
  for (const tagOsciSelect& s : table)
    if (s.nKey == key) return true;
  return false;
}

// The ZQ5500 offers only its first 40 rows and rows 69 to 80.
bool RowOffered(const std::string& model, int row) {
  return model != "ZQ5500" || row <= 39 || (row >= 69 && row <= 80);
}

// A table's declared count may differ from the entries it holds; the smaller one keeps every row
// index valid.
int RowCount(const tagSignalTable& t) { return std::min<int>(t.count, static_cast<int>(t.entries.size())); }

}  // namespace

std::vector<tagOsciChoiceNode> BuildSignalChoice(const std::vector<tagOsciChoiceDrive>& drives,
                                                 OsciSelectSpan selected,
                                                 OsciSelectSpan chosen,
                                                 const std::string& rootText) {
  std::vector<tagOsciChoiceNode> nodes{{enChoiceNode::Root, rootText, 0, -1, false}};
  // The loop ends at the first drive number a key cannot hold, so the drives after it are left out
  // as well.
  for (std::size_t i = 0; i < drives.size() && IsOsciDriveNo(static_cast<int>(i) + 1); ++i) {
    const tagOsciChoiceDrive& d = drives[i];
    const int driveNo = static_cast<int>(i) + 1;
    // Parents are kept as indexes because the vector may move its nodes as it grows. The index is
    // taken just before the push, so it is that of the new node.
    const int driveNode = static_cast<int>(nodes.size());
    nodes.push_back({enChoiceNode::Drive, d.name, 0, 0, false});
    // A drive without a table still shows, as a node with no signals under it.
    if (!d.table) continue;
    const tagSignalTable& t = *d.table;
    const auto keyOf = [&](int r) {
      return MakeOsciKey(driveNo, osci_files::SignalBit(t.entries[static_cast<std::size_t>(r)]), r);
    };
    const auto signal = [&](int r, int parent) {
      const std::uint32_t key = keyOf(r);
      nodes.push_back({enChoiceNode::Signal, t.entries[static_cast<std::size_t>(r)].name, key, parent, HasKey(chosen, key)});
    };
    const int count = RowCount(t);
    for (int r = 0; r < count; ++r) {
      // Signals already selected are left out, whereas those in chosen stay in the tree and are
      // ticked.
      if (!RowOffered(d.model, r) || HasKey(selected, keyOf(r))) continue;
      if (osci_files::SignalKind(t.entries[static_cast<std::size_t>(r)]) == 0) {
        signal(r, driveNode);
        continue;
      }
      const int wordNode = static_cast<int>(nodes.size());
      nodes.push_back({enChoiceNode::Word, t.entries[static_cast<std::size_t>(r)].name, keyOf(r), driveNode, false});
      // The 16 rows after a status word are its bits, cut off at the table's end: a word at row 0
      // of a 10-row table gets rows 1 to 9.
      const int end = std::min(r + kWordBits, count - 1);
      for (int b = r + 1; b <= end; ++b)
        if (!HasKey(selected, keyOf(b))) signal(b, wordNode);
      // Skips the bits just handled. Together with the loop's own step, a word at row 0 is
      // followed by row 17.
      r = r + kWordBits;
    }
  }
  return nodes;
}

void ReleaseOfflineKeys(const std::vector<tagOsciChoiceDrive>& drives, std::span<tagOsciSelect, kOsciChannelSlots> selected) {
  for (tagOsciSelect& s : selected) {
    const int driveNo = OsciKeyDrive(s.nKey);
    if (s.nKey == 0 || driveNo < 1 || driveNo > static_cast<int>(drives.size())) continue;
    const tagOsciChoiceDrive& d = drives[static_cast<std::size_t>(driveNo - 1)];
    // The row count is tested first because entries[1] is read next. Only the key is cleared,
    // which frees the slot's signal for BuildSignalChoice.
    if (d.connState == kConnOffline && d.table && RowCount(*d.table) >= 2 &&
        osci_files::SignalKind(d.table->entries[1]) == 1)
      s.nKey = 0;
  }
}

bool SignalChoiceRefused(const std::vector<tagOsciChoiceDrive>& drives,
                         OsciSelectSpan chosen) {
  bool sampling = false;
  for (const tagOsciChoiceDrive& d : drives) sampling = sampling || d.sampling;
  // With no drive sampling, any choice is accepted.
  if (!sampling) return false;
  for (const tagOsciSelect& s : chosen) {
    const int driveNo = OsciKeyDrive(s.nKey);
    if (s.nKey == 0 || driveNo < 1 || driveNo > static_cast<int>(drives.size())) continue;
    // The count is the one from before this choice. With drive 1 sampling and drive 2 carrying no
    // channel, one key of drive 2 refuses the whole choice.
    if (drives[static_cast<std::size_t>(driveNo - 1)].channelCount == 0) return true;
  }
  return false;
}

std::vector<int> CountChosenChannels(std::size_t driveCount, OsciSelectSpan selected) {
  std::vector<int> counts(driveCount, 0);
  for (const tagOsciSelect& s : selected) {
    const int driveNo = OsciKeyDrive(s.nKey);
    // The upper bound also protects the index: with two drives, keys of drives 1, 1 and 2 give {2,
    // 1}, and a key of drive 3 is not counted.
    if (s.nKey != 0 && driveNo >= 1 && driveNo <= static_cast<int>(driveCount))
      ++counts[static_cast<std::size_t>(driveNo - 1)];
  }
  return counts;
}

std::vector<int> OsciValueReadRegisters(const std::string& model) {
  // These models get a single read at 2900; all others, unknown names included, get two, at 0 and
  // 200.
  if (model == "ZQ850RECTIFIER" || model == "ZQ3500RECTIFIER" || model == "ZQ5500") return {2900};
  return {0, 200};
}

std::vector<tagOsciChoiceDrive> ProjectChoiceDrives() {
  std::vector<tagOsciChoiceDrive> drives;
  // The entries keep the list's order, since key numbers depend on it. The table pointer is
  // borrowed from the model tables, not copied.
  for (const CMachine* m : g_DriveList) {
    tagOsciChoiceDrive d;
    const CConverterFile* store = m->m_pRecordStore.load();
    d.name = store ? store->GetInfo().name : std::string();
    d.model = m->GetModelName();
    d.linkKind = m->GetLinkKind();
    d.connState = m->m_connState.load();
    if (m->m_pTables)
      d.table = d.linkKind == kLinkEthernet ? m->m_pTables->ethSignals
                : d.linkKind == kLinkSerial ? m->m_pTables->comSignals
                                            : nullptr;
    d.channelCount = m->m_osciChannelCount;
    d.sampling = m->m_bOsciSampling.load() != 0;
    drives.push_back(d);
  }
  return drives;
}
