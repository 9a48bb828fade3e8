/*
 * Checks that changing a channel's sign or radix also reaches the signal table of the drive it
 * came from and the format file in that drive's folder. The fixture puts one channel in the global
 * store and makes a temporary project. Each test then adds drives that match the channel or do
 * not, applies a change, and compares the channel, the table and the file.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

#include "../commands/command_fakes.h"
#include "app/model/model_tables.h"
#include "app/scope/channels/osci_channel_format.h"
#include "app/scope/osci_store.h"
#include "app/scope/settings/channel_format.h"

namespace fs = std::filesystem;

namespace {

// A channel on row 1 of drive "Pump" (Ethernet, ZQ45 V1) and a project folder with the drive's
// record folder.
class ChannelFormatTest : public ::testing::Test {
 protected:
  void SetUp() override {
    InitOsciStore();
    // The process id keeps test processes running side by side out of each other's folders.
    dir = fs::temp_directory_path() / ("kv-chformat-" + std::to_string(::getpid()));
    fs::create_directories(dir / "Pump");
    project = (dir / "plant.kvp").string();
    // The file gets one line per counted row, so this count gives the three rows in the expected
    // texts.
    table.count = 3;
    for (auto& e : table.entries) e.radix = 10;
    table.entries[1].sign = 10;
    // Slot 4 and signal row 1 differ on purpose, so using one for the other would change the wrong
    // table entry.
    tagOsciChannel& c = g_OsciStore.Channel[4];
    c.bEnabled = 1;
    OsciTextSet(c.szName, "Pump\\Speed");
    OsciTextSet(c.szModel, "ZQ45");
    OsciTextSet(c.szVersion, "V1");
    c.nLinkType = 1;
    c.nRow = 1;
    c.sScale = 10;
    c.sRadix = 10;
  }
  void TearDown() override { fs::remove_all(dir); }
  std::string FileText() const {
    // Binary mode keeps the "\r\n" line ends as written. A missing file reads as an empty text.
    std::ifstream in(dir / "Pump" / "OsSCaleHex.osh", std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }

  fs::path dir;
  std::string project;
  tagSignalTable table;
  FakeProjectDrives drives;
};

TEST_F(ChannelFormatTest, TheMatchingDriveKeepsTheValueInItsTableAndFile) {
  // Fan has the same link, model and version as Pump, so the name must decide. It gets no table.
  drives.Add("Fan", 1, "ZQ45", "V1");
  drives.Add("Pump", 1, "ZQ45", "V1", &table);
  tagOsciFormatResult r = OsciApplyChannelFormat(4, 0, kOsciSignColumn, drives, project);
  EXPECT_TRUE(r.changedTable);
  EXPECT_FALSE(r.fileFailed);
  EXPECT_EQ(g_OsciStore.Channel[4].sScale, -10);
  // The cast looks at the low 16 bits, so -10 is recognised whether the field holds it
  // sign-extended or as a 16-bit pattern.
  EXPECT_EQ(static_cast<std::int16_t>(table.entries[1].sign), -10);
  EXPECT_EQ(FileText(), "KELOsSCaleHex\r\n0,0,10\r\n1,-10,10\r\n2,0,10\r\n12345678\r\n");
  r = OsciApplyChannelFormat(4, 1, kOsciRadixColumn, drives, project);
  EXPECT_EQ(g_OsciStore.Channel[4].sRadix, 16);
  // The file is written anew with all rows, and row 1 still has the -10 of the first change
  // because both values come from the table.
  EXPECT_EQ(FileText(), "KELOsSCaleHex\r\n0,0,10\r\n1,-10,16\r\n2,0,10\r\n12345678\r\n");
}

TEST_F(ChannelFormatTest, WithoutAMatchingDriveOnlyTheChannelChanges) {
  const struct {
    const char* name;
    tagOsciDriveIdentity drive;
  } cases[] = {
      {"other model", {"Pump", 1, "ZQ5500", "V1"}},
      {"other version", {"Pump", 1, "ZQ45", "V2"}},
      {"other link", {"Pump", 0, "ZQ45", "V1"}},
      {"other name", {"Pump2", 1, "ZQ45", "V1"}},
  };
  for (const auto& c : cases) {
    FakeProjectDrives one;
    one.Add(c.drive.name, c.drive.linkKind, c.drive.model, c.drive.version, &table);
    // The previous case left -10 in the channel, so the scale is put back before each change.
    g_OsciStore.Channel[4].sScale = 10;
    const tagOsciFormatResult r = OsciApplyChannelFormat(4, 0, kOsciSignColumn, one, project);
    EXPECT_FALSE(r.changedTable) << c.name;
    EXPECT_EQ(g_OsciStore.Channel[4].sScale, -10) << c.name;
    EXPECT_EQ(table.entries[1].sign, 10) << c.name;
  }
  // One check after the loop is enough, since a file written by an earlier case would still be
  // there.
  EXPECT_FALSE(fs::exists(dir / "Pump" / "OsSCaleHex.osh"));
}

TEST_F(ChannelFormatTest, AFileThatCannotBeWrittenIsNamed) {
  // Without the drive's folder the file cannot be opened, which is the failure wanted here. The
  // table is changed even so.
  fs::remove_all(dir / "Pump");
  drives.Add("Pump", 1, "ZQ45", "V1", &table);
  const tagOsciFormatResult r = OsciApplyChannelFormat(4, 0, kOsciSignColumn, drives, project);
  EXPECT_TRUE(r.changedTable);
  EXPECT_TRUE(r.fileFailed);
  EXPECT_EQ(r.failedPath, (dir / "Pump" / "OsSCaleHex.osh").string());
  EXPECT_EQ(static_cast<std::int16_t>(table.entries[1].sign), -10);  // kept in memory
}

}  // namespace
