// The modification records: the record on disk, the limit of 100 kept in step with the view,
// and the rows the view shows for stored records.
#include "tests/app/model/commit/commit_fixture.h"

#include "filebase/ValueInfo.h"
#include "platform/clock.h"

#include <fstream>
#include <iterator>

namespace commit_test {
namespace {

// A file that cannot be opened gives an empty vector, which the size check in the test catches
// before it indexes the bytes.
std::vector<unsigned char> FileBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The file is 16 bytes of magic, one record of 34 and the magic again. The record is 2 leading
// bytes, 19 characters of time with a closing zero, and three 4-byte integers: 2 + 20 + 12 = 34.
// The clock is held still because the time is part of the bytes compared.
TEST_F(CommitTest, ModificationRecordOnDiskByteForByte) {
  platform::ManualClock clock(1767225600000 + 3'723'000);  // 2026-01-01 01:02:03
  ASSERT_EQ(Commit(kSigned10, "-1.5", "2.5").result, enCommitResult::Committed);
  const std::vector<unsigned char> bytes = FileBytes(dir / "Drive1" / "modify.db");
  const std::string magic = "KELO_VANTIX_FILE";
  ASSERT_EQ(bytes.size(), 16u + 34u + 16u);
  EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 16), magic);
  EXPECT_EQ(std::string(bytes.end() - 16, bytes.end()), magic);
  std::vector<unsigned char> record;
  // Records are stored with their bits inverted, the magics as they are. The operator ~ works on
  // int, so the cast is needed to cut the result back to a byte: 0xFC on disk becomes 0x03.
  for (auto it = bytes.begin() + 16; it != bytes.end() - 16; ++it) record.push_back(static_cast<unsigned char>(~*it));
  const std::string time = "2026-01-01 01:02:03";
  std::vector<unsigned char> expected = {3, 1};
  expected.insert(expected.end(), time.begin(), time.end());
  expected.push_back(0);
  // The integers have their low byte first: 0x00030001 is group 3 and index 1, then come the new
  // and the old raw word. -1.5 at scale 10 is 65536 - 15 = 0xFFF1, and it is widened with zeros,
  // not with its sign.
  for (unsigned char b : {0x01, 0x00, 0x03, 0x00, 0xF1, 0xFF, 0x00, 0x00, 0x19, 0x00, 0x00, 0x00}) expected.push_back(b);
  EXPECT_EQ(record, expected);  // P03.01, new 0xFFF1, old 25
}

