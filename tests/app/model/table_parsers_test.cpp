/*
 * Checks the parsers that turn loaded grids into the model list and the status, alarm, signal and
 * parameter tables. Each test writes a table as text, reads it through the real loader and hands
 * result 0 to one parser, so Load must come before the parse. Valid tables are compared field by
 * field with the structures they fill. Broken ones go through ExpectBroken, which expects -1, a
 * failed result and the exact text with its row and column. Rows count from 1 and columns from 0.
 */
#include "app/model/table_parsers.h"
#include "table_fixture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

namespace {

// The row counts the lines of the grid, group headers included. A case therefore often starts with
// a good row or header and expects its error in row 2, which shows that the position is not fixed.
struct BrokenCase {
  const char* name;
  std::string text;
  const char* key;
  int row;  // from 1, as reported
  int col;  // -1: the row only
};

// The parse of each case must stop with exactly this text, and report the file failed.
template <class Parse>
void ExpectBroken(TableTest& t, const std::vector<BrokenCase>& cases, Parse parse) {
  // The tables are freed before each case, not after it, so what the last case filled can still be
  // inspected by the caller. Load must succeed, since these errors belong to the parser and not to
  // the loader.
  for (const auto& c : cases) {
    FreeAllModelTables();
    ASSERT_TRUE(t.Load("case.db", c.text)) << c.name;
    EXPECT_EQ(parse(), -1) << c.name;
    // Texts without a column take the row alone, so they are formatted with one argument instead
    // of two.
    std::string expected = c.col < 0 ? FormatLangText(c.key, c.row) : TableTest::Expected(c.key, c.row, c.col);
    EXPECT_EQ(t.Message(), expected) << c.name;
    EXPECT_EQ(t.loader.getResult(0).ok, 0) << c.name;
  }
}

// ------------------------------------------------------------------------- MACHINE_LIST

using MachineListTest = TableTest;

// The heading line takes no slot, so ZQ150 lands in slot 0. Decimal cells are compared with their
// hexadecimal values: 8451 is 0x2103 and 7 << 8 is 1792.
TEST_F(MachineListTest, RowsFillTheSlotsInOrder) {
  ASSERT_TRUE(Load("MACHINE_LIST.db", "# heading\n" + Row({"ZQ150", "8451", "8451", "8192", "1", "1", "49", "12808", "7",
                                                           "2560", "2561", "12", "2047", "267", "1792", ""}) +
                                          Row({"TLK195", "4102", "4102", "8192", "2", "2", "49", "12808", "17", "2560",
                                               "2561", "10", "127", "6", "1792", "CN,JP,"})));
  ASSERT_EQ(ParseMachineList(loader, 0), 0);
  ASSERT_NE(g_MachineList[0], nullptr);
  EXPECT_EQ(g_MachineList[0]->model, "ZQ150");
  EXPECT_EQ(g_MachineList[0]->ethModelIdRegister, 0x2103);
  EXPECT_EQ(g_MachineList[0]->expectedModelId, 267);
  EXPECT_EQ(g_MachineList[0]->passwordPara, 7 << 8);
  EXPECT_EQ(g_MachineList[1]->noTableLanguages, "CN,JP,");
  EXPECT_EQ(g_MachineList[2], nullptr);
  // The search returns the pointer held in the list itself, not a copy, and it respects upper and
  // lower case.
  EXPECT_EQ(FindMachineListItem("TLK195"), g_MachineList[1]);
  EXPECT_EQ(FindMachineListItem("tlk195"), nullptr);

  // A second list replaces the rows slot by slot.
  ASSERT_TRUE(Load("MACHINE_LIST.db", Row({"ZQ850"})));
  // A shorter list does not clear the slots behind its end. One row replaces slot 0 and leaves
  // TLK195 in slot 1.
  ASSERT_EQ(ParseMachineList(loader, 0), 0);
  EXPECT_EQ(g_MachineList[0]->model, "ZQ850");
  EXPECT_EQ(g_MachineList[1]->model, "TLK195");
}

TEST_F(MachineListTest, RefusesPathNamesAndRowsBeyondTheList) {
  std::string many;
  // The names run from M0 to M119. Row 101 holds M100 and is refused, so M99 in slot 99 is the
  // last one kept. This case stays last in the list because the check below looks at the slots it
  // filled.
  for (int i = 0; i < 120; ++i) many += Row({"M" + std::to_string(i)});
  ExpectBroken(*this,
               {{"model with a path", Row({"ZQ150"}) + Row({"../etc"}), "IDS_CReadExcelConfigure_str30", 2, 0},
                {"empty model", Row({"", "1"}), "IDS_CReadExcelConfigure_str30", 1, 0},
                {"101st row", many, "IDS_CReadExcelConfigure_str31", 101, 0}},
               [&] { return ParseMachineList(loader, 0); });
  // The rows before the refused one stay.
  EXPECT_NE(g_MachineList[99], nullptr);
  EXPECT_EQ(g_MachineList[99]->model, "M99");
}

TEST_F(MachineListTest, NoGridGivesTheNoDataText) {
  ASSERT_FALSE(LoadPath((dir / "Database" / "missing.db").string()));
  // The parser replaces the loader's own reason for the missing file with its no-data text, so the
  // message depends on whether a parse followed the load.
  EXPECT_EQ(ParseMachineList(loader, 0), -1);
  EXPECT_EQ(Message(), GetLangText("IDS_CReadExcelConfigure_str1"));
  auto block = std::make_unique<tagModelTables>();
  EXPECT_EQ(ParseFunCodeTable(loader, 0, block.get()), -1);
}

// ------------------------------------------------------------------------------ STATUS

using StatusTest = TableTest;

// Just the five cells that the parser can refuse are parameters. Column 0 and the last three cells
// are fixed, and the two registers stand in columns 1 and 2.
std::string StatusRow(const std::string& eth, const std::string& com, const std::string& name, const std::string& unit,
                      const std::string& scale) {
  return Row({"0", eth, com, name, unit, scale, "66", "11", "1"});
}

TEST_F(StatusTest, ValidTable) {
  ASSERT_TRUE(Load("EN_M_STATUS.db", StatusRow("28672", "28673", "Drive state", "-", "1") +
                                         Row({"1", "28673", "28674", "Output torque", "%", "-10", "0", "12", "0"})));
  tagStatusTable table;
  ASSERT_EQ(ParseStatusTable(loader, 0, &table), 0);
  ASSERT_EQ(table.count, 2);
  // 28672 is 0x7000, and the serial register was given one higher so that a mix-up of the two
  // columns would show.
  EXPECT_EQ(table.rows[0].ethRegister, 0x7000);
  EXPECT_EQ(table.rows[0].comRegister, 0x7001);
  EXPECT_EQ(table.rows[0].planPeriod, 66);
  EXPECT_EQ(table.rows[0].planValue, 11);
  EXPECT_EQ(table.rows[0].recordFlag, 1);
  // The scale keeps its sign. Zero, or a value that needs more than 16 bits, is refused in the
  // cases that follow.
  EXPECT_EQ(table.rows[1].scale, -10);
  EXPECT_EQ(table.rows[1].name, "Output torque");
}

TEST_F(StatusTest, BrokenCells) {
  // One good row serves as a prefix for errors in row 2 and, repeated a hundred times, fills the
  // table to its limit, so that the next row fails. The serial register "x" is no number and gets
  // the same error as 0.
  std::string ok = StatusRow("1", "1", "State", "-", "1");
  std::string hundred;
  for (int i = 0; i < 100; ++i) hundred += ok;
  ExpectBroken(*this,
               {{"Ethernet register 0", ok + StatusRow("0", "1", "A", "V", "1"), "IDS_CReadExcelConfigure_str28", 2, 1},
                {"serial register 0", StatusRow("5", "x", "A", "V", "1"), "IDS_CReadExcelConfigure_str29", 1, 2},
                {"name empty", StatusRow("5", "5", "", "V", "1"), "IDS_CReadExcelConfigure_str2", 1, 3},
                {"unit empty", StatusRow("5", "5", "A", "", "1"), "IDS_CReadExcelConfigure_str6", 1, 4},
                {"scale 0", StatusRow("5", "5", "A", "V", "0"), "IDS_CReadExcelConfigure_str19", 1, 5},
                {"scale beyond 16 bits", StatusRow("5", "5", "A", "V", "100000"), "IDS_CReadExcelConfigure_str19", 1, 5},
                {"name too long", StatusRow("5", "5", std::string(200, 'n'), "V", "1"), "IDS_CReadExcelConfigure_str32", 1, 3},
                {"101 rows", hundred + ok, "IDS_CReadExcelConfigure_str31", 101, 0}},
               [&] {
                 // Each case parses into a new table, so rows from the case before cannot count
                 // towards the limit.
                 tagStatusTable table;
                 return ParseStatusTable(loader, 0, &table);
               });
}

// ------------------------------------------------------------------------------- ALARM

using AlarmTest = TableTest;

// A slash in column 0 adds columns 3 and 4 to the entry above. The parts are joined as they stand,
// so the blank between two sentences comes from the end of the earlier cell. The four file rows
// therefore give two entries.
TEST_F(AlarmTest, ContinuationRowsAppendToTheirEntry) {
  ASSERT_TRUE(Load("EN_M_ALARM.db", Row({"1", "OC1", "Overcurrent", "1. Ramp too short. ", "1. Longer ramp. "}) +
                                        Row({"/", "", "", "2. Short circuit. ", "2. Check cable. "}) +
                                        Row({"/", "", "", "3. Sensor.", "3. Service."}) +
                                        Row({"2", "OV", std::string(250, 'v'), "Supply.", "Check."})));
  tagAlarmTable table;
  ASSERT_EQ(ParseAlarmTable(loader, 0, &table), 0);
  ASSERT_EQ(table.count, 2);
  EXPECT_EQ(table.entries[0].code, 1);
  EXPECT_EQ(table.entries[0].name, "OC1");
  EXPECT_EQ(table.entries[0].text2, "Overcurrent");
  EXPECT_EQ(table.entries[0].text3, "1. Ramp too short. 2. Short circuit. 3. Sensor.");
  EXPECT_EQ(table.entries[0].text4, "1. Longer ramp. 2. Check cable. 3. Service.");
  EXPECT_EQ(table.entries[1].text2, std::string(200, 'v'));  // the first 200 characters
}

// A row that ends early counts as having empty cells, which is how text 4 is missing here. The
// length limit applies to the joined text: "C" and 511 more characters make 512, which is refused,
// whereas an overlong text 2 is cut without an error.
TEST_F(AlarmTest, BrokenCells) {
  std::string ok = Row({"1", "A", "B", "C", "D"});
  std::string many;
  for (int i = 0; i < 700; ++i) many += ok;
  ExpectBroken(*this,
               {{"name empty", ok + Row({"2", "", "B", "C", "D"}), "IDS_CReadExcelConfigure_str2", 2, 1},
                {"text 2 empty", Row({"1", "A", "", "C", "D"}), "IDS_CReadExcelConfigure_str3", 1, 2},
                {"text 3 empty", Row({"1", "A", "B", "", "D"}), "IDS_CReadExcelConfigure_str4", 1, 3},
                {"text 4 empty", Row({"1", "A", "B", "C"}), "IDS_CReadExcelConfigure_str5", 1, 4},
                {"continuation without text 4", ok + Row({"/", "", "", "more"}), "IDS_CReadExcelConfigure_str5", 2, 4},
                {"continuation first", Row({"/", "", "", "C", "D"}), "IDS_CReadExcelConfigure_str33", 1, 0},
                {"joined text too long", ok + Row({"/", "", "", std::string(511, 'c'), "d"}), "IDS_CReadExcelConfigure_str32", 2, 3},
                {"701 rows", many + ok, "IDS_CReadExcelConfigure_str31", 701, 0}},
               [&] {
                 auto table = std::make_unique<tagAlarmTable>();
                 return ParseAlarmTable(loader, 0, table.get());
               });
}

// ------------------------------------------------------------------------------ SIGNAL

using SignalTest = TableTest;

// The parameters fill columns 2, 5, 9, 11, 12, 8 and 14 in that order. The other cells carry fixed
// numbers that differ enough for the field checks to tell columns apart.
std::string SignalRow(const std::string& name, const std::string& unit, const std::string& code,
                      const std::string& kind, const std::string& terms, const std::string& flag = "0",
                      const std::string& comment = "word") {
  return Row({"7", "12832", name, "-10", "3", unit, "8192", "-8192", flag, code, "100", kind, terms, "1", comment});
}

TEST_F(SignalTest, TermsConstantsAndFields) {
  // One blank separates two terms and a star joins a code to its factor, so this text gives P01.02
  // with 1.5 and P01.03 without a factor.
  ASSERT_TRUE(Load("EN_M_ETHSIGNAL.db", SignalRow("Current", "A", "P01.03", "2", "P01.02*1.5 P01.03") +
                                            SignalRow("Power", "NULL", "-", "2", "P01.02 P01.03*2", "2") +
                                            SignalRow("Frequency", "Hz", "-", "1", "50.0") +
                                            SignalRow("Torque", "%", "-", "0", "")));
  tagSignalTable table;
  ASSERT_EQ(ParseSignalTable(loader, 0, &table), 0);
  ASSERT_EQ(table.count, 4);
  // The flag cell is 2 in the Power row and 0 in the others, which makes one flagged entry.
  EXPECT_EQ(table.flaggedCount, 1);
  const tagSignalEntry& a = table.entries[0];
  EXPECT_EQ(a.value0, 7);
  EXPECT_EQ(a.value1, 12832);
  // The cell -10 is kept as an unsigned 16-bit value, 65526, so the expected value needs the same
  // cast. The radix beside it holds the size without the sign.
  EXPECT_EQ(a.sign, static_cast<std::uint16_t>(-10));
  EXPECT_EQ(a.radix, 10);
  EXPECT_EQ(a.value4, 3);
  EXPECT_EQ(a.value6, 8192);
  EXPECT_EQ(a.value7, -8192);
  // A parameter code is packed with the group in the upper 16 bits and the number in the lower
  // ones: P01.03 is 65536 + 3 = 65539. A dash instead of a code is stored as -1.
  EXPECT_EQ(a.paraCode, 1 << 16 | 3);
  EXPECT_EQ(a.value10, 100);
  EXPECT_EQ(a.value13, 1);
  EXPECT_EQ(a.scalingKind, 2);
  ASSERT_EQ(a.termCount, 2);
  EXPECT_EQ(a.terms[0].kind, 1);
  EXPECT_EQ(a.terms[0].code, 1 << 16 | 2);
  EXPECT_EQ(a.termHasFactor[0], 1);
  EXPECT_FLOAT_EQ(a.termFactor[0], 1.5f);
  EXPECT_EQ(a.termHasFactor[1], 0);
  const tagSignalEntry& b = table.entries[1];
  // The word NULL in the unit cell is stored as a dash.
  EXPECT_EQ(b.unit, "-");
  EXPECT_EQ(b.paraCode, -1);
  EXPECT_EQ(b.termHasFactor[0], 0);
  EXPECT_EQ(b.termHasFactor[1], 1);
  EXPECT_FLOAT_EQ(b.termFactor[1], 2.0f);
  const tagSignalEntry& c = table.entries[2];
  EXPECT_EQ(c.termCount, 0);
  EXPECT_EQ(c.terms[0].kind, 0);
  float constant;
  // A constant is stored as the bits of a float in the integer code field. memcpy reads them back
  // unchanged, whereas a cast would convert the number. The term count stays 0 although the first
  // term is in use.
  std::memcpy(&constant, &c.terms[0].code, sizeof constant);
  EXPECT_FLOAT_EQ(constant, 50.0f);
  EXPECT_EQ(table.entries[3].termCount, 0);
}

TEST_F(SignalTest, BrokenCells) {
  std::string ok = SignalRow("S", "V", "-", "0", "");
  // Nine terms are one more than an entry takes. The same error covers lower-case codes, a double
  // blank and a trailing blank, since the terms text is read strictly.
  std::string nine = "P01.01 P01.02 P01.03 P01.04 P01.05 P01.06 P01.07 P01.08 P01.09";
  // Two hundred good rows fill the table, so the row added in the last case is number 201. In the
  // unit case, "kWh/day" with 7 characters passes and "kWh/days" with 8 does not, hence the error
  // in row 2.
  std::string many;
  for (int i = 0; i < 200; ++i) many += ok;
  ExpectBroken(*this,
               {{"name empty", ok + SignalRow("", "V", "-", "0", ""), "IDS_CReadExcelConfigure_str6", 2, 2},
                {"unit empty", SignalRow("S", "", "-", "0", ""), "IDS_CReadExcelConfigure_str7", 1, 5},
                {"unit too long", SignalRow("S", "kWh/day", "-", "0", "") + SignalRow("S", "kWh/days", "-", "0", ""),
                 "IDS_CReadExcelConfigure_str32", 2, 5},
                {"code empty", SignalRow("S", "V", "", "0", ""), "IDS_CReadExcelConfigure_str8", 1, 9},
                {"terms empty", SignalRow("S", "V", "-", "2", ""), "IDS_CReadExcelConfigure_str9", 1, 12},
                {"constant empty", SignalRow("S", "V", "-", "3", ""), "IDS_CReadExcelConfigure_str9", 1, 12},
                {"terms without P", SignalRow("S", "V", "-", "2", "p01.02"), "IDS_CReadExcelConfigure_str10", 1, 12},
                {"two blanks", SignalRow("S", "V", "-", "2", "P01.02  P01.03"), "IDS_CReadExcelConfigure_str10", 1, 12},
                {"trailing blank", SignalRow("S", "V", "-", "2", "P01.02 "), "IDS_CReadExcelConfigure_str10", 1, 12},
                {"nine terms", SignalRow("S", "V", "-", "2", nine), "IDS_CReadExcelConfigure_str10", 1, 12},
                {"comment empty", SignalRow("S", "V", "-", "0", "", "0", ""), "IDS_CReadExcelConfigure_str11", 1, 14},
                {"201 rows", many + ok, "IDS_CReadExcelConfigure_str31", 201, 0}},
               [&] {
                 auto table = std::make_unique<tagSignalTable>();
                 return ParseSignalTable(loader, 0, table.get());
               });
}

// ----------------------------------------------------------------------------- FUNCODE

using FunCodeTest = TableTest;

// The register is written to both register columns. The default value (column 4) and the unit
// (column 10) come last as parameters because they have defaults, so the argument order differs
// from the column order.
std::string Code(const std::string& reg, const std::string& code, const std::string& name, const std::string& scale,
                 const std::string& attr, const std::string& kind, const std::string& mn, const std::string& mx,
                 const std::string& options, const std::string& deflt = "0", const std::string& unit = "-") {
  return Row({reg, reg, code, name, deflt, scale, attr, kind, mn, mx, unit, options});
}

// One table covers the lenient sides of the parser: a comment line, P0.00 for P00.00, a lower-case
// group, a group name one column further on, a full-width colon in an option, and an option text
// continued in the next row.
TEST_F(FunCodeTest, GroupsOptionsLimitsAndTheSpecialGroup) {
  std::string text =
      "# a table for people\n" + Row({"Group", "P00", "Basic"}) +
      Code("0", "P0.00", "Control mode", "1", "1", "0", "0", "2", "0:Off\n1\xEF\xBC\x9AOn\nx:bad") +
      Code("1", "P00.01", "Upper limit", "100", "0", "1", "  P00.02", "P00.03", "Range\nnote\nmore", "50.00", "Hz") +
      Row({"Group", "p07", "", "Keypad"}) +
      Code("1792", "P07.00", "Display", "1", "0", "2", "0", "65535", "-") +
      Code("1793", "P07.01", "Run time", "1", "2", "3", "0", "65535", "-") +
      Code("1794", "P07.02", "Start", "1", "0", "0", "0", "2", "0:Direct\n2:Run in/") +
      Row({"/", "", "", "", "", "", "", "", "", "", "", "reverse"}) +
      Code("1795", "P07.03", "Offset", "-10", "0", "1", "-300", "P2.10", "-") +
      Row({"Special parameters"}) + Code("8193", "S.01", "Comm reference", "100", "0", "1", "0", "600.00", "-");
  ASSERT_TRUE(Load("EN_M_FUNCODE.db", text));
  auto block = std::make_unique<tagModelTables>();
  // The parser's message is printed on failure, so a refused row names itself in the test output.
  ASSERT_EQ(ParseFunCodeTable(loader, 0, block.get()), 0) << Message();

  const tagFunGroup& g0 = block->groups[0];
  EXPECT_EQ(g0.name, "Basic");
  ASSERT_EQ(g0.count, 2);
  const tagFunCode& mode = g0.entries[0];
  EXPECT_EQ(mode.index, 0);
  EXPECT_EQ(mode.attribute, 1);
  // For kind 0 an option needs a number before its colon. Options form a linked list, so their
  // order is checked by following next.
  ASSERT_EQ(mode.optionCount, 2);  // x:bad is dropped
  EXPECT_EQ(mode.options->text, "0:Off");
  EXPECT_EQ(mode.options->value, 0);
  EXPECT_EQ(mode.options->next->text, "1\xEF\xBC\x9AOn");
  EXPECT_EQ(mode.options->next->value, 1);

  const tagFunCode& upper = g0.entries[1];
  EXPECT_EQ(upper.minText, "P00.02");  // leading blanks removed
  EXPECT_EQ(upper.maxText, "P00.03");
  // A limit may be another parameter instead of a number. The flag tells the two apart, and the
  // value then holds the packed code: P00.02 is 0 * 65536 + 2.
  EXPECT_EQ(upper.minByRef, 1);
  EXPECT_EQ(upper.minimum, 2);
  EXPECT_EQ(upper.maxByRef, 1);
  EXPECT_EQ(upper.maximum, 3);
  EXPECT_EQ(upper.defaultText, "50.00");
  EXPECT_EQ(upper.unit, "Hz");
  // Lines without a number are kept as notes for this kind: the first has the value 0 and the
  // later ones -1.
  ASSERT_EQ(upper.optionCount, 3);  // kind 1: every line, values 0, -1, -1
  EXPECT_EQ(upper.options->value, 0);
  EXPECT_EQ(upper.options->next->value, -1);
  EXPECT_EQ(upper.options->next->next->value, -1);

  const tagFunGroup& g7 = block->groups[7];
  EXPECT_EQ(g7.name, "Keypad");  // column 3 when column 2 is empty
  ASSERT_EQ(g7.count, 4);
  EXPECT_EQ(g7.entries[0].kind, 2);
  EXPECT_EQ(g7.entries[0].ethRegister, 1792);
  EXPECT_EQ(g7.entries[1].batchMode, 2);
  ASSERT_EQ(g7.entries[2].optionCount, 2);
  // The slash at the end of "Run in/" is removed and the next row is joined without a blank, which
  // gives this odd word.
  EXPECT_EQ(g7.entries[2].options->next->text, "2:Run inreverse");
  EXPECT_EQ(g7.entries[2].options->next->value, 2);
  // Numeric limits are stored multiplied by the size of the scale, whose sign does not matter:
  // -300 becomes -3000, and in the special group 600.00 with scale 100 becomes 60000.
  EXPECT_EQ(g7.entries[3].minimum, -3000);  // -300 times the size of the scale -10
  EXPECT_EQ(g7.entries[3].maximum, 2 * 65536 + 10);
  EXPECT_EQ(g7.entries[3].scale, -10);

  EXPECT_EQ(block->special.name, "Special parameters");
  ASSERT_EQ(block->special.count, 1);
  EXPECT_EQ(block->special.entries[0].comRegister, 8193);
  EXPECT_EQ(block->special.entries[0].maximum, 60000);
  // The call needs the block to be alive, so it runs before the unique_ptr deletes it at the end
  // of the test.
  FreeModelTables(block.get(), true);
}

TEST_F(FunCodeTest, BrokenCells) {
  std::string g7 = Row({"Group", "P07", "Keypad"});
  // Starts from a valid row of group 7 and replaces cells by column number, so each case differs
  // from a good row in the named cells. It joins cells without the quoting of Row; option texts
  // with line feeds therefore have to go through Code.
  auto code = [&](std::initializer_list<std::pair<int, std::string>> changes) {
    std::vector<std::string> cells = {"1792", "1792", "P07.00", "Name", "0", "1", "0", "1", "0", "100", "-", "-"};
    for (const auto& [col, text] : changes) cells[static_cast<std::size_t>(col)] = text;
    std::string line;
    for (std::size_t i = 0; i < cells.size(); ++i) line += (i ? "\t" : "") + cells[i];
    return line + "\n";
  };
  std::string full = g7;
  // The header and a hundred parameters, P07.0 to P07.99, take rows 1 to 101. The next parameter
  // is refused in row 102.
  for (int i = 0; i < 100; ++i) full += code({{2, "P07." + std::to_string(i)}});
  std::string manyOptions;
  // Each line is a valid option, so the parse fails on their number and not on their form.
  for (int i = 0; i < 256; ++i) manyOptions += std::to_string(i) + ":o\n";
  // Numeric limits are tested after scaling: a minimum of 700 with scale 100 becomes 70000, beyond
  // the 65535 that sixteen bits hold. Option values are signed, so 40000 is too large although it
  // would fit unsigned. A parameter used as a limit may have a one-digit group but not a
  // three-digit one, so P2.10 passes and P002.10 fails.
  ExpectBroken(*this,
               {{"header without P", Row({"Group", "07", "Keypad"}), "IDS_CReadExcelConfigure_str13", 1, 1},
                {"group 60", Row({"Group", "P60", "X"}), "IDS_CReadExcelConfigure_str14", 1, 1},
                {"group 5A reads 60", Row({"Group", "P5A", "X"}), "IDS_CReadExcelConfigure_str14", 1, 1},
                {"group name empty", Row({"Group", "P07"}), "IDS_CReadExcelConfigure_str15", 1, 2},
                {"code without point", g7 + code({{2, "P0700"}}), "IDS_CReadExcelConfigure_str17", 2, 2},
                {"code of another group", g7 + code({{2, "P08.01"}}), "IDS_CReadExcelConfigure_str17", 2, 2},
                {"P0.00 outside group 0", g7 + code({{2, "P0.00"}}), "IDS_CReadExcelConfigure_str17", 2, 2},
                {"name empty", g7 + code({{3, ""}}), "IDS_CReadExcelConfigure_str18", 2, 3},
                {"scale 0", g7 + code({{5, "0"}}), "IDS_CReadExcelConfigure_str19", 2, 5},
                {"attribute 3", g7 + code({{6, "3"}}), "IDS_CReadExcelConfigure_str20", 2, 6},
                {"kind 4", g7 + code({{7, "4"}}), "IDS_CReadExcelConfigure_str21", 2, 7},
                {"minimum P002.10", g7 + code({{8, "P002.10"}}), "IDS_CReadExcelConfigure_str22", 2, 8},
                {"minimum 700 with scale 100", g7 + code({{5, "100"}, {8, "700"}, {9, "0"}}), "IDS_CReadExcelConfigure_str23", 2, 8},
                {"maximum P.1", g7 + code({{9, "P.1"}}), "IDS_CReadExcelConfigure_str24", 2, 9},
                {"maximum 70000", g7 + code({{9, "70000"}}), "IDS_CReadExcelConfigure_str25", 2, 9},
                {"options empty", g7 + code({{11, ""}}), "IDS_CReadExcelConfigure_str26", 2, 11},
                {"continuation without options", g7 + code({}) + Row({"/", "", ""}), "IDS_CReadExcelConfigure_str26", 3, 11},
                {"101st parameter", full + code({{2, "P07.100"}}), "IDS_CReadExcelConfigure_str27", 102, -1},
                {"name too long", g7 + code({{3, std::string(512, 'n')}}), "IDS_CReadExcelConfigure_str32", 2, 3},
                {"unit too long", g7 + code({{10, std::string(20, 'u')}}), "IDS_CReadExcelConfigure_str32", 2, 10},
                {"256 options", g7 + Code("1792", "P07.00", "N", "1", "0", "0", "0", "1", manyOptions),
                 "IDS_CReadExcelConfigure_str31", 2, 11},
                {"option value beyond 16 bits", g7 + Code("1792", "P07.00", "N", "1", "0", "0", "0", "1", "40000:x"),
                 "IDS_CReadExcelConfigure_str34", 2, 11}},
               [&] {
                 auto block = std::make_unique<tagModelTables>();
                 // The result is kept until the block has been freed, so options read before the
                 // error are released in failing cases too.
                 int r = ParseFunCodeTable(loader, 0, block.get());
                 FreeModelTables(block.get(), true);
                 return r;
               });
  // The texts a user reads.
  ASSERT_TRUE(Load("case.db", g7 + code({{3, ""}})));
  auto block = std::make_unique<tagModelTables>();
  ParseFunCodeTable(loader, 0, block.get());
  // Compares with a literal text instead of a formatted key, which also ties the test to the
  // wording in the English language file. The column is the index from 0, as the name stands in
  // the fourth cell.
  EXPECT_EQ(Message(), "Row 2, column 3: the parameter name is empty.");
  FreeModelTables(block.get(), true);
}

}  // namespace
