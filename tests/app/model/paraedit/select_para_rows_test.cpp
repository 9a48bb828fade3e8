// What the selected-parameters view decides, over the shipped ZQ150 tables: the bytes of a mark
// in mark.db, marks never stored twice, the hidden group's marks kept but not shown, the rows'
// texts and colours, which rows a read covers, and the keys of the value editor.
#include "app/model/select_para_rows.h"
#include "filebase/FileBase.h"
#include "filebase/ValueInfo.h"
#include "shipped_drive_fixture.h"

#include <fstream>
#include <iterator>

namespace {

tagFunCode& Entry(int group, int index) {
  return FindModelTables("ZQ150", "")->groups[static_cast<std::size_t>(group)].entries[static_cast<std::size_t>(index)];
}

class SelectParaRowsTest : public ShippedDriveTest {
 protected:
  std::string MarkFileBytes() {
    std::ifstream in(dir / "Drive1" / "mark.db", std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
};

TEST_F(SelectParaRowsTest, AMarkIsOneRecordOfTheCodeStoredOnce) {
  CMachine& drive = AddDrive("ZQ150");
  CConverterFile& store = *drive.m_pRecordStore.load();
  ASSERT_TRUE(StoreMark(store, MarkOfCode(3, 5)));
  ASSERT_TRUE(StoreMark(store, MarkOfCode(3, 5)));  // already stored: nothing more
  const std::string bytes = MarkFileBytes();
  ASSERT_EQ(bytes.size(), 38u);
  const std::string magic(CFileBase::kMagic, CFileBase::kMagicLength);
  EXPECT_EQ(bytes.substr(0, 16), magic);
  EXPECT_EQ(bytes.substr(22, 16), magic);
  // One value (P03.05 = 0x00030005), no strings; the payload is stored complemented.
  const unsigned char record[] = {0x01, 0x00, 0x05, 0x00, 0x03, 0x00};
  for (std::size_t k = 0; k < sizeof record; ++k)
    EXPECT_EQ(static_cast<unsigned char>(~bytes[16 + k]), record[k]) << "byte " << k;
  EXPECT_EQ(StoredMarks(store), std::vector<int>{0x00030005});

  ASSERT_TRUE(StoreMark(store, MarkOfCode(0, 3)));
  EXPECT_EQ(FindMarkRecord(store, MarkOfCode(0, 3)), 1);
  EXPECT_TRUE(DeleteMark(store, MarkOfCode(3, 5)));
  EXPECT_FALSE(DeleteMark(store, MarkOfCode(3, 5)));
  EXPECT_EQ(StoredMarks(store), std::vector<int>{MarkOfCode(0, 3)});
}

TEST_F(SelectParaRowsTest, HiddenGroupMarksAreKeptButShownOnlyInHiddenMode) {
  CMachine& drive = AddDrive("ZQ150");
  ASSERT_EQ(drive.m_pListItem->hiddenGroup, 49);
  CConverterFile& store = *drive.m_pRecordStore.load();
  const std::vector<int> stored = {MarkOfCode(49, 0), MarkOfCode(3, 5), MarkOfCode(49, 1), MarkOfCode(49, 2),
                                   MarkOfCode(0, 3), MarkOfCode(3, 99)};  // P03.99: not in the tables
  for (const int mark : stored) ASSERT_TRUE(StoreMark(store, mark));
  EXPECT_EQ(ShownMarks(drive, false), (std::vector<int>{MarkOfCode(3, 5), MarkOfCode(0, 3)}));
  EXPECT_EQ(ShownMarks(drive, true), (std::vector<int>{MarkOfCode(49, 0), MarkOfCode(3, 5), MarkOfCode(49, 1),
                                                       MarkOfCode(49, 2), MarkOfCode(0, 3)}));
  EXPECT_EQ(StoredMarks(store), stored);
}

TEST_F(SelectParaRowsTest, RowTextsColoursAndOptionsByValue) {
  CMachine& drive = AddDrive("ZQ150");
  drive.m_paraValue[3][5] = 123;
  tagSelectParaRow row = SelectParaRow(drive, MarkOfCode(3, 5));
  EXPECT_EQ(row.cells[0], "P03.05");
  EXPECT_EQ(row.cells[1], "Jog acceleration time");
  EXPECT_EQ(row.cells[2], "12.3");
  EXPECT_EQ(row.cells[3], "0.1");
  EXPECT_EQ(row.cells[4], "3600.0");
  EXPECT_EQ(row.cells[5], "10.0");
  EXPECT_EQ(row.cells[6], "s");
  EXPECT_FALSE(row.grey);

  // Hexadecimal limits and default are shown in hexadecimal; attributes beyond 1 are grey.
  Entry(7, 1).attribute = 2;
  row = SelectParaRow(drive, MarkOfCode(7, 1));
  EXPECT_TRUE(row.grey);
  EXPECT_EQ(row.cells[3].rfind("0x", 0), 0u) << row.cells[3];
  Entry(7, 1).attribute = 3;
  EXPECT_TRUE(SelectParaRow(drive, MarkOfCode(7, 1)).grey);
  Entry(7, 1).attribute = 0;

  // Options numbered 0, 1, 5: the value names the option, whatever its position.
  tagFunCode& code = Entry(3, 7);
  std::vector<tagFunOption> options(3);
  tagFunOption* saved = code.options;
  const int savedCount = code.optionCount;
  const char* texts[] = {"0:Linear", "1:S-curve", "5:Custom"};
  const int values[] = {0, 1, 5};
  for (int k = 0; k < 3; ++k) {
    options[static_cast<std::size_t>(k)].text = texts[k];
    options[static_cast<std::size_t>(k)].value = values[k];
    options[static_cast<std::size_t>(k)].next = k < 2 ? &options[static_cast<std::size_t>(k) + 1] : nullptr;
  }
  code.options = options.data();
  code.optionCount = 3;
  drive.m_paraValue[3][7] = 5;
  EXPECT_EQ(SelectParaValueText(drive, MarkOfCode(3, 7)), "5:Custom");
  drive.m_paraValue[3][7] = 2;
  EXPECT_EQ(SelectParaValueText(drive, MarkOfCode(3, 7)), g_strNoValue);
  code.options = saved;
  code.optionCount = savedCount;
}

TEST_F(SelectParaRowsTest, AReadCoversTheCodesWhoseRegistersItSpans) {
  CMachine& drive = AddDrive("ZQ150");
  // P03.00 is register 768: a read of six registers from it reaches P03.05 and no further.
  const struct {
    LPARAM read;
    int mark;
    bool covered;
  } cases[] = {
      {DriveParamLParam(3, 0, 6), MarkOfCode(3, 5), true},
      {DriveParamLParam(3, 0, 5), MarkOfCode(3, 5), false},
      {DriveParamLParam(3, 5, 1), MarkOfCode(3, 5), true},
      {DriveParamLParam(3, 6, 4), MarkOfCode(3, 5), false},
      {DriveParamLParam(0, 0, 16), MarkOfCode(3, 5), false},
      {DriveParamLParam(3, 99, 16), MarkOfCode(3, 5), false},  // a start beyond the group: no register
  };
  for (const auto& c : cases)
    EXPECT_EQ(ReadCoversMark(drive, c.read, c.mark), c.covered) << std::hex << c.read << " " << c.mark;
}

// The ZQ850's unit group is read every second from the connect on, under the tag a watch would
// use: a mark there takes no watch, so unmarking it never stops the unit reads.
TEST_F(SelectParaRowsTest, AMarkInTheZq850sUnitGroupLeavesItsReadsAlone) {
  for (const char* model : {"ZQ850", "ZQ850RECTIFIER"}) {
    CMachine& drive = AddDrive(model);
    ASSERT_GE(drive.GetParaAddress(18, 1), 0) << model;
    port.ClearTasks();
    port.modifications.clear();
    drive.AddWatch(MarkOfCode(18, 1));
    EXPECT_TRUE(drive.m_watchList.empty()) << model;
    drive.RemoveWatch(MarkOfCode(18, 1));
    EXPECT_TRUE(port.modifications.empty()) << model;
    drive.AddWatch(MarkOfCode(0, 3));
    EXPECT_EQ(drive.m_watchList.size(), 1u) << model;
  }
}

TEST_F(SelectParaRowsTest, KeysTheValueEditorOfADecimalCodeLetThrough) {
  tagFunCode code;
  code.kind = 1;
  const struct {
    int scale;
    int vk;
    const char16_t* text;
    int caret;
    bool passes;
  } cases[] = {
      {10, '0', u"", 0, true},
      {10, '9', u"12", 2, true},
      {10, kVkDelete, u"12", 0, true},
      {10, kVkBack, u"12", 2, true},
      {10, kVkPeriod, u"12", 2, true},    // once, behind a digit
      {10, kVkPeriod, u"", 0, false},     // not first
      {10, kVkPeriod, u"1.2", 3, false},  // not twice
      {-10, kVkPeriod, u"-", 1, false},   // not straight after a leading minus
      {-10, kVkPeriod, u"-1", 2, true},
      {1, kVkPeriod, u"12", 2, false},    // no decimals at scale 1
      {-1, kVkPeriod, u"12", 2, false},
      {10, kVkMinus, u"", 0, false},      // unsigned
      {-10, kVkMinus, u"12", 0, true},    // signed, at the start
      {-10, kVkMinus, u"12", 1, false},
      {10, 'A', u"", 0, false},
      {10, 96, u"", 0, false},            // the numeric keypad's 0
      {10, -1, u"", 0, false},
  };
  for (const auto& c : cases) {
    code.scale = static_cast<std::int16_t>(c.scale);
    EXPECT_EQ(SelectParaKeyPasses(c.vk, code, c.text, c.caret), c.passes)
        << "scale " << c.scale << " key " << c.vk << " caret " << c.caret;
  }
}

}  // namespace
