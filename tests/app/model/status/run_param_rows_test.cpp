// The rows of the run-parameter view against drives whose status words are set by hand.
#include "tests/app/model/status/status_fixture.h"

#include "app/model/run_param_rows.h"

#include <iterator>

namespace status_test {
namespace {

using Lines = std::vector<std::string>;

// "status row|name|unit|value" per list row.
Lines Dump(const CRunParamRows& rows) {
  Lines out;
  for (const tagRunParamRow& r : rows.Rows())
    out.push_back(std::to_string(r.statusRow) + "|" + r.name + "|" + r.unit + "|" + r.value);
  return out;
}

class RunParamRowsTest : public StatusTest {
 protected:
  std::string RuntimeFileBytes() {
    for (const auto& e : std::filesystem::recursive_directory_iterator(dir))
      if (e.path().filename() == "runtime.db") {
        std::ifstream in(e.path(), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
      }
    return {};
  }
};

TEST_F(RunParamRowsTest, FirstBindingFillsTheRuntimeListAndLaterBindingsReadIt) {
  UseStatusRows(kTestModel, 8, {3});
  CMachine* pump = AddDrive(kTestModel, "Pump");
  CRunParamRows rows;
  rows.SetMachine(pump);
  // Row 0, the state word, and row 3, which has no register, are not listed. The runtime list
  // still gets all eight rows, one record per row number.
  const Lines listed{"1|S1|U1|", "2|S2|U2|", "4|S4|U4|", "5|S5|U5|", "6|S6|U6|", "7|S7|U7|"};
  EXPECT_EQ(Dump(rows), listed);
  CConverterFile* store = pump->m_pRecordStore.load();
  ASSERT_EQ(store->GetRuntimeCount(), 8);
  for (int n = 0; n < 8; ++n) {
    const auto record = store->GetRuntime(n);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->nValues, 1);
    EXPECT_EQ(record->values[0], n);
  }
  // The file keeps each record byte complemented.
  std::string row5("\x01\x00\x05\x00\x00\x00", 6);
  // The record is a two-byte count 1 followed by a four-byte row number 5, low byte first;
  // complemented it reads FE FF FA FF FF FF. The explicit length 6 above is needed because the
  // literal contains zero bytes.
  for (char& c : row5) c = static_cast<char>(~c);
  EXPECT_NE(RuntimeFileBytes().find(row5), std::string::npos);

