// What the signal-selection dialog offers and takes, over hand-made signal tables.
#include <gtest/gtest.h>

#include <memory>

#include "app/model/machine.h"
#include "app/model/model_tables.h"
#include "app/scope/dialogs/signal_choice.h"

namespace {

// count rows; words[r] makes row r a status word (kind 1) with its 16 bits (kind 2) after it.
std::unique_ptr<tagSignalTable> Table(int count, std::initializer_list<int> words = {}) {
  // The inner loop marks row w as the word and rows w+1 to w+16 as its bits, with bit numbers 0 to
  // 15 in value10. The w + b < count test ends the run at the last row: Table(14, {10}) gives a
  // word at row 10 and only bits 0 to 2 at rows 11 to 13.
  auto t = std::make_unique<tagSignalTable>();
  t->count = count;
  for (int r = 0; r < count; ++r) t->entries[static_cast<std::size_t>(r)].name = "S" + std::to_string(r);
  for (int w : words)
    for (int b = 0; b <= 16 && w + b < count; ++b) {
      tagSignalEntry& e = t->entries[static_cast<std::size_t>(w + b)];
      e.flag8 = b == 0 ? 1 : 2;
      e.value10 = b == 0 ? 0 : b - 1;
    }
  return t;
}

// The drive only borrows the table pointer, so the table has to outlive every use of the drive. A
// null table is a valid input and yields a drive node with no rows below it. Sampling state and
// channel count keep their defaults unless a test sets them.
tagOsciChoiceDrive Drive(const std::string& name, const tagSignalTable* table, const std::string& model = "ZQ150") {
  tagOsciChoiceDrive d;
  d.name = name;
  d.model = model;
  d.linkKind = kLinkEthernet;
  d.connState = kConnOnline;
  d.table = table;
  return d;
}

// The two slot arrays handed to BuildSignalChoice, zeroed so that no slot names a signal. A key in
// selected takes its row out of the tree, while a key in chosen leaves the row there and marks it.
struct Tables {
  tagOsciSelect selected[kOsciChannelSlots]{};
  tagOsciSelect chosen[kOsciChannelSlots]{};
};

// The rows offered under the drive node at index `node`, words as "W<row>" with their bits after.
std::vector<std::string> Offered(const std::vector<tagOsciChoiceNode>& nodes, int node) {
  std::vector<std::string> out;
  for (std::size_t i = 0; i < nodes.size(); ++i) {
    const tagOsciChoiceNode& n = nodes[i];
    // Bits hang one level deeper than plain signals, so the grandparent is compared too. Testing
    // n.parent > 0 first keeps a negative parent from being used as an index, and also leaves out
    // index 0, the root.
    const bool under = n.parent == node || (n.parent > 0 && nodes[static_cast<std::size_t>(n.parent)].parent == node);
    if (!under) continue;
    out.push_back((n.kind == enChoiceNode::Word ? "W" : "") + std::to_string(OsciKeyRow(n.key)));
  }
  return out;
}

TEST(SignalChoice, TheTreeOffersEachDrivesSignalsNotSelectedYet) {
  const auto plain = Table(3);
  const auto zq5500 = Table(85);
  const auto word = Table(30, {10});
  const auto shortWord = Table(14, {10});  // a status word whose bits the table cuts short
  const struct {
    const char* name;
    tagOsciChoiceDrive drive;
    std::vector<std::string> offered;
  } cases[] = {
      {"plain", Drive("M1", plain.get()), {"0", "1", "2"}},
      {"no table", Drive("M1", nullptr), {}},
      {"status word at row 10", Drive("M1", word.get()),
       {"0",  "1",  "2",  "3",  "4",  "5",  "6",  "7",  "8",  "9",  "W10", "11", "12", "13", "14",
        "15", "16", "17", "18", "19", "20", "21", "22", "23", "24", "25", "26", "27", "28", "29"}},
      {"bits stop at the row count", Drive("M1", shortWord.get()),
       {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9", "W10", "11", "12", "13"}},
  };
  for (const auto& c : cases) {
    Tables t;
    const auto nodes = BuildSignalChoice({c.drive}, t.selected, t.chosen, "Signals");
    ASSERT_GE(nodes.size(), 2u) << c.name;
    EXPECT_EQ(nodes[0].kind, enChoiceNode::Root);
    EXPECT_EQ(nodes[0].text, "Signals");
    EXPECT_EQ(nodes[1].kind, enChoiceNode::Drive);
    EXPECT_EQ(nodes[1].text, "M1");
    EXPECT_EQ(Offered(nodes, 1), c.offered) << c.name;
  }
  // The bits of the word hang under its node, carrying their bit numbers in the key.
  Tables t;
  const auto nodes = BuildSignalChoice({Drive("M1", word.get())}, t.selected, t.chosen, "");
  for (const tagOsciChoiceNode& n : nodes) {
    const int row = OsciKeyRow(n.key);
    // With the word at row 10, its 16 bits fill rows 11 to 26; rows 0 to 9 and 27 to 29 are plain
    // signals and are skipped here.
    if (n.kind != enChoiceNode::Signal || row < 11 || row > 26) continue;
    EXPECT_EQ(nodes[static_cast<std::size_t>(n.parent)].kind, enChoiceNode::Word) << row;
    // The key is built from the drive number counted from 1, the bit and the table row, so row 11
    // carries bit 0 and row 26 carries bit 15.
    EXPECT_EQ(n.key, MakeOsciKey(1, row - 11, row));
  }

  // A ZQ5500 offers rows 0..39 and 69..80 only.
  const auto zq = BuildSignalChoice({Drive("Z", zq5500.get(), "ZQ5500")}, t.selected, t.chosen, "");
  const std::vector<std::string> rows = Offered(zq, 1);
  // Rows 0 to 39 give 40 entries and rows 69 to 80 give 12, together 52, which is why index 40
  // jumps to row 69. The table has 85 rows, so rows 81 to 84 exist but are held back for this
  // model.
  ASSERT_EQ(rows.size(), 52u);
  EXPECT_EQ(rows[39], "39");
  EXPECT_EQ(rows[40], "69");
  EXPECT_EQ(rows.back(), "80");
}

TEST(SignalChoice, SelectedSignalsAndFarDrivesAreNotOffered) {
  const auto table = Table(3);
  Tables t;
  // Drive number 2 in a key means drives[1], since numbers start at 1 and vector positions at 0.
  t.selected[4] = {MakeOsciKey(2, 0, 1), 0};
  t.chosen[0] = {MakeOsciKey(2, 0, 2), 0};  // released for an offline drive: held by the tree
  // With 127 drives there is one more than the tree takes, so the drive at position 126 gets no
  // node. The entries are alike except for the one renamed M2, which lets the loop below find its
  // node.
  std::vector<tagOsciChoiceDrive> drives(127, Drive("X", table.get()));
  drives[1].name = "M2";
  const auto nodes = BuildSignalChoice(drives, t.selected, t.chosen, "");
  int driveNodes = 0;
  int m2 = -1;
  for (std::size_t i = 0; i < nodes.size(); ++i) {
    if (nodes[i].kind != enChoiceNode::Drive) continue;
    ++driveNodes;
    if (nodes[i].text == "M2") m2 = static_cast<int>(i);
  }
  EXPECT_EQ(driveNodes, kOsciMaxDriveNo);  // positions 0..125
  // Row 1 is missing because it is selected already; row 2 stays because a chosen key only sets
  // the node's mark.
  EXPECT_EQ(Offered(nodes, m2), (std::vector<std::string>{"0", "2"}));
  for (const tagOsciChoiceNode& n : nodes) {
    if (n.kind == enChoiceNode::Signal) {
      EXPECT_EQ(n.chosen, n.key == MakeOsciKey(2, 0, 2));
    }
  }
}

// A key is given back only when its drive is offline and that drive's table has a status word. A
// meets both conditions, B is online, and C is offline but has a table without status words, so
// only the key of A is cleared.
TEST(SignalChoice, OfflineDrivesOfBitTablesGiveTheirKeysBack) {
  const auto bits = Table(20, {1});  // second row a kind-1 status word
  const auto words = Table(20);
  std::vector<tagOsciChoiceDrive> drives = {Drive("A", bits.get()), Drive("B", bits.get()), Drive("C", words.get())};
  drives[0].connState = kConnOffline;
  drives[2].connState = kConnOffline;
  tagOsciSelect selected[kOsciChannelSlots]{};
  selected[0] = {MakeOsciKey(1, 0, 5), 1};
  selected[1] = {MakeOsciKey(2, 0, 5), 0};
  selected[2] = {MakeOsciKey(3, 0, 5), 0};
  selected[3] = {MakeOsciKey(9, 0, 5), 0};  // names no drive
  ReleaseOfflineKeys(drives, selected);
  EXPECT_EQ(selected[0].nKey, 0u);
  // Releasing clears the key alone; the slot still has its bNew mark.
  EXPECT_EQ(selected[0].bNew, 1u);
  EXPECT_EQ(selected[1].nKey, MakeOsciKey(2, 0, 5));
  EXPECT_EQ(selected[2].nKey, MakeOsciKey(3, 0, 5));
  EXPECT_EQ(selected[3].nKey, MakeOsciKey(9, 0, 5));
}

// A choice is refused when, during sampling, a newly chosen signal belongs to a drive without
// channels. Drive A has two channels and B has none, so the new key in chosen[1] is the one that
// decides.
TEST(SignalChoice, WhileSamplingOnlyDrivesWithChannelsTakeMore) {
  const auto table = Table(3);
  std::vector<tagOsciChoiceDrive> drives = {Drive("A", table.get()), Drive("B", table.get())};
  drives[0].channelCount = 2;
  tagOsciSelect chosen[kOsciChannelSlots]{};
  chosen[0] = {MakeOsciKey(1, 0, 0), 0};
  chosen[1] = {MakeOsciKey(2, 0, 0), 1};
  chosen[2] = {MakeOsciKey(7, 0, 0), 1};  // names no drive: not checked
  EXPECT_FALSE(SignalChoiceRefused(drives, chosen));  // nothing samples
  drives[1].sampling = true;
  EXPECT_TRUE(SignalChoiceRefused(drives, chosen));
  // Emptying the slot of B lifts the refusal although B still samples; what remains is a key of A
  // and the key for drive 7, which has no entry in drives.
  chosen[1] = {};
  EXPECT_FALSE(SignalChoiceRefused(drives, chosen));

  chosen[3] = {MakeOsciKey(1, 0, 1), 1};
  // Drive 1 is counted twice, for rows 0 and 1, and drive 2 not at all. The key for drive 7 lies
  // beyond the two drives asked for and adds nothing.
  EXPECT_EQ(CountChosenChannels(2, chosen), (std::vector<int>{2, 0}));
  EXPECT_EQ(OsciValueReadRegisters("ZQ5500"), std::vector<int>{2900});
  EXPECT_EQ(OsciValueReadRegisters("ZQ3500RECTIFIER"), std::vector<int>{2900});
  EXPECT_EQ(OsciValueReadRegisters("TLK150A"), (std::vector<int>{0, 200}));
}

}  // namespace
