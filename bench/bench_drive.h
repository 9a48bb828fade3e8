#pragma once
// One drive object of the program against drivesim, for a benchmark: the program's language and
// tables from KV_BIN_DIR, the drive's record store in a temporary folder, the posted messages
// collected; the destructor takes it all down again.
#include "app/model/language_text.h"
#include "app/model/machine.h"
#include "app/model/model_tables.h"
#include "app/model/settings.h"
#include "app/model/table_loading.h"
#include "filebase/ConverterFile.h"
#include "platform/message.h"
#include "tests/tools/drivesim/sim_process.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

struct BenchDriveSetup {
  drivesim_test::SimProcess sim;
  std::filesystem::path dir;
  std::shared_ptr<platform::QueueSink> sink;
  std::unique_ptr<CConverterFile> store;
  std::unique_ptr<CMachine> drive;
  std::string error;

  bool Fail(const std::string& why) {
    error = why;
    return false;
  }
  static std::string BinFolder() { return std::getenv("KV_BIN_DIR"); }
  // The language and the tables, with the model's among them.
  bool LoadProgram(const char* model) {
    SetAppFolder(BinFolder());
    LoadLanguageList();
    SelectLanguage("EN");
    CReadExcelConfigure reader;
    return (reader.LoadConfigTables(g_strAppDir, "EN") == 0 && FindModelTables(model, "")) || Fail("tables not loaded");
  }
  // The message sink, the folder named after the benchmark and the drive with its record store.
  bool MakeDrive(const char* folder, const char* model, const char* name, int linkKind, int address) {
    sink = std::make_shared<platform::QueueSink>();
    g_hMainWnd = platform::RegisterMessageSink(sink);
    dir = std::filesystem::temp_directory_path() / (std::string(folder) + "_" + std::to_string(getpid()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    store = std::make_unique<CConverterFile>();
    tagConverterInfo entry;
    entry.model = model;
    entry.name = name;
    entry.linkKind = linkKind;
    if (store->Open(dir.string(), &entry) != EM_SUCCESS) return Fail("record store not opened");
    drive = std::make_unique<CMachine>(model, "", false);
    drive->m_pRecordStore = store.get();
    drive->m_deviceAddress = address;
    return true;
  }

  ~BenchDriveSetup() {
    drive.reset();
    store.reset();
    if (sink) platform::UnregisterMessageSink(g_hMainWnd.load());
    g_hMainWnd = nullptr;
    sim.Stop();
    if (!dir.empty()) std::filesystem::remove_all(dir);
    FreeAllModelTables();
    FreeLanguageList();
  }
};