  rows.SetMachine(nullptr);
  EXPECT_TRUE(rows.Rows().empty());
  rows.SetMachine(pump);
  EXPECT_EQ(Dump(rows), listed);
  EXPECT_EQ(store->GetRuntimeCount(), 8);
}

TEST_F(RunParamRowsTest, StoredRecordsOutsideTheTableOrOfRowZeroAreNotListed) {
  UseStatusRows(kTestModel, 4);
  CMachine* pump = AddDrive(kTestModel, "Pump");
  CConverterFile* store = pump->m_pRecordStore.load();
  // Storing records before the first binding means the list is not empty and is read as it is. Of
  // these, 2 goes because it is record 0, 0 is the state word's row, and 4 and -1 lie outside rows
  // 0 to 3, which leaves 3 and 1 in stored order.
  for (int v : {2, 0, 3, 4, -1, 1}) {
    tagValueInfo record;
    record.nValues = 1;
    record.values[0] = v;
    store->AddRuntime(record);
  }
  CRunParamRows rows;
  rows.SetMachine(pump);
  // Record 0 is skipped whatever it holds.
  EXPECT_EQ(Dump(rows), (Lines{"3|S3|U3|", "1|S1|U1|"}));
}

TEST_F(RunParamRowsTest, AReadLandsInTheRowsOfItsStatusRows) {
  UseStatusRows(kTestModel, 10, {3});
  CMachine* pump = AddDrive(kTestModel, "Pump");
  CRunParamRows rows;
  rows.SetMachine(pump);
  for (int n = 0; n < 10; ++n) pump->m_statusValue[n] = static_cast<std::uint16_t>(100 + n);
  // The result holds positions in the list, not status rows: with rows 0 and 3 missing, rows 5, 6
  // and 7 sit at positions 3, 4 and 5.
  EXPECT_EQ(rows.UpdateValues(0x1005, 3), (std::vector<int>{3, 4, 5}));
  EXPECT_EQ(Dump(rows), (Lines{"1|S1|U1|", "2|S2|U2|", "4|S4|U4|", "5|S5|U5|105", "6|S6|U6|106",
                               "7|S7|U7|107", "8|S8|U8|", "9|S9|U9|"}));
  // Unchanged values are not rewritten; the state word read alone, unknown registers and a
  // count past the table change nothing beyond the table.
  EXPECT_TRUE(rows.UpdateValues(0x1005, 3).empty());
  EXPECT_TRUE(rows.UpdateValues(0x1000, 1).empty());
  // 0x1003 belongs to no row because row 3 has no register, so the whole read is dropped,
  // including row 4 that its count would reach.
  EXPECT_TRUE(rows.UpdateValues(0x1003, 2).empty());
  EXPECT_TRUE(rows.UpdateValues(0x2000, 2).empty());
  EXPECT_EQ(rows.UpdateValues(0x1008, 500), (std::vector<int>{6, 7}));
  EXPECT_EQ(rows.Rows().back().value, "109");
  // A table of one read block is read in one run from the state word on: the rows after it
  // take their values from that read.
  EXPECT_EQ(rows.UpdateValues(0x1000, 10), (std::vector<int>{0, 1, 2}));
  EXPECT_EQ(rows.Rows().front().value, "101");
}

TEST_F(RunParamRowsTest, LinkStatesOtherThanOnlineShowTheNoValueText) {
  UseStatusRows(kTestModel, 3);
  CMachine* pump = AddDrive(kTestModel, "Pump");
  CRunParamRows rows;
  rows.SetMachine(pump);
  pump->m_statusValue[1] = 7;
  pump->m_statusValue[2] = 8;
  rows.UpdateValues(0x1001, 2);
  EXPECT_TRUE(rows.UpdateLinkState(kConnOnline).empty());
  EXPECT_EQ(Dump(rows), (Lines{"1|S1|U1|7", "2|S2|U2|8"}));
  for (int state : {kConnOffline, kConnConnecting}) {
    // Each pass writes 7 and 8 again, so that the second state has values to replace too.
    rows.UpdateValues(0x1001, 2);
    rows.UpdateLinkState(state);
    EXPECT_EQ(Dump(rows), (Lines{"1|S1|U1|--", "2|S2|U2|--"})) << state;
  }
  pump->m_connState = kConnOffline;
  rows.SetMachine(pump);
  EXPECT_EQ(Dump(rows), (Lines{"1|S1|U1|--", "2|S2|U2|--"}));
}

TEST_F(RunParamRowsTest, ZQ5500JoinsStatusWords58And59) {
  for (const char* model : {"ZQ5500", kTestModel}) {
    UseStatusRows(model, 62);
    CMachine* drive = AddDrive(model, std::string("D") + model);
    CRunParamRows rows;
    rows.SetMachine(drive);
    // Word 58 is the high half and 59 the low half: 0xFFFFFFFE as a signed 32-bit number is -2,
    // while 0xFFFE alone is 65534. The joined value appears at index 58, which is status row 59
    // because row 0 is not listed; row 58 keeps its own word.
    drive->m_statusValue[58] = 0xFFFF;
    drive->m_statusValue[59] = 0xFFFE;
    rows.UpdateValues(0x1000 + 58, 2);
    ASSERT_EQ(rows.Rows().size(), 61u);
    const bool joined = std::string(model) == "ZQ5500";
    EXPECT_EQ(rows.Rows()[58].value, joined ? "-2" : "65534") << model;
    EXPECT_EQ(rows.Rows()[57].value, "65535") << model;
  }
}

}  // namespace
}  // namespace status_test