// Fills the store with changes one second apart, from 0 to 1 up to 99 to 100, so that no two
// records are alike and the oldest can be told by its value and time.
TEST_F(CommitTest, HundredRecordsAreKeptWithFileAndViewInStep) {
  platform::ManualClock clock(1767225600000);
  for (int k = 0; k < kMaxModifyRecords; ++k) {
    ASSERT_EQ(Commit(kWhole, std::to_string(k + 1), std::to_string(k)).result, enCommitResult::Committed);
    clock.Advance(1000);
  }
  ASSERT_EQ(store->GetModifyCount(), 100);
  const std::string oldest = "P03.03 1 2026-01-01 00:00:00";
  EXPECT_EQ(view.rows.back(), oldest);

  // The same change as one on file: nothing is deleted and nothing added.
  clock.SetWall(1767225600000);
  // Code, both values and the time now equal those of record 0. The commit still succeeds, but a
  // full store must not give up a record for a duplicate.
  ASSERT_EQ(Commit(kWhole, "1", "0").result, enCommitResult::Committed);
  EXPECT_EQ(store->GetModifyCount(), 100);
  EXPECT_EQ(view.rows.size(), 100u);
  EXPECT_EQ(view.rows.back(), oldest);

  // The 101st change: the oldest record and its row go.
  clock.SetWall(1767225600000 + 500'000);
  ASSERT_EQ(Commit(kWhole, "555", "100").result, enCommitResult::Committed);
  EXPECT_EQ(store->GetModifyCount(), 100);
  // Record 0 is the oldest, so after the deletion it is the change to 2, and the new one sits at
  // index 99.
  EXPECT_EQ(store->GetModify(0)->values[1], 2);
  EXPECT_EQ(store->GetModify(99)->values[1], 555);
  ASSERT_EQ(view.rows.size(), 100u);
  EXPECT_EQ(view.rows.front(), "P03.03 555 2026-01-01 00:08:20");
  const std::deque<std::string> shown = view.rows;
  // Binding to null empties the rows, and binding again rebuilds them from the store. The result
  // must equal the rows that were kept up one at a time.
  view.SetMachine(nullptr);
  view.SetMachine(drive.get());
  EXPECT_EQ(view.rows, shown);
}

TEST_F(CommitTest, RecordNeedsADriveACodeAndALink) {
  EXPECT_EQ(RecordModification(nullptr, {"P03.05", "2.0", "1.5", "t"}), -1);
  EXPECT_EQ(RecordModification(drive.get(), {"P03.99", "2.0", "1.5", "t"}), -1);
  // Without a record store the drive has no link kind, so no register to write.
  drive->m_pRecordStore = nullptr;
  EXPECT_EQ(RecordModification(drive.get(), {"P03.05", "2.0", "1.5", "t"}), -1);
  EXPECT_EQ(view.calls, 0);
  EXPECT_TRUE(Writes().empty());
  drive->m_pRecordStore = store.get();
  // Success is 0, and the call both records and writes: 2.0 at scale 10 goes out as 20.
  EXPECT_EQ(RecordModification(drive.get(), {"P03.05", "2.0", "1.5", "t"}), 0);
  EXPECT_EQ(view.rows, std::deque<std::string>{"P03.05 2.0 t"});
  EXPECT_EQ(Writes(), (std::vector<std::pair<std::uint32_t, std::uint16_t>>{{0x0305u, 20}}));
}

TEST_F(CommitTest, StoredRecordsAreShownNewestFirstByKind) {
  struct Stored {
    int index;
    std::uint16_t newRaw, oldRaw;
    const char* newText;
    const char* oldText;
  } const stored[] = {
      {kSigned10, 0xFFF1, 25, "-1.5", "2.5"},
      {kOptions, 3, 2, "3:Fast", "--"},  // 2 is none of the options
      {kHex, 26, 0, "0x001A", "0x0000"},
      {kOther, 5, 6, "****", "****"},
  };
  for (const Stored& s : stored) store->AddModify(MakeModifyRecord(3, s.index, s.newRaw, s.oldRaw, "t"));
  const std::vector<tagModifyRow> rows = ModifyRowsOf(*drive);
  ASSERT_EQ(rows.size(), std::size(stored));
  for (std::size_t k = 0; k < rows.size(); ++k) {
    // The rows run newest first and the table oldest first, so row 0 is compared with entry 4 - 1
    // - 0 = 3.
    const Stored& s = stored[std::size(stored) - 1 - k];
    SCOPED_TRACE(s.index);
    EXPECT_EQ(rows[k].code, FormatParaCode(3, s.index));
    EXPECT_EQ(rows[k].name, "Code " + std::to_string(0x0300 + s.index));
    EXPECT_EQ(rows[k].newText, s.newText);
    EXPECT_EQ(rows[k].oldText, s.oldText);
    EXPECT_EQ(rows[k].time, "t");
  }
  // Limits and default of a hexadecimal code as "0x%04X", of others as they stand.
  EXPECT_EQ(rows[1].minText, "0x0000");
  EXPECT_EQ(rows[1].maxText, "0x1000");
  EXPECT_EQ(rows[1].defaultText, "0x001A");
  EXPECT_EQ(rows[3].minText, "-100");
  EXPECT_EQ(rows[3].defaultText, "-1.5");
}

// The attribute decides first: 0 gives image 2 and 1 gives image 3. For 2, and for 7, which is
// treated alike, a batch mode of 2 gives image 5 and the other modes tried give 4.
TEST(ModifyRows, ImageByAttributeAndBatchField) {
  struct Case {
    int attribute, batchMode, image;
  } const cases[] = {{0, 0, 2}, {0, 2, 2}, {1, 2, 3}, {2, 0, 4}, {2, 2, 5}, {7, 2, 5}, {7, 1, 4}};
  for (const Case& c : cases) {
    tagFunCode code;
    code.attribute = c.attribute;
    code.batchMode = c.batchMode;
    EXPECT_EQ(ModifyRowImage(code), c.image) << c.attribute << "/" << c.batchMode;
  }
}

TEST(ModifyRows, CodeTextsAndHelpContexts) {
  EXPECT_EQ(FormatParaCode(4, 12), "P04.12");
  int g = 0, i = 0;
  EXPECT_TRUE(SplitParaCode("P04.12", g, i));
  EXPECT_EQ(g, 4);
  EXPECT_EQ(i, 12);
  EXPECT_FALSE(SplitParaCode("", g, i));
  EXPECT_FALSE(SplitParaCode("P04", g, i));
  EXPECT_EQ(HelpContextOfCode(""), 60000);
  // The context is 10000 plus the group; the index 12 does not enter into it. An empty code has
  // the context 60000 instead.
  EXPECT_EQ(HelpContextOfCode("P04.12"), 10004);
  EXPECT_EQ(HelpContextOfCode("P49.00"), 10049);
}

}  // namespace
}  // namespace commit_test
