// What the parameter editing view shows of the shipped ZQ150 and ZQ5500 tables: the group rows
// with their headings and alternating backgrounds, the hidden group only in hidden mode, codes
// ending at an empty table entry, the value texts per kind (power-unit positions on the ZQ5500),
// the editor word per kind, and the commands' guards and value dialogs.
#include "app/model/para_edit_commands.h"
#include "app/model/para_edit_rows.h"
#include "filebase/ValueInfo.h"
#include "shipped_drive_fixture.h"

#include <algorithm>

namespace {

// Reduces the rows to their group numbers in display order, so one comparison checks which groups
// appear, how many there are and their order.
std::vector<int> GroupsOf(const std::vector<tagParaGroupRow>& rows) {
  std::vector<int> out;
  for (const tagParaGroupRow& r : rows) out.push_back(r.group);
  return out;
}

// Returns a mutable reference into the loaded model tables, so a test that writes through it
// changes what the drives of that model show. The fixture frees the tables in TearDown and loads
// them again in SetUp, which keeps such edits out of the next test. The lookup result is
// dereferenced unchecked: the model must be loaded and the group a valid index.
tagFunGroup& TableGroup(const std::string& model, int group) {
  return FindModelTables(model, "")->groups[static_cast<std::size_t>(group)];
}

using ParaEditRowsTest = ShippedDriveTest;

TEST_F(ParaEditRowsTest, GroupRowsFollowTheModelWithAlternatingBackgrounds) {
  const struct {
    const char* model;
    std::vector<int> groups;
  } cases[] = {
      {"ZQ150", {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 33}},
      {"ZQ5500", {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 11, 12, 33}},
  };
  for (const auto& c : cases) {
    CMachine& drive = AddDrive(c.model);
    const std::vector<tagParaGroupRow> rows = ParaEditRows(drive, false);
    EXPECT_EQ(GroupsOf(rows), c.groups) << c.model;
    // The colour goes by the row's position, not by its group number. The ZQ5500 has no group 10,
    // so its group 11 stands at position 10 and takes the even colour 0xFFEBDC, while on the ZQ150
    // group 11 stands at position 11 and takes 0xF2EEEE.
    for (std::size_t k = 0; k < rows.size(); ++k)
      EXPECT_EQ(rows[k].background, k % 2 ? 0xF2EEEEu : 0xFFEBDCu) << c.model << " row " << k;
    // Stops the test here if no rows came back, because the checks below index rows[0].
    ASSERT_FALSE(rows.empty());
    EXPECT_EQ(rows[0].heading, "P00 Basic functions") << c.model;
    EXPECT_EQ(rows[0].codes.size(), TableGroup(c.model, 0).count) << c.model;
    const tagParaCodeRow& first = rows[0].codes[0];
    EXPECT_EQ(first.cells[0], "P00.00");
    EXPECT_EQ(first.cells[1], "Control mode");
    EXPECT_EQ(first.cells[2], "0:V/F control");
    // The hidden group (49 for both) only in hidden mode, in its place at the end.
    const std::vector<tagParaGroupRow> hidden = ParaEditRows(drive, true);
    ASSERT_EQ(hidden.size(), rows.size() + 1) << c.model;
    EXPECT_EQ(hidden.back().group, 49);
  }
}

TEST_F(ParaEditRowsTest, CodeCellsCarryAttributeImageLimitsDefaultAndUnit) {
  CMachine& drive = AddDrive("ZQ150");
  const std::vector<tagParaGroupRow> rows = ParaEditRows(drive, false);
  // Searches by group number because position and number differ, as with group 33 in the
  // thirteenth row. The found iterator is not compared with end(), so callers must ask for a group
  // that is shown; an index beyond the group's codes throws from at().
  const auto code = [&](int group, int index) -> const tagParaCodeRow& {
    const auto g = std::find_if(rows.begin(), rows.end(), [&](const tagParaGroupRow& r) { return r.group == group; });
    return g->codes.at(static_cast<std::size_t>(index));
  };
  const tagParaCodeRow& freq = code(0, 3);  // decimal, scale 100, attribute 1
  // Cells run code, name, value, minimum, maximum, default, unit. The value equals the default
  // because AddDrive gives the drive its defaults; at scale 100 a raw 5000 reads 50.00.
  const std::vector<std::string> cells = {"P00.03", "Maximum output frequency", "50.00", "10.00", "600.00", "50.00", "Hz"};
  for (int c = 0; c < 7; ++c) EXPECT_EQ(freq.cells[c], cells[c]) << c;
  // For writable codes the image is the attribute plus 2: attribute 1 gives 3 here, and attribute
  // 0 gives 2 below. Read-only codes take 4 or 5, depending on their batch mode.
  EXPECT_EQ(freq.image, 3);
  EXPECT_FALSE(freq.readOnly);
  EXPECT_EQ(code(0, 1).image, 2);  // attribute 0
  // A hexadecimal code shows its limits and default in hexadecimal.
  const tagParaCodeRow& hex = code(7, 1);
  EXPECT_EQ(hex.cells[2], "0x001F");
  EXPECT_EQ(hex.cells[3] + " " + hex.cells[4] + " " + hex.cells[5], "0x0000 0xFFFF 0x001F");
  // Read-only codes.
  for (const tagParaGroupRow& g : rows) {
    for (const tagParaCodeRow& c : g.codes) {
      // The row's own group and index lead back to its table entry, so the expectation comes from
      // the table and not from a fixed list of codes.
      const tagFunCode& entry = TableGroup("ZQ150", c.group).entries[static_cast<std::size_t>(c.index)];
      EXPECT_EQ(c.readOnly, entry.attribute == 2) << c.cells[0];
      if (entry.attribute == 2) {
        EXPECT_EQ(c.image, entry.batchMode == 2 ? 5 : 4) << c.cells[0];
      }
    }
  }
}

TEST_F(ParaEditRowsTest, AGroupEndsAtItsFirstEmptyEntry) {
  tagFunGroup& g = TableGroup("ZQ150", 5);
  // The count must reach past the emptied entry; otherwise the group could end at its count and
  // the test would prove nothing.
  ASSERT_GT(g.count, 4);
  // An index of 0 at a position other than the first marks the end. Positions 0, 1 and 2 remain,
  // so three codes are shown and the last is P05.02, although the group's count is unchanged.
  g.entries[3].index = 0;  // an entry left empty in the table
  CMachine& drive = AddDrive("ZQ150");
  const std::vector<tagParaGroupRow> rows = ParaEditRows(drive, false);
  const auto five = std::find_if(rows.begin(), rows.end(), [](const tagParaGroupRow& r) { return r.group == 5; });
  ASSERT_NE(five, rows.end());
  ASSERT_EQ(five->codes.size(), 3u);
  EXPECT_EQ(five->codes.back().cells[0], "P05.02");
}

TEST_F(ParaEditRowsTest, PowerUnitPositionsOnTheZQ5500) {
  // Twelve positions share a letter: the letter follows (raw - 1) / 12 and the number is (raw - 1)
  // % 12 + 1. Raw 14 gives 13 / 12 = 1, so B, and 13 % 12 + 1 = 2, so B2. Zero and values above 36
  // read "0".
  const std::pair<int, const char*> positions[] = {{0, "0"},     {1, "A1"},   {12, "A12"}, {13, "B1"}, {14, "B2"},
                                                   {24, "B12"},  {25, "C1"},  {36, "C12"}, {37, "0"}, {0xFFFF, "0"}};
  for (const auto& [raw, text] : positions) EXPECT_EQ(UnitPositionText(static_cast<std::uint16_t>(raw)), text) << raw;

  // P09.12 appended to both models' group 9 (the shipped tables stop at P09.08).
  for (const char* model : {"ZQ5500", "ZQ150"}) {
    tagFunGroup& g = TableGroup(model, 9);
    // Codes are appended one by one because each new index is the current count; the loop relies
    // on AddFunCode raising that count and ends once P09.12 exists. It runs before AddDrive, which
    // binds the tables and builds the read plan.
    while (g.count <= 12) {
      tagFunCodeFields f;
      f.index = g.count;
      f.comRegister = f.ethRegister = 9 * 256 + g.count;
      f.name = "Unit position";
      f.minText = "0";
      f.maxText = "36";
      f.defaultText = "0";
      f.kind = 1;
      ASSERT_EQ(AddFunCode(g, f), 0);
    }
  }
  CMachine& zq5500 = AddDrive("ZQ5500");
  CMachine& zq150 = AddDrive("ZQ150");
  for (const auto& [raw, text] : positions) {
    // Both drives get the same raw value in the same code, so a difference in text can come only
    // from the model. 0xFFFF reads "0" on the ZQ5500 and "65535" on the ZQ150.
    zq5500.m_paraValue[9][12] = static_cast<std::uint16_t>(raw);
    zq150.m_paraValue[9][12] = static_cast<std::uint16_t>(raw);
    EXPECT_EQ(ParaEditValueText(zq5500, 9, 12), text) << raw;
    EXPECT_EQ(ParaEditValueText(zq150, 9, 12), std::to_string(raw)) << raw;
  }
  // Codes 31 and 50 lie past the end of group 9, which stops at P09.12 here, so the answer depends
  // on model, group and index and not on a table entry.
  EXPECT_TRUE(IsUnitPositionCode("ZQ5500", 9, 31));
  EXPECT_TRUE(IsUnitPositionCode("ZQ5500", 9, 50));
  EXPECT_FALSE(IsUnitPositionCode("ZQ5500", 9, 11));
}

TEST_F(ParaEditRowsTest, ValueTextsPerKind) {
  CMachine& drive = AddDrive("ZQ5500");
  // P07.02 to P07.04 show their ordinary form, whatever the value.
  const struct {
    int group, index, raw;
    const char* text;
  } cases[] = {
      {7, 2, 12345, "0x3039"},   // hexadecimal
      {7, 2, 15, "0x000F"},
      {7, 3, 1, "1:Always effective"},
      {7, 4, 2, "2:Download from keypad"},
      {7, 4, 9, "Unknown"},      // no option with the value
      {0, 3, 5000, "50.00"},     // scale 100
      {9, 7, 0xFFF6, "-1.0"},    // signed scale -10
  };
  for (const auto& c : cases) {
    // The cast keeps the 16 bits a register holds. For P09.07, 0xFFF6 is -10 as a signed 16-bit
    // number, and the scale of -10 turns it into "-1.0".
    drive.m_paraValue[c.group][c.index] = static_cast<std::uint16_t>(c.raw);
    EXPECT_EQ(ParaEditValueText(drive, c.group, c.index), c.text) << c.group << "." << c.index << " " << c.raw;
  }
  EXPECT_EQ(ParaEditValueText(drive, 7, 40), "");
  tagFunGroup& g = TableGroup("ZQ5500", 0);
  // The drive is already bound when the kind changes, so the text must follow the table as it
  // stands at the time of the call.
  g.entries[1].kind = 3;
  EXPECT_EQ(ParaEditValueText(drive, 0, 1), "****");
}

TEST_F(ParaEditRowsTest, EditorWordPerKind) {
  const tagFunGroup& g0 = TableGroup("ZQ150", 0);
  const tagFunGroup& g7 = TableGroup("ZQ150", 7);
  // A copy, so the option counts set further down leave the shared table alone.
  tagFunCode options = g0.entries[0];  // three options
  ASSERT_EQ(options.optionCount, 3);
  EXPECT_EQ(ParaEditModeWord(g0.entries[3]), WPARAM{0x1986});
  // The option count sits from bit 25 upwards: 3 << 25 is 0x06000000, which with 0x1A8E makes
  // 0x06001A8E.
  EXPECT_EQ(ParaEditModeWord(options), WPARAM{3u << 25 | 0x1A8E});
  EXPECT_EQ(ParaEditModeWord(g7.entries[1]), WPARAM{0x1800});
  tagFunCode other = g0.entries[3];
  other.kind = 3;
  EXPECT_EQ(ParaEditModeWord(other), WPARAM{0x1800});
  // The read-only attribute outranks the kind: whichever kind is set, there is no editor word at
  // all, which differs from a word of zero.
  for (const int kind : {0, 1, 2, 3}) {
    tagFunCode readOnly = g0.entries[3];
    readOnly.kind = kind;
    readOnly.attribute = 2;
    EXPECT_FALSE(ParaEditModeWord(readOnly).has_value()) << kind;
  }
  // Counts the word can hold are given; a longer list goes by its terminating null.
  options.optionCount = 127;
  // Seven bits remain above bit 24 in a 32-bit word, so 127 is the largest count that fits. 200
  // needs eight bits, and the count field is then left at zero.
  EXPECT_EQ(ParaEditModeWord(options), WPARAM{127u << 25 | 0x1A8E});
  options.optionCount = 200;
  EXPECT_EQ(ParaEditModeWord(options), WPARAM{0x1A8E});
  EXPECT_EQ(ToggledMarkImage(7), 8);
  EXPECT_EQ(ToggledMarkImage(ToggledMarkImage(7)), 7);
}

TEST_F(ParaEditRowsTest, ReadsAreQueuedOnlyForAnOnlineDriveOnAConnectedLink) {
  const struct {
    int connState;
    enCommuState link;
    bool attached;
    bool allowed;
  } cases[] = {
      {kConnOnline, CommuState_Connected, true, true},
      {kConnConnecting, CommuState_Connected, true, false},
      {kConnOffline, CommuState_Connected, true, false},
      {kConnOnline, CommuState_Connecting, true, false},
      {kConnOnline, CommuState_Disconnected, true, false},
      {kConnOnline, CommuState_Connected, false, false},
  };
  for (const auto& c : cases) {
    CMachine& drive = AddDrive("ZQ150", c.connState);
    // Has to follow AddDrive, which attaches every new drive to the fixture's manager.
    if (!c.attached) drive.SwapManager(nullptr);
    manager.state = c.link;
    port.ClearTasks();
    boxes.clear();
    EXPECT_EQ(CanReadParameters(&drive), c.allowed);
    EXPECT_EQ(ReadParameters(&drive, 0), c.allowed);
    // Taken between the two reads because tasks pile up in the port: the total must grow again for
    // the read with -1 to have queued something itself.
    const std::size_t groupReads = port.Tasks().size();
    EXPECT_EQ(ReadParameters(&drive, -1), c.allowed);
    // Work for the user-interface thread waits in the fixture's queue, so the message boxes are
    // checked after it has run.
    Drain();
    if (c.allowed) {
      EXPECT_GT(groupReads, 0u);
      EXPECT_GT(port.Tasks().size(), groupReads);
      for (const tagTaskItem& t : port.Tasks()) EXPECT_EQ(t.function, 3);
      EXPECT_TRUE(boxes.empty());
    } else {
      EXPECT_TRUE(port.Tasks().empty()) << c.connState << " " << c.link;
      // One message for each of the two refused ReadParameters calls; CanReadParameters answers
      // without showing one.
      EXPECT_EQ(boxes, std::vector<std::string>(2, GetLangText("IDS_CFormViewMould_str12")));
    }
  }
  EXPECT_FALSE(ReadParameters(nullptr, 0));
}

TEST_F(ParaEditRowsTest, ValueDialogsOfADoubleClickAndTheRadixCommit) {
  CMachine& drive = AddDrive("ZQ150");
  const tagFunGroup& g7 = TableGroup("ZQ150", 7);
  EXPECT_EQ(ValueDialogOfCode(drive, 7, 1), enValueDialog::Radix);      // writable hexadecimal
  EXPECT_EQ(ValueDialogOfCode(drive, 7, 0), enValueDialog::Password);   // MACHINE_LIST column 14: 1792
  EXPECT_EQ(ValueDialogOfCode(drive, 0, 3), enValueDialog::None);
  EXPECT_EQ(ValueDialogOfCode(drive, 7, 60), enValueDialog::None);
  // g7 refers to this same table group, so the checks through g7 below see the change too.
  TableGroup("ZQ150", 7).entries[1].attribute = 2;
  EXPECT_EQ(ValueDialogOfCode(drive, 7, 1), enValueDialog::None);        // read-only: nothing opens
  EXPECT_FALSE(CanOpenRadixDialog(g7.entries[1]));
  EXPECT_TRUE(CanOpenRadixDialog(g7.entries[0]));                        // decimal, scale 1
  EXPECT_FALSE(CanOpenRadixDialog(TableGroup("ZQ150", 0).entries[3]));   // scale 100
  EXPECT_FALSE(CanOpenRadixDialog(TableGroup("ZQ150", 0).entries[0]));   // options
  // Makes the code writable again before the commits below.
  TableGroup("ZQ150", 7).entries[1].attribute = 0;

  port.ClearTasks();
  // 0x1F is the value the drive already holds, so nothing is sent to the port.
  EXPECT_EQ(CommitRawValue(&drive, 7, 1, 0x1F, "0x001F").result, enCommitResult::Unchanged);
  EXPECT_TRUE(port.Tasks().empty());
  const tagCommitOutcome out = CommitRawValue(&drive, 7, 1, 0x00A5, "0x001F");
  ASSERT_EQ(out.result, enCommitResult::Committed);
  EXPECT_EQ(out.shownText, "0x00A5");
  // The drive's own value changes with the commit itself; no reply has been simulated at this
  // point.
  EXPECT_EQ(drive.m_paraValue[7][1], 0x00A5);
  ASSERT_EQ(port.Tasks().size(), 1u);
  EXPECT_EQ(port.Tasks()[0].function, 6);
  EXPECT_EQ(port.Tasks()[0].data[0], 0x00A5);
  // A borrowed pointer: the fixture's stores list owns the record store.
  CConverterFile* store = drive.m_pRecordStore.load();
  ASSERT_EQ(store->GetModifyCount(), 1);
  // The record keeps the new value in values[1] and the replaced one in values[2].
  EXPECT_EQ(store->GetModify(0)->values[1], 0x00A5);
  EXPECT_EQ(store->GetModify(0)->values[2], 0x001F);

  // A write that cannot be queued: the replaced value comes back, nothing is recorded.
  port.refuse = true;
  EXPECT_EQ(CommitRawValue(&drive, 7, 1, 0x0001, "0x00A5").result, enCommitResult::Refused);
  EXPECT_EQ(drive.m_paraValue[7][1], 0x00A5);
  EXPECT_EQ(store->GetModifyCount(), 1);
  port.refuse = false;
}

}  // namespace
