// The program's answers to the channel texts, from the drives of g_DriveList and their tables.
#include "app/model/machine.h"
#include "app/model/machine_list.h"
#include "app/model/model_tables.h"
#include "app/scope/osci_drive_texts.h"
#include "app/scope/osci_store.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

TEST(ProjectOsciDriveTexts, SignalNamesAndOptionTextsByValue) {
  auto* item = new tagMachineListItem;
  item->model = "OSCITEXTS";
  SetMachineListItem(0, item);
  tagModelTables* tables = GetModelTables("OSCITEXTS", "");
  ASSERT_NE(tables, nullptr);
  tagFunCodeFields mode;
  mode.name = "Mode";
  mode.kind = 0;
  ASSERT_EQ(AddFunCode(tables->groups[3], mode), 0);
  // Option values with a gap: value 2 is the second option, not the third.
  AddFunOption(tables->groups[3], 0, "0:Off", 0);
  AddFunOption(tables->groups[3], 0, "2:On", 2);
  tables->loaded = 1;

  auto signals = std::make_unique<tagSignalTable>();
  signals->count = 2;
  signals->entries[0].name = "Speed";
  signals->entries[1].name = "Run";
  signals->entries[1].paraCode = 3 << 16 | 0;
  auto drive = std::make_unique<CMachine>("OSCITEXTS", "", false);
  drive->m_pSignalTable = signals.get();
  drive->m_connState = kConnConnecting;
  g_DriveList = {drive.get()};
  const IOsciDriveTexts& texts = ProjectOsciDriveTexts();

  for (int n : {0, 2, 127, kOsciDeletedDrive, -1}) EXPECT_FALSE(texts.HasDrive(n)) << n;
  ASSERT_TRUE(texts.HasDrive(1));
  EXPECT_EQ(texts.ConnState(1), kConnConnecting);
  EXPECT_EQ(texts.DriveName(1), "");  // no record store bound
  std::string name;
  ASSERT_TRUE(texts.SignalName(1, 1, &name));
  EXPECT_EQ(name, "Run");
  EXPECT_FALSE(texts.SignalName(1, 2, &name));
  EXPECT_FALSE(texts.SignalName(1, -1, &name));

  const struct {
    std::uint16_t value;
    const char* text;
  } cases[] = {{0, "0:Off"}, {2, "2:On"}, {1, ""}, {0xFFFF, ""}};
  for (const auto& t : cases) {
    drive->m_paraValue[3][0] = t.value;
    EXPECT_EQ(texts.SignalOptionText(1, 1), t.text) << t.value;
  }
  EXPECT_EQ(texts.SignalOptionText(1, 0), "");  // a signal that names no parameter

  g_DriveList.clear();
  drive.reset();
  FreeAllModelTables();
}

}  // namespace
