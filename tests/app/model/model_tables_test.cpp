/*
 * Checks the parameter tables kept per model and version: how they are created, filled, shared and
 * freed, and how a typed value is tested against the limits in them. The fixture first lists one
 * model, since tables are handed out only for listed models, then fills group 1 and the special
 * group by hand. Limits are texts and may name another parameter instead of a number, which the
 * value cases rely on. The helper tests at the end need no tables and work on plain arguments or a
 * local group.
 */
#include "app/model/model_tables.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

class ModelTablesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto* row = new tagMachineListItem;
    row->model = "ZQ150";
    SetMachineListItem(3, row);
    block = GetModelTables("ZQ150", "");
    ASSERT_NE(block, nullptr);
    // The entries are built to refer to each other: the maximum of P01.01 is P01.02, whose own
    // maximum is P01.03, which ends in the number 100. Kind 2 is entered as hex, kind 1 as
    // decimal, and kind 0 is a choice of options.
    tagFunGroup& g1 = block->groups[1];
    Add(g1, 1, "Hex word", 2, "0", "65535");                  // P01.00
    Add(g1, 1, "Limited hex", 2, "16", "P01.02");             // P01.01
    Add(g1, 10, "Speed", 1, "-100.0", "P01.03");              // P01.02
    Add(g1, 10, "Ceiling", 1, "0", "100");                    // P01.03
    Add(g1, 1, "Mode", 0, "0", "1");                          // P01.04
    Add(g1, 10, "Lower-case ref", 1, "0", "p01.03");          // P01.05
    // This entry is found by its register and not by group and index, so the cases reach it with
    // group -1 and 0x2001.
    tagFunCodeFields special;
    special.comRegister = 0x2001;
    special.name = "Comm reference";
    special.kind = 1;
    special.minText = "0";
    special.maxText = "50";
    ASSERT_EQ(AddFunCode(block->special, special), 0);
  }
  void TearDown() override { FreeAllModelTables(); }

  void Add(tagFunGroup& g, int scale, const char* name, int kind, const char* mn, const char* mx) {
    tagFunCodeFields f;
    // Taken before AddFunCode raises the count, so the index always equals the entry's place in
    // the group.
    f.index = g.count;
    f.name = name;
    f.scale = static_cast<std::int16_t>(scale);
    f.kind = kind;
    f.minText = mn;
    f.maxText = mx;
    ASSERT_EQ(AddFunCode(g, f), 0);
  }

  tagModelTables* block = nullptr;
};

TEST_F(ModelTablesTest, CheckParaValueCases) {
  // A register of -1 means the entry is looked up by group and index; byRef tells that the maximum
  // which applied is another parameter.
  struct Case {
    int group, index, reg;
    const char* text;
    bool valid;
    bool byRef;
  };
  // The minimum is tested first: "-100.5" fails against -100.0 before the reference is looked at,
  // so byRef stays false. A lower-case reference is not recognised: "p01.03" counts as 0, so
  // P01.05 has the range 0..0 and takes 0 but not 5.
  const std::vector<Case> cases = {
      {1, 0, -1, "0X1234", true, false},   // 4660 within 0..65535
      {1, 0, -1, "0x1f", true, false},
      {1, 0, -1, "0X", true, false},       // the prefix alone is 0
      {1, 0, -1, "0x  ff", true, false},   // blanks after the prefix skipped
      {1, 0, -1, "1234", false, false},    // no prefix
      {1, 0, -1, "0x12G4", false, false},
      {1, 0, -1, "0x10000", false, false},  // above the maximum
      {1, 1, -1, "0x0f", false, false},    // 15 below the minimum 16
      {1, 1, -1, "0x20", true, true},      // the maximum is a reference
      {1, 2, -1, "-0.5", true, true},
      {1, 2, -1, "12", true, true},
      {1, 2, -1, "", true, true},          // empty reads as 0
      {1, 2, -1, "-100.5", false, false},  // below the minimum; the reference is not reached
      {1, 2, -1, "1.2.3", false, false},
      {1, 2, -1, "--1", false, false},
      {1, 2, -1, ".5", false, false},
      {1, 2, -1, "-.5", false, false},
      {1, 3, -1, "100", true, false},
      {1, 3, -1, "100.1", false, false},
      {1, 4, -1, "anything", true, false},  // options are not checked
      {1, 5, -1, "5", false, false},        // lower-case p reads as the number 0
      {1, 5, -1, "0", true, false},
      {1, 6, -1, "1", false, false},        // index equal to the count
      {50, 0, -1, "1", false, false},
      {-1, -1, 0x2001, "25", true, false},  // special group by register
      {-1, -1, 0x2001, "51", false, false},
      {-1, -1, 0x2002, "1", false, false},
      {-1, 0, -1, "1", false, false},
  };
  for (const auto& c : cases) {
    tagLimitValue r = CheckParaValue(c.group, c.text, "ZQ150", "", c.reg, c.index);
    EXPECT_EQ(r.valid, c.valid ? 1 : 0) << c.group << "." << c.index << " " << c.text;
    EXPECT_EQ(r.byReference, c.byRef ? 1 : 0) << c.group << "." << c.index << " " << c.text;
    EXPECT_EQ(r.newText, c.text);
  }
  tagLimitValue r = CheckParaValue(1, "5", "ZQ150", "", -1, 2);
  EXPECT_EQ(r.minText, "-100.0");
  EXPECT_EQ(r.maxText, "P01.03");
  EXPECT_EQ(r.reg, -1);
  EXPECT_EQ(CheckParaValue(1, "5", "ZQ150", "V9", -1, 2).valid, 0);  // no such block
}

