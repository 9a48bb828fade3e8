/*
 * Checks CDataFile, which keeps a list of records in memory and in a container file, largely by
 * comparing the bytes on disk with bytes worked out by hand. The usual path is to open, append
 * with AddTip, close and read back through a second object, since the file must be let go before
 * another object can open it. Two kinds of bad file are kept apart: a closed container with a
 * malformed record is refused and left alone, while a file whose end was torn off is repaired and
 * keeps its whole records. Snapshots and shared records are tested to outlive changes to the list.
 */
#include "filebase/DataFile.h"

#include <gtest/gtest.h>

#include "test_folder.h"

namespace {

using fbtest::Container;
using fbtest::ReadRaw;
using fbtest::WriteRaw;
using Bytes = std::vector<unsigned char>;

// Takes both counts from the lists, so they always match the filled entries. The lists must fit
// the arrays of tagValueInfo; bad counts are set by hand in the tests that need them.
tagValueInfo Record(std::vector<std::string> strings, std::vector<int> values) {
  tagValueInfo r;
  r.nStrings = static_cast<int>(strings.size());
  for (std::size_t i = 0; i < strings.size(); ++i) r.strings[i] = strings[i];
  r.nValues = static_cast<int>(values.size());
  for (std::size_t i = 0; i < values.size(); ++i) r.values[i] = values[i];
  return r;
}

class RecordFileTest : public fbtest::TempFolderTest {};

TEST_F(RecordFileTest, RecordsAreStoredInTheirWorkedLayout) {
  const std::string p = Path("rec.db");
  CDataFile f;
  ASSERT_EQ(f.Open(p, false), EM_SUCCESS);
  // The second argument of AddTip turns the duplicate test on; the third asks for the record to be
  // written to the file.
  ASSERT_TRUE(f.AddTip(Record({"A", "Bc"}, {5}), false, true));
  ASSERT_TRUE(f.AddTip(tagValueInfo(), false, true));
  ASSERT_TRUE(f.AddTip(Record({}, {}), false, true));
  // A record is the value count, the string count, the strings with their NULs, then the values in
  // four bytes, low byte first. One value 5 with "A" and "Bc" gives 01 02, 41 00, 42 63 00, 05 00
  // 00 00. The 08 00 behind it starts the default record: eight values, no strings.
  Bytes expected = {0x01, 0x02, 0x41, 0x00, 0x42, 0x63, 0x00, 0x05, 0x00, 0x00, 0x00, 0x08, 0x00};
  // The eight zero values of the default record take 8 * 4 = 32 bytes.
  expected.insert(expected.end(), 32, 0x00);
  expected.insert(expected.end(), {0x00, 0x00});
  EXPECT_EQ(ReadRaw(p), Container(expected));
}

TEST_F(RecordFileTest, RecordsRoundTripThroughTheFile) {
  const std::string p = Path("rt.db");
  // The values cover the sign and both ends of the int range; the strings cover bytes outside
  // ASCII, an empty string and a long one.
  const std::vector<tagValueInfo> recs = {Record({"Grüße", "", "x"}, {-1, 0x7FFFFFFF, INT32_MIN}),
                                          Record({}, {42}), Record({std::string(200, 'z')}, {})};
  {
    CDataFile f;
    ASSERT_EQ(f.Open(p, false), EM_SUCCESS);
    for (const auto& r : recs) ASSERT_TRUE(f.AddTip(r, false, true));
  }
  CDataFile g;
  ASSERT_EQ(g.Open(p, false), EM_SUCCESS);
  ASSERT_EQ(g.GetTipCount(), 3);
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(IsSameRecord(*g.GetTip(i), recs[static_cast<std::size_t>(i)])) << i;
  EXPECT_EQ(g.GetTip(3), nullptr);
  EXPECT_EQ(g.GetTip(-1), nullptr);
  // Saving an unchanged list must leave a file that still reads as the same three records.
  ASSERT_TRUE(g.Save());
  CDataFile h;
  g.Close();
  ASSERT_EQ(h.Open(p, false), EM_SUCCESS);
  EXPECT_EQ(h.GetTipCount(), 3);
}

TEST_F(RecordFileTest, DuplicateTestFindsOnlyEqualRecords) {
  CDataFile f;
  ASSERT_EQ(f.Open(Path("d.db"), false), EM_SUCCESS);
  EXPECT_TRUE(f.AddTip(Record({"abc"}, {1, 2}), true, true));
  // A duplicate counts as success although nothing is added.
  EXPECT_TRUE(f.AddTip(Record({"abc"}, {1, 2}), true, true));
  EXPECT_EQ(f.GetTipCount(), 1);
  EXPECT_TRUE(f.AddTip(Record({"ABC"}, {1, 2}), true, true));  // case matters
  EXPECT_TRUE(f.AddTip(Record({"abc"}, {1, 3}), true, true));
  EXPECT_TRUE(f.AddTip(Record({"abc"}, {1, 2}), false, true));  // no test: a second copy
  EXPECT_EQ(f.GetTipCount(), 4);
  // Equal records stand at 0 and 3; Find returns the first.
  EXPECT_EQ(f.Find(Record({"abc"}, {1, 2})), 0);
  EXPECT_EQ(f.Find(Record({"abc"}, {1, 3})), 2);
  // A record changed in place through the list is found by its new content.
  f.GetTip(1)->values[0] = 99;
  EXPECT_EQ(f.Find(Record({"ABC"}, {99, 2})), 1);
  ASSERT_TRUE(f.DelTip(0));
  // The deletion moves the later records down by one, so the second copy goes from 3 to 2.
  EXPECT_EQ(f.Find(Record({"abc"}, {1, 2})), 2);
  CDataFile g;
  f.Close();
  ASSERT_EQ(g.Open(Path("d.db"), false), EM_SUCCESS);
  EXPECT_EQ(g.GetTipCount(), 3);
}

TEST_F(RecordFileTest, MalformedRecordsRefuseTheFileAndLeaveIt) {
  const std::vector<Bytes> payloads = {
      {0x00, 0x01, 'a', 'b'},             // last string without its NUL
      {0x3D, 0x00},                       // 61 values
      {0x00, 0x3D, 0x00},                 // 61 strings
      {0x02, 0x00, 1, 0, 0, 0, 2, 0, 0},  // value block runs past the payload
      {0x01},                             // half a header
  };
  for (std::size_t i = 0; i < payloads.size(); ++i) {
    const std::string p = Path("bad" + std::to_string(i));
    // A good record stands in front of each bad one. The file must be refused as a whole, with a
    // count of 0, instead of loading up to the fault.
    const Bytes good = {0x01, 0x00, 7, 0, 0, 0};
    Bytes payload = good;
    payload.insert(payload.end(), payloads[i].begin(), payloads[i].end());
    WriteRaw(p, Container(payload));
    CDataFile f;
    EXPECT_EQ(f.Open(p, false), EM_BAD_FORMAT) << i;
    EXPECT_FALSE(f.IsOpen());
    EXPECT_EQ(f.GetTipCount(), 0);
    EXPECT_EQ(ReadRaw(p), Container(payload)) << i;
  }
}

TEST_F(RecordFileTest, ATornAppendKeepsEveryEarlierRecord) {
  const std::string p = Path("torn.db");
  {
    CDataFile f;
    ASSERT_EQ(f.Open(p, false), EM_SUCCESS);
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(f.AddTip(Record({"rec"}, {i}), false, true));
  }
  const Bytes whole = ReadRaw(p);
  // Two count bytes, "rec" with its NUL (4) and one value (4) make 10 bytes.
  const std::size_t recordBytes = 2 + 4 + 4;
  // Cut inside the third record (its tail and the trailing magic are gone), or leave a record
  // whole but lose part of the magic behind it, or leave zeros where the disk lost the data.
  Bytes cutInRecord(whole.begin(), whole.begin() + 16 + 2 * recordBytes + 5);
  // Takes 7 of the 16 closing bytes, so the three records are still whole. The cut before it ends
  // at byte 16 + 20 + 5 = 41, halfway through the third record.
  Bytes cutInMagic(whole.begin(), whole.end() - 7);
  Bytes zeroTail(whole.begin(), whole.begin() + 16 + 2 * recordBytes);
  // Two zero bytes also spell a valid record without values or strings. The 30 zeros must not be
  // read as 15 such records, so two records are expected here.
  zeroTail.insert(zeroTail.end(), 30, 0x00);
  const std::vector<std::pair<Bytes, int>> cases = {{cutInRecord, 2}, {cutInMagic, 3}, {zeroTail, 2}};
  for (const auto& [bytes, kept] : cases) {
    WriteRaw(p, bytes);
    CDataFile f;
    ASSERT_EQ(f.Open(p, false), EM_SUCCESS);
    ASSERT_EQ(f.GetTipCount(), kept);
    for (int i = 0; i < kept; ++i) EXPECT_EQ(f.GetTip(i)->values[0], i);
    // The file is repaired at once: the next append lands behind the last whole record.
    ASSERT_TRUE(f.AddTip(Record({"new"}, {9}), false, true));
    f.Close();
    CDataFile g;
    ASSERT_EQ(g.Open(p, false), EM_SUCCESS);
    // Reading the file again shows that the new record follows the kept ones with no torn bytes
    // between them.
    EXPECT_EQ(g.GetTipCount(), kept + 1);
  }
}

TEST_F(RecordFileTest, OpenWithClearSaveAndDeleteRewriteExactly) {
  const std::string p = Path("s.db");
  CDataFile f;
  ASSERT_EQ(f.Open(p, false), EM_SUCCESS);
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(f.AddTip(Record({std::string(10, 'a' + i)}, {i}), false, true));
  ASSERT_TRUE(f.DelTip(1));
  // An index past the end is reported as success and changes nothing.
  EXPECT_TRUE(f.DelTip(7));
  ASSERT_EQ(f.GetTipCount(), 2);
  Bytes expected;
  // Records 0 and 2 are left, 2 + 10 + 1 + 4 = 17 bytes each, with no gap where record 1 was.
  for (int i : {0, 2}) {
    expected.insert(expected.end(), {0x01, 0x01});
    expected.insert(expected.end(), 10, static_cast<unsigned char>('a' + i));
    expected.insert(expected.end(), {0x00, static_cast<unsigned char>(i), 0, 0, 0});
  }
  EXPECT_EQ(ReadRaw(p), Container(expected));
  ASSERT_TRUE(f.ClearFile());
  EXPECT_EQ(ReadRaw(p), Container({}));
  EXPECT_TRUE(f.Save());
  EXPECT_EQ(ReadRaw(p), Container({}));
  ASSERT_TRUE(f.AddTip(Record({"x"}, {}), false, true));
  f.Close();
  CDataFile g;
  // The second argument of Open empties the file while opening it.
  ASSERT_EQ(g.Open(p, true), EM_SUCCESS);
  EXPECT_EQ(g.GetTipCount(), 0);
  EXPECT_EQ(ReadRaw(p), Container({}));
}

TEST_F(RecordFileTest, RecordsThatCannotBeStoredAreRefused) {
  const std::string p = Path("big.db");
  CDataFile f;
  ASSERT_EQ(f.Open(p, false), EM_SUCCESS);
  ASSERT_TRUE(f.AddTip(Record({"keep"}, {1}), false, true));
  const Bytes before = ReadRaw(p);
  tagValueInfo tooMany = Record({}, {});
  tooMany.nStrings = 61;
  tagValueInfo negative = Record({}, {});
  negative.nValues = -1;
  // With their NULs the strings take 4001 + 101 bytes, and with the two counts the record has
  // 4104, more than the 4096 allowed.
  tagValueInfo tooLong = Record({std::string(4000, 'q'), std::string(100, 'r')}, {});
  // 3853 characters, a NUL, two counts and 60 values of four bytes make exactly 4096, the largest
  // record that is accepted.
  tagValueInfo justFits = Record({std::string(4096 - 2 - 1 - 4 * 60, 's')}, std::vector<int>(60, 1));
  EXPECT_FALSE(f.AddTip(tooMany, false, true));
  EXPECT_FALSE(f.AddTip(negative, false, true));
  EXPECT_FALSE(f.AddTip(tooLong, false, true));
  EXPECT_EQ(f.GetTipCount(), 1);
  EXPECT_EQ(ReadRaw(p), before);
  EXPECT_TRUE(f.AddTip(justFits, false, true));
  f.Close();
  ASSERT_EQ(f.Open(p, false), EM_SUCCESS);
  EXPECT_EQ(f.GetTipCount(), 2);
  EXPECT_TRUE(IsSameRecord(*f.GetTip(1), justFits));
}

TEST_F(RecordFileTest, SnapshotsStayUnchangedWhileTheFileChanges) {
  CDataFile f;
  ASSERT_EQ(f.Open(Path("snap.db"), false), EM_SUCCESS);
  ASSERT_TRUE(f.AddTip(Record({}, {1}), false, true));
  ASSERT_TRUE(f.AddTip(Record({}, {2}), false, true));
  const auto snap = f.GetSnapshot();
  // A shared record is held on its own, so it outlives the deletion, the clearing and the closing
  // below.
  const auto first = f.GetSharedTip(0);
  ASSERT_TRUE(f.AddTip(Record({}, {3}), false, true));
  ASSERT_TRUE(f.DelTip(0));
  ASSERT_EQ(snap->size(), 2u);
  EXPECT_EQ((*snap)[0]->values[0], 1);
  EXPECT_EQ((*snap)[1]->values[0], 2);
  ASSERT_TRUE(f.ClearFile());
  f.Close();
  EXPECT_EQ(first->values[0], 1);
  EXPECT_EQ(snap->size(), 2u);
}

TEST_F(RecordFileTest, AppendsToAClosedFileStayInMemoryAndReportFailure) {
  CDataFile f;
  // The write fails and is reported, yet the record stays in the list, as the count of 2 below
  // shows. The next call asks for no write and succeeds.
  EXPECT_FALSE(f.AddTip(Record({}, {1}), false, true));
  EXPECT_TRUE(f.AddTip(Record({}, {2}), false, false));
  EXPECT_EQ(f.GetTipCount(), 2);
  EXPECT_FALSE(f.Save());
  EXPECT_EQ(f.SaveAs(Path("x")), EM_NOT_OPEN);
}

}  // namespace
