#pragma once
// Drives for the shell tests: model rows and tables of our own making (ZQ150, ZQ5500, ZQ850,
// TLK195), drive objects without threads, and record stores that only carry their project
// entry (name, link kind, address), as the shell reads them.
#include "app/model/machine.h"
#include "app/model/machine_list.h"
#include "app/model/model_tables.h"
#include "filebase/ConverterFile.h"
#include "shell_fixture.h"

#include <memory>
#include <string>
#include <vector>

struct tagTestDrive {
  std::unique_ptr<CConverterFile> store;
  CMachine* drive = nullptr;  // owned by the test's list of drives
};

class DriveShellTest : public ShellTest {
 protected:
  void TearDown() override {
    g_pCurMachine = nullptr;
    g_DriveList.clear();
    drives.clear();  // the drive objects before their record stores
    stores.clear();
    ShellTest::TearDown();
  }

  // A model row with group 3 of 14 codes (P03.00 .. P03.13 at registers 0x0300 + i on serial,
  // 0x8300 + i on Ethernet) and group 48 of one code.
  void AddModel(int slot, const std::string& model, int expectedId = 0x1234) {
    auto* item = new tagMachineListItem;
    item->model = model;
    item->hiddenGroup = 9;
    item->expectedModelId = expectedId;
    SetMachineListItem(slot, item);
    tagModelTables* t = GetModelTables(model, "");
    ASSERT_NE(t, nullptr);
    for (int i = 0; i < 14; ++i) {
      tagFunCodeFields f;
      f.comRegister = 0x0300 + i;
      f.ethRegister = 0x8300 + i;
      f.index = i;
      f.name = "Code 3." + std::to_string(i);
      f.defaultText = "0";
      f.minText = "min" + std::to_string(i);
      f.maxText = "max" + std::to_string(i);
      f.unit = "-";
      f.attribute = i % 3;
      f.batchMode = i == 11 ? 2 : 0;
      ASSERT_EQ(AddFunCode(t->groups[3], f), 0);
    }
    tagFunCodeFields g48;
    g48.comRegister = 0x3000;
    g48.ethRegister = 0xB000;
    g48.name = "Code 48.0";
    g48.defaultText = "0";
    ASSERT_EQ(AddFunCode(t->groups[48], g48), 0);
    t->loaded = 1;
  }
  void AddModels() {
    AddModel(0, "ZQ150");
    AddModel(1, "ZQ5500");
    AddModel(2, "ZQ850");
    AddModel(3, "TLK195");
    AddModel(4, "ZQ850RECTIFIER");
  }

  // A drive of the model with a record store entry; appended to g_DriveList when listed.
  CMachine* MakeDrive(const std::string& model, const std::string& name, int linkKind = 1,
                      bool listed = true, const std::string& version = "") {
    auto store = std::make_unique<CConverterFile>();
    tagConverterInfo entry;
    entry.model = model;
    entry.version = version;
    entry.name = name;
    entry.linkKind = linkKind;
    entry.ip = static_cast<std::int32_t>(0xC0A8010Au);  // 192.168.1.10
    entry.station = 7;
    EXPECT_TRUE(store->ModifyInfo(&entry));
    auto drive = std::make_unique<CMachine>(model, version, false);
    drive->m_pRecordStore = store.get();
    CMachine* raw = drive.get();
    stores.push_back(std::move(store));
    drives.push_back(std::move(drive));
    if (listed) g_DriveList.push_back(raw);
    return raw;
  }
  // Frees a drive as deleting it from the project does.
  void DeleteDrive(CMachine* drive) {
    std::erase(g_DriveList, drive);
    if (g_pCurMachine == drive) g_pCurMachine = nullptr;
    for (auto& d : drives)
      if (d.get() == drive) d.reset();
  }

  std::vector<std::unique_ptr<CConverterFile>> stores;
  std::vector<std::unique_ptr<CMachine>> drives;
};