TEST_F(ModelTablesTest, BlocksAreCreatedOnceAndOnlyForListedModels) {
  EXPECT_EQ(GetModelTables("ZQ150", ""), block);
  EXPECT_EQ(GetModelTables("ZQ999", ""), nullptr);
  // The refused lookup of the unlisted model must not leave an empty block behind.
  EXPECT_EQ(g_MachineConfigList.size(), 1u);
  // Find only looks and returns null for a missing version, while Get creates the block, so the
  // order of these two calls matters.
  EXPECT_EQ(FindModelTables("ZQ150", "V2"), nullptr);
  tagModelTables* variant = GetModelTables("ZQ150", "V2");
  ASSERT_NE(variant, nullptr);
  EXPECT_NE(variant, block);
  EXPECT_EQ(FindModelTables("zq150", ""), nullptr);
  EXPECT_EQ(variant->groups[0].entries[0].attribute, 2);  // a fresh entry is read-only
  EXPECT_EQ(variant->loaded, 0);
}

TEST_F(ModelTablesTest, FreeingAVariantLeavesTheSharedTables) {
  block->status = new tagStatusTable();
  block->status->count = 3;
  block->alarms = new tagAlarmTable();
  tagModelTables* variant = GetModelTables("ZQ150", "V2");
  // The variant borrows the tables of the base block, so two blocks point to the same memory and
  // only one of them may delete it.
  variant->status = block->status;
  variant->alarms = block->alarms;
  // AddFunOption returns the new number of options, or -1 for a bad index. Group 1 has six
  // entries, 0 to 5, so index 6 is refused.
  ASSERT_EQ(AddFunOption(block->groups[1], 4, "0:Off", 0), 1);
  ASSERT_EQ(AddFunOption(block->groups[1], 4, "1:On", 1), 2);
  EXPECT_EQ(AddFunOption(block->groups[1], 6, "x", 0), -1);  // not below the count

  auto it = std::find_if(g_MachineConfigList.begin(), g_MachineConfigList.end(),
                         [](const tagMachineConfig* c) { return c->version == "V2"; });
  // Deletes the variant's block, so its pointer must not be used from here on; the base block has
  // to keep its borrowed tables and its options.
  ReleaseMachineConfig(it);
  ASSERT_NE(block->status, nullptr);
  EXPECT_EQ(block->status->count, 3);
  EXPECT_EQ(block->groups[1].entries[4].optionCount, 2);
  // Empties the block but does not delete it, which is why its fields can still be read below and
  // TearDown can free it later.
  FreeModelTables(block, true);
  EXPECT_EQ(block->status, nullptr);
  EXPECT_EQ(block->groups[1].count, 0);
  EXPECT_EQ(block->groups[1].entries[4].options, nullptr);
}

TEST(ModelTablesHelpers, ParseParaCodeAndHexDigits) {
  struct Case {
    const char* text;
    int code;
  };
  // The code is the group above bit 16 and the index below: P01.02 gives 0x10002. Characters
  // before the first digit are skipped, and -1 is returned when either number is missing.
  for (const Case& c : std::vector<Case>{{"P01.02", 1 << 16 | 2}, {"P49.99", 49 << 16 | 99}, {"01.02", 1 << 16 | 2},
                                         {"xP7.3", 7 << 16 | 3}, {"", -1}, {"-", -1}, {"P.1", -1}, {"P01", -1},
                                         {"P01.", -1}})
    EXPECT_EQ(ParseParaCode(c.text), c.code) << c.text;
  EXPECT_EQ(HexDigitValue('7'), 7);
  EXPECT_EQ(HexDigitValue('a'), 10);
  EXPECT_EQ(HexDigitValue('F'), 15);
  EXPECT_EQ(HexDigitValue('g'), -1);
  EXPECT_EQ(HexDigitValue(' '), -1);
}

TEST(ModelTablesHelpers, AddFunCodeRefusesAFullGroupAndAMissingName) {
  tagFunGroup g;
  tagFunCodeFields f;
  EXPECT_EQ(AddFunCode(g, f), -1);
  f.name = "x";
  // All 100 additions fit, so the nameless entry refused above took no place. The entries are
  // identical, which shows that duplicates are accepted.
  for (int i = 0; i < FUN_GROUP_SIZE; ++i) ASSERT_EQ(AddFunCode(g, f), 0);
  EXPECT_EQ(AddFunCode(g, f), -1);
  EXPECT_EQ(g.count, 100);
}

}  // namespace
